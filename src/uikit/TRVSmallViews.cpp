/*
 * Builds small styled widgets: a red error banner whose icon follows a centred label, rounded
 * card, separator and tag views, a grey hyperlink text model, a view that reports mouse enter,
 * exit and move, and a tab bar that switches pages. The tab bar keeps its button list, page list,
 * m_currentIndex and m_currentVc in step. A button click goes to selectOnButton, which asks the
 * delegate and then _tabbarDidSelectAtIndex. setViewControllers and setCurrentControllerAtIndex
 * set the buttons' marks, and every page shown goes through showPage into the content controller
 * that is made on first use.
 */
#include "uikit/TRVSmallViews.h"

#include "platform/TRVLogs.h"
#include "uikit/ConstraintMaker.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

// ---- error banner ---------------------------------------------------------------------------

TRVErrorView::TRVErrorView(QWidget *parent) : QWidget(parent) { _setSubviews(); }

void TRVErrorView::_setSubviews()
{
    TRVView::setBackgroundColor(this, TRVColor::colorWithHex(0xDA4A4C));
    TRVLayer::setCornerRadius(this, 2);
    TRVLayer::setMasksToBounds(this, true);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setFont(TRVFont::systemFontOfSize(14));
    m_errorLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pal = m_errorLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_errorLabel->setPalette(pal);
    // The label sits at the banner's centre and the icon is tied to the label's left edge, so a
    // longer detail pushes the icon further left.
    snp(m_errorLabel).makeConstraints([](ConstraintMaker &make) { make.center().equalToSuperview(); });

    m_icon = new TRVImageView(this);
    m_icon->setImage(TRVImages::imageNamed(QStringLiteral("error_image")));
    QLabel *label = m_errorLabel;
    snp(m_icon).makeConstraints([label](ConstraintMaker &make) {
        // The icon is 9 by 9, centred vertically, with its right edge 2 px left of the label: for
        // a label starting at x = 100 the icon spans 89 to 98.
        make.width().height().equalTo(9);
        make.centerY().equalToSuperview();
        make.right().equalTo(label, LayoutAttribute::Left).offset(-2);
    });
}

void TRVErrorView::setErrorDetail(const QString &detail)
{
    TRVTextFieldHelper::_textField(m_errorLabel, detail);
    // adjustSize gives the label the new text's size before the layout runs, so the centring and
    // the icon's place are worked out from the new width.
    m_errorLabel->adjustSize();
    ConstraintLayout::layout(this);
}

void TRVErrorView::showWithDetail(const QString &detail)
{
    setErrorDetail(detail);
    show();
}

// ---- cards, separator, tag ------------------------------------------------------------------

TRVBaseCornerView::TRVBaseCornerView(QWidget *parent) : TRVSuperView(parent) { _addCorner(); }

void TRVBaseCornerView::_addCorner()
{
    TRVLayer::setWantsLayer(this, true);
    TRVLayer::setMasksToBounds(this, true);
    TRVLayer::setCornerRadius(this, 8);
}

// The base constructor has already turned clipping on; addCorner turns it off again after it, so
// the shadow can be drawn outside the bounds.
TRVAccountView::TRVAccountView(QWidget *parent) : TRVBaseCornerView(parent) { addCorner(); }

void TRVAccountView::addCorner()
{
    TRVLayer::setWantsLayer(this, true);
    TRVLayer::setBackgroundColor(this, QColor(237, 240, 245));
    TRVLayer::setCornerRadius(this, 8);
    TRVLayer::setMasksToBounds(this, false);  // so the shadow shows
    TRVLayer::setBorderWidth(this, 1);
    TRVLayer::setBorderColor(this, QColor(213, 213, 213));
    // Offset (1, -1) counted upwards: one right and one down on screen; layer opacity 0.3.
    TRVLayer::setShadow(this, QColor(199, 199, 199, int(0.3 * 255)), 3, QPointF(1, 1));
}

// Accepting the press keeps it from passing on to the parent widget.
void TRVAccountView::mousePressEvent(QMouseEvent *e) { e->accept(); }

TRVScrollView::TRVScrollView(QWidget *parent) : QScrollArea(parent) { TRVView::setTRVCorner(this); }

TRVSeperateView::TRVSeperateView(QWidget *parent) : QWidget(parent)
{
    TRVView::setBackgroundColor(this, TRVColor::colorWithHex(0xD4D4D4));
}

TRVLabelView::TRVLabelView(QWidget *parent) : QWidget(parent)
{
    TRVView::setBackgroundColor(this, TRVColor::colorWithHex(0xEAEAEA));
    TRVLayer::setCornerRadius(this, 20);
    TRVLayer::setMasksToBounds(this, true);
}

// ---- hyperlink text -------------------------------------------------------------------------

namespace {
/// Reads HTML without loading anything it refers to.
class OfflineDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};
}  // namespace

QString TRVHyperlinkModel::spanFor(const QString &html, const QFont &font)
{
    // Uses the pixel size when the font has one; otherwise the point size is truncated and used as
    // pixels, so 13.5 pt becomes 13px.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF());
    // One span around the whole HTML, so its family and size apply to any text that sets no style
    // of its own.
    return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px;\">%3</span>").arg(font.family()).arg(size).arg(html);
}

TRVHyperlinkModel::TRVHyperlinkModel(const QString &html, double fontSize)
{
    const QFont font = TRVFont::systemFontOfSize(fontSize);
    auto doc = std::make_unique<OfflineDocument>();
    doc->setDefaultFont(font);
    doc->setHtml(spanFor(html, font));
    QTextCursor all(doc.get());
    // Merging the format, rather than setting it, greys every character, links included, while
    // their other character attributes such as anchors stay.
    all.select(QTextCursor::Document);
    QTextCharFormat grey;
    grey.setForeground(TRVColor::colorWithHex(0x999999));
    all.mergeCharFormat(grey);
    m_attributedStr = std::move(doc);
}

// ---- mouse-reporting view, first-click view -------------------------------------------------

TRVCommontView::TRVCommontView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    addTrackingArea();
}

void TRVCommontView::addTrackingArea()
{
    // Over the bounds of this moment; it does not follow later size changes.
    m_trackingRect = rect();
    setMouseTracking(true);
}

void TRVCommontView::report(const QString &name, QEvent *e)
{
    if (!window()->isActiveWindow())
        return;  // active in the key window only
    // Both callbacks are optional; the name callback runs before the event callback.
    if (mouseEvent)
        mouseEvent(name);
    if (event_)
        event_(e);
}

void TRVCommontView::enterEvent(QEvent *e)
{
    QWidget::enterEvent(e);
    report(QStringLiteral("mouseEntered:"), e);
}

void TRVCommontView::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    report(QStringLiteral("mouseExited:"), e);
}

void TRVCommontView::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    // Mouse tracking delivers moves with no button pressed; a move outside the rectangle taken at
    // construction, for example after the view grew, is not reported.
    if (m_trackingRect.contains(e->pos()))
        report(QStringLiteral("mouseMoved:"), e);
}

CTView::CTView(QWidget *parent) : QWidget(parent)
{
    // The first click goes to the view even when its window is not active.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

// ---- tab bar --------------------------------------------------------------------------------

TRVTabbarView::TRVTabbarView(QWidget *parent) : QWidget(parent)
{
    TRVView::setBackgroundColor(this, TRVColor::colorWithHex(0x2A2E3F));
}

TRVTabbarView::~TRVTabbarView() { TRVLogs::logLevelInfo(QStringLiteral("-[TRVTabbarView dealloc]"), 0); }

void TRVTabbarView::setTabbarButtons(const QList<TRVAnswerButton *> &buttons)
{
    m_buttons = buttons;
    // A click on each button goes to selectOnButton with the button that was clicked, with this
    // view as the target.
    for (TRVAnswerButton *b : buttons)
        b->_addTarget(this, [this](TRVAnswerButton *sender) { selectOnButton(sender); });
}

TRVParentViewController *TRVTabbarView::contentViewController()
{
    // Made once, as a child of m_targetView. When the target view is null it is made parentless,
    // unconstrained and not shown, and it is still cached.
    if (!m_contentViewController) {
        auto *content = new TRVParentViewController(m_targetView);
        TRVLayer::setWantsLayer(content, true);
        if (m_targetView) {
            content->setGeometry(m_targetView->rect());
            // Resizes with the target view.
            snp(content).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
            content->show();
        }
        m_contentViewController = content;
    }
    return m_contentViewController;
}

QList<QWidget *> TRVTabbarView::controllers() const
{
    QList<QWidget *> out;
    for (const auto &c : m_controllers)
        out << c.data();
    return out;
}

void TRVTabbarView::showPage(QWidget *page)
{
    TRVParentViewController *content = contentViewController();
    page->setParent(content);
    page->setGeometry(content->rect());
    // The page's existing constraints are removed first, so a page shown again carries only the
    // new edge constraints.
    ConstraintLayout::uninstallAll(page);
    snp(page).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
    page->show();
}

void TRVTabbarView::setViewControllers(const QList<QWidget *> &controllers, QWidget *initial)
{
    m_controllers.clear();
    TRVParentViewController *content = contentViewController();
    // Each new page is reparented into the content view and hidden; only the chosen one is shown
    // below.
    for (QWidget *c : controllers) {
        m_controllers << c;
        TRVLayer::setWantsLayer(c, true);
        c->setParent(content);
        c->hide();
    }
    if (controllers.isEmpty())
        return;
    // An initial page that is not in the list falls back to the first: a null initial with three
    // pages picks index 0.
    QWidget *chosen = controllers.contains(initial) ? initial : controllers.first();
    showPage(chosen);
    m_currentVc = chosen;
    // The tab current before the pages came (its button already marked) is reset with the others.
    const int before = m_currentIndex;
    if (before >= 0 && before < m_buttons.size() && before != controllers.indexOf(chosen))
        m_buttons.at(before)->setButtonState(TRVAnswerButtonStateNormal);
    // m_currentIndex already points at the chosen page here, so setCurrentControllerAtIndex resets
    // and reselects that same button. _tabbarDidSelectAtIndex then finds the page already current.
    // This is why the old tab's button had to be reset above.
    m_currentIndex = controllers.indexOf(chosen);
    setCurrentControllerAtIndex(m_currentIndex);
}

QWidget *TRVTabbarView::replaceViewControllerAtIndex(int index, QWidget *page)
{
    // An out-of-range index or a null page returns null and changes nothing; putting back the same
    // page does the same.
    if (index < 0 || index >= m_controllers.size() || !page)
        return nullptr;
    QWidget *old = m_controllers.at(index);
    if (old == page)
        return nullptr;
    m_controllers[index] = page;
    TRVLayer::setWantsLayer(page, true);
    page->setParent(contentViewController());
    page->hide();
    // The replaced page is hidden but left in the content view and returned to the caller.
    if (old)
        old->hide();
    // The new page is shown only when the replaced one was on screen; otherwise it stays hidden
    // until its tab is selected.
    if (old && old == m_currentVc) {
        showPage(page);
        m_currentVc = page;
    }
    return old;
}

void TRVTabbarView::setCurrentControllerAtIndex(int index)
{
    // The tab shown so far is reset first, so the tab selected now stays marked (also when it is
    // the same tab).
    const int current = m_currentIndex;
    if (current >= 0 && current < m_buttons.size())
        m_buttons.at(current)->setButtonState(TRVAnswerButtonStateNormal);
    // An out-of-range index marks no button, but _tabbarDidSelectAtIndex may still accept an index
    // that has a page and no button.
    if (index >= 0 && index < m_buttons.size())
        m_buttons.at(index)->setButtonState(TRVAnswerButtonStateSelected);
    _tabbarDidSelectAtIndex(index);
}

void TRVTabbarView::selectOnButton(TRVAnswerButton *button)
{
    if (m_currentIndex < 0)
        return;  // no tab current yet
    const int current = m_currentIndex;
    TRVAnswerButton *currentButton = current < m_buttons.size() ? m_buttons.at(current) : nullptr;
    const int index = m_buttons.indexOf(button);
    // The delegate is asked even about the current tab, but only a different button that the
    // delegate accepts switches. A button not in the list gives index -1, which reaches the
    // delegate as the largest quint64 and which _tabbarDidSelectAtIndex rejects.
    const bool answer = _didSelect(button, index);
    if (button != currentButton && answer) {
        if (currentButton)
            currentButton->setButtonState(TRVAnswerButtonStateNormal);
        _tabbarDidSelectAtIndex(index);
    }
}

bool TRVTabbarView::_didSelect(TRVAnswerButton *button, int index)
{
    // Without a delegate that implements TRVTabbarDidSelectDelegate, every click is refused.
    auto *delegate = dynamic_cast<TRVTabbarDidSelectDelegate *>(m_delegate.data());
    return delegate && delegate->onTabbarClick(button, quint64(index));
}

void TRVTabbarView::_tabbarDidSelectAtIndex(int index)
{
    // The valid range is set by the longer of the two lists: with 3 buttons and 2 pages, index 2
    // is accepted and becomes current although it has no page yet.
    if (index < 0 || index >= qMax(m_buttons.size(), m_controllers.size()))
        return;
    m_currentIndex = index;
    if (index >= m_controllers.size())
        return;  // no page yet: the page comes with the pages
    QWidget *next = m_controllers.at(index);
    // For a null page, or the page already shown, the screen stays as it is although
    // m_currentIndex has moved.
    if (!next || next == m_currentVc)
        return;
    if (m_currentVc)
        m_currentVc->hide();
    showPage(next);
    m_currentVc = next;
}
