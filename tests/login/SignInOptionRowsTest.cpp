// The rows without typed text: the commit row's error line, the option row's widths per
// language, the commit area's one-line error with its tooltip and its swallowed clicks, the
// agreement row's links; and their PNGs.

#include "TestSupport.h"
#include "ToolTips.h"
#include "UiFixtures.h"

#include "core/TRVLoginManager.h"
#include "login/TRVSignInOptionRows.h"
#include "platform/Bundle.h"
#include "platform/TRVLogs.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVSmallViews.h"

#include "../uikit/UiTestHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

// Each test starts in English. host() puts a row into a fresh top-level with a white background,
// sized to the row unless a size is given, shows it and clears focus. Each call replaces m_host,
// which deletes the previous host together with the row it owns.
class OptionRows : public ::testing::Test
{
protected:
    void SetUp() override { Bundle::mainBundle().setLanguage(QStringLiteral("en")); }
    QWidget *host(QWidget *row, QSize size = QSize())
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(size.isValid() ? size : row->size());
        m_host->setAutoFillBackground(true);
        QPalette pal = m_host->palette();
        pal.setColor(QPalette::Window, Qt::white);
        m_host->setPalette(pal);
        row->setParent(m_host.get());
        m_host->show();
        // Events are processed before and after clearing focus, so both the show and the focus
        // change are handled before any render.
        QCoreApplication::processEvents();
        // Nothing focused: the rows show their resting looks.
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        QCoreApplication::processEvents();
        return m_host.get();
    }
    std::unique_ptr<QWidget> m_host;
};

TEST_F(OptionRows, ShowErrorIgnoresEmptyTextAndHideErrorAlwaysEmpties)
{
    auto *row = new TRVCommitCellView;
    QWidget *h = host(row);
    // Debug logging is turned on and a log catcher installed, so the "showError:" log line can be
    // checked.
    TRVLogs::setLogDebug(true);
    auto log = UiTest::LogCatcher::install();
    // hideError on a row that never showed an error still leaves the line hidden.
    row->hideError();
    EXPECT_TRUE(row->errorTextField()->isHidden());
    row->showError(QStringLiteral("Wrong password"));
    EXPECT_FALSE(row->errorTextField()->isHidden());
    EXPECT_EQ(row->errorTextField()->text(), QStringLiteral("Wrong password"));
    // The tooltip carries the same text as the line.
    EXPECT_EQ(TestSupport::shownToolTip(row->errorTextField()), QStringLiteral("Wrong password"));
    EXPECT_TRUE(log->contains(QStringLiteral("showError:Wrong password")));
    QImage shown = renderAndLoad(h, QStringLiteral("commit_row_error"));
    EXPECT_FALSE(shown.isNull());

    row->showError(QString());  // keeps the shown error
    EXPECT_EQ(row->errorTextField()->text(), QStringLiteral("Wrong password"));
    EXPECT_FALSE(row->errorTextField()->isHidden());

    row->hideError();
    // hideError empties the text as well as hiding the line, and a second call changes nothing.
    EXPECT_TRUE(row->errorTextField()->text().isEmpty());
    EXPECT_TRUE(row->errorTextField()->isHidden());
    row->hideError();
    EXPECT_TRUE(row->errorTextField()->isHidden());
}

// The row stands at (50, 295), 250x71. The button's page rect is taken before any error, so later
// checks show it never moves.
TEST_F(OptionRows, CommitRowShowsALongErrorWholeAndASuccessNotInRed)
{
    QWidget parent;
    parent.resize(350, 490);
    auto *row = new TRVCommitCellView(&parent);
    row->setGeometry(50, 295, 250, 71);
    const QRect buttonOnPage(row->mapTo(&parent, row->commitButton()->pos()), row->commitButton()->size());
    const QString longText = QStringLiteral("The sign-in could not be completed, please try again(-10006)");
    row->showError(longText);
    QLabel *line = row->errorTextField();
    // The line is at least as tall as its text needs at the row width, so the long message is
    // shown whole.
    EXPECT_GE(line->height(), line->heightForWidth(TRVCommitCellView::kRowWidth));
    EXPECT_GT(line->height(), 17);  // two lines
    // The error line ends at least 4 px above the commit button.
    EXPECT_LE(line->geometry().bottom(), row->commitButton()->y() - 4);
    // The button keeps its place on the page; the row grew upwards.
    EXPECT_EQ(QRect(row->mapTo(&parent, row->commitButton()->pos()), row->commitButton()->size()), buttonOnPage);
    // The row's bottom stays at 365 (295 + 71 - 1), so the extra height was added above.
    EXPECT_EQ(row->geometry().bottom(), 295 + 71 - 1);
    // The colour follows the text: an ordinary error is not drawn in the success colour, while the
    // localised "VCodeSendSuccess" text is.
    EXPECT_NE(line->palette().color(QPalette::WindowText), TRVErrorLineLabel::successColor());

    row->showError(TRVLocalized(QStringLiteral("VCodeSendSuccess")));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), TRVErrorLineLabel::successColor());
    row->hideError();
    // hideError gives back the original 71-high geometry.
    EXPECT_EQ(row->geometry(), QRect(50, 295, 250, 71));
    EXPECT_EQ(QRect(row->mapTo(&parent, row->commitButton()->pos()), row->commitButton()->size()), buttonOnPage);
}

TEST_F(OptionRows, CommitRowButtonGeometryAndLook)
{
    auto *row = new TRVCommitCellView;
    QWidget *h = host(row);
    TRVAnswerButton *b = row->commitButton();
    // In a 71-high row the button starts at 30 and is 42 high, so its last row is y 71 against the
    // row's last row at 70.
    EXPECT_EQ(b->geometry(), QRect(0, row->height() - 41, 250, 42));  // bottom 1 below the row's
    // The commit button is not a toggle.
    EXPECT_FALSE(b->canSelected());
    EXPECT_EQ(b->text(), TRVLocalized(QStringLiteral("Login")));
    QImage img = renderAndLoad(h, QStringLiteral("commit_row"));
    // A pixel 5 px in and 20 px above the row's bottom lies inside the button and must be the
    // theme blue, within tolerance 12.
    EXPECT_TRUE(pixelIs(img, QPoint(5, row->height() - 20), QColor(0x03, 0x5B, 0xED), 12));
}

TEST_F(OptionRows, OptionWidthsPerLanguageFromTheCentre)
{
    struct Case
    {
        const char *language;
        int left, right, join;
    };
    // English has its own design widths, and both Chinese variants share one set.
    const Case cases[] = {{"en-US", 80, 55, 85}, {"zh-Hans-CN", 65, 32, 60}, {"zh-Hant-TW", 65, 32, 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set in both the manager and the bundle before the row is built.
        TRVLoginManager::sharedManager().setLanguage(QLatin1String(c.language));
        Bundle::mainBundle().setLanguage(QLatin1String(c.language));
        auto *v = new TRVOptionView;
        v->resize(350, 24);
        QWidget *h = host(v, QSize(350, 24));
        // The design's widths, widened to a title that is wider in its font (never cut off).
        const std::pair<TRVAnswerButton *, int> widths[] = {{v->leftButton(), c.left}, {v->rightButton(), c.right}, {v->JoinButton(), c.join}};
        for (const auto &w : widths) {
            // Expected width = max(design width, text advance + 4). With a design width of 55, an
            // advance of 60 gives 64 and an advance of 40 gives 55.
            const int text = QFontMetrics(w.first->font()).horizontalAdvance(w.first->text()) + 4;
            EXPECT_EQ(w.first->width(), std::max(w.second, text)) << w.first->text().toStdString();
        }
        // The join button starts 40 px right of the 350-wide row's centre at 175. The other
        // buttons are laid out leftwards from it, with gaps of 17 and 18 px.
        EXPECT_EQ(v->JoinButton()->x(), 175 + 40);
        EXPECT_EQ(v->rightButton()->geometry().right() + 1, v->JoinButton()->x() - 17);
        EXPECT_EQ(v->leftButton()->geometry().right() + 1, v->rightButton()->x() - 18);
        // A 1x14 separator stands 8 px right of the left button, at y 7.
        EXPECT_EQ(v->separator()->geometry(), QRect(v->leftButton()->geometry().right() + 1 + 8, 4 + 3, 1, 14));
        for (QWidget *b : {static_cast<QWidget *>(v->leftButton()), static_cast<QWidget *>(v->rightButton()),
                           static_cast<QWidget *>(v->JoinButton())})
            EXPECT_EQ(b->geometry().bottom(), 23);
        EXPECT_EQ(v->JoinButton()->titleColor(), QColor(0x03, 0x5B, 0xED));
        EXPECT_EQ(v->leftButton()->titleColor(), QColor(0x20, 0x20, 0x20));
        renderAndLoad(h, QStringLiteral("option_row_%1").arg(QLatin1String(c.language)));
    }
}

TEST_F(OptionRows, CommitAreaDisabledEnabledAndLongError)
{
    TRVCommitView *v = TRVCommitView::initTitle(QStringLiteral("Sign in"));
    QWidget *h = host(v);
    // The area is 300x70 and its button 300x42 at y 28, so the button sits flush with the bottom
    // and the 28 px above it are kept for the message.
    EXPECT_EQ(v->size(), QSize(300, 70));
    EXPECT_EQ(v->commitString(), QStringLiteral("Sign in"));
    EXPECT_EQ(v->commitBtn()->geometry(), QRect(0, 28, 300, 42));
    // A new commit area starts with its button disabled.
    EXPECT_FALSE(v->commitBtn()->enabled());
    QImage disabled = renderAndLoad(h, QStringLiteral("commit_view_disabled"));
    // The theme colour at alpha 0.2 over white.
    EXPECT_TRUE(pixelIs(disabled, QPoint(150, 60), QColor(0xCD, 0xDE, 0xFB), 10));

    v->commitBtn()->setEnabled(true);
    QImage enabled = renderAndLoad(h, QStringLiteral("commit_view_enabled"));
    EXPECT_TRUE(pixelIs(enabled, QPoint(150, 60), QColor(0x03, 0x5B, 0xED), 10));

    const QString longText = QStringLiteral("The service could not be reached; check the network and the proxy settings, then try again");
    v->erroMsg()->setText(longText);
    // The tooltip shows the full long text.
    EXPECT_EQ(TestSupport::shownToolTip(v->erroMsg()), longText);
    // Shown whole: the area grows by the lines the text needs beyond one; the button stays at
    // its bottom and the message right above it.
    EXPECT_EQ(v->erroMsg()->shownText(), longText);
    // The area reports the extra height it needs, and the test applies that height itself with
    // resize.
    ASSERT_GT(v->extraHeight(), 0);
    v->resize(300, TRVCommitView::kHeight + v->extraHeight());
    EXPECT_GE(v->erroMsg()->height(), v->erroMsg()->neededHeight(300));
    // The button moves down by exactly the extra height, and the message ends 4 px above it.
    EXPECT_EQ(v->commitBtn()->geometry(), QRect(0, 28 + v->extraHeight(), 300, 42));
    EXPECT_EQ(v->erroMsg()->geometry().bottom() + 1, v->commitBtn()->y() - 4);
    QImage err = renderAndLoad(h, QStringLiteral("commit_view_long_error"));
    EXPECT_FALSE(err.isNull());
    // A text set through the plain label interface: the tooltip follows at the next paint.
    static_cast<QLabel *>(v->erroMsg())->setText(QStringLiteral("short"));
    // repaint() paints at once, so the tooltip can be checked without running the event loop.
    v->erroMsg()->repaint();
    EXPECT_EQ(TestSupport::shownToolTip(v->erroMsg()), QStringLiteral("short"));
}

TEST_F(OptionRows, CommitAreaSwallowsClicksBesideItsButton)
{
    // A page window with its own button, and a commit area placed at (0, 0) over the central
    // widget.
    TestSupport::ButtonMainWindow page(QSize(300, 200), QStringLiteral("page"));
    int pageClicks = 0;
    QObject::connect(page.button, &QPushButton::clicked, [&] { ++pageClicks; });
    TRVCommitView *v = TRVCommitView::initTitle(QStringLiteral("Sign in"), page.window.centralWidget());
    v->move(0, 0);
    v->show();
    QCoreApplication::processEvents();
    // The point lies inside the 300x70 area but over no child, and the area must not pass the
    // click to the page underneath.
    UiTest::clickAt(page.window.centralWidget(), QPoint(150, 5));  // on the area, above the label
    EXPECT_EQ(pageClicks, 0);
    // (150, 150) lies below the 70-high area, so this click reaches the page's button.
    UiTest::clickAt(page.window.centralWidget(), QPoint(150, 150));  // beside the area
    EXPECT_EQ(pageClicks, 1);
}

TEST_F(OptionRows, AgreementLinksOpenOnlyWebAddresses)
{
    // openLink refuses a file path, a script URL, an SMB share and text that is not a URL.
    EXPECT_FALSE(TRVRegisterAgreementCell::openLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(TRVRegisterAgreementCell::openLink(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(TRVRegisterAgreementCell::openLink(QStringLiteral("smb://host/share")));
    EXPECT_FALSE(TRVRegisterAgreementCell::openLink(QStringLiteral("not a link")));

    auto *row = new TRVRegisterAgreementCell;
    // A hyperlink model built from HTML with one anchor, at size 12.
    TRVHyperlinkModel model(QStringLiteral("I agree to the <a href=\"https://example.com/terms\">terms</a>"), 12);
    row->setAttributedStringModel(model);
    EXPECT_TRUE(row->detailLabel()->text().contains(QStringLiteral("https://example.com/terms")));
    EXPECT_TRUE(row->detailLabel()->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    // The label reacts to link clicks, but QLabel does not open links by itself.
    EXPECT_FALSE(row->detailLabel()->openExternalLinks());
    QWidget *h = host(row);
    renderAndLoad(h, QStringLiteral("agreement_row"));
}

TEST_F(OptionRows, RememberRowLabel)
{
    auto *row = new TRVAutoLoginCellView;
    QWidget *h = host(row);
    // The remember row's label is the localised "Remember account and password".
    EXPECT_EQ(row->cellLabel()->text(), TRVLocalized(QStringLiteral("Remember account and password")));
    renderAndLoad(h, QStringLiteral("check_row"));
}

}  // namespace
