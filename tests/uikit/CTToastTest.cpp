#include "TestSupport.h"
#include "UiFixtures.h"
#include "UiTestHelpers.h"

#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "uikit/CTToast.h"
#include "uikit/TRVMainWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
// The application's main window, all of it one button, with the log caught.
struct MainWindowFixture : ::testing::Test
{
    std::shared_ptr<UiTest::LogCatcher> log = UiTest::LogCatcher::install();
    TestSupport::ButtonMainWindow host{{1100, 700}, QStringLiteral("Under the toast"),
                                       TestSupport::ButtonMainWindow::Role::ApplicationMain};
    QMainWindow &window = host.window;
    QPushButton *button = host.button;
    void SetUp() override { TRVLogs::setLogDebug(true); }  // information lines are written while debugging is on
    QList<CTToast *> toasts() const { return window.centralWidget()->findChildren<CTToast *>(); }
};

/// Shows `w` and makes it the active window, as a click on it would.
void activate(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    TestSupport::processEvents();
}
}  // namespace

TEST_F(MainWindowFixture, ToastCoversTheWindowLogsItsSizeAndLetsClicksThrough)
{
    CTToast::toast(QStringLiteral("Network error，please try again."));
    // The frame counts (title bar and border included, as the platform reports them).
    const QSize frame = window.frameGeometry().size();
    EXPECT_TRUE(log->contains(QStringLiteral("parentWidth:%1,parentHeight:%2").arg(frame.width()).arg(frame.height())))
        << log->lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(toasts().size(), 1);
    CTToast *t = toasts().first();
    EXPECT_EQ(t->size(), window.frameGeometry().size());
    EXPECT_LE((t->geometry().center() - window.centralWidget()->rect().center()).manhattanLength(), 2);
    EXPECT_EQ(t->contentLabel()->cornerRadius(), 8.0);
    EXPECT_LE((t->contentLabel()->geometry().center() - t->rect().center()).manhattanLength(), 2);
    EXPECT_EQ(t->contentLabel()->backgroundColor().rgb(), QColor(0x0C, 0x13, 0x1C).rgb());
    QSignalSpy clicks(button, &QPushButton::clicked);
    UiTest::clickAt(&window, t->contentLabel()->geometry().center());
    EXPECT_EQ(clicks.count(), 1);

    // In the picture the box's background (0x0C131C at 0.6) lies over the button, beside the text;
    // outside the box the button shows as it is.
    CTToastLabel *box = t->contentLabel();
    const QPoint besideText = box->mapTo(&window, QPoint(3, box->height() / 2));
    const QPoint outside = box->mapTo(&window, QPoint(-20, box->height() / 2));
    t->hide();
    const QImage without = TestSupport::renderAndLoad(&window, QStringLiteral("toast_main_window_below"));
    t->show();
    const QImage with = TestSupport::renderAndLoad(&window, QStringLiteral("toast_over_main_window"));
    ASSERT_FALSE(with.isNull());
    ASSERT_FALSE(without.isNull());
    const QColor under = without.pixelColor(besideText);
    const QColor boxColor(0x0C, 0x13, 0x1C);
    auto blend = [](int over, int below) { return int(std::lround(0.6 * over + 0.4 * below)); };
    const QColor expected(blend(boxColor.red(), under.red()), blend(boxColor.green(), under.green()),
                          blend(boxColor.blue(), under.blue()));
    EXPECT_TRUE(TestSupport::pixelIs(with, besideText, expected, 3));
    EXPECT_TRUE(TestSupport::pixelIs(with, outside, without.pixelColor(outside), 0));
}

TEST_F(MainWindowFixture, TwoToastsHalfASecondApartFadeOnTheirOwn)
{
    auto &s = TestSupport::scheduler();
    CTToast::toast(QStringLiteral("first"));
    s.advance(500);
    CTToast::toast(QStringLiteral("second\nline"));
    QList<CTToast *> both = toasts();
    ASSERT_EQ(both.size(), 2);
    QPointer<CTToast> first = both[0];
    QPointer<CTToast> second = both[1];
    EXPECT_EQ(second->contentLabel()->cornerRadius(), 10.0);
    // The second is on top of the first.
    const QObjectList kids = window.centralWidget()->children();
    EXPECT_GT(kids.indexOf(second), kids.indexOf(first));
    s.advance(1500);  // 2 s after the first: its fade starts
    EXPECT_TRUE(first->isDismissing());
    EXPECT_FALSE(second->isDismissing());
    s.advance(1000);
    EXPECT_LT(first->fadeOpacity(), 0.6);
    EXPECT_GT(first->fadeOpacity(), 0.4);
    s.advance(1050);  // 4 s after the first
    TestSupport::processEvents();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    s.advance(500);
    TestSupport::processEvents();
    EXPECT_TRUE(second.isNull());
}

TEST(CTToastTest, NoMainWindowOnlyLogsTheError)
{
    auto log = UiTest::LogCatcher::install();
    TRVLogs::setLogDebug(true);
    TRVMainWindow::setMainWindow(nullptr);
    CTToast::toast(QStringLiteral("lost"));
    EXPECT_TRUE(log->contains(QStringLiteral("parentWidth:0,parentHeight:0")));
    EXPECT_TRUE(log->contains(QStringLiteral("toast parentWidth or parentHeight is 0")));
}

TEST(CTToastTest, TextCellCentresVertically)
{
    EXPECT_EQ(CTToastTextCell::drawingRectForBounds(QRectF(0, 0, 100, 40), 20), QRectF(0, 10, 100, 20));
    EXPECT_EQ(CTToastTextCell::drawingRectForBounds(QRectF(0, 0, 100, 20), 30), QRectF(0, 0, 100, 20));
}

TEST(CTToastTest, FloatingToastWindowsCentredAndDismissedAfterFiveSeconds)
{
    auto &s = TestSupport::scheduler();
    CTToastWindow *a = CTToastWindow::show(QStringLiteral("one"));
    CTToastWindow *b = CTToastWindow::show(QStringLiteral("two"));
    EXPECT_EQ(CTToastWindow::shownToasts().size(), 2);
    EXPECT_EQ(a->geometry().center(), b->geometry().center());
    EXPECT_GE(a->width(), CTToastWindow::kMinWidth);
    EXPECT_LE(a->width(), CTToastWindow::kMaxWidth);
    EXPECT_TRUE(a->windowFlags() & Qt::WindowStaysOnTopHint);
    s.advance(5000 + 2100);
    TestSupport::processEvents();
    EXPECT_TRUE(CTToastWindow::shownToasts().isEmpty());
}

// The pending dismissal and fade are guarded by the toast: once it is gone they never run (an ASan
// build would report a call on the freed toast).
TEST(CTToastTest, ToastsGoneBeforeTheirTimersLeaveNothingToRun)
{
    auto &s = TestSupport::scheduler();
    auto host = std::make_unique<TestSupport::ButtonMainWindow>(QSize(600, 400), QStringLiteral("main"),
                                                                TestSupport::ButtonMainWindow::Role::ApplicationMain);
    CTToast::toast(QStringLiteral("before the fade"));
    CTToast::toast(QStringLiteral("during the fade"));
    QList<CTToast *> shown = host->window.centralWidget()->findChildren<CTToast *>();
    ASSERT_EQ(shown.size(), 2);
    QPointer<CTToast> fading = shown[1];
    delete shown[0];  // gone before its dismissal is due
    s.advance(CTToast::kVisibleMs + CTToast::kFadeMs / 2);
    ASSERT_FALSE(fading.isNull());
    EXPECT_TRUE(fading->isDismissing());
    host.reset();  // the window, and the fading toast with it
    EXPECT_TRUE(fading.isNull());
    s.advance(CTToast::kFadeMs * 2);
    TestSupport::processEvents();

    CTToastWindow *floating = CTToastWindow::show(QStringLiteral("closed early"));
    delete floating;
    EXPECT_TRUE(CTToastWindow::shownToasts().isEmpty());
    s.advance(CTToastWindow::kDismissAfterMs + CTToastWindow::kAnimationMs + 100);
    TestSupport::processEvents();
    EXPECT_TRUE(CTToastWindow::shownToasts().isEmpty());
}

// Both process-wide records of the kit go with a reset: the shown toast windows are closed and
// deleted, and the registered main window is forgotten.
TEST(CTToastTest, ResetClosesToastWindowsAndForgetsTheMainWindow)
{
    TestSupport::ButtonMainWindow host(QSize(300, 200), QStringLiteral("main"),
                                       TestSupport::ButtonMainWindow::Role::ApplicationMain);
    host.window.setWindowFlag(Qt::Tool);  // not taken as the main window by default
    host.window.show();
    ASSERT_EQ(TRVMainWindow::mainWindow(), &host.window);
    QPointer<CTToastWindow> a = CTToastWindow::show(QStringLiteral("a"));
    QPointer<CTToastWindow> b = CTToastWindow::show(QStringLiteral("b"));
    Singletons::resetAll();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(CTToastWindow::shownToasts().isEmpty());
    EXPECT_EQ(TRVMainWindow::mainWindow(), nullptr);
}

// Both windows shown: the toast goes to the window in front that can be main (a meeting window
// over the main window), stays there while a panel (a KQWindow-like dialog) is in front, and goes
// back to the main window once that is in front again.
TEST_F(MainWindowFixture, TheToastGoesToTheWindowInFrontWithBothShown)
{
    TestSupport::ButtonMainWindow meeting{{960, 600}, QStringLiteral("Meeting")};
    QWidget panel(nullptr, Qt::Dialog);
    panel.resize(300, 200);
    const auto toastsIn = [](QMainWindow &w) { return w.centralWidget()->findChildren<CTToast *>().size(); };
    activate(&meeting.window);
    ASSERT_EQ(QApplication::activeWindow(), &meeting.window);
    CTToast::toast(QStringLiteral("Check-in completed"));
    EXPECT_EQ(toastsIn(meeting.window), 1) << "not over the meeting window in front";
    EXPECT_EQ(toastsIn(window), 0);
    EXPECT_EQ(toastsIn(meeting.window) ? meeting.window.centralWidget()->findChildren<CTToast *>().first()->size()
                                      : QSize(),
              meeting.window.frameGeometry().size());

    activate(&panel);
    CTToast::toast(QStringLiteral("over the meeting window still"));
    EXPECT_EQ(toastsIn(meeting.window), 2);
    EXPECT_TRUE(panel.findChildren<CTToast *>().isEmpty());
    // A floating window (the check-in window's level) is a panel as well: it closes right after
    // its result, which would take the toast with it.
    QWidget floating;
    floating.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    floating.resize(300, 170);
    activate(&floating);
    CTToast::toast(QStringLiteral("Check-in completed"));
    EXPECT_EQ(toastsIn(meeting.window), 3);
    EXPECT_TRUE(floating.findChildren<CTToast *>().isEmpty());

    activate(&window);
    CTToast::toast(QStringLiteral("over the main window"));
    EXPECT_EQ(toastsIn(window), 1);
    EXPECT_EQ(toastsIn(meeting.window), 3);
}

// The window a toast was raised over may close before the toast's time is up (the meeting window
// right after "ended by the host"): the toast moves to the window in front then, with the time it
// has left, and goes with its window only when no other window is shown.
TEST_F(MainWindowFixture, AToastOutlivesTheWindowItWasRaisedOver)
{
    struct Case
    {
        const char *name;
        std::function<void(QMainWindow &)> goAway;
        bool mainShown;  // the main window is shown when the meeting window goes
        bool movesOn;
    };
    const Case cases[] = {
        {"closed", [](QMainWindow &w) { w.close(); }, true, true},
        {"hidden", [](QMainWindow &w) { w.hide(); }, true, true},
        {"deleted while shown", [](QMainWindow &w) { delete &w; }, true, true},
        {"closed, no other window shown", [](QMainWindow &w) { w.close(); }, false, false},
    };
    auto &s = TestSupport::scheduler();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.show();
        auto *meeting = new QMainWindow;
        meeting->setCentralWidget(new QWidget);
        meeting->resize(960, 600);
        meeting->show();
        meeting->activateWindow();
        QApplication::setActiveWindow(meeting);
        TestSupport::processEvents();
        ASSERT_EQ(TRVMainWindow::frontMainWindow(), meeting);
        CTToast::toast(QStringLiteral("Ended by the host"));
        QList<CTToast *> shown = meeting->centralWidget()->findChildren<CTToast *>();
        ASSERT_EQ(shown.size(), 1);
        QPointer<CTToast> t = shown.first();
        EXPECT_EQ(t->hostWindow(), meeting);
        s.advance(300);
        if (!c.mainShown)
            window.hide();
        QPointer<QMainWindow> alive(meeting);
        c.goAway(*meeting);
        TestSupport::processEvents();
        if (!c.movesOn) {
            delete alive.data();
            EXPECT_TRUE(t.isNull()) << "a toast left behind on a window nobody sees";
            continue;
        }
        ASSERT_FALSE(t.isNull()) << "the toast went with its window";
        EXPECT_EQ(t->window(), &window);
        EXPECT_EQ(t->hostWindow(), &window);
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(t->size(), window.frameGeometry().size());
        EXPECT_LE((t->contentLabel()->geometry().center() - t->rect().center()).manhattanLength(), 2);
        EXPECT_EQ(t->contentLabel()->text(), QStringLiteral("Ended by the host"));
        // The time it had left: its fade starts 2 s after it was raised, not 2 s after the move.
        s.advance(CTToast::kVisibleMs - 300 - 10);
        EXPECT_FALSE(t->isDismissing());
        s.advance(20);
        EXPECT_TRUE(t->isDismissing());
        s.advance(CTToast::kFadeMs + 50);
        TestSupport::processEvents();
        EXPECT_TRUE(t.isNull());
        delete alive.data();
    }
}

// The box goes where no panel covers it, nearest the centre; centred when nothing covers the
// centre or no free place holds it.
TEST(CTToastTest, TheBoxSitsInTheFreePartOfTheWindow)
{
    const QRect area(0, 0, 960, 600);
    const QSize box(500, 40);
    const QRect centred(230, 280, 500, 40);
    struct Case
    {
        const char *name;
        QList<QRect> panels;
        QRect expected;
    };
    const Case cases[] = {
        {"no panel", {}, centred},
        {"a panel away from the centre", {QRect(0, 0, 100, 100)}, centred},
        // The transcription panel at the right edge, vertically centred: the box moves left,
        // 10 clear of it, at the same height.
        {"panel at the right edge", {QRect(680, 197, 280, 206)}, QRect(170, 280, 500, 40)},
        {"tall panel at the right edge", {QRect(660, 0, 300, 600)}, QRect(150, 280, 500, 40)},
        {"panel at the left edge", {QRect(0, 100, 400, 400)}, QRect(410, 280, 500, 40)},
        // A dialog over the middle: above or below it, whichever is nearer (above on a tie).
        {"dialog over the centre", {QRect(280, 215, 400, 170)}, QRect(230, 165, 500, 40)},
        {"between two panels, the centre free", {QRect(760, 0, 200, 600), QRect(0, 0, 200, 600)}, centred},
        {"between two panels, too narrow", {QRect(680, 0, 280, 600), QRect(0, 0, 300, 600)}, centred},
        {"the whole window covered", {QRect(-10, -10, 980, 620)}, centred},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect got = CTToast::freePlace(area, box, c.panels);
        EXPECT_EQ(got, c.expected) << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
        EXPECT_TRUE(area.contains(got));
    }
}

// Over the meeting window with the transcription panel (a floating window) at its right edge,
// the toast's box lies beside the panel, wholly visible; over a window without panels, centred.
TEST_F(MainWindowFixture, AToastOverAWindowWithAPanelIsNotCoveredByIt)
{
    QWidget *content = window.centralWidget();
    window.move(100, 100);
    TestSupport::processEvents();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect frame = window.frameGeometry();
    panel.setGeometry(frame.right() + 1 - 300, frame.top() + (frame.height() - 600) / 2, 300, 600);
    panel.show();
    TestSupport::processEvents();
    CTToast::toast(QStringLiteral("This client does not support this feature, please transfer the host"));
    ASSERT_EQ(toasts().size(), 1);
    CTToastLabel *box = toasts().first()->contentLabel();
    const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    EXPECT_FALSE(onScreen.intersects(panel.frameGeometry()))
        << onScreen.x() << "," << onScreen.y() << " " << onScreen.width() << "x" << onScreen.height();
    EXPECT_TRUE(QRect(content->mapToGlobal(QPoint(0, 0)), content->size()).contains(onScreen));
    EXPECT_NEAR(onScreen.center().y(), QRect(content->mapToGlobal(QPoint(0, 0)), content->size()).center().y(), 1);

    panel.hide();
    CTToast::toast(QStringLiteral("centred"));
    ASSERT_EQ(toasts().size(), 2);
    CTToast *second = toasts().last();
    EXPECT_LE((second->contentLabel()->geometry().center() - second->rect().center()).manhattanLength(), 2);
}

// A toast lays out a bounded text whatever it is handed (a page's appToast, a service message):
// at most kMaxTextLength units in kMaxTextLines lines, ending in "…" when cut; a short message
// stays whole. Counted on what the toast lays out (its box's text) and its box's height, for
// texts of 1 MB; the floating toast window the same.
TEST_F(MainWindowFixture, AToastLaysOutABoundedText)
{
    const QString marks = QStringLiteral("a") + QString(30000, QChar(0x0301));
    const QString tenLines = QStringLiteral("line\n").repeated(CTToast::kMaxTextLines - 1) + QStringLiteral("line");
    const QString message = QStringLiteral("The meeting is crowded during peak hours, please try again later(10086)");
    struct Row
    {
        const char *name;
        QString in;
        bool whole;
    } rows[] = {
        {"a short service message", message, true},
        {"as many lines as it may have", tenLines, true},
        {"the longest text it shows whole", QString(CTToast::kMaxTextLength, QLatin1Char('x')), true},
        {"one line more", tenLines + QStringLiteral("\nmore"), false},
        {"one unit more", QString(CTToast::kMaxTextLength + 1, QLatin1Char('x')), false},
        {"1 MB of lines", QStringLiteral("a\n").repeated(512 * 1024), false},
        {"1 MB of words", QStringLiteral("word ").repeated(200 * 1024), false},
        {"lines of U+2028", (QStringLiteral("a") + QChar(0x2028)).repeated(100000), false},
        {"30,000 marks on a base", marks, false},
    };
    // The box holds at most the bounded text's lines, wrapped at the window's width less 40 (the
    // toast's font is 14 points).
    QFont font = QApplication::font();
    font.setPointSize(14);
    const QFontMetricsF fm(font);
    const int wrapped = int(std::ceil(CTToast::kMaxTextLength * fm.maxWidth() / double(window.frameGeometry().width() - 40)));
    const double maxBoxHeight = (wrapped + CTToast::kMaxTextLines) * fm.lineSpacing() + 20 + 2;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CTToast::toast(r.in);
        ASSERT_FALSE(toasts().isEmpty());
        CTToast *t = toasts().last();
        const QString shown = t->contentLabel()->text();
        EXPECT_LE(shown.size(), CTToast::kMaxTextLength + 1);
        EXPECT_LE(shown.count(QLatin1Char('\n')) + shown.count(QChar(0x2028)), CTToast::kMaxTextLines - 1);
        if (r.whole) {
            EXPECT_EQ(shown, r.in);
        } else {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
            EXPECT_TRUE(r.in.startsWith(shown.chopped(1)));
        }
        EXPECT_LE(t->contentLabel()->height(), maxBoxHeight);
        delete t;

        CTToastWindow *w = CTToastWindow::show(r.in);
        EXPECT_EQ(w->text(), shown);
        delete w;
    }
    EXPECT_EQ(CTToast::shownText(QString(40, QLatin1Char('n')), 10), QString(10, QLatin1Char('n')) + QChar(0x2026));
}

// A page's loop of toasts (3,000 calls in a row): at most kMaxShownPerWindow toasts live over the
// window, each new one taking the oldest one's place at once (no fade for the one that goes), and
// with them at most as many pending dismissals and running fades. The floating toast windows are
// bounded the same way. Counted: widgets alive and scheduler tasks pending.
TEST_F(MainWindowFixture, ToastsInARowKeepABoundedNumberAlive)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> show;
        std::function<QList<QWidget *>()> alive;  // oldest first
        int bound;
        qint64 lifeMs;  // shown, then faded
    };
    const auto widgets = [](auto list) {
        QList<QWidget *> out;
        for (auto *w : list)
            out << w;
        return out;
    };
    const Case cases[] = {
        {"toasts over the main window", [](const QString &t) { CTToast::toast(t); },
         [&] { return widgets(CTToast::toastsOver(&window)); }, CTToast::kMaxShownPerWindow, CTToast::kVisibleMs + CTToast::kFadeMs},
        {"floating toast windows", [](const QString &t) { CTToastWindow::show(t); },
         [&] { return widgets(CTToastWindow::shownToasts()); }, CTToastWindow::kMaxShown,
         CTToastWindow::kDismissAfterMs + CTToastWindow::kAnimationMs},
    };
    auto &s = TestSupport::scheduler();
    const auto topLevelToastWindows = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<CTToastWindow *>(w) ? 1 : 0;
        return n;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t pendingBefore = s.pendingCount();
        c.show(QStringLiteral("first"));
        QPointer<QWidget> first = c.alive().value(0);
        ASSERT_TRUE(first);
        int mostAlive = 0;
        for (int i = 1; i < 3000; ++i) {
            c.show(QString::number(i));
            mostAlive = std::max(mostAlive, int(c.alive().size()));
            if (i == c.bound) {
                EXPECT_TRUE(first.isNull()) << "the oldest was not removed at once";
            }
        }
        EXPECT_EQ(mostAlive, c.bound);
        EXPECT_EQ(int(window.centralWidget()->findChildren<CTToast *>().size()) + topLevelToastWindows(), c.bound);
        // The newest stay, oldest first.
        QStringList texts;
        for (QWidget *w : c.alive()) {
            if (auto *t = qobject_cast<CTToast *>(w))
                texts << t->contentLabel()->text();
            else if (auto *tw = qobject_cast<CTToastWindow *>(w))
                texts << tw->text();
        }
        EXPECT_EQ(texts, (QStringList{"2997", "2998", "2999"}));
        EXPECT_LE(s.pendingCount(), pendingBefore + size_t(c.bound)) << "dismissals of removed toasts left behind";
        // Their fades: as many as are alive, no more.
        s.advance(c.lifeMs / 2 + 100);
        EXPECT_LE(s.pendingCount(), pendingBefore + size_t(c.bound)) << "fades of removed toasts still running";
        s.advance(c.lifeMs);
        TestSupport::processEvents();
        EXPECT_TRUE(c.alive().isEmpty());
        EXPECT_EQ(s.pendingCount(), pendingBefore);
    }
}

// Toasts that move on to a window with its bound reached take the places of the oldest there,
// whichever were raised first (removing one while the closing window's hiding is still being told
// to the others).
TEST_F(MainWindowFixture, ToastsMovingOnKeepTheBoundOfTheWindowTheyMoveTo)
{
    struct Case
    {
        const char *name;
        int moving;         // toasts over the meeting window when it closes
        bool meetingFirst;  // they were raised before the main window's
        QStringList kept;   // among the toasts over the main window after
    };
    const Case cases[] = {
        {"one, the main window's older", 1, false, {"main 1", "main 2", "meeting 0"}},
        {"three, the main window's older", 3, false, {"meeting 0", "meeting 1", "meeting 2"}},
        // The meeting window's toasts move one after another, each the oldest there once moved:
        // one of them stays.
        {"three, the meeting window's older", 3, true, {"main 1", "main 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qDeleteAll(toasts());
        TestSupport::ButtonMainWindow meeting{{960, 600}, QStringLiteral("Meeting")};
        const auto raise = [](QWidget *over, const QString &name, int count) {
            activate(over);
            for (int i = 0; i < count; ++i)
                CTToast::toast(QStringLiteral("%1 %2").arg(name).arg(i));
        };
        if (c.meetingFirst)
            raise(&meeting.window, QStringLiteral("meeting"), c.moving);
        raise(&window, QStringLiteral("main"), CTToast::kMaxShownPerWindow);
        if (!c.meetingFirst)
            raise(&meeting.window, QStringLiteral("meeting"), c.moving);
        ASSERT_EQ(CTToast::toastsOver(&meeting.window).size(), c.moving);
        meeting.window.close();
        TestSupport::processEvents();
        QStringList left;
        for (CTToast *t : CTToast::toastsOver(&window))
            left << t->contentLabel()->text();
        EXPECT_EQ(left.size(), CTToast::kMaxShownPerWindow) << left.join(QLatin1Char(',')).toStdString();
        for (const QString &k : c.kept)
            EXPECT_TRUE(left.contains(k)) << k.toStdString() << " is gone";
        EXPECT_EQ(toasts().size(), CTToast::kMaxShownPerWindow);
    }
}

// A window that can be main (the cloud-recording binding window) is opened over another and
// closes: a toast raised right then goes to the window that was in front before it (the meeting
// window over the main window), not back to the registered main window behind it; it is shown
// there, drawn in the meeting window's picture.
TEST_F(MainWindowFixture, AToastAfterAWindowClosesGoesToTheWindowInFrontOfTheRest)
{
    struct Case
    {
        const char *name;
        bool meetingLast;  // the meeting window came to the front after the main window
        bool deleteOnClose;
    };
    const Case cases[] = {
        {"meeting window in front, binding window closed", true, false},
        {"meeting window in front, binding window deleted on close", true, true},
        {"main window in front of the meeting window", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ButtonMainWindow meeting{{960, 600}, QStringLiteral("Meeting")};
        meeting.window.move(window.pos() + QPoint(40, 40));
        activate(c.meetingLast ? &window : &meeting.window);
        activate(c.meetingLast ? &meeting.window : &window);
        QMainWindow &front = c.meetingLast ? meeting.window : window;
        QMainWindow &behind = c.meetingLast ? window : meeting.window;
        auto *binding = new QWidget;  // a plain window, as the binding window is
        binding->resize(900, 460);
        binding->setAttribute(Qt::WA_DeleteOnClose, c.deleteOnClose);
        QPointer<QWidget> bindingAlive(binding);
        activate(binding);
        ASSERT_EQ(TRVMainWindow::frontMainWindow(), binding);
        binding->close();
        TestSupport::processEvents();
        CTToast::toast(QStringLiteral("Binding successful"));
        const QList<CTToast *> shown = CTToast::toastsOver(&front);
        ASSERT_EQ(shown.size(), 1) << "not on the window in front";
        EXPECT_TRUE(CTToast::toastsOver(&behind).isEmpty());
        CTToast *t = shown.first();
        EXPECT_EQ(t->window(), &front);
        EXPECT_TRUE(t->isVisible());
        // Drawn there: the box's background lies over the window's button beside the text.
        CTToastLabel *box = t->contentLabel();
        const QPoint besideText = box->mapTo(&front, QPoint(3, box->height() / 2));
        const QImage picture = TestSupport::renderAndLoad(&front, QStringLiteral("toast_after_binding_window"));
        ASSERT_FALSE(picture.isNull());
        t->hide();
        const QImage under = TestSupport::renderAndLoad(&front, QStringLiteral("toast_after_binding_window_below"));
        t->show();
        EXPECT_FALSE(TestSupport::pixelIs(picture, besideText, under.pixelColor(besideText), 8)) << "the box is not drawn";
        delete t;
        delete bindingAlive.data();
    }
}
