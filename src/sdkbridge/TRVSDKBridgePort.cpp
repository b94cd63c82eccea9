// The session manager's SDK port filled by the bridge: the bridge holds the SDK's delegates and
// the session manager is one member of its authorisation, meeting-status and meeting-action
// lists (through a small adapter that lives as long as the manager).

#include "sdkbridge/TRVSDKHelper.h"

#include "core/TRVLoginManager.h"
#include "core/TRVLoginPorts.h"

#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"

namespace {

// The adapter's object name; addObservers looks it up so that repeated calls reuse one adapter per
// manager.
const char *const kAdapterName = "TRVSDKSessionObserver";

/// Forwards the bridge's callbacks to the session manager.
class SessionObserver final : public QObject,
                              public TRVSDKAuthReturnObserver,
                              public TRVSDKLoginObserver,
                              public TRVSDKLogoutObserver,
                              public TRVSDKMeetingStatusObserver,
                              public TRVSDKMeetingActionObserver
{
public:
    // Parented to the manager, so Qt deletes the adapter together with the manager and m_manager
    // never outlives it.
    explicit SessionObserver(TRVLoginManager *manager) : QObject(manager), m_manager(manager)
    {
        setObjectName(QString::fromLatin1(kAdapterName));
    }
    void onVexoSDKAuthReturn(int code) override { m_manager->onVexoSDKAuthReturn(code); }
    void onVexoSDKLogin(int status, const QString &reason) override { m_manager->onVexoSDKLogin(status, reason); }
    void onVexoSDKLogout() override { m_manager->onVexoSDKLogout(); }
    void onMeetingStatusChange(unsigned int s, unsigned int e, unsigned int r) override { m_manager->onMeetingStatusChange(s, e, r); }
    void onUserJoin(const QList<unsigned int> &ids) override { m_manager->onUserJoin(ids); }

private:
    TRVLoginManager *m_manager;
};

// Fills the session manager's SDK port by calling the VexoSDK and TRVSDKHelper singletons.
class BridgePort final : public TRVLoginSdkPort
{
public:
    void setUpSDK() override
    {
        VexoSDK &sdk = VexoSDK::sharedSDK();
        sdk.enableDefaultLog(false, 50);
        sdk.initSDK(false);
    }
    void addObservers(TRVLoginManager *manager) override
    {
        if (!manager)
            return;
        // Only direct children with that exact name are searched, so a second call finds the
        // adapter made by the first.
        auto *adapter = manager->findChild<SessionObserver *>(QString::fromLatin1(kAdapterName), Qt::FindDirectChildrenOnly);
        if (!adapter)
            adapter = new SessionObserver(manager);
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        // The auth list takes any QObject; the helper picks out the auth, login and logout
        // interfaces by dynamic_cast when it delivers. The adapter is not put on the live-stream
        // list.
        helper.addSDKAuthObserver(adapter);
        helper.addSDKMeetingStatusObserver(adapter);
        helper.addSDKMeetingActionObserver(adapter);
    }
    void authorizeSDK() override { TRVSDKHelper::sharedHelper().authorizeSDK(); }
    void sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe) override
    {
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        const int err = helper.sdkLoginWithEmail(email, password, rememberMe);
        // A non-zero code means the SDK refused the request.
        if (err != 0) {
            // The SDK will not answer: the failure goes out as its callback would.
            TRVLogs::logLevelError(QStringLiteral("SDK login refused: %1").arg(err), TRVLogs::TagSDK);
            // Posted rather than called inline, so the failure reaches the observers after this
            // method has returned, the way an SDK callback would.
            Scheduler::instance().async(&helper, [&helper] { helper.onVexoSDKLogin(VexoSDKLoginStatus_Failed, QStringLiteral("refused")); });
        }
    }
    void sdklogout() override { TRVSDKHelper::sharedHelper().sdklogout(); }
    unsigned int meetingStatus() const override { return VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(); }
    void leaveMeetingWithCmd(int cmd) override { TRVSDKHelper::sharedHelper().leaveMeetingWithCmd(cmd); }
    bool isInstanceMeeting() const override
    {
        const auto info = TRVSDKHelper::sharedHelper().meetingInfo();
        // No meeting information counts as not an instance meeting.
        return info && info->instanceMeeting;
    }
};

}  // namespace

void TRVSDKHelper::installAsSessionPort()
{
    // Each call replaces the manager's port with a new BridgePort.
    TRVLoginManager::sharedManager().setSdkPort(std::make_shared<BridgePort>());
}
