#include "core/TRVLoginManager.h"

#include "core/HttpSessionFacts.h"

#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QCoreApplication>
#include <QThread>

bool TRVJoinWait::release()
{
    if (m_released)
        return false;
    m_released = true;
    if (m_onRelease) {
        auto fn = std::move(m_onRelease);
        m_onRelease = nullptr;
        fn();
    }
    return true;
}

TRVLoginManager &TRVLoginManager::sharedManager()
{
    static SingletonHolder<TRVLoginManager> holder;
    return holder.get();
}

TRVLoginManager::TRVLoginManager()
{
    // The first use may come from a worker thread; the session object belongs to the main thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        if (thread() != app->thread())
            moveToThread(app->thread());
}

TRVLoginManager::~TRVLoginManager() = default;

void TRVLoginManager::setUserInfo(std::shared_ptr<TRVUserInfo> user)
{
    m_userInfo = std::move(user);
    // Requests built on other threads read the session facts from the kept copy.
    if (this == &sharedManager())
        HttpSessionFacts::refresh();
}

void TRVLoginManager::setDelegate(TRVLoginDelegate *delegate, QObject *guard)
{
    if (delegate && !guard)
        guard = dynamic_cast<QObject *>(delegate);
    if (!delegate || !guard) {
        // A delegate without an object to watch could not be held weakly: it is not kept.
        m_delegate = nullptr;
        m_delegateGuard.clear();
        return;
    }
    m_delegate = delegate;
    m_delegateGuard = guard;
}

void TRVLoginManager::setConfigInfoModel(const TRVConfigInfoModel &model)
{
    // Installed once at launch; readers keep the pointer, so a second install changes nothing.
    if (m_configInfoModel) {
        TRVLogs::logLevelError(QStringLiteral("configInfoModel is already installed; the new one is ignored"),
                               TRVLogs::TagStartup);
        return;
    }
    m_configInfoModel = std::make_unique<TRVConfigInfoModel>(model);
}
