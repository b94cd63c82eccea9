// The main window's page controllers: the voice-control window's exclusivity and its three ways
// to close, observers joined once, the contacts page's refresh ending when it is first hidden,
// the schedule refresh command and the page's tab requests; a page that fails to load (the
// client's notice, and its three ways to load again).

#include "messaging/TRVIMManager.h"
#include "BridgeFixture.h"

#include "main/TRVWebViewController.h"
#include "main/TRVWindowContoller.h"
#include "main/TRVMainNeighbours.h"
#include "platform/NotificationCenter.h"
#include "platform/VirtualTime.h"
#include "sdkbridge/TRVSDKHelper.h"

#include "FakeHttpServer.h"
#include "UiFixtures.h"
#include "core/TRVLoginPresenter.h"
#include "core/TRVMeetingService.h"
#include "uikit/KQLabel.h"
#include "web/PageFailureView.h"

#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kCloseControl = QStringLiteral("Close_TRVControlWindowController");
const QString kKickout = QStringLiteral("Close_whenKickout");
const QString kRefresh = QStringLiteral("webViewContactTokenRefresh");

class PageControllersTest : public BridgeFixture
{
protected:
    void setPage(TRVWebViewController *c, const QString &script, const QString &page)
    {
        c->webview()->page()->mainFrame()->setHtml(QStringLiteral("<script>%1</script>").arg(script),
                                                   QUrl(TRVPageAddress::pageUrl(page)));
        TestSupport::processEvents();
    }
    bool voiceOpen() { return TRVSDKHelper::sharedHelper().isVoiceControl(); }
};

}  // namespace

TEST_F(PageControllersTest, VoiceControlIsExclusiveAndClosesThreeWays)
{
    TRVMeetingController meeting;
    TRVScheduleController schedule;
    auto &center = NotificationCenter::defaultCenter();

    struct Path { const char *what; std::function<void(TRVWindowContoller *)> close; };
    const Path paths[] = {
        {"control page closed it", [&](TRVWindowContoller *) { center.post(kCloseControl); }},
        {"close button", [](TRVWindowContoller *w) { w->close(); }},
        {"main view went away", [&](TRVWindowContoller *) { center.post(kKickout); }},
    };
    for (const Path &p : paths) {
        meeting.joinVoiceMeeting(QStringLiteral("m1"));
        ASSERT_TRUE(meeting.controlWVc()) << p.what;
        QPointer<TRVWindowContoller> w = meeting.controlWVc();
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->htmlUrl().endsWith(QLatin1String("/win/voiceControl")));
        EXPECT_TRUE(voiceOpen());
        schedule.joinVoiceMeeting(QStringLiteral("m2"));  // one voice-control window at a time
        EXPECT_FALSE(schedule.controlWVc()) << p.what;

        p.close(w);
        EXPECT_FALSE(meeting.controlWVc()) << p.what;
        EXPECT_FALSE(voiceOpen()) << p.what;
        TestSupport::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w) << p.what;
        // Observers joined once, however often the window opened.
        EXPECT_EQ(center.observerCount(kCloseControl), 1) << p.what;
        EXPECT_EQ(center.observerCount(kKickout), 1) << p.what;
    }
    // A later notification with no window only clears what is clear.
    center.post(kKickout);
    center.post(kCloseControl);
    EXPECT_FALSE(voiceOpen());
}

TEST_F(PageControllersTest, ScheduleBringsItsWindowForwardOnTheNextTurn)
{
    TRVScheduleController schedule;
    schedule.joinVoiceMeeting(QStringLiteral("m"));
    ASSERT_TRUE(schedule.controlWVc());
    schedule.controlWVc()->hide();
    TRVSDKHelper::sharedHelper().setIsVoiceControl(false);  // the flag cleared elsewhere
    schedule.joinVoiceMeeting(QStringLiteral("m"));
    EXPECT_FALSE(schedule.controlWVc()->isVisible());
    TestSupport::scheduler().advance(0);
    EXPECT_TRUE(schedule.controlWVc()->isVisible());
}

TEST_F(PageControllersTest, VoiceRequestFromThePageOpensTheWindow)
{
    TRVMeetingController meeting;
    setPage(&meeting, QString(), QStringLiteral("meeting"));
    EXPECT_EQ(meeting.webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("app.JoinVoiceMeeting('v-9')")).toInt(), 1);
    EXPECT_TRUE(meeting.controlWVc());
    EXPECT_EQ(TRVSDKHelper::sharedHelper().voiceMeetingId(), QStringLiteral("v-9"));
    // The voice page closes itself from inside its own call: deferred, no crash.
    meeting.controlWVc()->helper()->CloseVoiceControl();
    EXPECT_FALSE(meeting.controlWVc());
}

TEST_F(PageControllersTest, ContactsStopReloadingOnceHidden)
{
    TRVMeetingController meeting;
    TRVCommuniController contacts;
    QSignalSpy meetingLoads(meeting.webview()->page(), &QWebPage::loadStarted);
    QSignalSpy contactLoads(contacts.webview()->page(), &QWebPage::loadStarted);
    setPage(&meeting, QString(), QStringLiteral("meeting"));
    setPage(&contacts, QString(), QStringLiteral("contact"));
    meetingLoads.clear();
    contactLoads.clear();

    NotificationCenter::defaultCenter().post(kRefresh);
    TestSupport::processEvents();
    EXPECT_EQ(meetingLoads.size(), 1);
    EXPECT_EQ(contactLoads.size(), 1);

    for (QWidget *w : {static_cast<QWidget *>(&meeting), static_cast<QWidget *>(&contacts)}) {
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        w->hide();
        w->show();
    }
    meetingLoads.clear();
    contactLoads.clear();
    NotificationCenter::defaultCenter().post(kRefresh);
    TestSupport::processEvents();
    EXPECT_EQ(meetingLoads.size(), 1);  // the meeting page keeps its observers
    EXPECT_EQ(contactLoads.size(), 0);
}

TEST_F(PageControllersTest, MessagingAndTabRequests)
{
    TRVScheduleController schedule;
    TRVFileController file;
    TRVMeetingController meeting;
    EXPECT_EQ(TRVIMManager::sharedManager().observerCount(), 2);  // schedule and file pages only
    EXPECT_TRUE(file.helper()->isFilePage());

    setPage(&schedule, QStringLiteral("var n=0; function updateSchedule(){n++}"), QStringLiteral("schedule"));
    for (int action : {2, 16, 15, 16}) {
        TRVMessageMeeting m;
        m.Action = quint64(action);
        schedule.onIMMessageReceive(m);
    }
    EXPECT_EQ(schedule.webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("n")).toInt(), 2);

    QStringList jumps, skips;
    meeting.JumpBlock([&](const QString &t) { jumps << t; });
    schedule.SkipBlock([&](const QString &t) { skips << t; });
    setPage(&meeting, QString(), QStringLiteral("meeting"));
    setPage(&schedule, QString(), QStringLiteral("schedule"));
    meeting.webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("app.jumpToSchedule('s1'); app.SkipToMeeting('x')"));
    schedule.webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("app.SkipToMeeting('m1'); app.jumpToSchedule()"));
    EXPECT_EQ(jumps, QStringList{QStringLiteral("s1")});
    EXPECT_EQ(skips, QStringList{QStringLiteral("m1")});
}

TEST_F(PageControllersTest, MeetingPageLoadingPictureGoesAfterASecond)
{
    TRVMeetingController meeting;
    meeting.setAttribute(Qt::WA_DontShowOnScreen);
    meeting.resize(400, 300);
    meeting.show();
    ASSERT_TRUE(meeting.loadingPicture());
    EXPECT_TRUE(meeting.loadingPicture()->isVisible());
    EXPECT_EQ(meeting.loadingPicture()->geometry(), QRect(0, 0, 400, 300));
    TestSupport::scheduler().advance(999);
    EXPECT_TRUE(meeting.loadingPicture()->isVisible());
    TestSupport::scheduler().advance(1);
    EXPECT_FALSE(meeting.loadingPicture()->isVisible());
    EXPECT_FALSE(TRVSDKHelper::sharedHelper().isVoiceControl());
    // A new meeting page clears the bridge's flag.
    TRVSDKHelper::sharedHelper().setIsVoiceControl(true);
    TRVMeetingController second;
    EXPECT_FALSE(TRVSDKHelper::sharedHelper().isVoiceControl());
}

TEST_F(PageControllersTest, AFailedPageShowsTheNoticeAndLoadsAgainThreeWays)
{
    // The page's service over HTTPS on loopback: a connection it drops while "down", the page
    // while "up".
    FakeHttpServer server(FakeHttpServer::Scheme::Https);
    QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
    info.insert(QStringLiteral("EXTRA_CA_FILE"), FakeHttpServer::tlsAuthorityFile());
    Bundle::mainBundle().setInfoForTesting(info);
    m_user->IsVip = true;
    m_user->H5Domain = server.baseUrl();
    bool up = false;
    int asked = 0;
    server.route(QStringLiteral("/win/schedule"), [&](const FakeRequest &) {
        ++asked;
        return up ? FakeReply::html("<html><body><p>the schedule page</p></body></html>") : FakeReply::drop();
    });

    // The page's own loads of the address. The service can see more requests than that: Qt's
    // network layer sends a request again by itself when its connection is dropped before any
    // answer, as often as the connection it picked still may (which one it picks depends on
    // timing), so only the page's loads are counted exactly. Declared before the page, which may
    // end a load as it goes.
    int loads = 0;
    TRVScheduleController page;
    QObject::connect(page.webview()->page()->networkAccessManager(), &QNetworkAccessManager::finished, &page,
                     [&](QNetworkReply *reply) { loads += reply->url().path() == QLatin1String("/win/schedule") ? 1 : 0; });
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.resize(600, 400);
    page.show();
    auto failed = [&] {
        return page.failureView() && page.failureView()->isVisible() && !page.failureView()->isRetrying()
               && !page.failedAddress().isEmpty();
    };
    ASSERT_TRUE(spinUntil(failed, 15000));
    // The client's notice in its own words and look, not the engine's error page.
    PageFailureView *notice = page.failureView();
    EXPECT_EQ(notice->messageLabel()->text(), TRVMeetingService::networkErrorText());
    EXPECT_EQ(notice->hintLabel()->text(), TRVLocalized(QStringLiteral("Click here to load the page again")));
    EXPECT_EQ(notice->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(notice->geometry(), page.rect());
    EXPECT_EQ(page.failedAddress(), QUrl(server.baseUrl() + QStringLiteral("/win/schedule")));
    EXPECT_TRUE(page.webview()->page()->mainFrame()->toPlainText().trimmed().isEmpty())
        << page.webview()->page()->mainFrame()->toPlainText().toStdString();
    const QImage shot = page.grab().toImage();
    EXPECT_TRUE(TestSupport::pixelIs(shot, QPoint(5, 5), Qt::white));
    int blue = 0;  // the hint's ink (#035BED)
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            blue += TestSupport::colorNear(shot.pixelColor(x, y), QColor(0x03, 0x5B, 0xED), 60) ? 1 : 0;
    EXPECT_GT(blue, 20);

    // Nothing loads again by itself.
    const int afterFailure = asked;
    const int loadsAfterFailure = loads;
    TestSupport::processEvents();
    EXPECT_EQ(asked, afterFailure);
    EXPECT_EQ(loads, loadsAfterFailure);

    struct Trigger
    {
        const char *what;
        std::function<void()> fire;
    };
    const Trigger triggers[] = {
        {"the tab shown again", [&] {
             page.hide();
             page.show();
         }},
        {"a click on the notice",
         [&] { QTest::mouseClick(page.failureView(), Qt::LeftButton, Qt::NoModifier, page.failureView()->rect().center()); }},
        {"the network back", [&] {
             TRVReachabilityMonitor::setSource([] { return false; });
             TRVReachabilityMonitor::shared().checkNow();
             TRVReachabilityMonitor::setSource([] { return true; });
             TRVReachabilityMonitor::shared().checkNow();
         }},
    };
    for (const Trigger &t : triggers) {
        SCOPED_TRACE(t.what);
        if (!failed()) {
            up = false;
            page.webviewReload();
            ASSERT_TRUE(spinUntil(failed, 15000));
        }
        // Still down: loaded once more (the service asked), "Loading..." meanwhile, then the
        // notice again.
        int before = asked;
        int loadsBefore = loads;
        t.fire();
        EXPECT_TRUE(page.failureView()->isRetrying());
        EXPECT_EQ(page.failureView()->hintLabel()->text(), TRVLocalized(QStringLiteral("TR_Loading...")));
        ASSERT_TRUE(spinUntil([&] { return loads > loadsBefore && failed(); }, 15000));
        EXPECT_EQ(loads, loadsBefore + 1);
        EXPECT_GT(asked, before);
        // Up again: the page loads and the notice goes.
        up = true;
        before = asked;
        loadsBefore = loads;
        t.fire();
        ASSERT_TRUE(spinUntil([&] { return page.failedAddress().isEmpty(); }, 15000));
        EXPECT_EQ(loads, loadsBefore + 1);
        EXPECT_EQ(asked, before + 1);
        EXPECT_FALSE(page.failureView()->isVisible());
        EXPECT_TRUE(page.webview()->page()->mainFrame()->toPlainText().contains(QLatin1String("the schedule page")));
        // Loaded: the same trigger loads nothing more.
        before = asked;
        loadsBefore = loads;
        t.fire();
        TestSupport::processEvents();
        EXPECT_EQ(asked, before);
        EXPECT_EQ(loads, loadsBefore);
    }
    TRVReachabilityMonitor::setSource(nullptr);
}
