#pragma once
// Base of the e2e tests that go through the messaging channel: the signed-in demo account, the
// meeting SDK stand-in, a main view joined to the messaging session as the production start-up
// joins it, and the session's real messaging page (the pages module's page, from devservice's
// "/im/") over the production page provider. Messages are pushed with "/__control/im/push" and
// reach the client through the page's long poll; time is virtual (the client's time-outs, the
// ringing window's 30 s, the reload back-off), devservice's clock is moved by "/__control/clock".

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include "app/AppServices.h"
#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/ToastSink.h"
#include "main/TRVMainViewController.h"
#include "messaging/TRVIMManager.h"
#include "messaging/TRVRingTone.h"
#include "messaging/TRVRingWindowController.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/VirtualTime.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKWindowHooks.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVMainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

class MessagingSession : public DevserviceFixture
{
protected:
    /// The session's statuses as the main window would get them.
    class Statuses : public QObject, public TRVIMStatusDelegate
    {
    public:
        std::vector<int> seen;
        void onIMStatusReturn(int status, const QString &) override { seen.push_back(status); }
        int count(int status) const { return int(std::count(seen.begin(), seen.end(), status)); }
    };

    std::unique_ptr<VexoSDKDriver> driver;
    std::shared_ptr<TRVUserInfo> user = std::make_shared<TRVUserInfo>();
    QWidget window;
    TRVMainViewController *vc = nullptr;
    Statuses statuses;
    quint32 salt = 0;

    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        // The client's clock at the real time: the messages' send times are devservice's.
        TestSupport::clock().setNowMs(QDateTime::currentMSecsSinceEpoch());
        readConfigInEnglish();
        control(QStringLiteral("fault"), {});
        salt = QRandomGenerator::global()->bounded(1000000u);
        user = demoUser();
        user->EnterpriseId = Demo::kEnterpriseId;
        user->IMId = Demo::kMobile;
        user->ApiTicket = QStringLiteral("e2e-ticket");
        TRVLoginManager::sharedManager().setUserInfo(user);
        TRVLoginManager::sharedManager().setHasToken(true);
        TRVRingTone::setMakerForTesting({}, false);  // rings silently
        driver = std::make_unique<VexoSDKDriver>();
        VexoSDK::sharedSDK().initSDK(false);
        TRVSDKWindowHooks::install();
        AppServices::installMessaging();
        window.resize(900, 600);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        TRVMainWindow::setMainWindow(&window);
        vc = new TRVMainViewController(&window);
        vc->initInfo();
        TRVIMManager::sharedManager().setDelegate(&statuses, &statuses);
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVRingWindowController::kDissMissRing));
        TRVIMManager::sharedManager().logoutIM();
        delete vc;
        vc = nullptr;
        TRVMainWindow::setMainWindow(nullptr);
        if (!setUpStopped())
            controlJson(QStringLiteral("reset"));  // ends the page's poll at once
        TestSupport::processEvents();
        DevserviceFixture::TearDown();
    }

    /// Real time passes with virtual time standing still (the page's requests, devservice).
    void settle(int ms) { spinUntil([] { TestSupport::scheduler().runPending(); return false; }, ms); }

    /// Connects the messaging session and waits until the page reports online. A first load that
    /// fails is the client's to repeat, as it does for a user: on a loaded machine the page's
    /// request can go out on a kept-alive connection that devservice closes at that moment (its
    /// bound is 1 s), and the load then ends as failed about 12 s later under a sanitizer. The
    /// client's reload waits in virtual time (its first back-off is 1 s), which moves on once the
    /// load has failed; the wait allows for the failed load and the reload.
    void connectOnline()
    {
        const int before = statuses.count(1);
        auto failures = LogCatcher::install();  // error lines: written whatever the debug switch
        TRVIMManager::sharedManager().connectServer();
        ASSERT_TRUE(waitFor(
            [&] {
                if (failures->contains(QStringLiteral("WebIMloadFailed")))
                    run(100);
                return statuses.count(1) > before;
            },
            2 * kWaitMs))
            << "the messaging page did not come online";
    }
    /// Waits until the page is online again (after a reload: the back-off runs in virtual time).
    bool backOnline(int before)
    {
        return waitFor([&] {
            run(100);
            return statuses.count(1) > before;
        }, 20000);
    }

    static QString meetingNo(int n, quint32 salt) { return QString::number(700000000u + salt * 10 + quint32(n)); }
    QString number(int n) const { return meetingNo(n, salt); }
    QJsonObject invitation(const QString &id, int n) const
    {
        return {{"Action", 0},
                {"Id", QStringLiteral("%1%2-%3").arg(id).arg(n).arg(salt)},
                {"MeetingNo", number(n)},
                {"MeetingId", QStringLiteral("m-") + number(n)},
                {"UserName", "Ann Lee"},
                {"Topic", "Weekly planning"},
                {"StartTime", "2026-01-05 10:30:00.000"},
                {"FromType", "app"}};
    }
    /// Pushes a message to the demo account's channel; `sent`: "", "absent", "stale", "future", "now".
    void push(const QJsonObject &message, const QString &sent = QStringLiteral("now"), int count = 1)
    {
        QVariantMap fields{{QStringLiteral("message"), QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))},
                           {QStringLiteral("count"), count}};
        if (!sent.isEmpty())
            fields.insert(QStringLiteral("sent"), sent);
        const QVariantMap reply = control(QStringLiteral("im/push"), fields).toMap();
        ASSERT_TRUE(reply.value(QStringLiteral("ok")).toBool()) << "push refused";
    }
    void fault(const QString &path, const QString &kind, int status = 503, int ms = 1500)
    {
        control(QStringLiteral("fault"), {{QStringLiteral("path"), path},
                                          {QStringLiteral("kind"), kind},
                                          {QStringLiteral("status"), status},
                                          {QStringLiteral("ms"), ms}});
    }
    /// Moves devservice's clock on (its re-delivery of unacknowledged messages runs on it).
    void serviceClock(qint64 ms) { control(QStringLiteral("clock"), {{QStringLiteral("advanceMs"), ms}}); }
    QVariantList answers() { return control(QStringLiteral("im"), {}, true).toMap().value(QStringLiteral("answers")).toList(); }
    QVariantList answersFor(int n)
    {
        QVariantList out;
        for (const QVariant &a : answers())
            if (a.toMap().value(QStringLiteral("MeetingNo")).toString() == number(n))
                out << a;
        return out;
    }
    QStringList receipts() { return control(QStringLiteral("im"), {}, true).toMap().value(QStringLiteral("receipts")).toStringList(); }
    bool ringing() const { return vc->ringVC() && !vc->ringVC()->isClosed() && vc->ringVC()->isVisible(); }
    /// After a push, before the service's clock moves (so before any re-delivery): an invitation
    /// that should ring at once is waited for (up to the usual bound: a loaded machine delivers
    /// late, never twice); one that should not must stay quiet for `quietMs`.
    void expectRingsAtOnce(bool atOnce, int quietMs)
    {
        if (atOnce) {
            EXPECT_TRUE(waitFor([&] { return ringing(); })) << "it did not ring on its first delivery";
        } else {
            settle(quietMs);
            EXPECT_FALSE(ringing()) << "it rang on a delivery that should have been dropped";
        }
    }

    /// Signs in to the SDK stand-in (once) and starts meeting `n` as its host.
    void startAsHost(int n)
    {
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        if (!VexoSDK::sharedSDK().getAuthService()->isLoggedIn()) {
            ASSERT_EQ(sdkSignIn(user->Email), 0);
        }
        TRVMessageMeeting m;
        m.Action = 1;
        m.OwnerId = user->UserId;
        m.setMeetingId(QStringLiteral("m-") + number(n));
        m.setMeetingNo(number(n));
        helper.startMeetingWithInfo(m);
        ASSERT_TRUE(waitFor([&] {
            run(100);
            return meetingStatus() == 3u;
        })) << "the meeting did not start";
    }
    /// Signs in to the SDK stand-in without a meeting.
    void sdkSignedIn()
    {
        ASSERT_EQ(sdkSignIn(user->Email), 0);
    }
    /// The toasts shown now, on the main window or any other (a toast goes to the window in
    /// front, which may be the meeting window).
    QStringList toasts() const { return TestSupport::toastTexts(); }
    static void click(QWidget *button)
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCoreApplication::processEvents();
    }
};
