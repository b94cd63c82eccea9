#include "messaging/TRVIMManager.h"

#include "platform/NotificationCenter.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QWidget>

TRVIMManager &TRVIMManager::sharedManager()
{
    static SingletonHolder<TRVIMManager> holder;
    return holder.get();
}

void TRVIMManager::logoutIM()
{
    if (!m_webView)
        return;
    TRVLogs::logLevelInfo(QStringLiteral("logoutIM"), TRVLogs::TagMessaging);
    QWidget *view = m_webView.data();
    m_webView.clear();
    view->disconnect();
    view->hide();
    view->setParent(nullptr);
    // Never deleted from inside its own callbacks: deferred.
    view->deleteLater();
    m_receivedIds.clear();
    m_addressReported = false;
}

void TRVIMManager::postAuthenticationLogin()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kAuthenticationLogin));
}

bool TRVIMManager::noteMessageId(const QString &id)
{
    if (m_receivedIds.contains(id))
        return false;
    m_receivedIds.insert(id);
    return true;
}
