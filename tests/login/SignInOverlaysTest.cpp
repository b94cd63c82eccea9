// The overlay, the first sign-in prompt and the message dialog: what they swallow, what their
// buttons do, and their PNGs.

#include "TestSupport.h"
#include "UiFixtures.h"

#include "core/TRVLoginManager.h"
#include "login/TRVAlterViewController.h"
#include "login/TRVCustomHub.h"
#include "login/TRVFirstViewController.h"
#include "platform/Bundle.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVSuperView.h"

#include "../uikit/UiTestHelpers.h"

#include <QLabel>
#include <QMovie>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

// Each test starts in English. finishFades runs virtual time 100 ms past the fade, processes
// events and then runs deferred deletes, so a dismissed view is really gone before it is checked.
class Overlays : public ::testing::Test
{
protected:
    void SetUp() override { Bundle::mainBundle().setLanguage(QStringLiteral("en")); }
    void finishFades()
    {
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Overlays, HubShowClearsTheFlagAndCancelRunsInOrder)
{
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    QWidget *content = page.window.centralWidget();
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    auto *hub = new TRVCustomHub(content);
    hub->setGeometry(content->rect());
    hub->hide();
    // The flag is set beforehand so the test can see hubShow clear it.
    m.setIsCancleLogin(true);
    hub->hubShow();
    EXPECT_FALSE(m.isCancleLogin());
    EXPECT_TRUE(hub->isVisible());
    EXPECT_TRUE(hub->movie()->isValid());
    EXPECT_EQ(hub->cancelButton()->text(), TRVLocalized(QStringLiteral("Cancel login")));
    // The cancel button stands at y 240.
    EXPECT_EQ(hub->cancelButton()->y(), 240);
    QImage img = renderAndLoad(content, QStringLiteral("overlay"));
    // The white sheet at 0.8 over the page's grey button.
    EXPECT_GT(img.pixelColor(20, 20).lightness(), 230);

    // The page under the sheet gets no click.
    int pageClicks = 0;
    QObject::connect(page.button, &QPushButton::clicked, [&] { ++pageClicks; });
    // A click on the shown sheet does not reach the page button underneath.
    UiTest::clickAt(content, QPoint(20, 20));
    EXPECT_EQ(pageClicks, 0);

    // The sign-in request's stop: its failure runs after the flag is set (and never inside cancel).
    bool stopped = false, flagAtStop = false;
    // The stop closure records that it ran and what the cancel flag was at that moment.
    m.setLoginTaskCancel([&] {
        stopped = true;
        flagAtStop = TRVLoginManager::sharedManager().isCancleLogin();
    });
    // Clicking hides the overlay and sets the flag at once. The stop waits for runPending, where
    // it sees the flag already set, and then the login task is cleared.
    QTest::mouseClick(hub->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(hub->isVisible());
    EXPECT_TRUE(m.isCancleLogin());
    EXPECT_FALSE(stopped);
    TestSupport::scheduler().runPending();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(flagAtStop);
    EXPECT_FALSE(m.hasLoginTask());

    hub->hubShow();  // the next sign-in
    EXPECT_FALSE(m.isCancleLogin());
}

TEST_F(Overlays, PresentedHubIsDismissedByCancel)
{
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    QWidget *content = page.window.centralWidget();
    // The QPointer clears once dismissal deletes the overlay.
    QPointer<TRVCustomHub> hub = new TRVCustomHub;
    TRVPresentation::presentViewController(content, hub, TRVPresentAnimator::create());
    finishFades();
    EXPECT_EQ(TRVPresentation::presentingViewController(hub), content);
    // cancleAction sets the cancel flag and dismisses the presented overlay. After the fade and
    // deferred deletion, nothing of it remains.
    hub->cancleAction();
    EXPECT_TRUE(TRVLoginManager::sharedManager().isCancleLogin());
    finishFades();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hub.isNull());
}

// Esc in the page's field under the shown overlay is the overlay's "Cancel login"; hidden, it
// does nothing.
TEST_F(Overlays, EscapeCancelsTheShownHub)
{
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    QWidget *content = page.window.centralWidget();
    auto *field = new QLineEdit(content);
    auto *hub = new TRVCustomHub(content);
    hub->setGeometry(content->rect());
    hub->hide();
    // The window is activated and the field focused, so the key clicks reach the field under the
    // overlay.
    page.window.activateWindow();
    field->setFocus();
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(m.isCancleLogin());
    hub->hubShow();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(hub->isVisible());
    EXPECT_TRUE(m.isCancleLogin());
}

TEST_F(Overlays, PromptLayoutAndMaskThatIsOnly330Wide)
{
    // A page wider than the prompt: beside the mask, clicks reach the page.
    TestSupport::ButtonMainWindow page(QSize(500, 440), QStringLiteral("page"));
    QWidget *content = page.window.centralWidget();
    int pageClicks = 0;
    QObject::connect(page.button, &QPushButton::clicked, [&] { ++pageClicks; });
    auto *prompt = new TRVFirstViewController;
    // The prompt is built at 330x440. Presenting stretches it over the 500-wide page while its
    // mask stays 330x440, so only the left part is dimmed and swallows clicks.
    EXPECT_EQ(prompt->geometry(), QRect(0, 0, 330, 440));
    TRVPresentation::presentViewController(content, prompt, TRVPresentAnimator::create());
    finishFades();
    EXPECT_EQ(prompt->width(), 500);  // laid over the whole page
    EXPECT_EQ(prompt->mask()->geometry(), QRect(0, 0, 330, 440));
    // A 274x136 panel at x 28, centred vertically: y = (440-136)/2 = 152.
    EXPECT_EQ(prompt->panel()->geometry(), QRect(28, (440 - 136) / 2, 274, 136));
    // The buttons are 72x21 and end 12 px above the panel's bottom (y 103). The left one stands at
    // x 55 and the right at 274-55-72 = 147.
    EXPECT_EQ(prompt->leftButton()->geometry(), QRect(55, 136 - 12 - 21, 72, 21));
    EXPECT_EQ(prompt->rightButton()->geometry(), QRect(274 - 55 - 72, 136 - 12 - 21, 72, 21));
    EXPECT_EQ(prompt->leftButton()->text(), TRVLocalized(QStringLiteral("OK")));
    EXPECT_EQ(prompt->rightButton()->text(), TRVLocalized(QStringLiteral("Cancle")));
    // The OK button starts in the selected state.
    EXPECT_EQ(prompt->leftButton()->buttonState(), quint64(TRVAnswerButtonStateSelected));
    EXPECT_EQ(prompt->textLabel()->text(), TRVLocalized(QStringLiteral("LN_First_Change_Pwd")));

    UiTest::clickAt(content, QPoint(10, 10));  // on the mask
    EXPECT_EQ(pageClicks, 0);
    // Asserts that the page button is what lies beside the mask. If it is not, the message names
    // the widget found there and its parent's class.
    ASSERT_EQ(content->childAt(400, 10), page.button) << (content->childAt(400, 10) ? qPrintable(content->childAt(400, 10)->objectName() + QLatin1Char('/') + content->childAt(400, 10)->parentWidget()->metaObject()->className()) : "none");
    UiTest::clickAt(content, QPoint(400, 10));  // beside it
    EXPECT_EQ(pageClicks, 1);

    QImage img = renderAndLoad(content, QStringLiteral("prompt"));
    // Under the mask: darker than the undimmed strip beside it.
    EXPECT_LT(img.pixelColor(10, 10).lightness(), img.pixelColor(400, 10).lightness());
    // A point inside the panel, at (38, 212), is white.
    EXPECT_TRUE(pixelIs(img, QPoint(28 + 10, (440 - 136) / 2 + 60), Qt::white));

    int ok = 0;
    prompt->leftButton()->_addTarget(prompt, [&] { ++ok; });
    // Lands at (113, 266), inside the left button's page rect from (83, 255) to (154, 275), so the
    // added target runs once.
    UiTest::clickAt(content, QPoint(28 + 55 + 30, (440 - 136) / 2 + 136 - 12 - 10));
    EXPECT_EQ(ok, 1);
}

TEST_F(Overlays, MessageDialogSwallowsClicksAndOkDismisses)
{
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    QWidget *content = page.window.centralWidget();
    int pageClicks = 0;
    QObject::connect(page.button, &QPushButton::clicked, [&] { ++pageClicks; });
    QPointer<TRVAlterViewController> dialog = new TRVAlterViewController;
    dialog->setGeometry(content->rect());
    TRVPresentation::presentViewController(content, dialog, TRVPresentAnimator::create());
    dialog->titleTextField()->setText(QStringLiteral("Network exception, please check the proxy settings"));
    finishFades();
    // The title field is 290x40 at (30, 194), and OK is 68x24 centred at x 141, y 243.
    EXPECT_EQ(dialog->titleTextField()->geometry(), QRect(30, 194, 350 - 60, 40));
    EXPECT_EQ(dialog->okButton()->geometry(), QRect((350 - 68) / 2, 243, 68, 24));
    QImage img = renderAndLoad(content, QStringLiteral("message_dialog"));
    // A point 30 px left of the centre at the OK button's middle row is the theme blue, within
    // tolerance 20.
    EXPECT_TRUE(pixelIs(img, QPoint(175 - 30, 243 + 12), QColor(0x03, 0x5B, 0xED), 20));

    // Clicks on the dimmed corner and just above the title do not reach the page.
    UiTest::clickAt(content, QPoint(20, 20));
    UiTest::clickAt(content, QPoint(175, 200));
    EXPECT_EQ(pageClicks, 0);
    UiTest::clickAt(content, QPoint(175, 243 + 12));  // OK
    finishFades();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // Once the dialog is gone, the same point reaches the page button again.
    UiTest::clickAt(content, QPoint(20, 20));
    EXPECT_EQ(pageClicks, 1);
}

TEST_F(Overlays, EmptiedMessageDialogPresentsEmpty)
{
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    QWidget *content = page.window.centralWidget();
    auto *dialog = new TRVAlterViewController;
    // Removes every direct child widget of the dialog and puts in one label of its own before
    // presenting.
    qDeleteAll(dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *own = new QLabel(QStringLiteral("own content"), dialog);
    own->setGeometry(10, 10, 100, 20);
    dialog->setGeometry(content->rect());
    TRVPresentation::presentViewController(content, dialog, TRVPresentAnimator::create());
    finishFades();
    const QList<QWidget *> children = dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Presentation adds no child widgets and leaves contentView null.
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children.first(), own);
    EXPECT_EQ(dialog->contentView(), nullptr);
}

}  // namespace
