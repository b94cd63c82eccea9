// The meeting-control window (TRVWindowContoller): its header's title and copy button per page
// and meeting type, the bridge's check-in registration, the notifications its page hears, its
// closing paths (the user's close, meeting status 302 and 7), and pictures of its headers.

#include "BridgeFixture.h"

#include "core/TRVProxy.h"
#include "main/TRVWindowContoller.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/KQLabel.h"

#include <QImage>
#include <QWebFrame>

#include <memory>

namespace {

// Replaces the four page functions the window calls with stubs that push "name|argument" onto
// window.calls, so a test can read back which calls reached the page, with what, and in what
// order.
const char kRecorder[] =
    "window.calls = [];"
    "['MeetingStatusChange','RefushVoiceMeeting','copyMeetingNumber','refreshLiveListHandler'].forEach(function (n) {"
    "  window[n] = function (a) { window.calls.push(n + '|' + a); };"
    "});";

// Looks the key up in the main bundle's strings; SetUp sets the language to English first, so
// expectations built with it match the titles the window shows.
QString text(const char *key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }
// The full address of a named page, used both to open a window and to compare with htmlUrl().
QString page(const char *name) { return TRVPageAddress::pageUrl(QString::fromLatin1(name)); }

}  // namespace

// Every test starts with a meeting of type 0 and number "88 123 4567" registered with the SDK
// helper, and holds at most one window at a time.
class ControlWindowTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        // The meeting is also kept in m_meeting, so a test can change its type and register it
        // again, or register none.
        auto m = std::make_shared<TRVMessageMeeting>();
        m->setMeetingNo(QStringLiteral("88 123 4567"));
        m->MeetingType = 0;
        TRVSDKHelper::sharedHelper().setMeetingInfo(m);
        m_meeting = m;
    }
    void TearDown() override
    {
        // m_window is a QPointer, so it reads null once the window is destroyed and this delete
        // does nothing then; the meeting is unregistered so the next test's SetUp starts from
        // none.
        delete m_window;
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
        BridgeFixture::TearDown();
    }
    TRVWindowContoller *open(const QString &url = QString())
    {
        // Each call destroys the previous window, so a loop over cases leaves only the last one
        // open.
        delete m_window;
        m_window = new TRVWindowContoller(url);
        return m_window;
    }
    /// Replaces the window's page by a recorder at the same address.
    void record(const QString &body = QString())
    {
        // The base URL is the window's htmlUrl, which keeps the replaced page at the address the
        // window loaded; the optional body (%2) comes before the recorder's script in the markup.
        m_window->webview()->page()->mainFrame()->setHtml(
            QStringLiteral("<html><body style='background:#e8f0fe;margin:0'>%2<script>%1</script></body></html>")
                .arg(QLatin1String(kRecorder), body),
            QUrl(m_window->htmlUrl()));
        // Lets the new page load and run its script before a test posts notifications or calls
        // header actions.
        TestSupport::processEvents();
    }
    QStringList calls()
    {
        QStringList out;
        // Reads window.calls back as strings, in the order they were pushed.
        for (const QVariant &v : m_window->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.calls")).toList())
            out << v.toString();
        // Clears the page's list after reading, so each calls() returns only what arrived since
        // the previous one.
        m_window->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.calls = []"));
        return out;
    }

    std::shared_ptr<TRVMessageMeeting> m_meeting;
    QPointer<TRVWindowContoller> m_window;
};

TEST_F(ControlWindowTest, HeaderTitleFollowsThePageAndTheMeetingType)
{
    const QString control = text("MeetingControl");
    // The title with the number: the localized "MeetingControl", four spaces, the localized
    // "Meeting ID", a colon, two spaces, then the meeting number.
    const QString withNumber = QStringLiteral("%1    %2:  88 123 4567").arg(control, text("Meeting ID"));
    struct Case { const char *page; qint64 type; bool meeting; QString title; bool copy; };
    // Per the table, only the control page with a registered meeting of type 0 or 2 shows the
    // number and the copy button; type 1, no meeting, and the other two pages give a plain title
    // with no button.
    const Case cases[] = {
        {"control", 0, true, withNumber, true},
        {"control", 2, true, withNumber, true},
        {"control", 1, true, control, false},
        {"control", 0, false, control, false},
        {"voiceControl", 0, true, text("Manage Participants"), false},
        {"voiceControl", 1, true, text("Manage Participants"), false},
        {"create_live", 0, true, text("LN_Live_Setting"), false},
    };
    for (const Case &c : cases) {
        m_meeting->MeetingType = c.type;
        // A case with meeting false registers none, so the control page falls back to the bare
        // "MeetingControl".
        TRVSDKHelper::sharedHelper().setMeetingInfo(c.meeting ? m_meeting : nullptr);
        TRVWindowContoller *w = open(page(c.page));
        EXPECT_EQ(w->titleText(), c.title) << c.page << " " << c.type;
        EXPECT_EQ(w->hasCopyButton(), c.copy) << c.page << " " << c.type;
        // The window's own title names its page (no meeting number there).
        EXPECT_EQ(w->windowTitle(), TRVWindowContoller::headerTitle(w->htmlUrl(), nullptr)) << c.page;
    }
    // Outside the loop: the window titles of the live-settings and control pages, with the meeting
    // still registered.
    EXPECT_EQ(open(page("create_live"))->windowTitle(), text("LN_Live_Setting"));
    EXPECT_EQ(open(page("control"))->windowTitle(), text("MeetingControl"));
    // Without this check, a bundle that returned keys unchanged would let the comparisons above
    // pass with nothing translated.
    EXPECT_NE(text("LN_Live_Setting"), QStringLiteral("LN_Live_Setting"));  // translated
}

TEST_F(ControlWindowTest, OnlyTheControlPageTakesCheckInMessages)
{
    // No address opens the control page.
    TRVWindowContoller *w = open();
    EXPECT_EQ(w->htmlUrl(), page("control"));  // no address: the control page
    // The control window's helper is in the shared single-instance registry; the loop below checks
    // that the helpers of the other two pages are not.
    EXPECT_TRUE(SingleInstance::sharedInstance().contains(w->helper()));
    // The web view is kContentWidth wide and fills the window below a header of kHeaderHeight.
    EXPECT_EQ(w->webview()->width(), TRVWindowContoller::kContentWidth);
    EXPECT_EQ(w->webview()->height(), w->height() - TRVWindowContoller::kHeaderHeight);
    for (const char *p : {"create_live", "voiceControl"})
        EXPECT_FALSE(SingleInstance::sharedInstance().contains(open(page(p))->helper())) << p;
}

TEST_F(ControlWindowTest, ThePageHearsItsNotificationAndTheHeaderButtons)
{
    open();
    record();
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    // A status change with "status" 3 reaches the control page as 3, one with no userInfo as 0,
    // and the voice-meeting notification does not reach this page at all.
    nc.post(QStringLiteral("NSNotification_MeetingStatusChange"), nullptr, {{QStringLiteral("status"), 3}});
    nc.post(QStringLiteral("NSNotification_MeetingStatusChange"));
    nc.post(QStringLiteral("NSNotification_RefushVoiceMeeting"), nullptr, {{QStringLiteral("object"), QVariantMap{{QStringLiteral("MeetingId"), QStringLiteral("v")}}}});
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("MeetingStatusChange|3"), QStringLiteral("MeetingStatusChange|0")}));
    // The copy action hands the meeting number to the page's copyMeetingNumber; the live-list
    // refresh calls refreshLiveListHandler with an argument the page sees as "(null)".
    m_window->copyMeetingNumAction();
    m_window->refreshLiveListHandler();
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("copyMeetingNumber|88 123 4567"), QStringLiteral("refreshLiveListHandler|(null)")}));

    // On the voice-control page it is the other way round: the status change is not forwarded, and
    // the voice-meeting notification's "object" map arrives as its JSON text.
    open(page("voiceControl"));
    record();
    nc.post(QStringLiteral("NSNotification_MeetingStatusChange"), nullptr, {{QStringLiteral("status"), 3}});
    nc.post(QStringLiteral("NSNotification_RefushVoiceMeeting"), nullptr, {{QStringLiteral("object"), QVariantMap{{QStringLiteral("MeetingId"), QStringLiteral("v")}}}});
    EXPECT_EQ(calls(), QStringList{QStringLiteral("RefushVoiceMeeting|{\"MeetingId\":\"v\"}")});
}

TEST_F(ControlWindowTest, ClosingPathsRunTheirHooks)
{
    // A case: how the window is closed, whether the controlClose hook must run, and whether the
    // window closes, which runs the close handler and hides it.
    struct Case { const char *what; std::function<void(TRVWindowContoller *)> close; bool isClose; bool closes; };
    // The user's close runs both hooks, isClose first; statuses 7 and 302 and a plain close() from
    // the opener run only the close handler; status 4 runs neither and leaves the window shown.
    const Case cases[] = {
        {"user", [](TRVWindowContoller *w) { w->userClose(); }, true, true},
        {"status 7", [](TRVWindowContoller *w) { w->onMeetingStatusChange(7, 0, 0); }, false, true},
        {"status 302", [](TRVWindowContoller *w) { w->onMeetingStatusChange(302, 0, 0); }, false, true},
        {"status 4", [](TRVWindowContoller *w) { w->onMeetingStatusChange(4, 0, 0); }, false, false},
        {"opener", [](TRVWindowContoller *w) { w->close(); }, false, true},
    };
    for (const Case &c : cases) {
        TRVWindowContoller *w = open();
        // controlShow makes the window visible, so isVisible afterwards tells whether the path
        // closed it.
        w->controlShow();
        QStringList order;
        // Both hooks append to one list, so the comparison checks their order as well as which of
        // them ran.
        w->setControlClose([&] { order << QStringLiteral("isClose"); });
        w->setCloseHandler([&] { order << QStringLiteral("closeHandler"); });
        c.close(w);
        QStringList expected;
        if (c.isClose)
            expected << QStringLiteral("isClose");
        if (c.closes)
            expected << QStringLiteral("closeHandler");
        EXPECT_EQ(order, expected) << c.what;
        EXPECT_EQ(w->isVisible(), !c.closes) << c.what;
    }
    // Through the SDK bridge's observer list too.
    TRVWindowContoller *w = open();
    w->controlShow();
    int handled = 0;
    w->setCloseHandler([&] { ++handled; });
    // The handler is called only for the window's own entry among the SDK helper's meeting-status
    // observers, so handled stays 0 if the window is not registered there.
    for (QObject *o : TRVSDKHelper::sharedHelper().metStuObservers())
        if (o == w)
            w->onMeetingStatusChange(7, 0, 0);
    EXPECT_EQ(handled, 1);
}

TEST_F(ControlWindowTest, PicturesOfTheHeaders)
{
    struct Shot { const char *page; const char *file; bool copy; };
    // Three pages with the names of their pictures; only the control page, which has a meeting of
    // type 0, has the copy button.
    for (const Shot s : {Shot{"control", "control_window", true}, Shot{"create_live", "control_window_live", false},
                         Shot{"voiceControl", "control_window_voice", false}}) {
        TRVWindowContoller *w = open(page(s.page));
        // The recorded page has a 40-point blue bar on top of its light background, so the picture
        // shows where the page begins below the header.
        record(QStringLiteral("<div style='height:40px;background:#035bed'></div>"));
        w->resize(TRVWindowContoller::kContentWidth, 360);
        const QString path = TestSupport::renderToPng(w, QString::fromLatin1(s.file));
        ASSERT_FALSE(path.isEmpty());
        const QImage img(path);
        ASSERT_FALSE(img.isNull());
        // The picture can be rendered at a device pixel ratio above 1; dpr maps the window's
        // points to its pixels, so for a picture twice the window's width point (5, 20) reads
        // pixel (10, 40).
        const qreal dpr = qreal(img.width()) / w->width();
        auto px = [&](int x, int y) { return QColor(img.pixel(int(x * dpr), int(y * dpr))); };
        // The header is white at its corners; the title's text is dark, centred.
        EXPECT_EQ(px(5, 20), QColor(Qt::white)) << s.file;
        EXPECT_EQ(px(850, 40), QColor(Qt::white)) << s.file;
        // Counts pixels with lightness under 100 in the box x 300 to 559, y 15 to 39, where the
        // centred title lies; more than 20 of them means text was drawn.
        int dark = 0;
        for (int x = 300; x < 560; ++x)
            for (int y = 15; y < 40; ++y)
                dark += px(x, y).lightness() < 100;
        EXPECT_GT(dark, 20) << s.file;
        // The page starts below the header: its blue bar, then its own background.
        EXPECT_EQ(px(400, TRVWindowContoller::kHeaderHeight + 20), QColor(0x03, 0x5b, 0xed)) << s.file;
        EXPECT_EQ(px(400, 300), QColor(0xe8, 0xf0, 0xfe)) << s.file;
        // The copy button's grey outline 10 points right of the title, only with the meeting number.
        const QWidget *title = w->header()->findChild<KQLabel *>();
        ASSERT_TRUE(title);
        // The copy button is looked up by its object name, and must exist exactly when the case
        // expects it.
        const QWidget *copy = w->header()->findChild<QWidget *>(QStringLiteral("copyMeetingNumber"));
        EXPECT_EQ(copy != nullptr, s.copy) << s.file;
        // The title's rectangle in window coordinates; the probe area starts 10 points right of
        // its right edge and is 20 points wide and as tall as the title.
        const QRect titleRect(title->mapTo(w, QPoint(0, 0)), title->size());
        const QRect area(titleRect.right() + 10, titleRect.top(), 20, titleRect.height());
        if (copy) {
            // The button's left edge must lie within one point of the probe area's left edge.
            EXPECT_NEAR(QRect(copy->mapTo(w, QPoint(0, 0)), copy->size()).left(), area.left(), 1) << s.file;
        }
        // Pixels with lightness under 200 in the probe area count as the outline; more than 4
        // means a button was drawn, and without the number there must be 4 or fewer.
        int grey = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                grey += px(x, y).lightness() < 200;
        EXPECT_EQ(grey > 4, s.copy) << s.file << " grey pixels " << grey;
    }
}
