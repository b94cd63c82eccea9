// The feedback view: the character set, the cut at 200 on a character boundary, the counter and
// the notification on every change, and the hosting alert's confirm button following the text.

#include "settings/TRVFeedbackView.h"

#include "platform/NotificationCenter.h"
#include "uikit/TRVAlertAction.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVAnimator.h"

#include "TestSupport.h"
#include "UiFixtures.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Two UTF-16 units, so it counts 2 toward size() and the 200-unit cut if it were kept.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, a surrogate pair

// Records, in arrival order, the "text" entry of each text-did-change notification.
struct Notified
{
    QObject context;
    QStringList texts;
    Notified()
    {
        NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kTextControlTextDidChangeNotification),
            [this](const Notification &n) { texts << n.userInfo.value(QStringLiteral("text")).toString(); }, &context);
    }
};

}  // namespace

TEST(FeedbackView, EveryChangeIsFilteredCutCountedAndNotified)
{
    // Worked cut: 199 'a', then the emoji, then "bc". The emoji is removed, leaving 199 + 2 = 201
    // units, and the cut at 200 keeps 199 'a' plus "b". With the emoji last, removing it leaves
    // 199.
    struct Case
    {
        const char *name;
        QString typed;
        QString kept;
    } cases[] = {
        {"plain", QStringLiteral("Good call quality"), QStringLiteral("Good call quality")},
        {"emoji removed", QStringLiteral("ok") + kEmoji + QStringLiteral("!"), QStringLiteral("ok!")},
        {"CJK and line breaks kept", QString::fromUtf8("好的\n谢谢"), QString::fromUtf8("好的\n谢谢")},
        {"controls and tabs removed", QStringLiteral("a\tb\x01" "c"), QStringLiteral("abc")},
        {"lone surrogate removed", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), QStringLiteral("ab")},
        {"250 pasted: the first 200", QString(250, QLatin1Char('x')), QString(200, QLatin1Char('x'))},
        {"emoji at 200", QString(199, QLatin1Char('a')) + kEmoji + QStringLiteral("bc"),
         QString(199, QLatin1Char('a')) + QStringLiteral("b")},
        {"a pair at the cut", QString(199, QLatin1Char('a')) + kEmoji, QString(199, QLatin1Char('a'))},
        {"blanks notified like any text", QStringLiteral("   "), QStringLiteral("   ")},
    };
    // A fresh view and recorder per case, so notifications from one case cannot count toward
    // another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRVFeedbackView view;
        // Created after the view, so only the notification from setPlainText is recorded.
        Notified seen;
        view.editTextField()->setPlainText(c.typed);
        EXPECT_EQ(view.fetchFeedbackWords(), c.kept);
        // The counter shows the kept text's UTF-16 length, e.g. "200 / 200" for the pasted 250.
        EXPECT_EQ(view.wordsLabel()->text(), QStringLiteral("%1 / 200").arg(c.kept.size()));
        ASSERT_FALSE(seen.texts.isEmpty());
        EXPECT_EQ(seen.texts.last(), c.kept);
        // Exactly one notification per change, even when filtering or cutting rewrote the text.
        EXPECT_EQ(seen.texts.size(), 1);
    }
    // A limit of 3 would split the surrogate pair starting at index 2, so the whole pair is
    // dropped. A limit of 4 keeps it.
    EXPECT_EQ(TRVFeedbackView::cutAtCharacter(QStringLiteral("ab") + kEmoji, 3), QStringLiteral("ab"));
    EXPECT_EQ(TRVFeedbackView::cutAtCharacter(QStringLiteral("ab") + kEmoji, 4), QStringLiteral("ab") + kEmoji);
}

// Hosts the view in an alert with Cancel and Send. The confirm button must be enabled exactly when
// the filtered text is not blank.
TEST(FeedbackView, TheHostingAlertsConfirmButtonFollowsTheText)
{
    QWidget presenter;
    presenter.resize(600, 400);
    // Shown so the presentation has a live parent, but never drawn on screen.
    presenter.setAttribute(Qt::WA_DontShowOnScreen);
    presenter.show();
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(QStringLiteral("Feedback"), QString());
    alert->addAction(TRVAlertAction::actionWithTitle(QStringLiteral("Cancel"), 1, {}));
    alert->addAction(TRVAlertAction::actionWithTitle(QStringLiteral("Send"), 2, {}));
    auto *view = new TRVFeedbackView;
    alert->addActionView(view);
    TRVPresentation::presentViewController(&presenter, alert, TRVPresentAnimator::create());
    // Advances the virtual clock by the present animation plus one frame, so the alert has
    // finished presenting before its button is looked up.
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + TRVAnimator::kFrameMs);
    TestSupport::processEvents();
    QAbstractButton *ensure = alert->ensureButton();
    ASSERT_TRUE(ensure);
    // Starts disabled with no text. Blanks keep it disabled, and an emoji alone filters to nothing
    // and disables it again.
    EXPECT_FALSE(ensure->isEnabled());
    view->editTextField()->setPlainText(QStringLiteral("  "));
    EXPECT_FALSE(ensure->isEnabled());
    view->editTextField()->setPlainText(QStringLiteral("works well"));
    EXPECT_TRUE(ensure->isEnabled());
    view->editTextField()->setPlainText(kEmoji);  // filtered to nothing
    EXPECT_FALSE(ensure->isEnabled());
    view->editTextField()->setPlainText(QStringLiteral("Clear sound, no echo."));
    const QImage shot = TestSupport::renderAndLoad(view, QStringLiteral("feedback_view"));
    // The framed area's fill.
    EXPECT_TRUE(TestSupport::pixelIs(shot, QPoint(30, 150 - 40), QColor(0xFA, 0xFA, 0xFA), 4));
    // The alert was created by the factory and is deleted here. The presenter lives on the stack.
    delete alert;
}
