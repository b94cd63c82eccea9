// The main window's session against devservice: the silent sign-in with the stored token and
// its refusals (reply codes, a VIP change, each transport fault), and the contact-token refresh
// with each reply code. The SDK bridge runs on the SDK stand-in; messaging is a stand-in here.

#include "FakeIMPages.h"
#include "messaging/TRVIMManager.h"
#include "../core/LoginSupport.h"
#include "DevserviceFixture.h"
#include "TestSupport.h"

#include "main/AppDelegate.h"
#include "main/TRVMainWindowController.h"
#include "main/TRVMainWindowPorts.h"

#include "core/Configuration.h"
#include "core/HostStorage.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtilHttp.h"
#include "platform/NotificationCenter.h"
#include "platform/TlsTrust.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Fixture that, before each test, does a real password sign-in with a remembered account, so every
// window a test opens starts with a stored token. Windows the tests open are kept in windows and
// deleted on tear-down.
class MainWindowE2E : public DevserviceFixture
{
protected:
    // Each step needs the one before it: base set-up, then configuration, then a devservice reset,
    // then the messaging pages and sign-in window factory, then an authorised SDK, and only then
    // the sign-in. A failing ASSERT returns from SetUp early and skips the later steps.
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        // When the base set-up stopped, nothing below runs. Each test checks setUpStopped() again
        // and returns at once.
        if (setUpStopped())
            return;
        // Real time here: every wait in this file is a QTest::qWaitFor or qWait bounded in
        // wall-clock milliseconds.
        TestSupport::useRealTime();
        useOwnKeychainService();
        TRVGetConfig::readConfig();
        // SetUp stops here unless the reset answers with ok == true. Each case later sets its
        // mainSession values on top of this state.
        ASSERT_EQ(controlJson("reset").value("ok"), QJsonValue(true));
        TRVIMManager::sharedManager().setPageProvider(std::make_shared<TestSupport::FakeIMPages>());
        // Anything that asks the app delegate for a sign-in window gets a plain, empty QWidget.
        AppDelegate::shared().setSignInWindowFactory([] { return new QWidget; });
        // A real session: the password sign-in (remembered account), as before a restart.
        TRVLoginManager &m = TRVLoginManager::sharedManager();
        // page records the delegate's callbacks. The wait below watches its types() list for the
        // first sign-in result.
        m.setDelegate(&page);
        m.initMeetingSDK();
        // The password sign-in is sent only once the SDK reports itself authorised, within
        // kWaitMs.
        ASSERT_TRUE(QTest::qWaitFor([] { return VexoSDK::sharedSDK().getAuthService()->isAuthorized(); }, kWaitMs));
        auto signIn = TRVLoginInfo::initialWith(0);
        signIn->account = Demo::kMobile;
        signIn->access = Demo::kPassword;
        signIn->isRemember = true;
        m.loginWithInfo(signIn);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.types().isEmpty(); }, kWaitMs));
        // The first recorded callback type must be 0, the same value initialWith was given above.
        ASSERT_EQ(page.types().first(), 0);
        // Remembering the account is checked in HostStorage: the stored account must be the one
        // just used.
        ASSERT_EQ(HostStorage::fetchAccount(), Demo::kMobile);
        // The token of this sign-in is kept in the fixture. Each case compares against the token
        // current at its own start instead.
        token = m.userInfo()->Token();
        m.setHasToken(true);
    }
    // Windows are deleted through QPointer, so one a test already destroyed reads as null and
    // deleting it does nothing. The delegate's current window goes too, before the base tear-down.
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        delete AppDelegate::shared().currentWindow();
        DevserviceFixture::TearDown();
    }
    // Marks the token as present again, builds a controller with its own window, records that
    // window for TearDown and shows it. Callers then watch for the silent sign-in's outcome.
    TRVMainWindowController *open()
    {
        TRVLoginManager::sharedManager().setHasToken(true);
        TRVMainWindowController *c = TRVMainWindowController::windowControllerWithCustomWindow();
        windows << c->window();
        c->window()->show();
        return c;
    }
    /// The silent sign-in's outcome: true when it went through (new token, no alert).
    bool silentOutcome(TRVMainWindowController *c, const QString &before)
    {
        // Stops waiting on whichever comes first, an alert or a changed token. The result is
        // judged afterwards: a changed token with no alert gives true, any alert gives false. A
        // timeout also gives false and fails the EXPECT_TRUE.
        const bool settled = QTest::qWaitFor(
            [&] { return c->sessionAlert() || TRVLoginManager::sharedManager().userInfo()->Token() != before; }, kWaitMs);
        EXPECT_TRUE(settled);
        return !c->sessionAlert() && TRVLoginManager::sharedManager().userInfo()->Token() != before;
    }

    LoginTest::Page page;
    QString token;
    // QPointer lets TearDown tell a window a test already deleted (ContactTokenRefreshReplies
    // deletes each one) from a live one.
    QList<QPointer<QWidget>> windows;
};
}  // namespace

TEST_F(MainWindowE2E, SilentSignInAndEachWayItIsRefused)
{
    if (setUpStopped())
        return;
    // mainSession holds values for devservice's mainSession control. fault holds fields for a
    // fault on the silent sign-in's request. signedIn is the expected silentOutcome.
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> mainSession;
        QList<QPair<QString, QString>> fault;
        bool signedIn;
    };
    const QList<Case> cases = {
        {"stored token accepted", {}, {}, true},
        {"refused 4011", {{"vtokenCode", "4011"}}, {}, false},
        {"turned VIP", {{"IsVip", "true"}}, {}, false},
        {"server error", {}, {{"kind", "error"}}, false},
        {"malformed reply", {}, {{"kind", "malformed"}}, false},
        {"dropped connection", {}, {{"kind", "drop"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case first goes back to vtokenCode 0 and IsVip false, so an earlier case's
        // override does not carry over. The case's own values, if any, are sent after.
        controlJson("mainSession", {{"vtokenCode", "0"}, {"IsVip", "false"}});
        if (!c.mainSession.isEmpty())
            controlJson("mainSession", c.mainSession);
        if (!c.fault.isEmpty()) {
            auto f = c.fault;
            // Every fault targets auth/loginByVToken. For example, "dropped connection" sends
            // kind=drop, path=auth/loginByVToken.
            f.append(qMakePair(QStringLiteral("path"), QStringLiteral("auth/loginByVToken")));
            controlJson("fault", f);
        }
        // The token before the window opens; a different token afterwards is what counts as a new
        // sign-in.
        const QString before = TRVLoginManager::sharedManager().userInfo()->Token();
        VexoSDKDriver driver;  // made here: the SDK (and the Bundle) only after the fixture's set-up
        // Cleared so that the login calls counted below come only from this case's window.
        driver.clearCallLog();
        TRVMainWindowController *w = open();
        EXPECT_EQ(silentOutcome(w, before), c.signedIn);
        if (c.signedIn) {
            EXPECT_TRUE(HostStorage::getTermAndPolicy());
            EXPECT_GE(driver.callLog().count(QStringLiteral("login")), 1);
            // On failure, the extra output shows ContactExpires and any alert text, to show why
            // the contact summary never came.
            EXPECT_TRUE(QTest::qWaitFor([] { return TRVLoginManager::sharedManager().userInfo()->CmrSummary; }, kWaitMs))
                << TRVLoginManager::sharedManager().userInfo()->ContactExpires << " alert "
                << (w->sessionAlert() ? w->sessionAlert()->trvmessage().toStdString() : "");
        } else {
            // Every refusal must show an alert with some text; the wording itself is not checked.
            EXPECT_TRUE(w->sessionAlert()->trvmessage().size() > 0);
        }
    }
}

TEST_F(MainWindowE2E, ContactTokenRefreshReplies)
{
    if (setUpStopped())
        return;
    struct Case
    {
        const char *name;
        QString code;
        bool refreshed;
        bool alert;
    };
    const QList<Case> cases = {
        {"new record", "0", true, false},
        {"4011 keeps the session", "4011", false, false},
        {"4005 expired", "4005", false, true},
        {"4006 expired", "4006", false, true},
        {"503 busy", "503", false, true},
        {"other code", "77", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The silent sign-in runs with refreshCode 0 so it goes through; the case's code is
        // applied only after that.
        controlJson("mainSession", {{"refreshCode", "0"}});
        const QString before = TRVLoginManager::sharedManager().userInfo()->Token();
        TRVMainWindowController *w = open();
        ASSERT_TRUE(silentOutcome(w, before));
        const QString signedInToken = TRVLoginManager::sharedManager().userInfo()->Token();
        // refreshMessage goes with every code; only the 503 case checks that it becomes the alert
        // text.
        controlJson("mainSession", {{"refreshCode", c.code}, {"refreshMessage", "Service maintenance"}});
        int refreshed = 0;
        // w is the observer's context object; refreshed counts kContactTokenRefreshed posts.
        NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVMainWindowController::kContactTokenRefreshed),
                                                        [&](const Notification &) { ++refreshed; }, w);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVMainWindowController::kHandContactToken));
        // Cases expecting a notification or an alert wait for either one. The 4011 case expects
        // neither, so it can only wait a fixed 1.5 s and then check that nothing happened.
        if (c.refreshed || c.alert) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return refreshed > 0 || w->sessionAlert(); }, kWaitMs));
        } else {
            QTest::qWait(1500);
        }
        EXPECT_EQ(refreshed > 0, c.refreshed);
        EXPECT_EQ(bool(w->sessionAlert()), c.alert) << (w->sessionAlert() ? w->sessionAlert()->trvmessage().toStdString() : "");
        if (c.refreshed) {
            EXPECT_EQ(TRVLoginManager::sharedManager().userInfo()->Token(), signedInToken);  // same session
        }
        if (c.code == "503") {
            EXPECT_EQ(w->sessionAlert()->trvmessage(), QStringLiteral("Service maintenance"));
        }
        // Deleted each round so the next open() makes a fresh controller; the QPointer in windows
        // then reads null in TearDown.
        delete w->window();
    }
}
