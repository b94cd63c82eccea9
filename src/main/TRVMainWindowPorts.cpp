#include "main/TRVMainWindowPorts.h"

#include "main/TRVMainSdkDirect.h"

#include "core/TRVUtilHttp.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"

namespace {
class NoMessaging final : public TRVMainMessagingPort
{
public:
    void connectServer(TRVMainWindowController *) override
    {
        TRVLogs::logLevelInfo(QStringLiteral("connectServer: no messaging session is available yet"), TRVLogs::TagMessaging);
    }
};

/// Until the page layer installs its windows: a plain window named after the page.
class PlainControlWindows final : public TRVControlWindowPort
{
public:
    QWidget *openPage(const QString &page) override
    {
        auto *w = new QWidget;
        w->setObjectName(page);
        w->setWindowTitle(page);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(420, 600);
        return w;
    }
    void ocCallJs(QWidget *, const QString &name, const QString &) override
    {
        TRVLogs::logLevelInfo(QStringLiteral("ocCallJs %1: no page bridge yet").arg(name), TRVLogs::TagPage);
    }
    void startBroadcast(QWidget *, const QString &) override {}
    void reloadWebView(QWidget *) override {}
};
}  // namespace

int TRVMainSdkPort::actionMeetingWithCmd(int cmd, unsigned int userID, bool onScreen)
{
    VexoSDKMeetingService *meeting = VexoSDK::sharedSDK().getMeetingService();
    VexoSDKMeetingActionController *action = meeting ? meeting->getMeetingActionController() : nullptr;
    return action ? int(action->actionMeetingWithCmd(cmd, userID, onScreen)) : -1;
}

bool TRVMainSdkPort::participantAudio(unsigned int userID, bool *muted, int *audioStatus) const
{
    VexoSDKMeetingService *meeting = VexoSDK::sharedSDK().getMeetingService();
    VexoSDKMeetingActionController *action = meeting ? meeting->getMeetingActionController() : nullptr;
    const VexoSDKUserInfoPtr user = action ? action->getUserByUserID(userID) : VexoSDKUserInfoPtr();
    if (!user)
        return false;
    *muted = user->isAudioMuted();
    *audioStatus = user->getAudioStatus();
    return true;
}

TRVControlWindowPort &TRVMainWindowPorts::controlWindows()
{
    if (!m_control)
        m_control = std::make_shared<PlainControlWindows>();
    return *m_control;
}

TRVMainWindowPorts &TRVMainWindowPorts::shared()
{
    static SingletonHolder<TRVMainWindowPorts> holder;
    return holder.get();
}

TRVMainSdkPort &TRVMainWindowPorts::sdk()
{
    if (!m_sdk)
        m_sdk = std::make_shared<TRVMainSdkDirect>();
    return *m_sdk;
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
