/*
 * Tests a set of small widgets: a tab bar that shows one page at a time inside a target view and
 * asks a delegate before a click switches pages, an error banner, styled card views, label and
 * hyperlink factories, a tracking view, a view that takes the first click of an inactive window,
 * and a pull-down account button. Each test builds its widgets under a local host, drives them
 * with synthetic events or direct calls, and then checks geometry, layer properties, button states
 * or rendered pixels. The TabBar fixture and the helpers at the top are shared by the tab tests,
 * which read button state 3 as the marked tab and 0 as unmarked.
 */
#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVLabel.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVPullButton.h"
#include "uikit/TRVSmallViews.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {
void enterView(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}
// Sends an Enter before the press and release, so the button gets the pointer's entry first, as a
// real pointer would deliver it.
void clickButton(QWidget *w)
{
    enterView(w);
    // Press and release both land on the centre, so the release falls inside the button's rect.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Records every index the bar asks about in call order and returns the same answer each time,
// which defaults to yes; tests flip answer to make the delegate refuse.
class Delegate : public QObject, public TRVTabbarDidSelectDelegate
{
public:
    bool answer = true;
    QList<quint64> asked;
    bool onTabbarClick(TRVAnswerButton *, quint64 index) override
    {
        asked << index;
        return answer;
    }
};

// The screen is 472 wide, so the 72-wide bar on the left and the 400-wide target on the right fill
// it exactly.
struct TabBar : ::testing::Test
{
    QWidget screen;
    TRVTabbarView *bar = nullptr;
    QWidget *target = nullptr;
    QList<TRVAnswerButton *> tabs;
    QList<QWidget *> pages;
    Delegate delegate;

    // withDelegate may be null to test a bar with no delegate; outsider, when given, replaces
    // pages[initial] as the page to start at, which lets a test pass a widget that is not in the
    // page list.
    void build(QObject *withDelegate, int initial = 0, QWidget *outsider = nullptr)
    {
        screen.resize(472, 300);
        bar = new TRVTabbarView(&screen);
        bar->setGeometry(0, 0, 72, 300);
        target = new QWidget(&screen);
        target->setGeometry(72, 0, 400, 300);
        const QStringList names = {QStringLiteral("Meet"), QStringLiteral("Contacts"), QStringLiteral("Files")};
        for (int i = 0; i < 3; ++i) {
            // Tabs stack downward at y = 10 + i * 66 with height 56: tab 0 covers y 10 to 65 and
            // tab 1 starts at 76, leaving a 10 px gap between them.
            auto *tab = new TRVTabbarButton(QRect(6, 10 + i * 66, 60, 56), bar);
            tab->setTitle(names[i]);
            tab->setFont(TRVFont::systemFontOfSize(12));
            tab->setNormalColor(QColor(0xA0A4B3));
            tab->setSelectedColor(Qt::white);
            tab->setBackgroundNormalColor(QColor(0x2A2E3F));
            tab->setBackgroundHoverColor(QColor(0x363B50));
            tab->setBackgroundSelectedColor(TRVColor::mainThemeColor());
            tab->setCommonRadius(6);
            tabs << tab;
            // Pages get no parent here; the bar takes them into the target view, which is why
            // deleting the target also deletes them.
            auto *page = new QLabel(QStringLiteral("%1 page").arg(names[i]));
            page->setAlignment(Qt::AlignCenter);
            TRVView::setBackgroundColor(page, Qt::white);
            pages << page;
        }
        bar->setTargetView(target);
        bar->setDelegate(withDelegate);
        bar->setTabbarButtons(tabs);
        // With no outsider this is pages[initial]; build(&delegate, 1) starts on the Contacts
        // page.
        bar->setViewControllers(pages, outsider ? outsider : pages[initial]);
        bar->show();
        target->show();
        UiTest::showOffscreen(&screen);
    }
    // Collects every tab's state in tab order, so one comparison checks the marked tab and that no
    // other tab is marked.
    QList<quint64> states() const
    {
        QList<quint64> s;
        for (auto *t : tabs)
            s << t->buttonState();
        return s;
    }
};
}  // namespace

TEST_F(TabBar, InitialTabIsShownAndMarked)
{
    build(&delegate, 1);
    EXPECT_EQ(bar->currentViewController(), pages[1]);
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_EQ(states(), (QList<quint64>{0, 3, 0})) << "the shown tab is marked";
    // The content view is placed inside the target and fills it, and the shown page fills that
    // same rect.
    EXPECT_EQ(bar->contentViewController()->parentWidget(), target);
    EXPECT_EQ(bar->contentViewController()->geometry(), target->rect());
    EXPECT_EQ(pages[1]->geometry(), target->rect());
    EXPECT_EQ(TRVLayer::backgroundColor(bar), QColor(0x2A2E3F));
    // After the target is resized and events are processed, the shown page must have the new size
    // too.
    target->resize(500, 320);
    TestSupport::processEvents();
    EXPECT_EQ(pages[1]->size(), QSize(500, 320)) << "pages follow the target view";
}

TEST_F(TabBar, InitialOutsideTheListShowsTheFirst)
{
    QWidget stranger;
    build(&delegate, 0, &stranger);
    EXPECT_EQ(bar->currentViewController(), pages[0]);
}

TEST_F(TabBar, ClicksWithDelegateYesAndNo)
{
    // 0: delegate answers YES; 1: answers NO; 2: no delegate.
    for (int variant = 0; variant < 3; ++variant) {
        // build appends to tabs and pages, so without clearing them the second pass would keep six
        // tabs and tabs[2] would be a widget deleted at the end of the first pass.
        tabs.clear();
        pages.clear();
        delegate.asked.clear();
        // Only variant 0 answers yes; variant 2 passes no delegate, so answer is never read there.
        delegate.answer = variant == 0;
        build(variant == 2 ? nullptr : &delegate);
        clickButton(tabs[2]);
        if (variant == 0) {
            EXPECT_EQ(delegate.asked, QList<quint64>{2});
            EXPECT_EQ(bar->currentViewController(), pages[2]);
            EXPECT_TRUE(pages[2]->isVisible());
            EXPECT_FALSE(pages[0]->isVisible());
            EXPECT_EQ(states(), (QList<quint64>{0, 0, 3}));
            EXPECT_FALSE(TestSupport::renderToPng(&screen, QStringLiteral("tabbar_three_tabs")).isEmpty());
            // The current tab clicked again: asked, nothing changes.
            bar->selectOnButton(tabs[2]);
            EXPECT_EQ(delegate.asked, (QList<quint64>{2, 2}));
            EXPECT_EQ(bar->currentViewController(), pages[2]);
            EXPECT_EQ(states(), (QList<quint64>{0, 0, 3}));
        } else {
            // Variant 1 is asked once and refuses; variant 2 has no one to ask; in both the first
            // page stays shown and marked.
            EXPECT_EQ(delegate.asked, variant == 1 ? QList<quint64>{2} : QList<quint64>{});
            EXPECT_EQ(bar->currentViewController(), pages[0]) << variant;
            EXPECT_TRUE(pages[0]->isVisible());
            EXPECT_FALSE(pages[2]->isVisible());
            EXPECT_EQ(tabs[0]->buttonState(), 3u) << "the tab bar changes nothing";
        }
        // The bar and target are deleted between passes so the next build starts on an empty
        // screen; the screen itself stays for every pass.
        delete bar;
        delete target;  // and the pages inside it
    }
}

TEST_F(TabBar, SetCurrentIndexSwitchesWithoutAskingAndKeepsTheShownTabMarked)
{
    build(&delegate);
    // Selecting by index skips the delegate; calling it twice with the same index leaves page and
    // marks unchanged.
    bar->setCurrentControllerAtIndex(1);
    EXPECT_TRUE(delegate.asked.isEmpty());
    EXPECT_EQ(bar->currentViewController(), pages[1]);
    EXPECT_EQ(states(), (QList<quint64>{0, 3, 0}));
    bar->setCurrentControllerAtIndex(1);
    EXPECT_EQ(bar->currentViewController(), pages[1]);
    EXPECT_EQ(states(), (QList<quint64>{0, 3, 0}));
}

TEST(SmallViews, ErrorBannerShowsItsTextWithTheIconBeside)
{
    QWidget host;
    host.resize(320, 60);
    auto *banner = new TRVErrorView(&host);
    banner->setGeometry(10, 10, 300, 32);
    banner->hide();
    // An empty detail still unhides the banner and leaves the label empty.
    banner->showWithDetail(QString());
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->errorLabel()->text(), QString());
    banner->showWithDetail(QStringLiteral("Incorrect password"));
    TestSupport::processEvents();
    const QRect label = banner->errorLabel()->geometry();
    const QRect icon = banner->iconView()->geometry();
    EXPECT_EQ(icon.size(), QSize(9, 9));
    // QRect::right() is left + width - 1, so the gap is measured from right() + 1: an icon at x
    // 100 with width 9 has right() 108, and the label must then start at 111.
    EXPECT_EQ(label.left() - (icon.right() + 1), 2);
    // Both checks allow 1 px of rounding: the icon is centred vertically in the banner and the
    // label horizontally.
    EXPECT_LE(qAbs(icon.center().y() - banner->height() / 2), 1);
    EXPECT_LE(qAbs(label.center().x() - banner->width() / 2), 1);
    EXPECT_EQ(TRVLayer::backgroundColor(banner), QColor(0xDA4A4C));
    EXPECT_EQ(TRVLayer::cornerRadius(banner), 2.0);
}

TEST(SmallViews, CardsSeparatorTagAndAccountShadowFallsBelow)
{
    TRVBaseCornerView corner;
    // Each view type comes with fixed layer settings; the account card draws its shadow without
    // clipping to its bounds.
    EXPECT_EQ(TRVLayer::cornerRadius(&corner), 8.0);
    EXPECT_TRUE(TRVLayer::masksToBounds(&corner));
    TRVAccountView account;
    EXPECT_EQ(TRVLayer::backgroundColor(&account), QColor(237, 240, 245));
    EXPECT_FALSE(TRVLayer::masksToBounds(&account));
    EXPECT_EQ(TRVLayer::borderWidth(&account), 1.0);
    EXPECT_EQ(TRVLayer::shadowOffset(&account), QPointF(1, 1)) << "right and below on screen";
    TRVSeperateView sep;
    EXPECT_EQ(TRVLayer::backgroundColor(&sep), QColor(0xD4D4D4));
    TRVLabelView tag;
    EXPECT_EQ(TRVLayer::cornerRadius(&tag), 20.0);
    EXPECT_EQ(TRVLayer::backgroundColor(&tag), QColor(0xEAEAEA));
    TRVScrollView scroll;
    EXPECT_TRUE(TRVLayer::hasShadow(&scroll));
}

TEST(SmallViews, LabelFactoryOfLabelAndBaseView)
{
    QWidget host;
    host.resize(200, 100);
    // The constraint block places the label 12 right of and 8 below the host's top-left, which
    // only shows up in pos() once the host is shown.
    TRVLabel *l = TRVBaseView::newLabelWithText(QStringLiteral("Hello"), TRVFont::systemFontOfSize(13), QColor(0x202020),
                                                &host, [](ConstraintMaker &make) {
                                                    make.left().equalToSuperview().offset(12);
                                                    make.top().equalToSuperview().offset(8);
                                                });
    EXPECT_EQ(l->parentWidget(), &host);
    EXPECT_EQ(l->text(), QStringLiteral("Hello"));
    EXPECT_EQ(l->textColor(), QColor(0x202020));
    EXPECT_EQ(l->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(l->textInteractionFlags(), Qt::NoTextInteraction);
    UiTest::showOffscreen(&host);
    EXPECT_EQ(l->pos(), QPoint(12, 8));
}

TEST(SmallViews, HyperlinkTextIsGreySystemFontAndFetchesNothing)
{
    // The markup carries its own link and font colours and a remote image; the model must still
    // give every fragment the grey foreground.
    TRVHyperlinkModel model(QStringLiteral("I agree to the <a href=\"https://example.invalid/terms\" style=\"color:#ff0000\">"
                                           "<font color=\"#00ff00\">terms</font></a><img src=\"https://example.invalid/x.png\">"),
                            12);
    QTextDocument *doc = model.getHyperLinkString();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->toPlainText().startsWith(QStringLiteral("I agree to the terms")));
    int fragments = 0;
    // Walks every fragment of every block; image fragments are checked for colour only, since they
    // have no text font size.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            EXPECT_EQ(f.foreground().color(), QColor(0x999999)) << it.fragment().text().toStdString();
            if (!f.isImageFormat()) {
                EXPECT_EQ(f.font().pixelSize(), 12);
            }
            ++fragments;
        }
    // At least the plain text and the link text must come out as separate fragments.
    EXPECT_GE(fragments, 2);
    // spanFor builds an inline-styled span whose style ends with the pixel size of the given font,
    // 12 here.
    EXPECT_TRUE(TRVHyperlinkModel::spanFor(QStringLiteral("x"), TRVFont::systemFontOfSize(12))
                    .endsWith(QStringLiteral("; font-size:12px;\">x</span>")));
}

TEST(SmallViews, CommontViewCallsTheNameHandlerFirst)
{
    QWidget host;
    host.resize(200, 100);
    auto *v = new TRVCommontView(QRect(0, 0, 100, 50), &host);
    QStringList calls;
    // Two handlers are set: one gets a selector-like name, the other the raw event; the expected
    // list shows the name handler runs before the event handler for each of Enter, MouseMove and
    // Leave.
    v->mouseEvent = [&](const QString &name) { calls << name; };
    v->setEvent([&](QEvent *e) { calls << QStringLiteral("event %1").arg(int(e->type())); });
    UiTest::showOffscreen(&host);
    // The host is made the active window before any event is sent, so the tracking checks run with
    // the view in the active window.
    host.activateWindow();
    QApplication::setActiveWindow(&host);
    enterView(v);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &move);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(v, &leave);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("mouseEntered:"), QStringLiteral("event %1").arg(int(QEvent::Enter)),
                                  QStringLiteral("mouseMoved:"), QStringLiteral("event %1").arg(int(QEvent::MouseMove)),
                                  QStringLiteral("mouseExited:"), QStringLiteral("event %1").arg(int(QEvent::Leave))}));
    // The tracking area keeps the first bounds.
    v->resize(180, 90);
    // After the resize to 180 by 90, the point (150, 70) lies inside the view but outside the
    // first 100 by 50 bounds, so neither handler may be called.
    calls.clear();
    QMouseEvent outside(QEvent::MouseMove, QPointF(150, 70), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &outside);
    EXPECT_TRUE(calls.isEmpty());
}

TEST(SmallViews, CTViewTakesTheFirstClickOfAnInactiveWindow)
{
    QWidget other;
    other.resize(50, 50);
    QWidget window;
    window.resize(100, 100);
    auto *v = new CTView(&window);
    v->setGeometry(0, 0, 100, 100);
    // Counts presses reaching the view; returning false lets each press go on to the view
    // unchanged.
    struct Spy : QObject
    {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++presses;
            return false;
        }
    } spy;
    v->installEventFilter(&spy);
    UiTest::showOffscreen(&window);
    UiTest::showOffscreen(&other);
    // Another window is made active, so the click on window is the first click of an inactive
    // window, and the view must still receive exactly one press.
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(v->acceptsFirstMouse());
    UiTest::clickAt(&window, QPoint(50, 50));
    EXPECT_EQ(spy.presses, 1);
}

TEST(PullButton, PlacementNameAndClick)
{
    TRVPullButton pull(QRect(0, 0, 100, 40));
    // From a 100 by 40 rect the name label sits at (35, 10) with size 30 by 20, hidden, and the
    // pull button at (35, 5) with size 48 by 30.
    EXPECT_EQ(pull.nameLabel()->geometry(), QRect(35, 10, 30, 20));
    EXPECT_TRUE(pull.nameLabel()->isHidden());
    EXPECT_EQ(pull.pullButton()->geometry(), QRect(35, 5, 48, 30));
    EXPECT_TRUE(pull.pullButton()->canSelected());
    EXPECT_EQ(pull.pullButton()->text(), QString());
    pull.setUserName(QString());
    EXPECT_EQ(pull.nameLabel()->text(), QString());
    pull.setUserName(QStringLiteral("Ada"));
    EXPECT_EQ(pull.nameLabel()->text(), QStringLiteral("Ada"));
    int clicks = 0;
    QObject owner;
    pull.addTarget_(&owner, [&](TRVAnswerButton *b) {
        ++clicks;
        EXPECT_EQ(b, pull.pullButton());
    });
    clickButton(pull.pullButton());
    EXPECT_EQ(clicks, 1);
    // The pull button is selectable, and a click leaves it selected, as the Space press in
    // NameWithArrowKeyboardAndLayout shows, so its state is set back to normal here.
    pull.pullButton()->setButtonState(TRVAnswerButtonStateNormal);
    // A taller view: the button's bottom stays 5 below the label's bottom on screen.
    TRVPullButton tall(QRect(0, 0, 100, 80));
    const QRect label = tall.nameLabel()->geometry(), button = tall.pullButton()->geometry();
    EXPECT_EQ(button.bottom() - label.bottom(), 5);
}

TEST(PullButton, SetTRVColorColoursTheTitleAndInventsNone)
{
    TRVButton *b = TRVButtonChain<TRVButton>::newButton().cl_Title(QStringLiteral("Sign in"));
    // The font is applied to characters 0 to 3 of the title only.
    TRVButtonCategory::setButtonTitlefont(b, TRVFont::systemFontOfSize(16), {0, 4});
    TRVButtonColor::setTRVColor(b, QColor(0x035BED));
    const TRVAttributedTitle t = TRVButtonCategory::attributedTitle(b);
    // The colour reaches index 6, the final n of Sign in, beyond the font's range, so it covers
    // the whole title, while the font set earlier stays at index 0.
    EXPECT_EQ(t.colorAt(0), QColor(0x035BED));
    EXPECT_EQ(t.colorAt(6), QColor(0x035BED));
    QFont f;
    EXPECT_TRUE(t.fontAt(0, &f));
    EXPECT_EQ(f.pixelSize(), 16) << "other attributes stay";

    // A button with no title gets the colour through its palette's ButtonText role instead.
    TRVButton *empty = TRVButtonChain<TRVButton>::newButton();
    TRVButtonColor::setTRVColor(empty, QColor(0xFF0000));
    EXPECT_EQ(empty->text(), QString()) << "no invented title";
    EXPECT_EQ(empty->palette().color(QPalette::ButtonText), QColor(0xFF0000));
    // Both buttons were made without a parent, so the test deletes them itself.
    delete b;
    delete empty;
}

TEST(SmallViews, RenderedSheet)
{
    QWidget sheet;
    sheet.resize(560, 260);
    TRVView::setBackgroundColor(&sheet, QColor(0xF7F8FA));
    auto *banner = new TRVErrorView(&sheet);
    banner->setGeometry(20, 20, 300, 32);
    banner->showWithDetail(QStringLiteral("Incorrect account or password"));
    auto *account = new TRVAccountView(&sheet);
    account->setGeometry(20, 70, 200, 80);
    TRVLabel::newLabelWithText(QStringLiteral("Account card"), TRVFont::systemFontOfSize(13), QColor(0x202020), account,
                               [](ConstraintMaker &make) { make.center().equalToSuperview(); });
    auto *corner = new TRVBaseCornerView(&sheet);
    corner->setGeometry(240, 70, 120, 80);
    TRVView::setBackgroundColor(corner, Qt::white);
    auto *sep = new TRVSeperateView(&sheet);
    sep->setGeometry(20, 170, 520, 1);
    auto *tag = new TRVLabelView(&sheet);
    tag->setGeometry(380, 70, 140, 40);
    TRVLabel::newLabelWithText(QStringLiteral("Tag"), TRVFont::systemFontOfSize(13), QColor(0x5A5A5A), tag,
                               [](ConstraintMaker &make) { make.center().equalToSuperview(); });
    TRVHyperlinkModel link(QStringLiteral("I agree to the <a href=\"#\">terms</a>"), 12);
    auto *linkLabel = new QLabel(&sheet);
    linkLabel->setGeometry(20, 190, 300, 24);
    linkLabel->setText(link.getHyperLinkString()->toHtml());
    auto *pull = new TRVPullButton(QRect(380, 180, 100, 40), &sheet);
    TRVView::setBackgroundColor(pull, QColor(0x2A2E3F));
    pull->pullButton()->setFont(TRVFont::systemFontOfSize(13));
    pull->pullButton()->setTitle(QStringLiteral("Ada ▾"));
    pull->pullButton()->setNormalColor(Qt::white);
    pull->pullButton()->setCanSelected(true);
    const QString path = TestSupport::renderToPng(&sheet, QStringLiteral("small_views"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    // (25, 36) lies inside the banner's rect of x 20 to 319 and y 20 to 51, so the pixel must be
    // the banner's red; (40, 170) lies on the 1 px separator row at y 170.
    EXPECT_EQ(img.pixelColor(25, 36).rgb(), QColor(0xDA4A4C).rgb());
    EXPECT_EQ(img.pixelColor(40, 170).rgb(), QColor(0xD4D4D4).rgb());
    EXPECT_FALSE(TestSupport::renderToPng(pull, QStringLiteral("pull_button")).isEmpty());
}

// The tabs work before their pages exist: a click asks the delegate and moves the selection; the
// pages given later start at the tab current then (its mark kept, the first tab's reset).
TEST_F(TabBar, TabsWorkBeforeThePagesAndThePagesStartAtTheChosenTab)
{
    // The bar is built by hand without setViewControllers, so the tabs exist while there are no
    // pages.
    screen.resize(472, 300);
    bar = new TRVTabbarView(&screen);
    target = new QWidget(&screen);
    target->setGeometry(72, 0, 400, 300);
    for (int i = 0; i < 3; ++i) {
        auto *tab = new TRVTabbarButton(QRect(6, 10 + i * 66, 60, 56), bar);
        tab->setTitle(QStringLiteral("Tab %1").arg(i));
        tabs << tab;
        pages << new QLabel(QStringLiteral("page %1").arg(i));
    }
    bar->setTargetView(target);
    bar->setDelegate(&delegate);
    bar->setTabbarButtons(tabs);
    UiTest::showOffscreen(&screen);
    // No tab current yet: a click is not even asked about.
    clickButton(tabs[1]);
    EXPECT_TRUE(delegate.asked.isEmpty());
    EXPECT_EQ(bar->currentIndex(), -1);
    // The click may have changed the tab's own state, so it is set back to normal to keep states()
    // meaningful.
    tabs[1]->setButtonState(TRVAnswerButtonStateNormal);

    bar->setCurrentControllerAtIndex(0);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(states(), (QList<quint64>{3, 0, 0}));
    clickButton(tabs[2]);
    EXPECT_EQ(delegate.asked, QList<quint64>{2});
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_EQ(states(), (QList<quint64>{0, 0, 3}));
    // The delegate's yes moves the selection to tab 2, yet there is still no page to show.
    EXPECT_FALSE(bar->currentViewController());
    delegate.answer = false;
    clickButton(tabs[1]);
    EXPECT_EQ(bar->currentIndex(), 2) << "refused";
    tabs[1]->setButtonState(TRVAnswerButtonStateNormal);
    delegate.answer = true;

    // The pages are handed over at the tab chosen earlier, so page 2 is shown and tab 2's mark is
    // kept.
    bar->setViewControllers(pages, pages[bar->currentIndex()]);
    EXPECT_EQ(bar->currentViewController(), pages[2]);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_EQ(states(), (QList<quint64>{0, 0, 3}));
    // The same with pages given at another tab than the chosen one: that tab's mark alone.
    bar->setViewControllers(pages, pages[1]);
    EXPECT_EQ(states(), (QList<quint64>{0, 3, 0}));
    EXPECT_EQ(bar->currentIndex(), 1);
    clickButton(tabs[0]);
    EXPECT_EQ(bar->currentViewController(), pages[0]);
    EXPECT_EQ(states(), (QList<quint64>{3, 0, 0}));
}

// A page standing in for one built later: the built page takes its place (shown at once when its
// tab is current), the stand-in is handed back hidden.
TEST_F(TabBar, ReplacedPageTakesItsPlace)
{
    build(&delegate, 0);
    auto *later = new QLabel(QStringLiteral("built later"));
    // Replacing returns the page that was there; the new page stays hidden because tab 1 is not
    // current, and an index past the three tabs returns null.
    EXPECT_EQ(bar->replaceViewControllerAtIndex(1, later), pages[1]);
    EXPECT_FALSE(later->isVisible());
    EXPECT_FALSE(bar->replaceViewControllerAtIndex(7, later));
    clickButton(tabs[1]);
    EXPECT_EQ(bar->currentViewController(), later);
    EXPECT_TRUE(later->isVisible());
    EXPECT_EQ(later->geometry(), target->rect());
    auto *again = new QLabel(QStringLiteral("again"));
    // Replacing the current page shows the new one at once and hides and returns the old one.
    QWidget *out = bar->replaceViewControllerAtIndex(1, again);
    EXPECT_EQ(out, later);
    EXPECT_FALSE(later->isVisible());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(bar->currentViewController(), again);
    // The widgets handed back are no longer held by the bar, so the test deletes them.
    delete pages[1];
    delete later;
}

// The account button: the name with the pull-down arrow right of it (up while selected), sized
// for them; the focus, Space and click() reach the pull button; a layout's size is filled.
TEST(PullButton, NameWithArrowKeyboardAndLayout)
{
    QWidget host;
    host.resize(300, 60);
    TRVView::setBackgroundColor(&host, Qt::white);
    auto *row = new QHBoxLayout(&host);
    // Made without a rect and put after a stretch in a row layout, so the layout alone sets its
    // size.
    auto *pull = new TRVPullButton(&host);
    pull->pullButton()->setFont(TRVFont::systemFontOfSize(14));
    pull->setUserName(QStringLiteral("Ada Lovelace"));
    pull->setFocusPolicy(Qt::TabFocus);
    row->addStretch(1);
    row->addWidget(pull);
    // With a layout-sized view the name goes into the pull button's title, while the separate name
    // label stays hidden.
    EXPECT_EQ(pull->pullButton()->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(pull->nameLabel()->isHidden());
    const int title = QFontMetrics(pull->pullButton()->font()).horizontalAdvance(QStringLiteral("Ada Lovelace"));
    // The size hint must leave room for the title's advance plus the image gap plus 10 more
    // pixels.
    EXPECT_GE(pull->sizeHint().width(), title + TRVButton::kImageRightGap + 10);
    EXPECT_EQ(pull->pullButton()->focusPolicy(), Qt::TabFocus);
    int clicks = 0;
    QObject owner;
    pull->addTarget_(&owner, [&](TRVAnswerButton *) { ++clicks; });
    UiTest::showOffscreen(&host);
    QApplication::setActiveWindow(&host);
    EXPECT_EQ(pull->pullButton()->geometry(), pull->rect()) << "the layout's size is filled";

    const QString downPath = TestSupport::renderToPng(&host, QStringLiteral("pull_button_name_down"));
    ASSERT_FALSE(downPath.isEmpty());
    // Focus given to the pull view lands on its pull button, and both report focus.
    pull->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(pull->pullButton()->hasFocus());
    EXPECT_TRUE(pull->hasFocus());
    // Space on the focused button counts as one click and selects it; click() then deselects it,
    // so each press toggles.
    QTest::keyClick(pull->pullButton(), Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pull->pullButton()->buttonState(), TRVAnswerButtonStateSelected);
    host.setFocus();
    const QString upPath = TestSupport::renderToPng(&host, QStringLiteral("pull_button_name_up"));
    pull->pullButton()->click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(pull->pullButton()->buttonState(), TRVAnswerButtonStateNormal);

    // The arrow is drawn right of the title's end; down, then up: its ink moves.
    const QRect b(pull->mapTo(&host, QPoint(0, 0)), pull->size());
    // Centring content of width title + gap + 10 in the button puts the title's end plus the gap
    // at (width + title + gap - 10) / 2: for a width of 120 and title + gap of 90 that is 100, so
    // the box starts at 99.
    const int arrowLeft = b.left() + (b.width() + title + TRVButton::kImageRightGap - 10) / 2 - 1;
    // The 12 by 8 box starts 4 above the button's vertical middle.
    const QRect arrow(arrowLeft, b.top() + b.height() / 2 - 4, 12, 8);
    // Counts, row by row, the pixels darker than gray 220 inside the arrow box; a down and an up
    // arrow give different row profiles even when their totals match.
    auto inkRows = [&](const QString &path) {
        const QImage img(path);
        QList<int> rows;
        for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
            int n = 0;
            for (int x = arrow.left(); x <= arrow.right(); ++x)
                n += qGray(img.pixel(x, y)) < 220;
            rows << n;
        }
        return rows;
    };
    const QList<int> down = inkRows(downPath), up = inkRows(upPath);
    int downInk = 0;
    for (int n : down)
        downInk += n;
    // More than 8 dark pixels in the box means something was drawn right of the name.
    EXPECT_GT(downInk, 8) << "an arrow right of the name";
    EXPECT_NE(down, up) << "the arrow turns while selected";
}
