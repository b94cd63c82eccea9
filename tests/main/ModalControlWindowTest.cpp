// The modal meeting-control window (TRVControlWindowController): its set-up (control page,
// bridge, observers), the modal session from controlShow to whichever close, the page reload on
// another participant's Action 16, and a picture of its title strip.

#include "BridgeFixture.h"
#include "SdkStandIn.h"

#include "core/TRVProxy.h"
#include "main/TRVControlWindowController.h"
#include "messaging/TRVIMManager.h"
#include "platform/Bundle.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"

#include <QApplication>
#include <QImage>
#include <QWebFrame>

#include <algorithm>
#include <functional>

class ModalControlWindowTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        // English is selected before any window is built, so the title compared later comes from
        // the same localisation as the window's own lookup.
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // m_window is a QPointer, so if a test has already deleted the window it reads null here
        // and this delete does nothing.
        delete m_window;
        // Clears the helper's meeting info so no test starts with a meeting left over from
        // another.
        sdk.helper.setMeetingInfo(nullptr);
        BridgeFixture::TearDown();
    }
    TRVControlWindowController *open()
    {
        // Each call replaces the previous window, so every case in a loop gets a fresh controller
        // with its own registrations.
        delete m_window;
        m_window = new TRVControlWindowController;
        m_loads = 0;
        // Only loads that start after this connection are counted, and tests zero the counter
        // again before the step they measure.
        QObject::connect(m_window->webview(), &QWebView::loadStarted, [this] { ++m_loads; });
        return m_window;
    }

    SdkStandIn sdk;
    // Turns null on its own when the window is deleted elsewhere, such as by a test's explicit
    // delete.
    QPointer<TRVControlWindowController> m_window;
    int m_loads = 0;
};

TEST_F(ModalControlWindowTest, SetUpLoadsTheControlPageAndJoinsTheObservers)
{
    // Taken before open(), so the check below measures exactly the one registration made during
    // construction.
    const int observers = TRVIMManager::sharedManager().observerCount();
    TRVControlWindowController *w = open();
    EXPECT_EQ(w->webview()->page()->mainFrame()->requestedUrl(), QUrl(TRVPageAddress::pageUrl(QStringLiteral("control"))));
    EXPECT_EQ(w->titleLabel()->text(), Bundle::mainBundle().localizedString(QStringLiteral("MeetingControl")));
    EXPECT_EQ(TRVIMManager::sharedManager().observerCount(), observers + 1);
    const auto obs = sdk.helper.metStuObservers();
    EXPECT_NE(std::find(obs.begin(), obs.end(), w), obs.end());
    // The bridge is the page's app, and (unlike the "control" page of the other form) it takes no
    // check-in broadcasts.
    w->webview()->page()->mainFrame()->setHtml(QStringLiteral("<html></html>"),
                                               QUrl(TRVPageAddress::pageUrl(QStringLiteral("control"))));
    // Lets the setHtml load finish so the bridge object exists in the new frame before the script
    // queries it.
    TestSupport::processEvents();
    EXPECT_EQ(w->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("typeof app.MuteAllAudio")).toString(),
              QStringLiteral("function"));
    EXPECT_FALSE(SingleInstance::sharedInstance().contains(w->helper()));
    // The web view fills the window below the title strip: it sits at y equal to kTitleHeight,
    // spans the full width, and its height is kHeight minus kTitleHeight.
    EXPECT_EQ(w->webview()->geometry(), QRect(0, TRVControlWindowController::kTitleHeight, TRVControlWindowController::kWidth,
                                              TRVControlWindowController::kHeight - TRVControlWindowController::kTitleHeight));
    // The observers hold it weakly: it goes without a trace.
    delete m_window;
    // Returning to the starting count shows that destruction removes the registration made in
    // construction.
    EXPECT_EQ(TRVIMManager::sharedManager().observerCount(), observers);
    const auto after = sdk.helper.metStuObservers();
    EXPECT_EQ(std::find(after.begin(), after.end(), nullptr), after.end());
}

TEST_F(ModalControlWindowTest, ControlShowRunsAModalSessionThatEveryCloseEnds)
{
    // Each case names an action taken while the window is modal and whether that action should end
    // the session.
    struct Case { const char *what; std::function<void(TRVControlWindowController *)> act; bool closes; };
    const Case cases[] = {
        {"close button", [](TRVControlWindowController *w) { w->closeBtn()->click(); }, true},
        {"close without a sender", [](TRVControlWindowController *w) { w->onCloseButtonClick(nullptr); }, false},
        {"status 7", [](TRVControlWindowController *w) { w->onMeetingStatusChange(7, 0, 0); }, true},
        {"status 302", [](TRVControlWindowController *w) { w->onMeetingStatusChange(302, 0, 0); }, true},
        {"status 4", [](TRVControlWindowController *w) { w->onMeetingStatusChange(4, 0, 0); }, false},
        {"opener", [](TRVControlWindowController *w) { w->close(); }, true},
    };
    // Every case opens a fresh window, so state left by one action cannot affect the next.
    for (const Case &c : cases) {
        TRVControlWindowController *w = open();
        w->controlShow();
        TestSupport::processEvents();
        // An assert here leaves the test at once, because the checks that follow mean nothing
        // without a running session.
        ASSERT_TRUE(w->isInModalSession()) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), w) << c.what;
        c.act(w);
        TestSupport::processEvents();
        // Visibility, the session flag and the application's active modal widget must all change
        // together, and only for closing cases.
        EXPECT_EQ(w->isVisible(), !c.closes) << c.what;
        EXPECT_EQ(w->isInModalSession(), !c.closes) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget() == w, !c.closes) << c.what;
        // Shown again after a close: a new session.
        if (c.closes) {
            // A closed window shown again must begin a new modal session rather than stay closed.
            w->controlShow();
            EXPECT_TRUE(w->isInModalSession()) << c.what;
            EXPECT_EQ(QApplication::activeModalWidget(), w) << c.what;
            // Ends the second session so the next case starts with no modal widget.
            w->close();
        }
    }
    // Through the SDK bridge's observer list too.
    TRVControlWindowController *w = open();
    w->controlShow();
    // Status 7 is delivered only if the window appears in the helper's observer list, so the
    // checks below also prove that registration.
    for (QObject *o : sdk.helper.metStuObservers())
        if (o == w)
            w->onMeetingStatusChange(7, 0, 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isInModalSession());
}

TEST_F(ModalControlWindowTest, AnotherParticipantsActionSixteenReloadsThePage)
{
    sdk.startAsHost();
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    // A zero id is ruled out because the non-numeric case expects text parsed as 0 to differ from
    // the local id.
    ASSERT_NE(me, 0u);
    struct Case { quint64 action; QString id; bool reloads; };
    // Only Action 16 from someone else reloads: the space-padded local id still counts as the
    // local user, and text that reads as 0 counts as another user.
    const Case cases[] = {
        {16, QString::number(me + 1), true},
        {16, QString::number(me), false},
        {16, QStringLiteral(" %1 ").arg(me), false},
        {16, QStringLiteral("not a number"), true},  // read as 0, never the local user's id
        {15, QString::number(me + 1), false},
        {17, QString::number(me + 1), false},
    };
    for (const Case &c : cases) {
        TRVControlWindowController *w = open();
        // A blank page at the control address gives a reload something to restart.
        w->webview()->page()->mainFrame()->setHtml(QStringLiteral("<html></html>"),
                                                   QUrl(TRVPageAddress::pageUrl(QStringLiteral("control"))));
        TestSupport::processEvents();
        // Zeroed after the set-up load, so only a load caused by the message counts.
        m_loads = 0;
        TRVMessageMeeting m;
        m.Action = c.action;
        m.Id = c.id;
        w->onIMMessageReceive(m);
        TestSupport::processEvents();
        EXPECT_EQ(m_loads > 0, c.reloads) << c.action << " " << c.id.toStdString();
    }
}

TEST_F(ModalControlWindowTest, PictureOfTheTitleStrip)
{
    TRVControlWindowController *w = open();
    w->webview()->page()->mainFrame()->setHtml(QStringLiteral("<html><body style='background:#e8f0fe'></body></html>"),
                                               QUrl(TRVPageAddress::pageUrl(QStringLiteral("control"))));
    TestSupport::processEvents();
    // An empty path means rendering failed, and the pixel checks cannot run.
    const QString path = TestSupport::renderToPng(w, QStringLiteral("control_window_modal"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    // Converts logical to image pixels: a 1600-pixel image of an 800-wide window gives 2, so
    // logical (300, 40) reads image pixel (600, 80).
    const qreal dpr = qreal(img.width()) / w->width();
    auto px = [&](int x, int y) { return QColor(img.pixel(int(x * dpr), int(y * dpr))); };
    // A black strip with the light title centred and the close cross at the right.
    EXPECT_EQ(px(5, 5), QColor(Qt::black));
    EXPECT_EQ(px(300, 40), QColor(Qt::black));
    const QRect title(w->titleLabel()->mapTo(w, QPoint(0, 0)), w->titleLabel()->size());
    // The title must be centred within 2 pixels of half the window width.
    EXPECT_NEAR(title.center().x(), TRVControlWindowController::kWidth / 2, 2);
    int light = 0;
    for (int x = title.left(); x <= title.right(); ++x)
        for (int y = title.top(); y <= title.bottom(); ++y)
            light += px(x, y).lightness() > 150;
    // More than 20 pixels with lightness above 150 inside the label show that light text was drawn
    // on the black strip.
    EXPECT_GT(light, 20);
    const QRect close(w->closeBtn()->mapTo(w, QPoint(0, 0)), w->closeBtn()->size());
    // The whole close button lies to the right of the title.
    EXPECT_GT(close.left(), title.right());
    int drawn = 0;
    for (int x = close.left(); x <= close.right(); ++x)
        for (int y = close.top(); y <= close.bottom(); ++y)
            drawn += px(x, y) != QColor(Qt::black);
    // Any non-black pixel in the button counts as part of the cross, and more than 4 are required.
    EXPECT_GT(drawn, 4);
    // The page below the strip.
    EXPECT_EQ(px(400, TRVControlWindowController::kTitleHeight + 100), QColor(0xe8, 0xf0, 0xfe));
}
