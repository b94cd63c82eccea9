// The bridge object: observer lists, authorisation, SDK sign-in and sign-out, on the SDK stand-in
// in virtual time.

#include "BridgeTestSupport.h"
#include "ReplyCodes.h"

#include "main/AppDelegate.h"

#include "core/TRVProxy.h"

#include "core/Tracking.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QWidget>

using namespace BridgeTest;

namespace {

// Uses the shared fixture unchanged; the alias only names this suite.
class SdkBridgeCore : public BridgeFixture
{
};

/// An object that answers only the meeting status.
class StatusOnly : public QObject, public TRVSDKMeetingStatusObserver
{
public:
    // Writes "name:status" into the shared list and ignores the other two values, so order across
    // several observers can be checked.
    StatusOnly(QString name, QStringList *shared) : m_name(std::move(name)), m_shared(shared) {}
    void onMeetingStatusChange(unsigned int s, unsigned int, unsigned int) override
    {
        *m_shared << QStringLiteral("%1:%2").arg(m_name).arg(s);
    }

private:
    QString m_name;
    QStringList *m_shared;
};

// Collects only finish-action events as "name|userId|status|message"; any other event fails the
// dynamic_cast and is skipped.
class FinishRecorder : public TrackingProvider
{
public:
    QStringList events;
    void trackEvent(const TrackingEventType &event) override
    {
        if (auto *f = dynamic_cast<const FinishActionTrackingEvent *>(&event))
            events << QStringLiteral("%1|%2|%3|%4").arg(f->name()).arg(f->userId(), f->eventStatus(), f->exceptionMsg());
    }
};

}  // namespace

TEST_F(SdkBridgeCore, SharedHelperIsOneInstanceAndABroadcastTarget)
{
    // The fixture's reference and a fresh sharedHelper call must be the same object, and that
    // object must be among TRVProxy's targets.
    EXPECT_EQ(&TRVSDKHelper::sharedHelper(), &helper);
    const auto targets = TRVProxy::sharedInstance().targetArr();
    EXPECT_NE(std::find(targets.begin(), targets.end(), &helper), targets.end());
}

TEST_F(SdkBridgeCore, ObserverListsKeepOrderOnceAndDropDestroyedMembers)
{
    QStringList calls;
    StatusOnly a(QStringLiteral("a"), &calls);
    auto *b = new StatusOnly(QStringLiteral("b"), &calls);
    StatusOnly c(QStringLiteral("c"), &calls);
    QObject plain;

    // Each row gives an object and whether adding it to the status list should succeed.
    struct Row { const char *what; QObject *obj; bool added; };
    const Row rows[] = {
        {"first", &a, true}, {"second", b, true}, {"duplicate", &a, false}, {"third", &c, true},
        {"no status interface", &plain, false}, {"null", nullptr, false},
    };
    // A duplicate, a null, or an object without the status interface must return false.
    for (const Row &r : rows)
        EXPECT_EQ(helper.addSDKMeetingStatusObserver(r.obj), r.added) << r.what;
    // The plain object is not a status observer, but any object may join the authorisation list.
    EXPECT_TRUE(helper.addSDKAuthObserver(&plain));
    EXPECT_FALSE(helper.addSDKAuthObserver(&plain));
    EXPECT_FALSE(helper.addSDKMeetingActionObserver(&plain));
    EXPECT_FALSE(helper.addSDKLiveStreamHelperObserver(&plain));

    // Called straight on the helper, which forwards to the list in add order. rec is also listed
    // but writes to its own events, so calls holds only a, b and c.
    helper.onMeetingStatusChange(1, 0, 0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("a:1"), QStringLiteral("b:1"), QStringLiteral("c:1")}));

    // After the delete the next broadcast skips b, and the list shrinks by one.
    delete b;  // drops out by itself
    calls.clear();
    helper.onMeetingStatusChange(7, 0, 0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("a:7"), QStringLiteral("c:7")}));
    EXPECT_EQ(helper.metStuObservers().size(), 3u);  // a, rec, c

    // Once removed, a gets nothing, leaving c as the only entry in calls.
    helper.removeSDKMeetingStatusObserver(&a);
    calls.clear();
    helper.onMeetingStatusChange(3, 0, 0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("c:3")});
}

TEST_F(SdkBridgeCore, ASignOutOnlyObserverGetsOnlyTheSignOut)
{
    LogoutOnly only;
    ASSERT_TRUE(helper.addSDKAuthObserver(&only));
    signIn();
    // A normal sign-in gives rec auth code 0 and login status 1 with an empty reason.
    EXPECT_TRUE(rec.events.contains(QStringLiteral("auth:0")));
    EXPECT_TRUE(rec.events.contains(QStringLiteral("login:1:")));
    EXPECT_EQ(only.logouts, 0);
    // Calls the SDK sign-out directly, skipping sdklogout's option post and delay.
    helper._sdkLogout();
    run(1000);
    EXPECT_EQ(only.logouts, 1);
    EXPECT_TRUE(rec.events.contains(QStringLiteral("logout")));
    EXPECT_TRUE(log->has(QStringLiteral("onVexoSDKLogout")));
}

TEST_F(SdkBridgeCore, AuthorisationCodesZeroAndFive)
{
    VexoSDKSettingService *settings = sdk.getSettingService();
    VexoSDKMeetingConfiguration *config = meeting()->getMeetingConfiguration();
    // Kept so the code 5 pass can show the recording path is left untouched.
    const QString pathBefore = settings->getRecordSetting()->getRecordingPath();
    const QString invite = Bundle::mainBundle().infoValue(QStringLiteral("SDK_INVITE_URL")).toString();
    ASSERT_FALSE(invite.isEmpty());

    // Code 5: forwarded, the two delegates set, nothing configured.
    driver.setAuthResult(5);
    helper.authorizeSDK();
    run(1000);
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("auth:5")});
    EXPECT_EQ(meeting()->delegate(), static_cast<VexoSDKMeetingServiceDelegate *>(&helper));
    EXPECT_EQ(action()->delegate(), static_cast<VexoSDKMeetingActionControllerDelegate *>(&helper));
    EXPECT_EQ(meeting()->getRecordController()->delegate(), nullptr);
    EXPECT_EQ(settings->getRecordSetting()->getRecordingPath(), pathBefore);
    EXPECT_TRUE(settings->getGeneralSetting()->getCustomInviteURL().isEmpty());
    EXPECT_FALSE(config->isEnableGlobalShortcuts());
    EXPECT_FALSE(config->isHideMainWindowMeetingInfo());

    // Code 0: the eight settings.
    driver.clearAuthResult();
    rec.events.clear();
    helper.authorizeSDK();
    run(1000);
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("auth:0")});
    EXPECT_TRUE(settings->getRecordSetting()->getRecordingPath().endsWith(QStringLiteral("/NaRel")));
    EXPECT_EQ(meeting()->getRecordController()->delegate(), static_cast<VexoSDKMeetingRecordDelegate *>(&helper));
    EXPECT_FALSE(settings->getRecordSetting()->isChooseRecordingPathWhenMeetingEnd());
    EXPECT_EQ(settings->getGeneralSetting()->getCustomInviteURL(), invite);
    EXPECT_TRUE(config->isEnableGlobalShortcuts());
    EXPECT_TRUE(config->isHideChooseSaveRecordingFilePathWindow());
    EXPECT_TRUE(config->isHideMainWindowMeetingInfo());
    EXPECT_EQ(sdk.getAuthService()->delegate(), static_cast<VexoSDKAuthDelegate *>(&helper));
}

TEST_F(SdkBridgeCore, FirstSignInPerLanguageTurnsVideoOffOnce)
{
    // Registered before any sign-in so all four finish events below are collected.
    auto provider = std::make_shared<FinishRecorder>();
    TrackingRepo::shared().registerWithTrackingProvider(provider);
    VexoSDKVideoSetting *video = sdk.getSettingService()->getVideoSetting();
    UserDefaults &defaults = UserDefaults::standard();
    authorize();
    // Each pass signs in and then out, so the next sign-in runs the first-sign-in step again.
    auto signInOnce = [&] {
        ASSERT_EQ(helper.sdkLoginWithEmail(user->Email, QStringLiteral("im"), false), 0);
        run(1000);
        sdk.getAuthService()->logout();
        run(1000);
    };

    // This language uses the key FirstInstall_TW, which the first sign-in sets while switching
    // video off on join.
    manager.setLanguage(QStringLiteral("zh-Hant-TW"));
    signInOnce();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("FirstInstall_TW")));
    EXPECT_TRUE(video->isMuteMyVideoWhenJoinMeetingOn());
    EXPECT_TRUE(log->has(QStringLiteral("onVexoSDKLogin:failReason:FirstInstall_TW")));

    // The flag is already set for this language, so the next sign-in leaves the user's choice
    // alone.
    video->disableVideoJoinMeeting(false);  // the user turns it back on
    signInOnce();
    EXPECT_FALSE(video->isMuteMyVideoWhenJoinMeetingOn());

    // A new language has its own key and turns video off again, while the CN key stays unset.
    manager.setLanguage(QStringLiteral("en-US"));
    signInOnce();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("FirstInstall_US")));
    EXPECT_TRUE(video->isMuteMyVideoWhenJoinMeetingOn());
    EXPECT_FALSE(defaults.contains(QStringLiteral("FirstInstall_CN")));

    // A failed sign-in also runs the step, and reports its reason.
    driver.setLoginResult(2, QStringLiteral("bad password"));
    manager.setLanguage(QStringLiteral("zh-Hans-CN"));
    ASSERT_EQ(helper.sdkLoginWithEmail(user->Email, QStringLiteral("im"), false), 0);
    run(1000);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("FirstInstall_CN")));
    // There are four finish events: three successful sign-ins and the failed one. Entry 0 is
    // "0|ann|1|" and entry 3 is "0|ann|2|bad password", with the account name as user id.
    EXPECT_EQ(provider->events.size(), 4);
    EXPECT_EQ(provider->events.value(0), QStringLiteral("0|ann|1|"));
    EXPECT_EQ(provider->events.value(3), QStringLiteral("0|ann|2|bad password"));
    EXPECT_TRUE(rec.events.contains(QStringLiteral("login:2:bad password")));
}

TEST_F(SdkBridgeCore, SignOutOutsideAMeetingSignsOutOneSecondLater)
{
    signIn();
    rec.events.clear();
    // With mute-on-join on, the option post sent at once carries MuteAudio "true" along with the
    // user's token.
    sdk.getSettingService()->getAudioSetting()->enableMuteMicJoinVoip(true);
    helper.sdklogout();
    ASSERT_EQ(http.count(QStringLiteral("user/setOption")), 1);
    EXPECT_EQ(http.sent[0].body.value(QStringLiteral("MuteAudio")).toString(), QStringLiteral("true"));
    EXPECT_EQ(http.sent[0].body.value(QStringLiteral("Token")).toString(), QStringLiteral("tok-1"));
    // At 999 ms the user is still signed in, and by 1499 ms they are out: the SDK sign-out follows
    // about one second later.
    run(999);
    EXPECT_TRUE(sdk.getAuthService()->isLoggedIn());
    run(500);
    EXPECT_FALSE(sdk.getAuthService()->isLoggedIn());
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("logout")});
    EXPECT_TRUE(log->has(QStringLiteral("SDKLogoutError:0")));
}

TEST_F(SdkBridgeCore, SignOutAsHostEndsTheMeetingWaitsForTheEndThenSignsOut)
{
    startAsHost();
    // Adds another participant, so the host is not alone when signing out.
    driver.addParticipant(QStringLiteral("Bob"));
    run(100);
    rec.events.clear();
    helper.sdklogout();
    run(1000);
    EXPECT_TRUE(helper.isWaitingForMeetingEnd());
    // A host is logged leaving with command 1. Sign-out waits until status 7 arrives and only then
    // follows.
    EXPECT_TRUE(log->has(QStringLiteral("In a meeting,leaveWithCmd:1")));
    run(5000);
    EXPECT_FALSE(helper.isWaitingForMeetingEnd());
    EXPECT_EQ(status(), 7u);
    EXPECT_FALSE(sdk.getAuthService()->isLoggedIn());
    const int ended = rec.events.indexOf(QStringLiteral("status:7:0:0"));
    const int signedOut = rec.events.indexOf(QStringLiteral("logout"));
    ASSERT_GE(ended, 0);
    EXPECT_GT(signedOut, ended);
}

TEST_F(SdkBridgeCore, SignOutWhileConnectingLeavesAndWaitsForStatusSeven)
{
    signIn();
    helper.startMeetingWithInfo(record(1));
    // Polls in 10 ms steps, up to 500 ms, until the meeting reports status 1.
    for (int i = 0; i < 50 && status() != 1u; ++i)
        run(10);
    ASSERT_EQ(status(), 1u);  // connecting
    rec.events.clear();
    // The wait is set synchronously and the user stays signed in until the meeting ends; while
    // connecting the leave uses command 0.
    helper.beginsdklogout();
    EXPECT_TRUE(helper.isWaitingForMeetingEnd());
    EXPECT_TRUE(sdk.getAuthService()->isLoggedIn());
    EXPECT_TRUE(log->has(QStringLiteral("In a meeting,leaveWithCmd:0")));
    run(5000);
    EXPECT_FALSE(helper.isWaitingForMeetingEnd());
    EXPECT_EQ(status(), 7u);
    EXPECT_FALSE(sdk.getAuthService()->isLoggedIn());
    EXPECT_FALSE(log->has(QStringLiteral("did not end within")));
    const int ended = rec.events.indexOf(QStringLiteral("status:7:0:0"));
    const int signedOut = rec.events.indexOf(QStringLiteral("logout"));
    ASSERT_GE(ended, 0);
    EXPECT_GT(signedOut, ended);
}

// A participant leaves with command 0, and the meeting still reaches status 7.
TEST_F(SdkBridgeCore, SignOutAsParticipantLeavesWithZero)
{
    joinAsParticipant();
    helper.sdklogout();
    run(1000);
    EXPECT_TRUE(log->has(QStringLiteral("In a meeting,leaveWithCmd:0")));
    run(5000);
    EXPECT_EQ(status(), 7u);
}

TEST_F(SdkBridgeCore, WithoutStatusSevenTheSignOutGivesUpAfterTenSecondsOnce)
{
    startAsHost();
    // With the leave call failing once, no status 7 comes, so only the time-out can end the wait.
    driver.failCall(QStringLiteral("leaveMeetingWithCmd"), 1);  // the meeting never ends
    helper.beginsdklogout();
    // At 9999 ms the wait stands and no sign-out has been tried; by 10499 ms it has given up.
    run(9999);
    EXPECT_TRUE(helper.isWaitingForMeetingEnd());
    EXPECT_FALSE(log->has(QStringLiteral("SDKLogoutError:")));
    run(500);
    EXPECT_FALSE(helper.isWaitingForMeetingEnd());
    EXPECT_TRUE(log->has(QStringLiteral("did not end within 10 s")));
    // The SDK refuses to sign out of a running meeting: the local sign-out follows.
    EXPECT_TRUE(log->has(QStringLiteral("SDKLogoutError:4")));
    // The local sign-out clears the user record.
    EXPECT_EQ(manager.userInfo(), nullptr);
    // Later status 7s find no wait.
    helper.onMeetingStatusChange(7, 0, 0);
    helper.onMeetingStatusChange(7, 0, 0);
    run(1000);
    int attempts = 0;
    for (const QString &l : log->lines)
        attempts += l.contains(QStringLiteral("SDKLogoutError:"));
    EXPECT_EQ(attempts, 1);
}

TEST_F(SdkBridgeCore, TwoStatusSevensReleaseTheWaitOnce)
{
    startAsHost();
    driver.failCall(QStringLiteral("leaveMeetingWithCmd"), 1);
    helper.beginsdklogout();
    // Two status 7s before the time-out release the wait once. The 20 s run also passes the
    // time-out, and still only one attempt is logged.
    helper.onMeetingStatusChange(7, 0, 0);
    helper.onMeetingStatusChange(7, 0, 0);
    run(20000);
    int attempts = 0;
    for (const QString &l : log->lines)
        attempts += l.contains(QStringLiteral("SDKLogoutError:"));
    EXPECT_EQ(attempts, 1);
}

TEST_F(SdkBridgeCore, RefusedSdkSignOutFallsBackToTheLocalSignOut)
{
    AppDelegate &app = AppDelegate::shared();
    QWidget *signInWindow = nullptr;
    // The factory records the window it creates, so the test can check it became current and
    // delete it afterwards.
    app.setSignInWindowFactory([&signInWindow] { return signInWindow = new QWidget; });
    QWidget mainWindow, detection;
    mainWindow.show();
    detection.show();
    app.setCurrentWindow(&mainWindow);
    helper.setDetectionWC(&detection);
    manager.setHasToken(true);

    authorize();  // not signed in: the SDK refuses to sign out
    helper._sdkLogout();
    // Code 7 leads to the local sign-out: both windows are hidden, the detection window is
    // dropped, the sign-in window becomes current, and the token flag and user are cleared.
    EXPECT_TRUE(log->has(QStringLiteral("SDKLogoutError:7")));
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_FALSE(detection.isVisible());
    EXPECT_EQ(helper.detectionWC(), nullptr);
    ASSERT_NE(signInWindow, nullptr);
    EXPECT_EQ(app.currentWindow(), signInWindow);
    EXPECT_FALSE(manager.hasToken());
    EXPECT_EQ(manager.userInfo(), nullptr);
    delete signInWindow;
}

TEST_F(SdkBridgeCore, MuteChoiceIsReportedOnlyWithATokenAndWithItsRealOutcome)
{
    std::vector<bool> outcomes;
    // Each post stays pending until answered. The first is failed (false), the second gets Code 0
    // (true), the third Code 1001 (false).
    helper.fechAudioInfo(false, [&](bool ok) { outcomes.push_back(ok); });
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].body.value(QStringLiteral("MuteAudio")).toString(), QStringLiteral("false"));
    http.fail(QStringLiteral("user/setOption"));
    helper.fechAudioInfo(true, [&](bool ok) { outcomes.push_back(ok); });
    http.reply(QStringLiteral("user/setOption"), {{QStringLiteral("Code"), 0}});
    helper.fechAudioInfo(true, [&](bool ok) { outcomes.push_back(ok); });
    http.reply(QStringLiteral("user/setOption"), {{QStringLiteral("Code"), 1001}});
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true, false}));

    // No token: nothing is sent, and the sign-out still goes on.
    user->setToken(QString());
    http.clear();
    signIn();
    helper.sdklogout();
    run(2000);
    EXPECT_EQ(http.count(QStringLiteral("user/setOption")), 0);
    EXPECT_FALSE(sdk.getAuthService()->isLoggedIn());
}

// While a join holds mute-on-join switched (its note, then the 2 s until the put-back), the
// user's own choice is the one noted: the sign-out stores that one, and a choice made meanwhile
// (the service's stored option, the user's switch) is what the restore puts back.
TEST_F(SdkBridgeCore, AJoinsSwitchIsNeverTakenForTheUsersOwnMuteChoice)
{
    VexoSDKAudioSetting *audio = sdk.getSettingService()->getAudioSetting();
    // Returns the MuteAudio value sent by one sign-out, or an empty string unless exactly one
    // option post was made, then runs one second so the sign-out completes.
    auto storedBySignOut = [&] {
        http.clear();
        helper.sdklogout();
        const int n = http.count(QStringLiteral("user/setOption"));
        const QString sent = n == 1 ? http.sent.back().body.value(QStringLiteral("MuteAudio")).toString() : QString();
        run(1000);  // the sign-out itself runs, within the put-back's 2 s
        return sent;
    };
    struct Row { const char *what; bool pending; bool chosen; };
    const Row rows[] = {
        {"while the join runs, the user keeps off", false, false},
        {"while the join runs, the user turns it on", false, true},
        {"before the put-back, the user keeps off", true, false},
        {"before the put-back, the user turns it on", true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        signIn();
        audio->enableMuteMicJoinVoip(false);
        helper.noteOwnMuteMicJoin(false);  // a join with DisableAudio switches it on
        audio->enableMuteMicJoinVoip(true);
        // In the pending rows the put-back is already scheduled before the user's choice is made.
        if (r.pending)
            helper.restoreOwnJoinSettings();
        EXPECT_FALSE(helper.ownMuteMicJoin());
        EXPECT_EQ(storedBySignOut(), QStringLiteral("false"));
        // While a join holds the setting, the choice is stored as the user's own and not applied
        // yet.
        helper.setOwnMuteMicJoin(r.chosen);
        EXPECT_EQ(helper.ownMuteMicJoin(), r.chosen);
        EXPECT_TRUE(audio->isMuteMicWhenJoinMeetingOn());  // the join's switch stands meanwhile
        helper.restoreOwnJoinSettings();
        // After kRestoreMicMs the put-back applies the user's choice to the setting.
        run(TRVSDKHelper::kRestoreMicMs);
        EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), r.chosen);
        EXPECT_EQ(helper.ownMuteMicJoin(), r.chosen);
    }
    // No join holds it: the choice is the setting, at once.
    helper.setOwnMuteMicJoin(true);
    EXPECT_TRUE(audio->isMuteMicWhenJoinMeetingOn());
    helper.setOwnMuteMicJoin(false);
    EXPECT_FALSE(audio->isMuteMicWhenJoinMeetingOn());
}

// The stored mute choice is done only on a Code that reads as 0 (else the switch goes back).
TEST_F(SdkBridgeCore, OnlyTheCodeZeroStoresTheMuteChoice)
{
    // For each row only a reply of the Success kind reports true; every other reply reports false.
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        std::vector<bool> outcomes;
        helper.fechAudioInfo(true, [&](bool ok) { outcomes.push_back(ok); });
        ASSERT_TRUE(http.reply(QStringLiteral("user/setOption"), row.reply()));
        EXPECT_EQ(outcomes, std::vector<bool>{row.kind == TestSupport::CodeRow::Success});
    }
}

TEST_F(SdkBridgeCore, SessionPortRoutesTheSdkThroughTheBridge)
{
    TRVSDKHelper::installAsSessionPort();
    // The second call must not add the session's observers twice: each list ends with two entries.
    manager.initMeetingSDK();
    manager.initMeetingSDK();  // observers kept once
    run(1000);
    EXPECT_EQ(sdk.getAuthService()->delegate(), static_cast<VexoSDKAuthDelegate *>(&helper));
    EXPECT_EQ(helper.authObserves().size(), 2u);     // rec and the session
    EXPECT_EQ(helper.metStuObservers().size(), 2u);
    EXPECT_EQ(helper.actionObservers().size(), 2u);
    EXPECT_FALSE(manager.sdkPort().isInstanceMeeting());
    TRVMessageMeeting instant = record(1);
    // The instant-meeting flag set on the helper's meeting record is what the session port
    // reports.
    instant.instanceMeeting = true;
    helper.setMeetingInfo(std::make_shared<TRVMessageMeeting>(instant));
    EXPECT_TRUE(manager.sdkPort().isInstanceMeeting());
}

TEST_F(SdkBridgeCore, ClearRemovesTheMeetingDelegates)
{
    authorize();
    // Clearing takes the helper off as meeting and action delegate.
    helper.sdkClear();
    EXPECT_EQ(meeting()->delegate(), nullptr);
    EXPECT_EQ(action()->delegate(), nullptr);
}

TEST_F(SdkBridgeCore, LiveStreamStatusReachesItsObservers)
{
    // The live-stream status is forwarded to rec as "live:1".
    helper.onLiveStreamStatusChange(1);
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("live:1")});
}
