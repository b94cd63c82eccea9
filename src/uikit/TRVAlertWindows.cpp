/*
 * Builds the alert-style windows on frameless top-level widgets: a fixed-width warning window
 * sized to its message, a window alert, a short-lived text hub and small host widgets. The window
 * alert places the shared alert panel with its actions and an optional custom view. The
 * controllers create their window lazily in window() and fill it in windowDidLoad. On a button
 * click the window alert closes first and only then runs the action's handler, holding the action
 * alive through a local copy. Window level is stored as a widget property and mapped to the
 * stay-on-top flag.
 */
#include "uikit/TRVAlertWindows.h"
#include "uikit/TRVTextHub.h"

#include "core/TRVProxy.h"
#include "platform/Scheduler.h"
#include "uikit/CTBaseButton.h"
#include "uikit/ConstraintMaker.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLabel.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTextLayout>

#include <cmath>

namespace {
// Uses the widget's own screen, falling back to the primary one; with neither, the widget stays
// where it is. It reads the current size, so it must follow any resize: a 500 x 200 window on an
// area whose centre is (960, 520) moves to (710, 420).
void centreOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

// The translucent attributes let the corners outside a rounded panel show what lies behind the
// window.
QWidget *newTopLevel(bool translucent)
{
    auto *w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    if (translucent) {
        w->setAttribute(Qt::WA_TranslucentBackground);
        w->setAttribute(Qt::WA_NoSystemBackground);
    }
    return w;
}
}  // namespace

// ---- window level ---------------------------------------------------------------------------

void TRVWindowLevel::setLevel(QWidget *window, int level)
{
    if (!window)
        return;
    // Changing a window flag hides a visible widget, so visibility is read first and restored by
    // show(). Any level at or above kFloating stays on top.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, level >= kFloating);
    window->setProperty("windowLevel", level);
    if (visible)
        window->show();
}

int TRVWindowLevel::level(const QWidget *window)
{
    // A window never given a level reads as 0, and so does a null window.
    return window ? window->property("windowLevel").toInt() : 0;
}

// ---- warning window -------------------------------------------------------------------------

TRVAlertWindowController::TRVAlertWindowController()
{
    // Every warning window answers the broadcast "alertClose".
    TRVProxy::proxyWithTarget(this);
}

TRVAlertWindowController::~TRVAlertWindowController()
{
    // Deletes only the buttons that still have no parent, that is, ones added but never placed by
    // setupUI. Placed buttons belong to the content view.
    for (const auto &b : m_ownedButtons)
        if (b && !b->parent())
            delete b.data();
}

QWidget *TRVAlertWindowController::window()
{
    // The first call creates an opaque frameless top-level window; later calls return the same
    // window.
    if (!TRVBaseWindowController::window())
        setWindow(newTopLevel(false));
    return TRVBaseWindowController::window();
}

CTBaseButton *TRVAlertWindowController::addButtonWithTitle(const QString &title, Handle handle)
{
    auto *b = new CTBaseButton;
    b->setDefaultTitle(title);
    b->setDefaultFont(TRVFont::systemFontOfSize(14));
    b->setDefaultTitleColor(Qt::white);
    b->setDefaultBackgroundColor(TRVColor::mainThemeColor());
    b->setRectCorners(-1);
    b->setRadius(4);
    // The click holds the controller (it is alive while its window is open).
    b->onClick([this, handle](CTBaseButton *) {
        if (handle)
            handle();
        alertClose();
    });
    // The order of adding sets each button's place: the first one added ends up rightmost in
    // setupUI.
    m_buttonArr.append(b);
    m_ownedButtons.append(b);
    return b;
}

void TRVAlertWindowController::alertClose()
{
    // Closes only an existing window; before one is created this does nothing.
    if (QWidget *w = TRVBaseWindowController::window())
        w->close();
}

double TRVAlertWindowController::getStringHeightWithText(const QString &text, const QFont &font, double width)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF fm(font);
    // The very tall rectangle leaves height unbounded, so only the width forces wrapping. The
    // height is then rounded up to a whole point.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text);
    return std::ceil(float(r.height()));
}

double TRVAlertWindowController::getString(const QString &text, double lineSpacing, const QFont &font, double width)
{
    if (text.isEmpty())
        return 0;
    // Counts the wrapped lines and adds the extra spacing between them: three lines at a font line
    // spacing of 17, with lineSpacing 4, give 3 x 17 + 2 x 4 = 59.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const QFontMetricsF fm(font);
    double y = 0;
    int lines = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Each line needs a width before the next createLine so the text can break. The height
        // added per line comes from the font metrics, not from the line itself.
        line.setLineWidth(width);
        y += fm.lineSpacing();
        ++lines;
    }
    layout.endLayout();
    if (lines > 1)
        y += lineSpacing * (lines - 1);
    return std::ceil(float(y));
}

void TRVAlertWindowController::windowDidLoad()
{
    TRVBaseWindowController::windowDidLoad();
    QWidget *w = TRVBaseWindowController::window();
    // 1. Insets (earlier values are overwritten).
    m_topSpace = 48, m_leftSpace = 66, m_rightSpace = 26, m_bottomSpace = 88;
    // 2. Height from the message.
    const double textHeight = getStringHeightWithText(m_informativeText, TRVFont::systemFontOfSize(14),
                                                      kWidth - m_leftSpace - m_rightSpace);
    // The height is the fixed insets plus the wrapped message: a 38-point message gives 48 + 88 +
    // 38 = 174. The text was measured at kWidth - 66 - 26, the space between the side insets.
    const int H = int(std::ceil(m_topSpace + m_bottomSpace + textHeight));
    // 3. Content under the (transparent) title bar; fixed size.
    w->resize(int(kWidth), H);
    // Using the same size as minimum and maximum keeps the warning window from being resized.
    w->setFixedSize(int(kWidth), H);
    // 4. Floating.
    TRVWindowLevel::setLevel(w, TRVWindowLevel::kFloating);
    // 5.
    setupUI(w);
}

void TRVAlertWindowController::setupUI(QWidget *window)
{
    auto *view = new QWidget(window);
    view->setObjectName(QStringLiteral("contentView"));
    // The frame is set at once, and the constraints below pin the view to the same place: left,
    // top and bottom edges, at width kWidth.
    view->setGeometry(0, 0, window->width(), window->height());
    TRVView::setBackgroundColor(view, Qt::white);
    snp(view).makeConstraints([](ConstraintMaker &make) {
        make.left().top().bottom().equalToSuperview();
        make.width().equalTo(kWidth);
    });

    // Close button (holds the controller weakly).
    auto *close = new CTBaseButton(view);
    close->setDefaultImage(TRVImages::imageNamed(QStringLiteral("window_close")));
    close->setIsHandCursor(true);
    // The click reaches the window through a weak pointer. It therefore does nothing once the
    // window is gone and does not capture the controller.
    QPointer<QWidget> weakWindow(window);
    close->onClick([weakWindow](CTBaseButton *) {
        if (weakWindow)
            weakWindow->close();
    });
    snp(close).makeConstraints([](ConstraintMaker &make) {
        make.top().equalToSuperview().offset(30);
        make.right().equalToSuperview().offset(-16);
        make.width().height().equalTo(13);
    });
    m_closeButton = close;

    // Warning icon at its own size.
    auto *icon = new TRVImageView(view);
    icon->setObjectName(QStringLiteral("warningIcon"));
    icon->setImage(TRVImages::imageNamed(QStringLiteral("alert_jinggao")));
    // Sized to its own hint, because the constraints below place only its top-left corner.
    icon->resize(icon->sizeHint());
    snp(icon).makeConstraints([](ConstraintMaker &make) {
        make.top().equalToSuperview().offset(44);
        make.left().equalToSuperview().offset(26);
    });

    // Message.
    auto *message = new QLabel(view);
    message->setTextFormat(Qt::PlainText);  // a service's or page's message, shown as it stands
    message->setObjectName(QStringLiteral("message"));
    message->setText(m_informativeText);
    message->setFont(TRVFont::systemFontOfSize(14));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pal = message->palette();
    pal.setColor(QPalette::WindowText, TRVColor::colorWithHex(0x202020));
    message->setPalette(pal);
    // Copied into locals so the constraint lambda captures plain values instead of this.
    const double top = m_topSpace, left = m_leftSpace, right = m_rightSpace, bottom = m_bottomSpace;
    snp(message).makeConstraints([=](ConstraintMaker &make) {
        make.top().equalToSuperview().offset(top);
        make.left().equalToSuperview().offset(left);
        make.right().equalToSuperview().offset(-right);
        make.bottom().equalToSuperview().offset(-bottom);
    });
    m_message = message;

    // Buttons: button i's right edge 26 + 108 i from the right, 18 from the bottom.
    for (int i = 0; i < m_buttonArr.size(); ++i) {
        CTBaseButton *b = m_buttonArr.at(i);
        // Each button is moved from no parent into the content view and then shown, because
        // reparenting leaves a widget hidden.
        b->setParent(view);
        b->show();
        const double r = 26 + kButtonStep * i;
        snp(b).makeConstraints([r](ConstraintMaker &make) {
            make.right().equalToSuperview().offset(-r);
            make.bottom().equalToSuperview().offset(-18);
            make.width().equalTo(kButtonWidth);
            make.height().equalTo(kButtonHeight);
        });
    }
    // The last button added is the secondary one.
    if (!m_buttonArr.isEmpty()) {
        CTBaseButton *last = m_buttonArr.last();
        last->setDefaultTitleColor(TRVColor::colorWithHex(0x5A5A5A));
        last->setDefaultBackgroundImage(TRVImages::imageNamed(QStringLiteral("main_cancelNormal")));
    }
    // The window is solved first and then the content view, so the view's size is known before its
    // children are placed.
    ConstraintLayout::layout(window);
    ConstraintLayout::layout(view);
}

// ---- window alert ---------------------------------------------------------------------------

TRVWindowAlert::TRVWindowAlert() = default;

TRVWindowAlert::~TRVWindowAlert()
{
    // Deletes the custom view only while it has no parent, that is, when it was added but never
    // placed. Once placed in the panel, the panel owns it.
    if (m_contentSubview && !m_contentSubview->parent())
        delete m_contentSubview.data();
}

std::shared_ptr<TRVWindowAlert> TRVWindowAlert::alertControllerWithTitle(const QString &title, const QString &message)
{
    // Title and message are only stored here; they reach the labels when the window loads.
    auto alert = TRVBaseWindowController::create<TRVWindowAlert>();
    alert->m_trvtitle = title;
    alert->m_trvmessage = message;
    return alert;
}

QWidget *TRVWindowAlert::window()
{
    // Translucent, so that only the rounded panel shows and the margin around it does not.
    if (!TRVBaseWindowController::window())
        setWindow(newTopLevel(true));
    return TRVBaseWindowController::window();
}

void TRVWindowAlert::addAction(TRVAlertActionPtr action)
{
    // A null action is dropped. The kept order is the order of buttons, with the first one
    // rightmost.
    if (action)
        m_actions.append(std::move(action));
}

void TRVWindowAlert::addActionView(QWidget *view)
{
    if (!view)
        return;
    // Only stored here; the view is placed in the content area at load, and a second call replaces
    // the first.
    m_contentSubview = view;
}

void TRVWindowAlert::setTrvtitle(const QString &title)
{
    m_trvtitle = title;
    // Before load only the stored text changes, and windowDidLoad applies it. adjustSize fits the
    // label to its text, because its constraints set only its position.
    if (m_loaded && m_panel.titleLabel) {
        m_panel.titleLabel->setText(title);
        m_panel.titleLabel->adjustSize();
    }
}

void TRVWindowAlert::setTrvmessage(const QString &message)
{
    m_trvmessage = message;
    if (m_loaded && m_contentLabel)
        m_contentLabel->setText(message);
}

void TRVWindowAlert::setEnableClose(bool on)
{
    m_enableClose = on;
    // Applied at once when the close box already exists; windowDidLoad applies the stored value
    // again.
    if (m_panel.closeButton)
        m_panel.closeButton->setEnabled(on);
}

void TRVWindowAlert::setHideClose(bool on)
{
    m_hideClose = on;
    if (m_panel.closeButton)
        m_panel.closeButton->setVisible(!on);
}

QList<TRVAnswerButton *> TRVWindowAlert::buttons() const
{
    QList<TRVAnswerButton *> out;
    // Buttons that have already been deleted come out as null entries.
    for (const auto &b : m_buttons)
        out << b.data();
    return out;
}

void TRVWindowAlert::awakeFromNib(QWidget *root)
{
    m_panel = TRVAlertPanel::build(root);
    // The interface file's message label.
    auto *nibMessage = new QLabel(m_panel.contenView);
    nibMessage->setTextFormat(Qt::PlainText);
    nibMessage->setWordWrap(true);
    nibMessage->setAlignment(Qt::AlignCenter);
    snp(nibMessage).makeConstraints([](ConstraintMaker &make) { make.edges().inset(EdgeInsets{10, 20, 10, 20}); });
    m_nibMessageLabel = nibMessage;
    QLabel *title = m_panel.titleLabel;
    title->setFont(TRVFont::systemFontOfSize(18));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, TRVColor::mainFontColor());
    title->setPalette(pal);
    snp(title).makeConstraints([](ConstraintMaker &make) {
        make.left().equalToSuperview().offset(33);
        make.top().equalToSuperview().offset(31);
    });
    // Routes the close box through onCloseClick, the same path the answer buttons take, so the
    // custom view is released before the window closes.
    QObject::connect(m_panel.closeButton, &QAbstractButton::clicked, this,
                     [this] { onCloseClick(m_panel.closeButton); });

    // 1. Looks: only the panel shows.
    TRVView::setBackgroundColor(m_panel.seperatView, TRVColor::colorWithHex(0xD4D4D4));
    // The root is made transparent so that, in the translucent window, only the white rounded
    // panel shows.
    TRVView::setBackgroundColor(root, QColor(0, 0, 0, 0));
    TRVView::setTRVCorner(m_panel.alertView);
    for (QWidget *w : {m_panel.alertView.data(), m_panel.titleView.data(), m_panel.buttonsView.data(),
                       m_panel.contenView.data()})
        TRVView::setBackgroundColor(w, Qt::white);
    m_enableClose = true;
}

void TRVWindowAlert::windowDidLoad()
{
    TRVBaseWindowController::windowDidLoad();
    QWidget *w = TRVBaseWindowController::window();
    // Sized to the panel plus kMargin on every side before building, so the panel, centred in the
    // root, starts at its full size.
    w->resize(int(TRVAlertPanel::kPanelWidth + 2 * kMargin), int(TRVAlertPanel::kPanelHeight + 2 * kMargin));
    // From here on setters update the labels directly; they still check that the label exists,
    // which happens only once awakeFromNib has built it.
    m_loaded = true;
    awakeFromNib(w);
    // 2. Texts.
    m_nibMessageLabel->setText(m_trvmessage);
    m_panel.titleLabel->setText(m_trvtitle);
    m_panel.titleLabel->adjustSize();
    // 3. Buttons, or no buttons area.
    m_panel.layoutNow();
    if (!m_actions.isEmpty()) {
        _creatButtons();
    } else {
        // With no actions the panel shrinks by the buttons area, from 220 - 66 = 154, and the
        // area's height becomes 0.
        ConstraintLayout::setConstant(m_panel.alertHeight, m_panel.alertHeight->constant - m_panel.buttonsViewHeight->constant);
        ConstraintLayout::setConstant(m_panel.buttonsViewHeight, 0);
    }
    // 4. Custom view, as the presented alert places it.
    _addContentSubview();
    // 5. Close button.
    m_panel.closeButton->setEnabled(m_enableClose);
    m_panel.closeButton->setVisible(!m_hideClose);
    // 6. The 11-point grey message label replaces the interface file's.
    m_nibMessageLabel->hide();
    // Takes its text from the hidden label, which holds the message set in step 2.
    m_contentLabel = TRVLabel::newLabelWithText(m_nibMessageLabel->text(), TRVFont::systemFontOfSize(11), QColor(Qt::gray),
                                                m_panel.contenView, [](ConstraintMaker &make) {
                                                    make.left().equalToSuperview().offset(10);
                                                    make.right().equalToSuperview().offset(-10);
                                                    make.height().equalTo(40);
                                                    make.centerY().equalToSuperview().offset(5);
                                                });
    m_contentLabel->setAlignment(Qt::AlignCenter);
    m_contentLabel->setWordWrap(true);
    // Raised so the custom view covers the 11-point label, which was created after it in the same
    // content area.
    if (m_contentSubview)
        m_contentSubview->raise();
    fitWindow();
}

void TRVWindowAlert::fitWindow()
{
    QWidget *w = TRVBaseWindowController::window();
    // Refits the window to the panel's height after a collapse or growth, rounded up to whole
    // pixels. The panel is then laid out at the new size.
    w->resize(int(TRVAlertPanel::kPanelWidth + 2 * kMargin), int(std::ceil(alertHeight() + 2 * kMargin)));
    m_panel.layoutNow();
}

void TRVWindowAlert::_creatButtons()
{
    const double W = m_panel.buttonsView->width();
    const double H = m_panel.buttonsView->height();
    for (int i = 0; i < m_actions.size(); ++i) {
        const TRVAlertActionPtr &action = m_actions.at(i);
        // 1. The first action is the rightmost, 20 from the right; 9 between buttons.
        const double x = (W - 20) - kButtonWidth * (i + 1) - 9 * i;
        // Centred vertically in the buttons area.
        const double y = (H - kButtonHeight) / 2;
        auto *b = new TRVAnswerButton(QRect(int(std::lround(x)), int(std::lround(y)), int(kButtonWidth), int(kButtonHeight)));
        // 2.
        b->setBezelStyle(8);
        b->setTitle(action->title());
        b->setImagePosition(6);
        b->setFont(TRVFont::systemFontOfSize(14));
        // 3.
        switch (quint64(action->style())) {
        case 0:
        case 1: _setCancelButton(b); break;
        case 2: _setDestructiveButton(b); break;
        default: break;
        }
        // 4.
        b->setCanSelected(false);
        // Each click goes to onButtonClick, which finds the action by the button's index in
        // m_buttons. That index matches the action's index only while both lists keep this same
        // order.
        b->_addTarget(this, [this](TRVAnswerButton *button) { onButtonClick(button); });
        // 5.
        b->setParent(m_panel.buttonsView);
        b->show();
        m_buttons.append(b);
    }
}

void TRVWindowAlert::_setCancelButton(TRVAnswerButton *b)
{
    TRVButtonCategory::setImage(b, TRVImages::imageNamed(QStringLiteral("main_cancelNormal")));
    b->setNormalImage(TRVImages::imageNamed(QStringLiteral("main_cancelHighlight")));
    b->setFont(TRVFont::systemFontOfSize(14));
    b->setNormalColor(TRVColor::colorWithHex(0x3B3535));
    b->setHoverColor(QColor());
    b->setHighlightColor(QColor());
    b->setSelectedColor(QColor());
}

void TRVWindowAlert::_setDestructiveButton(TRVAnswerButton *b)
{
    b->setNormalImage(TRVImages::imageNamed(QStringLiteral("main_ensureNormal")));
    b->setHighlightImage(TRVImages::imageNamed(QStringLiteral("main_ensureHighlight")));
    b->setFont(TRVFont::systemFontOfSize(14));
    b->setNormalColor(TRVColor::colorWithHex(0xFFFFFF));
    b->setHoverColor(QColor());
    b->setHighlightColor(QColor());
    b->setSelectedColor(QColor());
}

void TRVWindowAlert::_addContentSubview()
{
    QWidget *v = m_contentSubview;
    if (!v)
        return;
    // Solved first so that the content area's height is current before it is compared.
    m_panel.layoutNow();
    const double contentHeight = m_panel.contenView->height();
    // The panel grows only by the overflow: a 130-high view in the 90-high area adds 40, taking
    // 220 to 260. A smaller view is stretched to fill the area.
    if (v->height() > contentHeight)
        ConstraintLayout::setConstant(m_panel.alertHeight, m_panel.alertHeight->constant + (v->height() - contentHeight));
    v->setParent(m_panel.contenView);
    v->show();
    snp(v).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
}

void TRVWindowAlert::windowAlertShow()
{
    QWidget *w = window();
    // The level is set before show, because setLevel only re-shows a window that was already
    // visible.
    TRVWindowLevel::setLevel(w, TRVWindowLevel::kFloating);
    w->show();
    w->raise();
    w->activateWindow();
    // Centred after showing, so the window's own screen is used.
    centreOnScreen(w);
}

void TRVWindowAlert::windowAlertHide() { close(); }

void TRVWindowAlert::onButtonClick(TRVAnswerButton *button)
{
    const int index = m_buttons.indexOf(button);
    // Keep the actions: closing may end the alert's life once the event loop turns.
    const TRVAlertActionPtr action = index >= 0 && index < m_actions.size() ? m_actions.at(index) : nullptr;
    // Closes first, then runs the handler through the local copy, which keeps the action alive
    // even if closing releases the alert.
    onCloseClick(nullptr);
    if (action)
        action->doTRVActionBlock();
}

void TRVWindowAlert::onCloseClick(QObject *)
{
    // The pointer is cleared before deleteLater, so the destructor, which deletes an unparented
    // custom view, never deletes this one a second time. Removing its constraints and unparenting
    // it keep the view out of the closing panel.
    if (m_contentSubview) {
        QWidget *v = m_contentSubview;
        m_contentSubview = nullptr;
        ConstraintLayout::uninstallAll(v);
        v->hide();
        v->setParent(nullptr);
        v->deleteLater();
    }
    close();
}

// ---- hub ------------------------------------------------------------------------------------

TRVWindowHubController::TRVWindowHubController() = default;

QWidget *TRVWindowHubController::window()
{
    if (!TRVBaseWindowController::window())
        setWindow(newTopLevel(true));
    return TRVBaseWindowController::window();
}

void TRVWindowHubController::windowDidLoad()
{
    TRVBaseWindowController::windowDidLoad();
    TRVBaseWindowController::window()->resize(kWidth, kHeight);
}

void TRVWindowHubController::showWindowHub(const QString &text)
{
    // Each call makes a new hub; nothing here keeps the controller beyond this call except the
    // task scheduled in _showHub.
    auto hub = TRVBaseWindowController::create<TRVWindowHubController>();
    QWidget *w = hub->window();
    w->setObjectName(QStringLiteral("TRVWindowHub"));
    // Centred both before and after showing; the second pass uses the screen the shown window
    // ended up on.
    centreOnScreen(w);
    TRVView::setBackgroundColor(w, QColor(255, 255, 255, 0));
    w->show();
    w->raise();
    w->activateWindow();
    centreOnScreen(w);
    // The level is set after show, so setLevel finds the window visible and shows it again with
    // the stay-on-top flag.
    TRVWindowLevel::setLevel(w, TRVWindowLevel::kFloating);
    hub->_showHub(text);
}

void TRVWindowHubController::_showHub(const QString &text)
{
    // The kit's own text hub: the window hub lives in the UI kit and needs no sink.
    TRVTextHub::showInView(TRVBaseWindowController::window(), text);
    // The scheduled call keeps the controller alive until then.
    auto self = std::static_pointer_cast<TRVWindowHubController>(shared_from_this());
    // After kCloseAfterMs the hub closes. The task then holds the last reference that this code
    // keeps to the controller.
    Scheduler::instance().after(kCloseAfterMs, [self] { self->_hideHub(); });
}

void TRVWindowHubController::_hideHub() { close(); }

// ---- small hosts ----------------------------------------------------------------------------

TRVAlertWindow::TRVAlertWindow(QWidget *alertContentView)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_alertContentView(alertContentView)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);  // kept when closed
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    if (alertContentView)
        resize(alertContentView->size());
    // The content view fills the window. The window takes the dialog view's size, or keeps its
    // default size when there is no dialog view.
    m_contentView->setGeometry(rect());
    setupUI();
}

void TRVAlertWindow::setupUI()
{
    TRVLayer::setWantsLayer(m_contentView, true);
    TRVLayer::setBackgroundColor(m_contentView, Qt::white);
    // A radius of 4 with masking clips the dialog view to the rounded white panel.
    TRVLayer::setCornerRadius(m_contentView, 4);
    TRVLayer::setMasksToBounds(m_contentView, true);
    // Offset (0, 1) counted upwards: one point up on screen.
    TRVLayer::setShadow(m_contentView, QColor(0, 0, 0, int(0.1 * 255)), 1, QPointF(0, -1));
    if (m_alertContentView) {
        m_alertContentView->setParent(m_contentView);
        m_alertContentView->show();
        snp(m_alertContentView).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
    }
    snp(m_contentView).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
}

void TRVAlertWindow::mousePressEvent(QMouseEvent *e)
{
    // Records where the window was grabbed, relative to its frame, so the window follows the mouse
    // without jumping.
    m_dragOffset = e->globalPos() - frameGeometry().topLeft();
    e->accept();
}

void TRVAlertWindow::mouseMoveEvent(QMouseEvent *e)
{
    // Moves only while the left button is held.
    if (e->buttons() & Qt::LeftButton)
        move(e->globalPos() - m_dragOffset);
    e->accept();
}

TRVAlertController::TRVAlertController(QWidget *parent) : QWidget(parent) {}

void TRVAlertController::addActionView(QWidget *view)
{
    if (!view)
        return;
    // The size is read before reparenting. After the view's earlier constraints are removed, it is
    // re-pinned at that fixed width and height, centred.
    const QSize size = view->size();
    view->setParent(this);
    view->show();
    TRVLayer::setWantsLayer(view, true);
    TRVLayer::setBackgroundColor(view, Qt::white);
    TRVLayer::setShadow(view, QColor(0, 0, 0, int(0.2 * 255)), 2, QPointF(0, 0));
    ConstraintLayout::uninstallAll(view);
    snp(view).makeConstraints([size](ConstraintMaker &make) {
        make.center().equalToSuperview();
        make.width().equalTo(size.width());
        make.height().equalTo(size.height());
    });
}

QWidget *TRVAlterWindowController::window()
{
    if (!TRVBaseWindowController::window()) {
        // A framed 480 x 270 window, created once on the first call.
        QWidget *w = new QWidget(nullptr, Qt::Window);
        w->resize(480, 270);
        setWindow(w);
    }
    return TRVBaseWindowController::window();
}
