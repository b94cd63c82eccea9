#include "main/TRVMainWindowPorts.h"

#include "main/TRVJSOCHelpers.h"
#include "main/TRVPageAddress.h"
#include "main/TRVWindowContoller.h"

#include "core/TRVUtilHttp.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QWebView>

namespace {
class NoMessaging final : public TRVMainMessagingPort
{
public:
    void connectServer(TRVMainWindowController *) override
    {
        TRVLogs::logLevelInfo(QStringLiteral("connectServer: no messaging session is available yet"), TRVLogs::TagMessaging);
    }
};

/// The in-meeting pages in the real page window: TRVWindowContoller on the page's address.
class PageWindows final : public TRVControlWindowPort
{
public:
    QWidget *openPage(const QString &page) override
    {
        auto *w = new TRVWindowContoller(TRVPageAddress::pageUrl(page));
        w->setObjectName(page);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
    void ocCallJs(QWidget *window, const QString &name, const QString &param) override
    {
        if (TRVControlHelper *h = helperOf(window))
            h->ocCallJs(name, param);
    }
    void startBroadcast(QWidget *window, const QString &flag) override
    {
        if (TRVControlHelper *h = helperOf(window))
            h->StartBroadcast(flag);
    }
    void reloadWebView(QWidget *window) override
    {
        if (TRVControlHelper *h = helperOf(window))
            if (QWebView *view = h->webview())
                view->reload();
    }

private:
    static TRVControlHelper *helperOf(QWidget *window)
    {
        auto *w = qobject_cast<TRVWindowContoller *>(window);
        return w ? w->helper() : nullptr;
    }
};
}  // namespace

TRVControlWindowPort &TRVMainWindowPorts::controlWindows()
{
    if (!m_control)
        m_control = std::make_shared<PageWindows>();
    return *m_control;
}

TRVMainWindowPorts &TRVMainWindowPorts::shared()
{
    static SingletonHolder<TRVMainWindowPorts> holder;
    return holder.get();
}

TRVMainMessagingPort &TRVMainWindowPorts::messaging()
{
    if (!m_messaging)
        m_messaging = std::make_shared<NoMessaging>();
    return *m_messaging;
}

void TRVMainWindowPorts::post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                              TRVLoginManager::PostFailure fail)
{
    if (m_poster) {
        m_poster(body, path, std::move(ok), std::move(fail));
        return;
    }
    TRVUtilHttp::postInfo(
        body, path,
        [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            if (ok)
                ok(reply);
        },
        [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) {
            if (fail)
                fail(error);
        });
}
