// The main window's session against the real SDK bridge on the SDK stand-in (driven with
// VexoSDKDriver), scripted messaging and page windows, and virtual time: the silent sign-in
// and each of its branches, the contact-token refresh and its reply table, the token
// notifications and the one-alert guard, the SDK results, the messaging statuses, the meeting's
// end with an expired session.

#include "FakeIMPages.h"
#include "ReplyCodes.h"
#include "messaging/TRVIMManager.h"
#include "../core/CryptoTestSupport.h"
#include "../core/HeldKeychain.h"
#include "../core/LoginSupport.h"
#include "TestSupport.h"

#include "account/TRVAccountInfoController.h"
#include "login/TRVCustomHub.h"
#include "main/AppDelegate.h"
#include "main/TRVMainWindowController.h"
#include "main/TRVMainViewController.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVMainWindowPorts.h"
#include "main/TRVPageKit.h"
#include "main/TRVWindowContoller.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTToast.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVFirstPaint.h"
#include "FakeHttpServer.h"
#include "FakePoster.h"

#include "core/HostStorage.h"
#include "core/TRVProxy.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/MemoryRelease.h"
#include "platform/NotificationCenter.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QWindow>
#include <QSet>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebView>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace LoginTest;

namespace {
/// A page for an in-meeting window that writes down each page call it receives.
const char *const kRecorderPage =
    "<html><body><script>var calls = [];"
    "function StartBroadcast(a) { calls.push('StartBroadcast(' + a + ')'); }"
    "function refreshParticipants(a) { calls.push('refreshParticipants(' + a + ')'); }"
    "function userJoinHandler(a) { calls.push('userJoinHandler(' + a + ')'); }"
    "</script></body></html>";

TRVWindowContoller *pageWindow(QWidget *w) { return qobject_cast<TRVWindowContoller *>(w); }

void installRecorder(QWidget *w) { pageWindow(w)->helper()->webview()->setHtml(QString::fromLatin1(kRecorderPage)); }

QStringList pageCalls(QWidget *w)
{
    const QString joined =
        pageWindow(w)->helper()->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.calls ? calls.join('|') : ''")).toString();
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('|'));
}

/// Counts the messaging session's page loads.
struct FakeMessaging
{
    std::shared_ptr<TestSupport::FakeIMPages> pages = std::make_shared<TestSupport::FakeIMPages>();
    int connects() const { return int(pages->log->loads.size()); }
};

const QString kAccount = QStringLiteral("13800000001");

class MainWindowFlow : public CryptoTest::KeychainFixture
{
protected:
    void SetUp() override
    {
        KeychainFixture::SetUp();
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        CryptoTest::installServicePublicKey();
        messaging = std::make_shared<FakeMessaging>();
        loginSdk = std::make_shared<FakeSdk>();
        // The real bridge on the SDK stand-in; its requests stay pending here.
        VexoSDK::sharedSDK().initSDK(false);
        driver.setLoginResult(1, QString());
        helper.setPoster([this](const QString &path, const QVariantMap &body, TRVSDKHelper::PostSuccess ok,
                                TRVSDKHelper::PostFailure fail) { bridgeNet.post(path, body, std::move(ok), std::move(fail)); });
        TRVMainWindowPorts &ports = TRVMainWindowPorts::shared();
        TRVIMManager::sharedManager().setPageProvider(messaging->pages);
        ports.setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                               TRVLoginManager::PostFailure fail) {
            Request r{path, body, std::move(ok), std::move(fail)};
            net.sent.push_back(r);
            net.pending.push_back(std::move(r));
        });
        TRVLoginManager &m = TRVLoginManager::sharedManager();
        m.setSdkPort(loginSdk);
        net.install(m);
        AppDelegate::shared().setSignInWindowFactory([] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("signIn"));
            return w;
        });
        HostStorage::saveAccount(kAccount);
        auto user = std::make_shared<TRVUserInfo>();
        user->setToken(QStringLiteral("stored-token"));
        user->Email = QStringLiteral("old@x");
        m.setUserInfo(user);
        m.setHasToken(true);
    }
    void TearDown() override
    {
        if (window)
            delete window.data();
        delete AppDelegate::shared().currentWindow();
    }
    /// Authorises the SDK through the bridge and forgets the calls so far.
    void authorizeSdk()
    {
        helper.authorizeSDK();
        TestSupport::scheduler().advance(1000);
        ASSERT_TRUE(VexoSDK::sharedSDK().getAuthService()->isAuthorized());
        driver.clearCallLog();
    }
    /// How often the SDK stand-in was called with `call` since the last clear.
    int sdkCalls(const char *call) const { return driver.callLog().count(QString::fromLatin1(call)); }
    int sdkLogins() const { return sdkCalls("login"); }
    static bool listed(const std::vector<QObject *> &list, QObject *o) { return std::find(list.begin(), list.end(), o) != list.end(); }
    bool isStatusObserver(QObject *c) const { return listed(helper.metStuObservers(), c); }
    bool isUiDelegate(TRVMainWindowController *c) const
    {
        return VexoSDK::sharedSDK().getMeetingService()->getMeetingUIController()->delegate() == c;
    }
    /// The main window as the launch opens it; its requests (sent once it has been painted) are
    /// out on return.
    TRVMainWindowController *open()
    {
        TRVMainWindowController *c = TRVMainWindowController::windowControllerWithCustomWindow();
        window = c->window();
        AppDelegate::shared().creatWindow(window);
        TestSupport::scheduler().advance(0);
        return c;
    }
    /// The main window of a restored session, ready for its silent sign-in: the SDK authorised,
    /// and the SDK stand-in signing in only the record's e-mail with its messaging password.
    TRVMainWindowController *openForSilentSignIn()
    {
        authorizeSdk();
        const std::optional<TRVUserInfo> record = TRVUserInfo::fromJSON(QJsonObject::fromVariantMap(goodUser(0)));
        EXPECT_TRUE(record);
        driver.clearLoginResult();
        if (record)
            driver.addAccount(QStringLiteral("new@x"), record->imToken());
        return open();
    }
    static QVariantMap ok(const QVariantMap &data) { return {{"Code", 0}, {"Data", data}}; }
    /// A sign-in reply: the user record is the (here unprotected) reply data's "Data".
    static QVariantMap signInReply(const QVariantMap &record) { return ok({{"Data", record}}); }
    QVariantMap goodUser(qint64 contactExpires, bool vip = false, bool kicking = false) const
    {
        return {{"Token", "new-token"}, {"UserId", "u1"}, {"Email", "new@x"}, {"IsVip", vip},
                {"KickingConfirm", kicking}, {"ContactExpires", contactExpires}};
    }
    qint64 now() const { return TRVUtil::getUTCTimeInterval(); }
    /// Clicks the shown session-ending alert's one button; its text first.
    QString clickAlert(TRVMainWindowController *c)
    {
        TRVBaseAlertController *a = c->sessionAlert();
        if (!a)
            return QString();
        const QString message = a->trvmessage();
        const QList<QAbstractButton *> b = a->buttons();
        if (!b.isEmpty())
            b.first()->click();
        TestSupport::scheduler().advance(0);
        return message;
    }
    int alertsShown(TRVMainWindowController *c) const
    {
        return c->mainViewController()->findChildren<TRVBaseAlertController *>().size();
    }

    VexoSDKDriver driver;
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    TestSupport::FakePoster bridgeNet;
    std::shared_ptr<FakeMessaging> messaging;
    std::shared_ptr<FakeSdk> loginSdk;
    FakeTransport net;
    QPointer<QWidget> window;
};
}  // namespace

TEST_F(MainWindowFlow, TheWindowsMinimumFitsTheScreensAvailableArea)
{
    // The offscreen screen (800 x 600) is smaller than the window's own 930 x 620.
    TRVMainWindowController *c = open();
    const QSize room = QGuiApplication::primaryScreen()->availableSize();
    ASSERT_LT(room.width(), 930);
    EXPECT_LE(c->window()->minimumWidth(), room.width());
    EXPECT_LE(c->window()->minimumHeight(), room.height());
    EXPECT_LE(c->window()->width(), room.width());
}

TEST_F(MainWindowFlow, RestoredLaunchAsksTheServiceOnlyOnceTheWindowHasBeenPainted)
{
    // On Qt's own event loop: the first request sets up the network stack (TLS, proxies), which
    // must not delay the window's first appearance, so the window and its view ask for nothing
    // until the window's first frame is painted and flushed.
    TestSupport::useRealTime();
    QStringList asked;  // the window's and its view's requests, in order
    TRVMainWindowPorts::shared().setPoster([&](const QVariantMap &, const QString &path, TRVLoginManager::PostSuccess,
                                               TRVLoginManager::PostFailure) { asked << path; });
    TRVMainViewController::setPoster([&](const QString &path, const QVariantMap &, TRVMainViewController::PostSuccess,
                                         TRVMainViewController::PostFailure) { asked << path; });
    TRVMainWindowController *c = TRVMainWindowController::windowControllerWithCustomWindow();
    window = c->window();
    AppDelegate::shared().creatWindow(window);
    EXPECT_EQ(asked, QStringList()) << "asked while the window was built";
    int askedAtPaint = -1;
    TRVFirstPaint::watch(window, [&] { askedAtPaint = asked.size(); });
    const QStringList expected{"config/getConfig", "auth/loginByVToken", "user/getOption", "user/getAiAssistantUrl"};
    ASSERT_TRUE(spinUntil([&] { return askedAtPaint >= 0 && asked.size() >= expected.size(); }, 10000))
        << "painted: " << (askedAtPaint >= 0) << ", asked: " << asked.join(' ').toStdString();
    EXPECT_EQ(askedAtPaint, 0);
    for (const QString &path : expected)
        EXPECT_EQ(asked.count(path), 1) << path.toStdString();
    TRVMainViewController::setPoster({});
}

TEST_F(MainWindowFlow, RestoredLaunchAsksConfigAndSignsInSilentlyWithTheSignedFields)
{
    TRVMainWindowController *c = open();
    EXPECT_EQ(net.count("config/getConfig"), 1);
    ASSERT_EQ(net.count("auth/loginByVToken"), 1);
    const QVariantMap body = net.sent.at(1).body;
    EXPECT_EQ(body.value("Device").toInt(), 3);
    EXPECT_EQ(body.value("Sign").toString(), TRVUtil::md5HexDigest(kAccount + body.value("TS").toString()));
    EXPECT_FALSE(body.value("mobile").toString().isEmpty());
    EXPECT_NE(body.value("mobile").toString(), kAccount);
    EXPECT_EQ(body.value("DeviceUUID").toString(), TRVUtil::uuidString());
    EXPECT_TRUE(body.value("OS").toString().contains('|'));
    // Not signed in yet: no messaging, no meeting observers.
    EXPECT_EQ(messaging->connects(), 0);
    EXPECT_FALSE(isStatusObserver(c));
    EXPECT_FALSE(isUiDelegate(c));

    net.reply("config/getConfig", ok({{"WebIM", "https://im.example/"}, {"FraudDetect", 2}}));
    EXPECT_EQ(TRVLoginManager::sharedManager().webIM(), QStringLiteral("https://im.example/"));
    EXPECT_EQ(TRVLoginManager::sharedManager().FraudDetect(), 2);
    Q_UNUSED(c);
}

TEST_F(MainWindowFlow, SilentSignInSuccessSignsInToTheSdkArchivesAndSchedulesTheRefresh)
{
    TRVMainWindowController *c = openForSilentSignIn();
    ASSERT_TRUE(net.reply("auth/loginByVToken", signInReply(goodUser(now() + 3600))));
    const auto user = TRVLoginManager::sharedManager().userInfo();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Token(), QStringLiteral("new-token"));
    EXPECT_EQ(sdkCalls("setVexoDomain"), 1);  // the bridge's authorisation run
    EXPECT_TRUE(listed(helper.authObserves(), c));
    ASSERT_EQ(sdkLogins(), 1);  // already authorised: at once
    EXPECT_TRUE(HostStorage::getTermAndPolicy());
    CryptoTest::drainKeychain();  // the record is archived once the keychain answers
    ASSERT_TRUE(HostStorage::unarchiveUserRecord(kAccount).has_value());
    EXPECT_TRUE(HostStorage::unarchiveUserRecord(kAccount)->contains("new-token"));
    EXPECT_FALSE(c->isAlter());
    // The privileges.
    ASSERT_EQ(net.count("user/getPrivilege"), 1);
    EXPECT_EQ(net.sent.back().body.value("Token").toString(), QStringLiteral("new-token"));
    net.reply("user/getPrivilege", ok({{"CmrSummary", true}, {"RealTimeTranscription", true}, {"AMiner", false}}));
    EXPECT_TRUE(user->CmrSummary);
    EXPECT_TRUE(user->RealTimeTranscription);
    // The authorisation result coming later does not sign in a second time.
    c->onVexoSDKAuthReturn(0);
    EXPECT_EQ(sdkLogins(), 1);
    // The SDK's answers come through the bridge's lists: signed in with the record's e-mail,
    // status 1 gives the signed-in state.
    EXPECT_FALSE(c->mainViewController()->hasJoinedObserverLists());
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(sdkLogins(), 1);
    EXPECT_TRUE(VexoSDK::sharedSDK().getAuthService()->isLoggedIn());
    EXPECT_EQ(messaging->connects(), 1);
    EXPECT_TRUE(isStatusObserver(c));
    EXPECT_TRUE(isUiDelegate(c));
    EXPECT_TRUE(c->mainViewController()->hasJoinedObserverLists());  // the main view's initInfo
    EXPECT_TRUE(TRVLoginManager::sharedManager().isSDKLoginSuccess());
    EXPECT_FALSE(c->sessionAlert());
    // The refresh runs at the expiry, not before.
    TestSupport::scheduler().advance(3598 * 1000);
    EXPECT_EQ(net.count("auth/refreshCToken"), 0);
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(net.count("auth/refreshCToken"), 1);
}

// The silent sign-in's and the token refresh's records are archived when the keychain answers:
// with the keychain held (a keyring prompt open) neither waits for it, and each record is written
// with the key the keychain gives once it does.
TEST_F(MainWindowFlow, SilentSignInAndTokenRefreshDoNotWaitForTheKeychain)
{
    TRVMainWindowController *c = openForSilentSignIn();
    HeldKeychain keychain;
    const QString key = QStringLiteral("record-key-password");
    struct Step
    {
        const char *name;
        std::function<bool()> reply;
    };
    const Step steps[] = {
        {"silent sign-in", [&] { return net.reply("auth/loginByVToken", signInReply(goodUser(now() + 3600))); }},
        {"token refresh", [&] {
             c->runToken();
             return net.reply("auth/refreshCToken", signInReply(goodUser(now() + 7200)));
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        HostStorage::removeArchiveObjForKey(storageUserInfoKey);
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(step.reply());
        EXPECT_LT(t.elapsed(), 1000);  // the blocking form waited up to 5 s for a held keychain
        EXPECT_EQ(TRVLoginManager::sharedManager().userInfo()->Token(), QStringLiteral("new-token"));
        EXPECT_FALSE(HostStorage::unarchiveObjForKey(storageUserInfoKey).isValid());  // not yet
        // The record key's password is read; the keychain answers with it.
        std::vector<HeldKeychain::Job> jobs = keychain.waitFor(1);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].kind, KeychainBackend::Kind::Read);
        EXPECT_EQ(jobs[0].account, HostStorage::userRecordPasswordAccount());
        jobs[0].finish({Keychain::Status::Ok, key.toUtf8(), {}});
        deliverAnswers();
        const std::optional<QString> archived = HostStorage::unarchiveUserRecord(kAccount, key);
        ASSERT_TRUE(archived.has_value());
        EXPECT_TRUE(archived->contains("new-token"));
        TestSupport::scheduler().advance(6000);  // past the refresh's five-second guard
    }
}

TEST_F(MainWindowFlow, SilentSignInBranches)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeTransport &)> answer;
        bool alert;
        bool guardRaised;
        int sdkLogins;
        int refreshes;  // right after
        const char *hint;  // the alert's text key
    };
    const qint64 past = 1000;
    authorizeSdk();
    const char *failed = "LN_fail_LoadedAgain";
    const char *unreached = "ServiceUnreachableSessionKept";
    std::vector<Case> cases = {
        {"refused", [](FakeTransport &n) { n.reply("auth/loginByVToken", {{"Code", 4011}, {"Message", "no"}}); }, true, true, 0, 0, failed},
        {"unreadable reply", [](FakeTransport &n) { n.reply("auth/loginByVToken", {{"Code", 0}, {"Data", "x"}}); }, true, true, 0, 0, failed},
        {"turned VIP", [&](FakeTransport &n) { n.reply("auth/loginByVToken", signInReply(goodUser(now() + 99, true))); }, true, true, 0, 0, failed},
        {"transport failure", [](FakeTransport &n) { n.fail("auth/loginByVToken", -1001); }, true, false, 0, 0, unreached},
        {"expiry already past", [&](FakeTransport &n) { n.reply("auth/loginByVToken", signInReply(goodUser(past))); }, false, false, 1, 1, nullptr},
        {"expiry absurdly far", [&](FakeTransport &n) { n.reply("auth/loginByVToken", signInReply(goodUser(now() + 100 * 86400))); }, false, false, 1, 0, nullptr},
    };
    // A Code that does not read is no answer of the service: as the transport failure.
    for (const TestSupport::CodeRow &row : TestSupport::codeRows())
        if (row.kind == TestSupport::CodeRow::Unreadable)
            cases.push_back({row.name, [row](FakeTransport &n) { n.reply("auth/loginByVToken", row.reply({{"Message", "odd"}})); }, true, false, 0, 0, unreached});
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        net.sent.clear();
        net.pending.clear();
        driver.clearCallLog();
        TRVLoginManager::sharedManager().userInfo()->IsVip = false;
        TRVMainWindowController *c = open();
        cs.answer(net);
        TestSupport::scheduler().advance(0);
        EXPECT_EQ(bool(c->sessionAlert()), cs.alert);
        if (cs.alert) {
            EXPECT_EQ(c->sessionAlert()->trvmessage(), Bundle::mainBundle().localizedString(QString::fromLatin1(cs.hint)));
        }
        EXPECT_EQ(c->isAlter(), cs.guardRaised);
        EXPECT_EQ(sdkLogins(), cs.sdkLogins);
        EXPECT_EQ(net.count("auth/refreshCToken"), cs.refreshes);
        delete window.data();
    }
}

// The failed silent sign-in's OK signs out to the sign-in window. Only a refusal by the service
// (a Code, an unusable or undecryptable reply, a VIP mismatch, the SDK) drops the stored session;
// a service that was not reached refused nothing, and the next start restores the session again.
TEST_F(MainWindowFlow, SilentSignInKeepsTheStoredSessionOnlyWhenTheServiceWasNotReached)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeTransport &)> answer;
        bool archiveKept;  // and the hint says so: the service was not reached, the session is kept
    };
    authorizeSdk();
    std::vector<Case> cases = {
        {"transport failure", [](FakeTransport &n) { n.fail("auth/loginByVToken", -1004); }, true},
        {"dropped connection", [](FakeTransport &n) { n.fail("auth/loginByVToken", -1005); }, true},
        {"refused", [](FakeTransport &n) { n.reply("auth/loginByVToken", {{"Code", 4011}, {"Message", "no"}}); }, false},
        {"undecryptable reply", [](FakeTransport &n) { n.reply("auth/loginByVToken", {{"Code", 0}, {"Data", "x"}}); }, false},
        {"turned VIP", [&](FakeTransport &n) { n.reply("auth/loginByVToken", signInReply(goodUser(now() + 99, true))); }, false},
    };
    // A Code that does not read is no answer of the service: it refused nothing.
    for (const TestSupport::CodeRow &row : TestSupport::codeRows())
        if (row.kind == TestSupport::CodeRow::Unreadable)
            cases.push_back({row.name, [row](FakeTransport &n) { n.reply("auth/loginByVToken", row.reply()); }, true});
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        net.sent.clear();
        net.pending.clear();
        TRVLoginManager::sharedManager().userInfo()->IsVip = false;
        HostStorage::archiveObj(QStringLiteral("stored record"), storageUserInfoKey);
        HostStorage::setHasLogined(true);
        TRVMainWindowController *c = open();
        TRVMainViewController *view = c->mainViewController();
        EXPECT_TRUE(view->isLoadingIndicatorShown());
        TestSupport::processEvents();
        const int tabX = view->tabButton(0)->mapTo(view, QPoint(0, 0)).x();
        cs.answer(net);
        TestSupport::scheduler().advance(0);
        ASSERT_TRUE(c->sessionAlert());
        // Nothing loads behind the session's end: no "Loading…" until the sign-in window, and
        // the tabs stay where they were.
        EXPECT_FALSE(view->isLoadingIndicatorShown());
        TestSupport::processEvents();
        EXPECT_EQ(view->tabButton(0)->mapTo(view, QPoint(0, 0)).x(), tabX);
        EXPECT_EQ(clickAlert(c), Bundle::mainBundle().localizedString(cs.archiveKept ? QStringLiteral("ServiceUnreachableSessionKept")
                                                                                      : QStringLiteral("LN_fail_LoadedAgain")));
        // The sign-out takes seconds: the window under the OK is covered by the progress overlay
        // until it goes.
        QPointer<TRVMainViewController> covered(view);
        EXPECT_TRUE(view->isHubShown());
        TestSupport::scheduler().advance(1900);
        EXPECT_TRUE(!covered || covered->isHubShown());
        TestSupport::scheduler().advance(3100);  // the sign-out's delayed steps
        EXPECT_EQ(HostStorage::unarchiveObjForKey(storageUserInfoKey).isValid(), cs.archiveKept);
        EXPECT_EQ(HostStorage::fetchAccount(), kAccount);
        EXPECT_EQ(loginSdk->logouts, 1);  // signed out all the same
        loginSdk->logouts = 0;
        if (window)
            delete window.data();
        // The next round's window needs a session in memory again.
        auto user = std::make_shared<TRVUserInfo>();
        user->setToken(QStringLiteral("stored-token"));
        TRVLoginManager::sharedManager().setUserInfo(user);
        TRVLoginManager::sharedManager().setHasToken(true);
    }
}

// A sign-out takes seconds (the SDK's sign-out after its own delays) before the window goes: the
// main window says so at once, its "Loading…" stops and the progress overlay covers it until it
// goes; nothing that ends meanwhile (the meeting a sign-out leaves) uncovers it.
TEST_F(MainWindowFlow, TheSignOutCoversTheWindowAndStopsItsLoadingUntilItGoes)
{
    struct Case
    {
        const char *name;
        std::function<void(TRVMainWindowController *)> signOut;
    };
    const Case cases[] = {
        {"sign-out confirmed",
         [](TRVMainWindowController *c) {
             auto *alert = qobject_cast<TRVBaseAlertController *>(TRVAccountActions::onLogoutClick(c->mainViewController()));
             ASSERT_TRUE(alert);
             ASSERT_EQ(alert->actions().size(), 2);
             alert->actions().at(1)->doTRVActionBlock();  // "Confirm"
         }},
        {"signed in on another device", [](TRVMainWindowController *c) { c->onIMStatusReturn(5, QString()); }},
    };
    authorizeSdk();
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        TRVMainWindowController *c = open();
        QPointer<TRVMainViewController> view(c->mainViewController());
        ASSERT_TRUE(view->isLoadingIndicatorShown());
        EXPECT_FALSE(view->isHubShown());
        cs.signOut(c);
        TestSupport::scheduler().advance(0);
        EXPECT_FALSE(view->isLoadingIndicatorShown()) << "still loading in a window that goes";
        ASSERT_TRUE(view->isHubShown());
        auto *hub = qobject_cast<TRVCustomHub *>(view->hub());
        ASSERT_TRUE(hub);
        EXPECT_FALSE(hub->cancelButton()->isVisible()) << "a sign-in's cancel over a sign-out";
        EXPECT_EQ(hub->geometry(), view->rect());
        // A meeting's end and a start's answer hide a join's overlay, not this one.
        view->onMeetingStatusChange(7, 0, 0);
        TRVUtil::hideHub();
        TestSupport::scheduler().advance(1500);
        EXPECT_TRUE(view->isHubShown());
        // The SDK's sign-out answers: the window goes, and the overlay with it.
        TRVLoginManager::sharedManager().onVexoSDKLogout();
        TestSupport::processEvents();
        EXPECT_TRUE(!window || !window->isVisible());
        if (window)
            delete window.data();
        TestSupport::processEvents();
        EXPECT_TRUE(view.isNull());
        delete AppDelegate::shared().currentWindow();
        // The next round's session.
        auto user = std::make_shared<TRVUserInfo>();
        user->setToken(QStringLiteral("stored-token"));
        TRVLoginManager::sharedManager().setUserInfo(user);
        TRVLoginManager::sharedManager().setHasToken(true);
        TestSupport::scheduler().advance(5000);
    }
}

TEST_F(MainWindowFlow, SignedInElsewhereAsksAndConfirmOrCancelDecides)
{
    authorizeSdk();
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        int asked = 0;
        TRVLoginUiHooks::setKickingQuestion([&](const std::function<void()> &yes) {
            ++asked;
            if (confirm)
                yes();
        });
        driver.clearCallLog();
        loginSdk->logouts = 0;
        TRVMainWindowController *c = open();
        net.reply("auth/loginByVToken", signInReply(goodUser(now() + 100, false, true)));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(sdkLogins(), confirm ? 1 : 0);
        EXPECT_EQ(HostStorage::getTermAndPolicy(), confirm);
        TestSupport::scheduler().advance(1000);
        EXPECT_EQ(loginSdk->logouts, confirm ? 0 : 1);
        HostStorage::saveTermAndPolicy(false);
        Q_UNUSED(c);
        delete window.data();
    }
}

TEST_F(MainWindowFlow, RefreshRunsAtMostOncePerFiveSecondsAndNeedsAnAccount)
{
    TRVMainWindowController *c = open();
    const QString hand = QString::fromLatin1(TRVMainWindowController::kHandContactToken);
    NotificationCenter::defaultCenter().post(hand);
    TestSupport::scheduler().advance(1000);
    NotificationCenter::defaultCenter().post(hand);
    EXPECT_EQ(net.count("auth/refreshCToken"), 1);
    TestSupport::scheduler().advance(5000);
    NotificationCenter::defaultCenter().post(hand);
    EXPECT_EQ(net.count("auth/refreshCToken"), 2);
    const QVariantMap body = net.sent.back().body;
    EXPECT_EQ(body.value("Device").toInt(), 3);
    EXPECT_EQ(body.value("Sign").toString(), TRVUtil::md5HexDigest(kAccount + body.value("TS").toString()));

    HostStorage::deletAccount();
    TestSupport::scheduler().advance(6000);
    c->runToken();
    EXPECT_EQ(net.count("auth/refreshCToken"), 2);
}

TEST_F(MainWindowFlow, RefreshReplyTable)
{
    struct Case
    {
        const char *name;
        QVariantMap reply;
        bool guardBefore;
        bool alert;
        bool refreshedNotice;
        bool signsOutOnOk;
    };
    std::vector<Case> cases = {
        {"4011 keeps the session", {{"Code", 4011}}, false, false, false, false},
        {"4005 expired", {{"Code", 4005}}, false, true, false, true},
        {"4006 expired", {{"Code", 4006}}, false, true, false, true},
        {"0 new record", signInReply(goodUser(now() + 7200)), false, false, true, false},
        {"0 unreadable", {{"Code", 0}, {"Data", 5}}, false, true, false, true},
        {"503 busy", {{"Code", 503}, {"Message", "maintenance"}}, true, true, false, true},
        {"other code", {{"Code", 12}, {"Message", "odd"}}, false, true, false, true},
        {"other code under the guard", {{"Code", 12}, {"Message", "odd"}}, true, false, false, false},
    };
    // A Code that does not read is no answer of the service: nothing is refused, the session stays
    // (as after a transport failure of the refresh).
    for (const TestSupport::CodeRow &row : TestSupport::codeRows())
        if (row.kind == TestSupport::CodeRow::Unreadable)
            cases.push_back({row.name, row.reply({{"Message", "odd"}}), false, false, false, false});
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        TRVLoginManager::sharedManager().setHasToken(false);  // the signed-in path: no silent sign-in
        TRVMainWindowController *c = open();
        if (cs.guardBefore)
            c->hand10331();  // raises the guard (its alert stays, unanswered)
        TestSupport::scheduler().advance(1000);
        const int before = alertsShown(c);
        int notices = 0;
        NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVMainWindowController::kContactTokenRefreshed),
                                                        [&](const Notification &) { ++notices; }, c);
        loginSdk->logouts = 0;
        c->runToken();
        ASSERT_TRUE(net.reply("auth/refreshCToken", cs.reply));
        EXPECT_EQ(alertsShown(c) > before, cs.alert);
        EXPECT_EQ(notices, cs.refreshedNotice ? 1 : 0);
        if (cs.refreshedNotice) {
            EXPECT_EQ(TRVLoginManager::sharedManager().userInfo()->Token(), QStringLiteral("new-token"));
            // The new record is archived once the keychain answers; the main thread did not wait.
            CryptoTest::drainKeychain();
            const std::optional<QString> archived = HostStorage::unarchiveUserRecord(kAccount);
            ASSERT_TRUE(archived.has_value());
            EXPECT_TRUE(archived->contains("new-token"));
        }
        QPointer<QWidget> w = window;
        if (cs.alert)
            clickAlert(c);
        TestSupport::scheduler().advance(1000);
        // Signed out either through the session manager or straight back to a sign-in window.
        const bool signedOut = loginSdk->logouts == 1 || (w.isNull() || !w->isVisible());
        EXPECT_EQ(signedOut, cs.signsOutOnOk);
        if (w)
            delete w.data();
        delete AppDelegate::shared().currentWindow();
    }
}

// The top bar shows the session's fresh record's name: a restored start shows the stored record's
// name until the silent sign-in's record comes (a rename made in the last session or elsewhere),
// and a refreshed record's name the same.
TEST_F(MainWindowFlow, TheTopBarShowsTheFreshRecordsName)
{
    TRVLoginManager::sharedManager().userInfo()->UserName = QStringLiteral("Old Name");
    TRVMainWindowController *c = openForSilentSignIn();
    TRVPullButton *bar = c->mainViewController()->iconView();
    EXPECT_EQ(bar->userName(), QStringLiteral("Old Name"));
    QVariantMap renamed = goodUser(now() + 3600);
    renamed.insert(QStringLiteral("UserName"), QStringLiteral("New Name"));
    ASSERT_TRUE(net.reply("auth/loginByVToken", signInReply(renamed)));
    ASSERT_EQ(TRVLoginManager::sharedManager().userInfo()->UserName, QStringLiteral("New Name"));
    EXPECT_EQ(bar->userName(), QStringLiteral("New Name"));

    renamed.insert(QStringLiteral("UserName"), QStringLiteral("Newer Name"));
    c->runToken();
    ASSERT_TRUE(net.reply("auth/refreshCToken", signInReply(renamed)));
    EXPECT_EQ(bar->userName(), QStringLiteral("Newer Name"));
}

TEST_F(MainWindowFlow, TokenNotificationsShowOneAlertPerWindow)
{
    TRVLoginManager::sharedManager().setHasToken(false);
    TRVMainWindowController *c = open();
    auto post = [](int code) {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVMainWindowController::kTokenNotification), nullptr,
                                                 {{"Code", code}, {"msg", "x"}});
    };
    post(4011);
    EXPECT_FALSE(c->sessionAlert());
    post(4006);
    ASSERT_TRUE(c->sessionAlert());
    EXPECT_TRUE(c->isAlter());
    post(10331);
    post(4005);
    EXPECT_EQ(alertsShown(c), 1);
    // Its OK outside a meeting: the archive goes and the session manager signs out.
    HostStorage::archiveObj(QStringLiteral("x"), storageUserInfoKey);
    clickAlert(c);
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(storageUserInfoKey).isValid());
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(loginSdk->logouts, 1);
}

TEST_F(MainWindowFlow, ExpiryInsideAMeetingWaitsForItsEndThenSignsOut)
{
    authorizeSdk();
    TRVLoginManager::sharedManager().setHasToken(false);
    TRVMainWindowController *c = open();
    // A running meeting: the SDK sign-in, then a meeting started through the bridge.
    c->loginSDK();
    TestSupport::scheduler().advance(1000);
    TRVMessageMeeting m;
    m.Action = 1;
    m.setMeetingId(QStringLiteral("M-1"));
    m.setMeetingNo(QStringLiteral("123456789"));
    helper.startMeetingWithInfo(m);
    TestSupport::scheduler().advance(5000);
    ASSERT_EQ(VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(), 3u);
    c->handToken4005();
    ASSERT_TRUE(c->sessionAlert());
    EXPECT_TRUE(c->sessionAlert()->trvmessage().contains("after ending the meeting"));
    clickAlert(c);
    TestSupport::scheduler().advance(2000);
    EXPECT_TRUE(helper.cTokenExpired());
    EXPECT_EQ(loginSdk->logouts, 0);  // still signed in during the meeting
    // The meeting ends (the host ends it): status 7 reaches the controller through the bridge.
    helper.leaveMeetingWithCmd(1);
    TestSupport::scheduler().advance(2000);
    EXPECT_NE(VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(), 3u);
    EXPECT_EQ(loginSdk->logouts, 1);  // the guard is up, the session still ends
    EXPECT_FALSE(helper.cTokenExpired());
}

TEST_F(MainWindowFlow, ExpiryWhileJoiningWaitsForTheMeetingsEndLikeInside)
{
    // A user still joining (the SDK connecting) has a current meeting: the session ends with it.
    authorizeSdk();
    TRVLoginManager::sharedManager().setHasToken(false);
    TRVMainWindowController *c = open();
    c->loginSDK();
    TestSupport::scheduler().advance(1000);
    driver.setConnectDelayMs(60000);
    TRVMessageMeeting m;
    m.Action = 1;
    m.setMeetingId(QStringLiteral("M-2"));
    m.setMeetingNo(QStringLiteral("123456780"));
    helper.startMeetingWithInfo(m);
    TestSupport::scheduler().advance(5000);
    ASSERT_EQ(VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(), 1u);  // connecting
    c->handToken4005();
    ASSERT_TRUE(c->sessionAlert());
    EXPECT_TRUE(c->sessionAlert()->trvmessage().contains("after ending the meeting"));
    clickAlert(c);
    TestSupport::scheduler().advance(2000);
    EXPECT_TRUE(helper.cTokenExpired());
    EXPECT_EQ(loginSdk->logouts, 0);
    // The join goes through, then the meeting ends: the sign-out follows at status 7.
    TestSupport::scheduler().advance(60000);
    ASSERT_EQ(VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(), 3u);
    helper.leaveMeetingWithCmd(1);
    TestSupport::scheduler().advance(2000);
    EXPECT_EQ(loginSdk->logouts, 1);
    EXPECT_FALSE(helper.cTokenExpired());
}

TEST_F(MainWindowFlow, SdkFailuresEndInTheFailureAlert)
{
    TRVLoginManager::sharedManager().setHasToken(false);
    struct Case
    {
        const char *name;
        std::function<void(TRVMainWindowController *)> run;
        bool alert;
    };
    const Case cases[] = {
        {"authorisation failed", [](TRVMainWindowController *c) { c->onVexoSDKAuthReturn(5); }, true},
        {"sign-in failed", [](TRVMainWindowController *c) { c->onVexoSDKLogin(2, "x"); }, true},
        {"other status", [](TRVMainWindowController *c) { c->onVexoSDKLogin(3, "x"); }, false},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        TRVMainWindowController *c = open();
        cs.run(c);
        EXPECT_EQ(bool(c->sessionAlert()), cs.alert);
        delete window.data();
    }
    // Not yet authorised: the SDK authorisation with the configured key and secret (the SDK
    // stand-in accepts only those), then the sign-in once it succeeded.
    const Bundle &bundle = Bundle::mainBundle();
    const QString key = bundle.infoValue(QStringLiteral("SDK_APP_KEY")).toString();
    EXPECT_EQ(key.size(), 36);
    driver.setValidAppKeyAndSecret(key, bundle.infoValue(QStringLiteral("SDK_APP_SECRET")).toString());
    driver.clearCallLog();
    TRVMainWindowController *c = open();
    c->loginSDK();
    EXPECT_EQ(sdkCalls("sdkAuth"), 1);
    EXPECT_EQ(sdkLogins(), 0);
    TestSupport::scheduler().advance(1000);
    EXPECT_TRUE(VexoSDK::sharedSDK().getAuthService()->isAuthorized());
    EXPECT_EQ(sdkLogins(), 1);
    EXPECT_FALSE(c->sessionAlert());
}

TEST_F(MainWindowFlow, MessagingStatusTable)
{
    TRVLoginManager::sharedManager().setHasToken(false);
    TRVMainWindowController *c = open();
    EXPECT_EQ(messaging->connects(), 1);  // the signed-in path connects at once
    struct Case
    {
        int status;
        QString reason;
        bool knetwork;
        int imType;  // posted "type", 0 none
        bool logout;
        bool logoutNotice;
        QString loginErrorPart;
    };
    const Case cases[] = {
        {0, "", false, 1, false, false, ""},
        {1, "", false, 1, false, false, ""},
        {2, "", false, 2, false, false, ""},
        {2, "", true, 0, false, false, ""},
        {3, "", false, 0, false, false, ":4001"},
        {4, "", false, 0, true, false, ""},
        {4, "", true, 0, false, false, ""},
        {5, "", false, 0, true, true, Bundle::mainBundle().localizedString("OtherDeviceLoginedOrOffline")},
        {6, "", false, 0, false, false, ""},
        {7, "16", false, 2, false, false, ""},
        {7, "8", false, 0, false, false, ""},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(QString("%1/%2/%3").arg(cs.status).arg(cs.reason).arg(cs.knetwork).toStdString());
        HostStorage::setKNetwork(cs.knetwork);
        HostStorage::RemoveLoginError();
        loginSdk->logouts = 0;
        driver.clearCallLog();
        int imType = 0, notices = 0;
        QObject ctx;
        NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVMainWindowController::kIMStatus),
                                                        [&](const Notification &n) { imType = n.userInfo.value("type").toInt(); }, &ctx);
        NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVMainWindowController::kLogoutNotification),
                                                        [&](const Notification &) { ++notices; }, &ctx);
        c->onIMStatusReturn(cs.status, cs.reason);
        TestSupport::scheduler().advance(1000);
        EXPECT_EQ(imType, cs.imType);
        EXPECT_EQ(loginSdk->logouts, cs.logout ? 1 : 0);
        EXPECT_EQ(notices, cs.logoutNotice ? 1 : 0);
        EXPECT_EQ(sdkCalls("leaveMeetingWithCmd"), cs.logoutNotice ? 1 : 0);
        if (!cs.loginErrorPart.isEmpty()) {
            EXPECT_TRUE(HostStorage::fetchLoginError().contains(cs.loginErrorPart)) << HostStorage::fetchLoginError().toStdString();
        }
    }
}

// Without a tray entry nothing on the desktop would bring a hidden window back (the client would
// run on unseen until a second launch): the user's close minimises the main window instead.
TEST_F(MainWindowFlow, WithoutATrayTheUsersCloseMinimisesTheMainWindow)
{
    TRVLoginManager::sharedManager().setHasToken(false);
    ASSERT_FALSE(AppDelegate::shared().trayIcon());
    open();
    window->winId();
    window->windowHandle()->close();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
}

TEST_F(MainWindowFlow, UsersCloseHidesTheMainWindowAndSignOutSwapsToSignIn)
{
    AppDelegate::shared().setTrayForTesting(true);  // a desktop with a tray entry
    TRVLoginManager::sharedManager().setHasToken(false);
    TRVMainWindowController *c = open();
    window->winId();
    window->windowHandle()->close();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(AppDelegate::shared().applicationShouldHandleReopen(false));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(SingleInstance::sharedInstance().contains(c));
    int releases = 0;
    MemoryRelease::setReleaseForTesting([&releases] { ++releases; });
    TestSupport::scheduler().advance(MemoryRelease::kQuietMs);  // whatever the opening asked for
    releases = 0;
    c->onLogoutSuccess();
    TestSupport::processEvents();
    EXPECT_TRUE(window.isNull());
    ASSERT_TRUE(AppDelegate::shared().currentWindow());
    EXPECT_EQ(AppDelegate::shared().currentWindow()->objectName(), QStringLiteral("signIn"));
    EXPECT_FALSE(TRVLoginManager::sharedManager().hasToken());
    // The closed window's memory goes back to the system once the sign-out is quiet.
    TestSupport::scheduler().advance(MemoryRelease::kQuietMs);
    EXPECT_EQ(releases, 1);
}

// ---- the meeting window's hooks ----------------------------------------------------------------

namespace {
class MeetingHooks : public MainWindowFlow
{
protected:
    void SetUp() override
    {
        MainWindowFlow::SetUp();
        if (HasFatalFailure())
            return;
        TRVLoginManager::sharedManager().setHasToken(false);
        authorizeSdk();
        c = open();
        // Signed in to the SDK and host of meeting M-77, started through the bridge.
        c->loginSDK();
        TestSupport::scheduler().advance(1000);
        TRVMessageMeeting m;
        m.Action = 1;
        m.setMeetingId(QStringLiteral("M-77"));
        m.setMeetingNo(QStringLiteral("123456789"));
        helper.startMeetingWithInfo(m);
        TestSupport::scheduler().advance(5000);
        ASSERT_EQ(VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(), 3u);
        ASSERT_TRUE(helper.meetingInfo());
        ASSERT_EQ(helper.meetingInfo()->MeetingId(), QStringLiteral("M-77"));
        net.sent.clear();
        net.pending.clear();
        bridgeNet.clear();
        driver.clearCallLog();
    }
    TRVMessageMeeting &meeting() { return *helper.meetingInfo(); }
    TRVMainWindowController *c = nullptr;
};
}  // namespace

TEST_F(MeetingHooks, ControlWindowOpensOnceReportsEveryCloseAndKeepsOneObserver)
{
    c->onToolbarInviteButtonClick();
    ASSERT_TRUE(c->controlWVc());
    EXPECT_EQ(TRVWindowLevel::level(c->controlWVc()), TRVWindowLevel::kFloating);
    QWidget *first = c->controlWVc();
    c->onToolbarInviteButtonClick();
    EXPECT_EQ(c->controlWVc(), first);
    EXPECT_TRUE(pageWindow(c->controlWVc())->htmlUrl().endsWith(QStringLiteral("/win/control"))) << pageWindow(c->controlWVc())->htmlUrl().toStdString();

    // Ten cycles: open, closed by the notification (or the window's own close); one observer stays.
    const QString closeAll = QString::fromLatin1(TRVMainWindowController::kCloseControlWindows);
    for (int i = 0; i < 10; ++i) {
        if (!c->controlWVc())
            c->loadControlWindow();
        if (i % 2)
            NotificationCenter::defaultCenter().post(closeAll);
        else
            c->controlWVc()->close();
        TestSupport::processEvents();
        EXPECT_FALSE(c->controlWVc());
    }
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(closeAll), 1);
    EXPECT_EQ(net.count("meeting/closeMeetingControl"), 10);
    EXPECT_EQ(net.sent.back().body.value("MeetingId").toString(), QStringLiteral("M-77"));

    // A meeting of type 2 opens neither window.
    meeting().MeetingType = 2;
    c->loadControlWindow();
    c->createLive();
    EXPECT_FALSE(c->controlWVc());
    EXPECT_FALSE(c->controlLiveWVc());
}

TEST_F(MeetingHooks, LockedMeetingAsksOnceAndUnlockOpensTheControlWindow)
{
    helper.setMeetingLocked(true);
    int statusNotices = 0;
    NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVMainWindowController::kMeetingStatusChange),
                                                    [&](const Notification &n) { statusNotices += n.userInfo.value("status").toInt() == 10; }, c);
    c->onToolbarInviteButtonClick();
    ASSERT_TRUE(c->lockAlert());
    TRVWindowAlert *alert = c->lockAlert();
    c->onToolbarInviteButtonClick();
    EXPECT_EQ(c->lockAlert(), alert);
    EXPECT_FALSE(c->controlWVc());
    EXPECT_EQ(alert->trvmessage(), Bundle::mainBundle().localizedString("MeetingLockedByHost"));
    const QString png = TestSupport::renderToPng(alert->window(), QStringLiteral("lock_question"));
    EXPECT_FALSE(png.isEmpty());
    ASSERT_EQ(alert->buttons().size(), 2);
    alert->onButtonClick(alert->buttons().at(1));  // in adding order: "Cancle", "Unlock Meeting"
    TestSupport::processEvents();
    EXPECT_EQ(sdkCalls("actionMeetingWithCmd"), 1);  // the unlock (9)
    EXPECT_FALSE(helper.isMeetingLocked());
    EXPECT_EQ(statusNotices, 1);
    EXPECT_FALSE(c->lockAlert());
    ASSERT_TRUE(c->controlWVc());
    // With the control window open, the next unlock brings it back and reloads its page. A reload
    // acts on a committed page: the first load is let commit first (on a loaded machine it was
    // still in flight, and the engine has nothing to reload then).
    QWebView *controlView = pageWindow(c->controlWVc())->helper()->webview();
    QElapsedTimer committing;
    committing.start();
    while (controlView->page()->mainFrame()->url().isEmpty() && committing.elapsed() < 20000)
        TestSupport::processEvents();
    ASSERT_FALSE(controlView->page()->mainFrame()->url().isEmpty());
    QSignalSpy loads(controlView, &QWebView::loadStarted);
    helper.setMeetingLocked(true);
    c->onToolbarInviteButtonClick();
    ASSERT_TRUE(c->lockAlert());
    c->lockAlert()->onButtonClick(c->lockAlert()->buttons().at(1));
    TestSupport::processEvents();
    // The page engine starts the reload from its own queue: on a loaded machine that can take more
    // than the rounds above, so the spy waits for it (returning as soon as it comes).
    EXPECT_TRUE(loads.count() >= 1 || loads.wait(5000));
}

TEST_F(MeetingHooks, LiveStatusAndTheCustomLiveButton)
{
    c->loadControlWindow();
    ASSERT_TRUE(c->controlWVc());
    installRecorder(c->controlWVc());
    c->onLiveStatus(1);
    EXPECT_TRUE(helper.islive());
    EXPECT_TRUE(meeting().WithLive);
    c->onLiveStatus(4);
    EXPECT_FALSE(helper.islive());
    c->onLiveStatus(9);
    TestSupport::scheduler().advance(1000);  // the bridge calls StartBroadcast a second later
    EXPECT_EQ(pageCalls(c->controlWVc()), (QStringList{"StartBroadcast(1)", "StartBroadcast(0)"}));

    // Without the right: a toast only (also for the menu's "Manage Live Streaming").
    c->onCustomLiveButtonClicked();
    c->onManageLiveButtonClicked();
    EXPECT_FALSE(c->controlLiveWVc());
    TRVLoginManager::sharedManager().userInfo()->AllowCustomLive = true;
    // With a running live stream: stopped.
    meeting().WithLive = true;
    c->onCustomLiveButtonClicked();
    ASSERT_EQ(bridgeNet.count("live/getUrls"), 1);  // the bridge's stop request
    EXPECT_EQ(bridgeNet.sent.back().body.value("Id").toString(), QStringLiteral("M-77"));
    // "Manage Live Streaming" while it runs: the live settings page, no stop.
    c->onManageLiveButtonClicked();
    EXPECT_EQ(bridgeNet.count("live/getUrls"), 1);
    ASSERT_TRUE(c->controlLiveWVc());
    c->controlLiveWVc()->close();
    TestSupport::processEvents();
    ASSERT_FALSE(c->controlLiveWVc());
    // Otherwise the live page, once; the close notification hides it, the next click shows it again.
    meeting().WithLive = false;
    c->onCustomLiveButtonClicked();
    ASSERT_TRUE(c->controlLiveWVc());
    QWidget *live = c->controlLiveWVc();
    EXPECT_EQ(TRVWindowLevel::level(live), 8);
    // Titled as its page (where it opens: PageWindowPlace).
    EXPECT_EQ(live->windowTitle(), Bundle::mainBundle().localizedString(QStringLiteral("LN_Live_Setting")));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVMainWindowController::kCloseControlWindows));
    EXPECT_EQ(c->controlLiveWVc(), live);
    EXPECT_FALSE(live->isVisible());
    c->onCustomLiveButtonClicked();
    EXPECT_TRUE(live->isVisible());
    EXPECT_EQ(c->controlLiveWVc(), live);  // the same window, not a second one
    EXPECT_TRUE(pageWindow(live)->htmlUrl().endsWith(QStringLiteral("/win/create_live")));
    // The meeting's end closes both windows and the lock question.
    helper.setMeetingLocked(true);
    c->onToolbarInviteButtonClick();
    c->onMeetingStatusChange(7, 0, 0);
    TestSupport::processEvents();
    EXPECT_FALSE(c->controlWVc());
    EXPECT_FALSE(c->controlLiveWVc());
    EXPECT_FALSE(c->lockAlert());
}

// A page window opening while another is open goes beside it (right, else left), else down and
// to the right of its corner; always inside the available area.
TEST(PageWindowPlace, BesideTheOpenOne)
{
    const QRect area(0, 0, 1920, 1040);
    const QSize size(600, 700);
    struct Row
    {
        const char *name;
        QRect other;
        QPoint at;
    };
    const Row rows[] = {
        {"room on the right", QRect(300, 100, 600, 700), QPoint(912, 100)},
        {"room on the left only", QRect(1300, 100, 600, 700), QPoint(688, 100)},
        {"no room beside", QRect(100, 100, 1700, 700), QPoint(148, 148)},
        {"no room beside, low", QRect(0, 300, 1900, 740), QPoint(48, 340)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QPoint at = TRVMainWindowController::besideFrame(r.other, size, area);
        EXPECT_EQ(at, r.at);
        EXPECT_TRUE(area.contains(QRect(at, size)));
        EXPECT_NE(at, r.other.topLeft());
    }
}

// No room beside on a small screen (windows wider or taller than its available area): offset from
// the open one's corner, its own top-left corner on the screen and never on the other's (the
// clamp to the area used to put it back exactly over the other). Where the screen has room beside,
// the two do not overlap.
TEST(PageWindowPlace, OffsetOnASmallScreenBesideOnALargeOne)
{
    const QSize size(860, 670);  // a page window with its frame
    struct Row
    {
        const char *name;
        QRect area;
        QRect other;
        QPoint at;
        bool beside;
    };
    const Row rows[] = {
        {"800 x 600, the other at the corner", QRect(0, 0, 800, 600), QRect(QPoint(0, 0), size), QPoint(48, 48), false},
        {"800 x 600, the other offset", QRect(0, 0, 800, 600), QRect(QPoint(48, 48), size), QPoint(0, 0), false},
        {"800 x 600 under a panel, the other at the corner", QRect(0, 30, 800, 570), QRect(QPoint(0, 30), size), QPoint(48, 78), false},
        {"1366 x 728, the other centred", QRect(0, 0, 1366, 728), QRect(QPoint(253, 29), size), QPoint(301, 58), false},
        {"1366 x 728, the other at the far corner", QRect(0, 0, 1366, 728), QRect(QPoint(506, 58), size), QPoint(458, 10), false},
        {"1920 x 1040, the other on the left", QRect(0, 0, 1920, 1040), QRect(QPoint(0, 100), size), QPoint(872, 100), true},
        {"1920 x 1040, the other on the right", QRect(0, 0, 1920, 1040), QRect(QPoint(1060, 100), size), QPoint(188, 100), true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QPoint at = TRVMainWindowController::besideFrame(r.other, size, r.area);
        EXPECT_EQ(at, r.at);
        EXPECT_TRUE(r.area.contains(at));
        EXPECT_NE(at, r.other.topLeft());
        EXPECT_EQ(!QRect(at, size).intersects(r.other), r.beside);
        if (r.area.width() >= size.width() && r.area.height() >= size.height()) {
            EXPECT_TRUE(r.area.contains(QRect(at, size)));
        }
    }
}

// The live settings window and Meeting Control, whichever opens first, never open one exactly over
// the other: on the offscreen screen (800 x 600, smaller than both) the second is offset and its
// corner is on the screen.
TEST_F(MeetingHooks, LiveSettingsAndMeetingControlOpenApart)
{
    TRVLoginManager::sharedManager().userInfo()->AllowCustomLive = true;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool liveFirst : {true, false}) {
        SCOPED_TRACE(liveFirst ? "live settings first" : "Meeting Control first");
        if (liveFirst) {
            c->createLive();
            c->loadControlWindow();
        } else {
            c->loadControlWindow();
            c->createLive();
        }
        ASSERT_TRUE(c->controlLiveWVc());
        ASSERT_TRUE(c->controlWVc());
        TestSupport::processEvents();
        const QRect live = c->controlLiveWVc()->frameGeometry();
        const QRect control = c->controlWVc()->frameGeometry();
        const QRect first = liveFirst ? live : control;
        const QRect second = liveFirst ? control : live;
        EXPECT_NE(second.topLeft(), first.topLeft());
        EXPECT_GE(std::max(std::abs(second.left() - first.left()), std::abs(second.top() - first.top())), 24)
            << "first at " << first.x() << "," << first.y() << "; second at " << second.x() << "," << second.y();
        EXPECT_TRUE(area.contains(second.topLeft()));
        c->controlWVc()->close();
        c->controlLiveWVc()->close();
        TestSupport::processEvents();
        ASSERT_FALSE(c->controlWVc());
        ASSERT_FALSE(c->controlLiveWVc());
    }
}

TEST_F(MeetingHooks, UnmuteClickAsksTheService)
{
    const QList<std::tuple<QVariantMap, int, int, bool>> table = {
        {QVariantMap{{"Code", 0}, {"Data", true}}, 2, 0, false},
        {QVariantMap{{"Code", 0}, {"Data", false}}, 2, 1, true},
        {QVariantMap{{"Code", 0}, {"Data", false}}, 1, 0, true},
        {QVariantMap{{"Code", 500}}, 2, 0, false},
    };
    for (const auto &[reply, audioStatus, mutes, toast] : table) {
        // A participant of the running meeting with that audio status (2 on, 1 muted).
        const unsigned int id = driver.addParticipant(QStringLiteral("P"), audioStatus != 2);
        ASSERT_NE(id, 0u);
        TestSupport::scheduler().advance(1000);
        driver.clearCallLog();
        for (CTToastWindow *t : CTToastWindow::shownToasts())
            delete t;
        c->onAudioButtonClicked(id, 1);  // not the unmute click
        EXPECT_EQ(net.count("message/canUnMuteAudio"), 0);
        c->onAudioButtonClicked(id, 2);
        ASSERT_EQ(net.count("message/canUnMuteAudio"), 1);
        EXPECT_EQ(net.sent.back().body.value("Id").toString(), QStringLiteral("M-77"));
        net.reply("message/canUnMuteAudio", reply);
        EXPECT_EQ(sdkCalls("actionMeetingWithCmd"), mutes);  // the own mute (2)
        EXPECT_EQ(!CTToastWindow::shownToasts().isEmpty(), toast);
        net.sent.clear();
    }
}

TEST_F(MeetingHooks, StatusTableWebinarReportsFreePlanAndForwards)
{
    TRVLoginManager::sharedManager().userInfo()->UserId = QStringLiteral("u-5");
    c->onMeetingStatusChange(13, 0, 0);
    EXPECT_TRUE(meeting().isPromote);
    ASSERT_EQ(net.count("webinar/guestToAudience"), 1);
    const QVariantMap body = net.sent.back().body;
    EXPECT_EQ(body.value("MeetingId").toString(), QStringLiteral("M-77"));
    EXPECT_EQ(body.value("UserRole").toMap().value("Id").toString(), QStringLiteral("u-5"));
    EXPECT_EQ(body.value("UserRole").toMap().value("UserRole").toInt(), 1);
    c->onMeetingStatusChange(12, 0, 0);
    EXPECT_EQ(net.sent.back().body.value("UserRole").toMap().value("UserRole").toInt(), 0);
    c->onMeetingStatusChange(3, 0, 0);
    EXPECT_FALSE(meeting().isPromote);
    c->onMeetingStatusChange(302, 0, 0);
    EXPECT_TRUE(c->timeoutAlert());

    // Participant forwards reach the control page only when it is open.
    c->onRefreshParticipants(QStringLiteral("[1]"));
    EXPECT_FALSE(c->controlWVc());
    c->loadControlWindow();
    ASSERT_TRUE(c->controlWVc());
    installRecorder(c->controlWVc());
    TRVProxy::runSelector("onRefreshParticipants", QStringLiteral("[2]"));
    c->onCallJsUserJoinHandler(QStringLiteral("{\"u\":1}"));
    EXPECT_EQ(pageCalls(c->controlWVc()), (QStringList{"refreshParticipants([2])", "userJoinHandler({\"u\":1})"}));
}

TEST_F(MeetingHooks, OwnShareMovesTheMainWindowAwayAndBack)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVMainWindowController::kShareSelfBegin));
    EXPECT_FALSE(window->isVisible());
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVMainWindowController::kShareSelfEnd));
    EXPECT_TRUE(window->isVisible());
    EXPECT_GT(window->y(), -800);
}

TEST_F(MeetingHooks, SessionEndingAlertPicture)
{
    window->resize(930, 620);
    c->hand10331();
    TestSupport::scheduler().advance(1000);
    ASSERT_TRUE(c->sessionAlert());
    const QString path = TestSupport::renderToPng(window, QStringLiteral("session_ending_alert"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    // The panel is white in the middle, over the dimmed view.
    const QColor centre = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_GT(centre.lightness(), 200);
}

// A control window asked for before the pages module is loaded opens once it is (asked twice:
// one window); a module that failed refuses it with a message and makes no window.
TEST_F(MeetingHooks, ControlWindowsAskedBeforeThePagesModuleWaitForIt)
{
    // Control windows an earlier case of this process left behind are not this case's.
    auto controlWindows = [] {
        QSet<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TRVWindowContoller *>(w) && w->objectName() == QLatin1String("control"))
                found.insert(w);
        return found;
    };
    const QSet<QWidget *> before = controlWindows();
    TRVPageModule &module = TRVPageModule::shared();
    module.unloadForTesting(false);
    c->loadControlWindow();
    c->loadControlWindow();
    EXPECT_FALSE(c->controlWVc());
    ASSERT_TRUE(module.load());
    ASSERT_TRUE(c->controlWVc());
    EXPECT_TRUE(c->controlWVc()->isVisible());
    EXPECT_EQ((controlWindows() - before).size(), 1);
    c->controlWVc()->close();
    TestSupport::processEvents();
    EXPECT_FALSE(c->controlWVc());

    module.unloadForTesting(true);
    EXPECT_FALSE(module.load(QStringLiteral("/nonexistent/libtalvorine-pages.so")));
    c->loadControlWindow();
    c->createLive();
    EXPECT_FALSE(c->controlWVc());
    EXPECT_FALSE(c->controlLiveWVc());
    EXPECT_EQ(module.pendingCount(), 0u);
}
