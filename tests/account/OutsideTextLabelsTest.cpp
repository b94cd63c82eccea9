// Every label that shows text from the service, a page, a message or the system shows it as plain
// text: a host-styled name with a red "Account locked" and an image from the local disk stays
// those characters. One table over the labels, one over the tooltips that show such text.

#include "TestSupport.h"
#include "ToolTips.h"

#include "account/TRVAccountInfoController.h"
#include "core/TRVUserInfo.h"
#include "login/TRVAlterViewController.h"
#include "login/TRVSignInOptionRows.h"
#include "settings/TRVSettingViewCtroller.h"
#include "settings/TRVNetworkDetectionWindowController.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAlertPanel.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/ConstraintLayout.h"
#include "uikit/TRVLabel.h"
#include "uikit/TRVSmallViews.h"
#include "uikit/TRVTextHub.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// If any label read this as rich text, it would draw "Account locked" in red and try to load the
// local image, instead of showing these literal tags.
const QString kStyled = QStringLiteral("<b style=\"color:red\">Account locked</b><img src=\"/usr/share/pixmaps/debian-logo.png\">");

/// The label of `root` that holds `text`, or null.
QLabel *labelWith(QWidget *root, const QString &text)
{
    // findChildren searches the whole subtree, and the first label whose text contains the value
    // is returned. Using contains lets a label that adds words around the value still match.
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text().contains(text))
            return l;
    return nullptr;
}

// Each row builds one widget under a fresh root and returns the label that shows the outside text.
// The loop then checks that label's format and text.
TEST(OutsideTextLabels, EveryLabelShowsPlainText)
{
    struct Row
    {
        const char *name;
        // Puts kStyled where the label shows outside text; returns the label.
        std::function<QLabel *(QWidget *root)> show;
    };
    const Row rows[] = {
        {"the account popover's name",
         [](QWidget *root) {
             // The cell is parented to root, so it goes away with root at the end of the row's
             // iteration.
             auto *cell = new TRVAccountInfoCell(root);
             auto user = std::make_shared<TRVUserInfo>();
             user->UserName = kStyled;
             user->IMId = QStringLiteral("im-1");
             cell->setUserinfoDetail(user);
             return labelWith(cell, kStyled);
         }},
        {"the network detection window's value (Wi-Fi name, WAN address)",
         [](QWidget *root) {
             auto *item = new TRVNetworkDetectionItemView(root);
             item->setValueStr(kStyled);
             return labelWith(item, kStyled);
         }},
        {"an alert's title",
         [](QWidget *root) {
             TRVAlertPanel panel = TRVAlertPanel::build(root);
             panel.titleLabel->setText(kStyled);
             return panel.titleLabel.data();
         }},
        {"an alert's message",
         [](QWidget *root) {
             auto *alert = TRVBaseAlertController::alertControllerWithTitle(kStyled, kStyled);
             alert->setParent(root);
             alert->loadViewIfNeeded();
             // The content label is fetched only after loadViewIfNeeded has run on the controller.
             return static_cast<QLabel *>(alert->contentLabel());
         }},
        {"a toast", [](QWidget *root) { return static_cast<QLabel *>(new CTToastLabel(kStyled, root)); }},
        {"a text hub",
         [](QWidget *root) {
             // showInView returns no label, so the label is found by its text under root.
             TRVTextHub::showInView(root, kStyled);
             return labelWith(root, kStyled);
         }},
        {"an error view",
         [](QWidget *root) {
             auto *view = new TRVErrorView(root);
             view->errorLabel()->setText(kStyled);
             return view->errorLabel();
         }},
        {"the message alert of the sign-in pages",
         [](QWidget *root) {
             auto *alert = new TRVAlterViewController(root);
             alert->titleTextField()->setText(kStyled);
             return alert->titleTextField();
         }},
        {"the proxy settings' error",
         [](QWidget *root) {
             auto *cell = new TRVHandleCell(root);
             cell->showError(kStyled);
             return cell->errorText();
         }},
        {"the sign-in page's error row",
         [](QWidget *root) {
             auto *row = new TRVCommitCellView(root);
             row->errorTextField()->setText(kStyled);
             return row->errorTextField();
         }},
        {"the kit's text label", [](QWidget *root) { return static_cast<QLabel *>(TRVLabel::newLabelWithText(kStyled, QFont(), Qt::black, root, [](ConstraintMaker &) {})); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a fresh root, so one row's widgets never show up in the next row's
        // labelWith search.
        QWidget root;
        root.resize(600, 400);
        QLabel *label = r.show(&root);
        ASSERT_NE(label, nullptr);
        // Both checks matter: the format must be plain, and the text must still hold kStyled
        // unchanged rather than stripped or escaped.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->text().contains(kStyled));
    }
}

/// The pixels of `image` that are clearly red (the styled text's colour).
int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red when its red is above 180 and both green and blue are below
            // 90.
            n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

TEST(OutsideTextLabels, EveryToolTipShowsPlainText)
{
    struct Row
    {
        const char *name;
        // Puts `text` where the widget's tooltip shows outside text; returns the widget.
        std::function<QWidget *(QWidget *root, const QString &text)> show;
    };
    const Row rows[] = {
        {"the account popover's name",
         [](QWidget *root, const QString &text) -> QWidget * {
             auto *cell = new TRVAccountInfoCell(root);
             auto user = std::make_shared<TRVUserInfo>();
             user->UserName = text;
             user->IMId = QStringLiteral("im-1");
             cell->setUserinfoDetail(user);
             return cell->nameLabel();
         }},
        {"the sign-in page's error row (the service's message)",
         [](QWidget *root, const QString &text) -> QWidget * {
             auto *row = new TRVCommitCellView(root);
             row->showError(text);
             return row->errorTextField();
         }},
        {"the commit area's error line",
         [](QWidget *root, const QString &text) -> QWidget * {
             auto *view = TRVCommitView::initTitle(QStringLiteral("Login"), root);
             view->erroMsg()->setText(text);
             return view->erroMsg();
         }},
        {"the commit area's error line, set through the plain label interface",
         [](QWidget *root, const QString &text) -> QWidget * {
             auto *view = TRVCommitView::initTitle(QStringLiteral("Login"), root);
             static_cast<QLabel *>(view->erroMsg())->setText(text);
             view->erroMsg()->grab();  // the tooltip follows at the next paint
             return view->erroMsg();
         }},
    };
    // The three texts are markup, then characters that HTML would treat specially or collapse
    // (ampersand, angle brackets, a newline, doubled spaces), then a plain name as a control.
    const QString texts[] = {kStyled, QStringLiteral("Tom & <Jerry>\n  two  spaces"), QStringLiteral("Ann Lee")};
    for (const Row &r : rows) {
        for (const QString &text : texts) {
            SCOPED_TRACE(::testing::Message() << r.name << ": " << text.toStdString());
            QWidget root;
            root.resize(600, 400);
            QWidget *w = r.show(&root, text);
            ASSERT_NE(w, nullptr);
            // The shown tooltip must equal the text exactly, so any escaping or collapsed
            // whitespace fails.
            EXPECT_EQ(TestSupport::shownToolTip(w), text);
        }
        // As drawn: the styled text's red never reaches the screen.
        SCOPED_TRACE(r.name);
        QWidget root;
        root.resize(600, 400);
        // The root is shown so mapToGlobal gives real screen coordinates and a tooltip can appear
        // over the widget.
        root.show();
        QWidget *w = r.show(&root, kStyled);
        QToolTip::showText(w->mapToGlobal(QPoint(2, 2)), w->toolTip(), w);
        QWidget *tip = nullptr;
        // The tooltip window is found by its object name "qtooltip_label" among the top-level
        // widgets; the last visible match is kept.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("qtooltip_label") && t->isVisible())
                tip = t;
        ASSERT_NE(tip, nullptr);
        // Grabbing the tip draws it, and no red pixel means the styled colour was never applied.
        EXPECT_EQ(redPixels(tip->grab().toImage()), 0);
        // The tip is hidden and events are processed so the next row does not find this tip still
        // visible.
        QToolTip::hideText();
        TestSupport::processEvents();
    }
}

}  // namespace
