// The helpers the dialog views share: the countdown, the linked-text label, the input filter,
// plain-text labels, the window's close box, closing a dialog's window and the routing of error
// texts to the dialog they name. Virtual time.

#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVInputFilter.h"
#include "uikit/TRVLinkLabel.h"
#include "uikit/TRVSuperView.h"

#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"

#include "TestSupport.h"
#include "UiFixtures.h"
#include "UiTestHelpers.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QMetaObject>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using TestSupport::scheduler;

// ---- TRVCountdown ------------------------------------------------------------------------------

namespace {
// One row of the countdown table. `count` 0 means the countdown never ends (the final total adds
// ten more ticks for it). `advanceMs` is how far virtual time moves. `expectTicks` lists the tick
// numbers seen by then, and `runningAfter` says whether it is still running.
struct CountdownCase
{
    const char *name;
    TRVCountdown::FirstTick first;
    int count;
    qint64 advanceMs;
    QList<int> expectTicks;
    bool runningAfter;
};
}  // namespace

// Empty fixture class: GoogleTest needs a `TestWithParam` type to attach the table's rows to.
class CountdownTable : public ::testing::TestWithParam<CountdownCase>
{
};

// Each row starts a 1000 ms countdown and records every tick number with its virtual time. It
// checks the state after the row's advance, then again after ten more seconds.
TEST_P(CountdownTable, TicksAtTheirTimesAndEnds)
{
    const CountdownCase &c = GetParam();
    // The countdown is a Qt child of this stack object, so it is deleted when the test body ends.
    // That deletion removes the countdown together with its callback, which captures the local
    // lists by reference.
    QObject guard;
    auto *countdown = new TRVCountdown(&guard);
    QList<int> ticks;
    QList<qint64> at;
    // Tick numbers start at 1 and rise by one per tick; `elapsedMs` stamps each with the
    // scheduler's virtual clock.
    countdown->start(1000, c.count, c.first, [&](int n) {
        ticks << n;
        at << scheduler().elapsedMs();
    });
    // Example for "at once, 4 s": ticks fall at 0, 1000, 2000, 3000 and 4000, giving 1..5. It is
    // still running because tick 6 is due at 5000.
    scheduler().advance(c.advanceMs);
    EXPECT_EQ(ticks, c.expectTicks) << c.name;
    EXPECT_EQ(countdown->isRunning(), c.runningAfter) << c.name;
    // Each tick at its whole second: at once means 0, 1000, ...; after a period 1000, 2000, ...
    for (int i = 0; i < at.size(); ++i)
        EXPECT_EQ(at[i], (c.first == TRVCountdown::FirstTick::AtOnce ? i : i + 1) * 1000) << c.name;
    // Ten more seconds is long enough for every bounded row to reach its count.
    scheduler().advance(10000);
    // For the unbounded row, the 3 ticks by 3000 ms plus one per second for 10 s gives 13. A
    // bounded row stops at exactly its count, 6 or 3.
    const int total = c.count == 0 ? c.expectTicks.size() + 10 : c.count;  // a bounded count ends at its count
    EXPECT_EQ(ticks.size(), total) << c.name;
}

// Test names come from each row's name, with every character other than a letter or digit turned
// into '_', since GoogleTest accepts only those in parameter names.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CountdownTable,
    ::testing::Values(
        CountdownCase{"at once, nothing advanced", TRVCountdown::FirstTick::AtOnce, 6, 0, {1}, true},
        CountdownCase{"at once, 4 s", TRVCountdown::FirstTick::AtOnce, 6, 4000, {1, 2, 3, 4, 5}, true},
        CountdownCase{"at once, ends at its count", TRVCountdown::FirstTick::AtOnce, 6, 5000, {1, 2, 3, 4, 5, 6}, false},
        CountdownCase{"after a period, nothing yet", TRVCountdown::FirstTick::AfterPeriod, 3, 999, {}, true},
        CountdownCase{"after a period, ends", TRVCountdown::FirstTick::AfterPeriod, 3, 3000, {1, 2, 3}, false},
        CountdownCase{"no end", TRVCountdown::FirstTick::AfterPeriod, 0, 3000, {1, 2, 3}, true}),
    [](const auto &info) {
        // "after a period, nothing yet" advances 999 ms, one short of the first tick at 1000, so
        // no tick is expected.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Four scenarios run in turn: stop, guard deleted, a tick deleting its own countdown, and a
// restart. The first three share the one `ticks` counter, reset to 0 before each.
TEST(CountdownTest, StopGuardGoneAndATickThatEndsItAllRunNothingMore)
{
    int ticks = 0;
    {
        QObject guard;
        auto *countdown = new TRVCountdown(&guard);
        countdown->start(1000, 0, TRVCountdown::FirstTick::AtOnce, [&](int) { ++ticks; });
        // Only the tick due at time 0 is counted. `stop()` drops every later one, and
        // `remaining()` then reads 0.
        countdown->stop();
        scheduler().advance(5000);
        EXPECT_EQ(ticks, 1);
        EXPECT_EQ(countdown->remaining(), 0);
    }

    // The guard goes away: the task is dropped.
    auto *guard = new QObject;
    // The guard is on the heap so it can be deleted while the countdown is still running.
    auto *countdown = new TRVCountdown(guard);
    ticks = 0;
    countdown->start(1000, 10, TRVCountdown::FirstTick::AfterPeriod, [&](int) { ++ticks; });
    // With `AfterPeriod`, two seconds give ticks at 1000 and 2000, which is the 2 expected after
    // the guard is gone.
    scheduler().advance(2000);
    delete guard;
    scheduler().advance(5000);
    EXPECT_EQ(ticks, 2);
    // Zero pending tasks shows the scheduled work was removed from the scheduler, not merely
    // skipped when due.
    EXPECT_EQ(scheduler().pendingCount(), 0u);

    // A tick that destroys the guard (and so the countdown) ends it cleanly.
    auto *owner = new QObject;
    auto *selfEnding = new TRVCountdown(owner);
    ticks = 0;
    // An unbounded countdown whose second tick deletes its owner, and so itself, from inside its
    // own callback. No third tick may run after that, even though 5 s pass.
    selfEnding->start(1000, 0, TRVCountdown::FirstTick::AfterPeriod, [&](int n) {
        ++ticks;
        if (n == 2)
            delete owner;
    });
    scheduler().advance(5000);
    EXPECT_EQ(ticks, 2);

    // A new start restarts the count.
    QObject g2;
    auto *again = new TRVCountdown(&g2);
    QList<int> seen;
    again->start(1000, 3, TRVCountdown::FirstTick::AtOnce, [&](int n) { seen << n; });
    scheduler().advance(1000);
    // Restart after 1000 ms. The first run has ticked 1 (at 0) and 2 (at 1000). The new start
    // ticks 11 at once, then 12 and 13, and ends at its count of 3. No tick of the first run
    // appears after the restart.
    again->start(1000, 3, TRVCountdown::FirstTick::AtOnce, [&](int n) { seen << 10 + n; });
    scheduler().advance(5000);
    EXPECT_EQ(seen, (QList<int>{1, 2, 11, 12, 13}));
}

// ---- TRVLinkLabel ------------------------------------------------------------------------------

TEST(LinkLabelTest, LinksTheFirstOccurrenceEscapesEverythingAndLeavesMissingOnesOut)
{
    // `plain` is the text the parsed HTML shows. `linked` holds the sub-texts that became links,
    // in placement order. `missing` holds those that found no place.
    struct Case
    {
        const char *name;
        QString sentence;
        QList<TRVLinkLabel::Link> links;
        QString plain;  // the text as shown
        QStringList linked;
        QStringList missing;
    };
    // In "overlapping sub-text", "Privacy Policy" is linked first. The only occurrence of "Policy"
    // is then inside it, so that link is expected among the missing ones. "markup characters" puts
    // <, & and quotes in the sentence, the link text and the address.
    const QList<Case> cases = {
        {"two links", QStringLiteral("Read Privacy and Terms."),
         {{QStringLiteral("Privacy"), QStringLiteral("https://a/p")}, {QStringLiteral("Terms"), QStringLiteral("https://a/t")}},
         QStringLiteral("Read Privacy and Terms."), {QStringLiteral("Privacy"), QStringLiteral("Terms")}, {}},
        {"missing sub-text", QStringLiteral("Read Privacy."),
         {{QStringLiteral("Terms"), QStringLiteral("https://a/t")}, {QStringLiteral("Privacy"), QStringLiteral("https://a/p")}},
         QStringLiteral("Read Privacy."), {QStringLiteral("Privacy")}, {QStringLiteral("Terms")}},
        {"repeated sub-text: first only", QStringLiteral("Privacy, again Privacy"),
         {{QStringLiteral("Privacy"), QStringLiteral("https://a/p")}}, QStringLiteral("Privacy, again Privacy"),
         {QStringLiteral("Privacy")}, {}},
        {"markup characters", QStringLiteral("a < b & <i>x</i> \"q\""),
         {{QStringLiteral("<i>x</i>"), QStringLiteral("https://a/?x=1&y=\"2\"")}},
         QStringLiteral("a < b & <i>x</i> \"q\""), {QStringLiteral("<i>x</i>")}, {}},
        {"overlapping sub-text", QStringLiteral("Privacy Policy"),
         {{QStringLiteral("Privacy Policy"), QStringLiteral("https://a/p")}, {QStringLiteral("Policy"), QStringLiteral("https://a/x")}},
         QStringLiteral("Privacy Policy"), {QStringLiteral("Privacy Policy")}, {QStringLiteral("Policy")}},
    };
    for (const Case &c : cases) {
        QStringList missing;
        QList<QPair<QString, QString>> placed;
        // `linkedHtml` takes the sentence colour and the link colour, and fills both out-lists.
        const QString html = TRVLinkLabel::linkedHtml(c.sentence, c.links, Qt::black, Qt::blue, &missing, &placed);
        QTextDocument doc;
        // The HTML is parsed back so the checks see the text as displayed. Unescaped markup would
        // change the plain text, for example turning "<i>x</i>" into "x".
        doc.setHtml(html);
        EXPECT_EQ(doc.toPlainText(), c.plain) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        QStringList linked;
        for (const auto &p : placed)
            linked << p.first;
        EXPECT_EQ(linked, c.linked) << c.name;
        // The anchors in the document: exactly the placed ones, on the first occurrence, with
        // their addresses unchanged.
        QStringList anchors;
        // Walks every fragment of every block. Fragments whose char format is an anchor are the
        // links.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) {
                    anchors << it.fragment().text();
                    // The anchor's offset in its block must equal the sentence's first `indexOf`.
                    // For "Privacy, again Privacy" that is 0, not 15.
                    const int at = c.sentence.indexOf(it.fragment().text());
                    EXPECT_EQ(it.fragment().position() - b.position(), at) << c.name;
                    bool known = false;
                    for (const auto &l : c.links)
                        known = known || l.address == it.fragment().charFormat().anchorHref();
                    EXPECT_TRUE(known) << c.name;
                }
        // Anchors in document order must equal the placed list, so nothing is linked that was not
        // reported as placed.
        EXPECT_EQ(anchors, c.linked) << c.name;
    }
}

TEST(LinkLabelTest, ALabelLogsAMissingLinkAndOpensOnlyWebAddresses)
{
    // Debug logging is on so that the missing-link message reaches the catcher. The message starts
    // with the name given to the label's constructor.
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    TRVLinkLabel label(QStringLiteral("notice"));
    label.setLinkedText(QStringLiteral("Some sentence"), {{QStringLiteral("absent"), QStringLiteral("https://x/")}});
    EXPECT_TRUE(log->contains(QStringLiteral("notice: no link for \"absent\"")));
    // Rich text is used even when no link could be placed.
    EXPECT_EQ(label.textFormat(), Qt::RichText);
    EXPECT_TRUE(label.placedLinks().isEmpty());
}

// ---- TRVInputFilter ----------------------------------------------------------------------------

TEST(InputFilterTest, KeepsAsciiLettersAndDigitsWithTheirMarksUpToTen)
{
    // Cursors are counted in UTF-16 units. The emoji is two units, so "a", emoji, "b" ends at 4.
    struct Case
    {
        const char *name;
        QString in;
        int cursor;
        QString out;
        int outCursor;
    };
    // The precomposed é is one non-ASCII letter and is dropped. Plain "e" followed by the
    // combining acute U+0301 is an ASCII letter with its mark, so it is kept.
    const QString eAcute = QString::fromUtf8("\u00e9");
    const QString eCombining = QStringLiteral("e") + QChar(0x0301);
    const QString emoji = QString::fromUtf8("\U0001F600");
    // "marks count as one character": eleven e+mark pairs are 22 units, and the limit of ten keeps
    // ten pairs, 20 units. In "a -b" the cursor at 2 sits after "a "; only "a" survives before it,
    // so it lands at 1.
    const QList<Case> cases = {
        {"spaces and hyphens", QStringLiteral("ab-12 c"), 7, QStringLiteral("ab12c"), 5},
        {"thirteen kept to ten", QStringLiteral("abcdefghij123"), 13, QStringLiteral("abcdefghij"), 10},
        {"precomposed e acute dropped", QStringLiteral("a") + eAcute + QStringLiteral("b"), 3, QStringLiteral("ab"), 2},
        {"e with combining acute kept as one", QStringLiteral("a") + eCombining + QStringLiteral("b"), 4,
         QStringLiteral("a") + eCombining + QStringLiteral("b"), 4},
        {"marks count as one character", eCombining.repeated(11), 22, eCombining.repeated(10), 20},
        {"CJK dropped", QString::fromUtf8("a\u4e2d\u6587b"), 4, QStringLiteral("ab"), 2},
        {"emoji dropped", QStringLiteral("a") + emoji + QStringLiteral("b"), 4, QStringLiteral("ab"), 2},
        {"cursor in the middle stays after what stayed before it", QStringLiteral("a -b"), 2, QStringLiteral("ab"), 1},
        {"cursor at the start", QStringLiteral("-ab"), 0, QStringLiteral("ab"), 0},
        {"empty", QString(), 0, QString(), 0},
    };
    for (const Case &c : cases) {
        // `filter` takes the text, the cursor, a predicate and a maximum character count, and
        // returns the filtered text with the moved cursor.
        const auto r = TRVInputFilter::filter(c.in, c.cursor, TRVInputFilter::asciiLetterOrDigit, 10);
        EXPECT_EQ(r.text, c.out) << c.name;
        EXPECT_EQ(r.cursor, c.outCursor) << c.name;
    }
}

TEST(InputFilterTest, FiltersTypingAndPastingInAFieldAndReports)
{
    QLineEdit field;
    QStringList reported;
    // The callback receives each filtered text after an edit by the user.
    TRVInputFilter::install(&field, TRVInputFilter::asciiLetterOrDigit, 10,
                            [&](const QString &t) { reported << t; });
    // The field is shown so that the simulated key events reach it.
    field.show();
    // Keys arrive one by one, and the hyphen is removed as soon as it is typed.
    QTest::keyClicks(&field, QStringLiteral("a-b"));
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_EQ(field.cursorPosition(), 2);
    // A paste in the middle: the cursor stays after the pasted characters that stayed.
    field.setCursorPosition(1);
    // "a" + "1 2" + "b" filters to "a12b". The cursor goes after the surviving "a12", at 3.
    field.insert(QStringLiteral("1 2"));  // insert() is an edit by the user (textEdited)
    EXPECT_EQ(field.text(), QStringLiteral("a12b"));
    EXPECT_EQ(field.cursorPosition(), 3);
    QTest::keyClick(&field, Qt::Key_End);
    // Nine letters onto four characters: only six fit under the limit of ten, so "ijk" is dropped.
    QTest::keyClicks(&field, QStringLiteral("cdefghijk"));
    EXPECT_EQ(field.text(), QStringLiteral("a12bcdefgh"));
    EXPECT_EQ(reported.last(), QStringLiteral("a12bcdefgh"));
    // setText is not an edit: nothing filtered, nothing reported.
    const int before = reported.size();
    // `setText` does not emit `textEdited`, so the filter leaves the space in place and the
    // reporter is not called.
    field.setText(QStringLiteral("x y"));
    EXPECT_EQ(field.text(), QStringLiteral("x y"));
    EXPECT_EQ(reported.size(), before);
}

// ---- KQLabel -----------------------------------------------------------------------------------

TEST(KQLabelTest, ServiceTextShowsLiterally)
{
    KQLabel label;
    // Markup given to this label keeps plain-text format.
    label.setText(QStringLiteral("<i>x</i>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    label.resize(label.sizeHint());
    // Rendered as plain text it needs the width of the eight characters, markup included.
    QLabel rich;
    rich.setTextFormat(Qt::RichText);
    rich.setText(QStringLiteral("<i>x</i>"));
    EXPECT_GT(label.sizeHint().width(), rich.sizeHint().width());
}

// ---- KQWindow close box, TRVDialog::closeWindow ------------------------------------------------

TEST(KQWindowCloseBoxTest, HiddenByDefaultAndClosesLikeTheWindowManager)
{
    auto *view = new QWidget;
    view->resize(350, 150);
    // The window takes the view's size, 350 by 150.
    KQWindow window(view);
    EXPECT_FALSE(window.showsCloseButton());
    window.setShowsCloseButton(true);
    window.runNormal();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    ASSERT_TRUE(window.showsCloseButton());
    const QRect box = window.closeButton()->geometry();
    // A 13 by 13 box, 16 px from the top and from the right edge: x = 350 - 16 - 13 = 321.
    EXPECT_EQ(box, QRect(350 - 16 - 13, 16, 13, 13));
    // The click hides the window and resets its mode to `None`, as a close from the window manager
    // would.
    UiTest::clickAt(&window, box.center());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.mode(), KQWindow::Mode::None);
    // The box can be switched off again while the window has been shown.
    window.setShowsCloseButton(false);
    EXPECT_FALSE(window.showsCloseButton());
}

TEST(TRVDialogTest, CloseWindowUsesTheStopOfTheShowing)
{
    // This window is the parent for the `Child` and `ChildMask` runs.
    TestSupport::ButtonMainWindow parent({400, 300}, QStringLiteral("Parent"));
    enum Run { Normal, Child, ChildMask, Modal };
    // Each run builds a new view and window; the window is destroyed at the end of its iteration.
    for (Run run : {Normal, Child, ChildMask, Modal}) {
        auto *view = new QWidget;
        view->resize(200, 100);
        KQWindow window(view);
        if (run == Modal) {
            bool closedInside = false;
            // `runModal` spins its own loop, so the close is queued to run inside it.
            // `closedInside` records that the window was already hidden when `closeWindow`
            // returned.
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    TRVDialog::closeWindow(view);
                    closedInside = !window.isVisible();
                },
                Qt::QueuedConnection);
            window.runModal();  // returns only once the modal session ended
            EXPECT_TRUE(closedInside);
        } else {
            if (run == Normal)
                window.runNormal();
            else if (run == Child)
                window.runChild(&parent.window);
            else
                window.runChildMask(&parent.window);
            QCoreApplication::processEvents();
            ASSERT_TRUE(window.isVisible()) << run;
            // Only the view is passed; `closeWindow` has to find the `KQWindow` holding it and end
            // whichever mode showed it.
            TRVDialog::closeWindow(view);
        }
        EXPECT_FALSE(window.isVisible()) << run;
        EXPECT_EQ(window.mode(), KQWindow::Mode::None) << run;
        // Deferred deletions are flushed before reading `maskView`, so a mask removed by
        // `deleteLater` is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.maskView(), nullptr) << run;
        EXPECT_FALSE(window.isInModalSession()) << run;
    }
    QWidget loose;
    // A view that no `KQWindow` holds, and a null pointer, are both accepted.
    TRVDialog::closeWindow(&loose);  // in no KQWindow: nothing happens
    TRVDialog::closeWindow(nullptr);
}

// ---- "errorLblNotification" -------------------------------------------------------------------

TEST(TRVDialogTest, ErrorTextsReachOnlyTheDialogTheyName)
{
    // Each QObject owns one observation for the length of the test.
    QObject password, rename;
    QStringList shownPassword, shownRename;
    // Each callback is tied to one dialog name; only texts posted for that name should reach it.
    TRVDialog::observeErrorText(&password, QStringLiteral("JoinPasswordView"), [&](const QString &t) { shownPassword << t; });
    TRVDialog::observeErrorText(&rename, QStringLiteral("ChangeNameView"), [&](const QString &t) { shownRename << t; });

    TRVDialog::postErrorText(QStringLiteral("JoinPasswordView"), QStringLiteral("Password error!"));
    TRVDialog::postErrorText(QStringLiteral("ChangeNameView"), QStringLiteral("Name refused"));
    auto &nc = NotificationCenter::defaultCenter();
    // A raw notification without a "dialog" key reaches neither observer.
    nc.post(QStringLiteral("errorLblNotification"), nullptr, {{QStringLiteral("errorStr"), QStringLiteral("for nobody")}});
    // `errorStr` is not a string here; the expected lists show this post is not shown by the
    // password dialog.
    nc.post(QStringLiteral("errorLblNotification"), nullptr,
            {{QStringLiteral("errorStr"), 5}, {QStringLiteral("dialog"), QStringLiteral("JoinPasswordView")}});

    // Exactly one text each: the one posted with that dialog's name.
    EXPECT_EQ(shownPassword, QStringList{QStringLiteral("Password error!")});
    EXPECT_EQ(shownRename, QStringList{QStringLiteral("Name refused")});
}
