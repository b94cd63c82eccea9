/*
 * A flat push button with five looks (normal, hover, highlight, selected, disable), each a set of
 * corner radius, border, title colour, background and image. setButtonState applies a look through
 * the layer and button-category helpers whenever the state changes. Pointer events drive the
 * state: enter gives hover, press gives highlight, and a release over the button goes to
 * finishClick. finishClick toggles selection when that is allowed and runs the stored action. Key
 * and programmatic clicks arrive through the clicked signal, which is ignored during a pointer
 * release so one click is not counted twice. TRVTabbarButton swallows presses while selected,
 * bolds its selected title and draws a bar under it.
 */
#include "uikit/TRVAnswerButton.h"

#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVLayer.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TRVAnswerButton::TRVAnswerButton(QWidget *parent) : TRVButton(parent)
{
    commonInitialize();
    initializeUI();
}

TRVAnswerButton::TRVAnswerButton(const QRect &frame, QWidget *parent) : TRVButton(parent)
{
    setGeometry(frame);
    commonInitialize();
    initializeUI();
}

TRVAnswerButton::~TRVAnswerButton() = default;

void TRVAnswerButton::commonInitialize()
{
    // Defaults for every value still unset (a width of 0 counts as unset).
    if (m_borderNormalWidth == 0)
        m_borderNormalWidth = 1;
    if (m_borderHoverWidth == 0)
        m_borderHoverWidth = 1;
    if (m_borderHighlightWidth == 0)
        m_borderHighlightWidth = 1;
    if (m_borderSelectedWidth == 0)
        m_borderSelectedWidth = 2;
    const QColor border = TRVColor::colorWithHex(kBorderColor);
    for (QColor *c : {&m_borderNormalColor, &m_borderHoverColor, &m_borderHighlightColor})
        if (!c->isValid())
            *c = border;
    if (!m_borderSelectedColor.isValid())
        m_borderSelectedColor = TRVColor::colorWithHex(kBorderSelectedColor);
    if (!m_normalColor.isValid())
        m_normalColor = TRVColor::colorWithHex(kTitleColor);
    if (!m_selectedColor.isValid())
        m_selectedColor = TRVColor::colorWithHex(kTitleColor);
    if (!m_hoverColor.isValid())
        m_hoverColor = TRVColor::colorWithHex(kTitleActiveColor);
    if (!m_highlightColor.isValid())
        m_highlightColor = TRVColor::colorWithHex(kTitleActiveColor);
    // Every button starts selectable, so a click toggles between selected and normal until
    // setCanSelected(false).
    m_canSelected = true;
}

void TRVAnswerButton::initializeUI()
{
    TRVLayer::setWantsLayer(this, true);
    TRVButtonCategory::setButtonType(this, int(TRVButtonType::MomentaryPushIn));
    setFlat(true);  // no platform border
    setFontColor(m_normalColor);
    // Space, Return and click() come as the platform's click; a pointer's release has its own path.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // clicked also fires inside TRVButton::mouseReleaseEvent. m_inMouseRelease skips that one,
        // because _mouseUp handles the pointer path itself.
        if (!m_inMouseRelease && acceptsKeyClick() && isEnabled())
            finishClick();
    });
}

void TRVAnswerButton::setImagePosition(int p)
{
    m_imagePosition = p;
    updateGeometry();
    update();
}

void TRVAnswerButton::setButtonState(quint64 s)
{
    // A repeated state reapplies nothing, so setters that change a look's inputs call
    // updateButtonApperaceWithState directly.
    if (s == m_buttonState)
        return;
    m_buttonState = s;
    // Only the disable state turns the button off; setting any other state enables it again.
    TRVButton::setEnabled(s != TRVAnswerButtonStateDisable);
    m_selected = (s == TRVAnswerButtonStateSelected);
    // The checked flag only mirrors m_selected; nextCheckState is empty so Qt's own toggling
    // cannot disagree with it.
    if (isCheckable())
        QAbstractButton::setChecked(m_selected);
    updateButtonApperaceWithState(s);
}

void TRVAnswerButton::updateButtonApperaceWithState(quint64 s)
{
    double radius = 0, borderWidth = 0;
    QColor borderColor, titleColor, background;
    QPixmap image;
    switch (s) {
    case TRVAnswerButtonStateNormal:
        radius = m_cornerNormalRadius, borderWidth = m_borderNormalWidth, borderColor = m_borderNormalColor;
        titleColor = m_normalColor, background = m_backgroundNormalColor, image = m_normalImage;
        break;
    case TRVAnswerButtonStateHover:
        radius = m_cornerHoverRadius, borderWidth = m_borderHoverWidth, borderColor = m_borderHoverColor;
        titleColor = m_hoverColor, background = m_backgroundHoverColor, image = m_hoverImage;
        break;
    case TRVAnswerButtonStateHighlight:
        radius = m_cornerHighlightRadius, borderWidth = m_borderHighlightWidth, borderColor = m_borderHighlightColor;
        titleColor = m_highlightColor, background = m_backgroundHighlightColor, image = m_highlightImage;
        break;
    case TRVAnswerButtonStateSelected:
        radius = m_cornerSelectedRadius, borderWidth = m_borderSelectedWidth, borderColor = m_borderSelectedColor;
        titleColor = m_selectedColor, background = m_backgroundSelectedColor, image = m_selectedImage;
        break;
    case TRVAnswerButtonStateDisable:
        // Disable reuses the normal radius, border, colours and background and differs only by its
        // image.
        radius = m_cornerNormalRadius, borderWidth = m_borderNormalWidth, borderColor = m_borderNormalColor;
        titleColor = m_normalColor, background = m_backgroundNormalColor, image = m_disableImage;
        break;
    default:
        break;
    }
    // 1. A state without an image of its own keeps showing the last image taken.
    if (!image.isNull())
        m_defaultImage = image;
    if (!m_defaultImage.isNull())
        TRVButtonCategory::setImage(this, m_defaultImage);
    // 2. Title colour.
    if (titleColor.isValid())
        setFontColor(titleColor);
    // 3. Radius.
    if (radius > 0)
        TRVLayer::setCornerRadius(this, radius);
    // 4. Border, only with hasBorder.
    if (m_hasBorder) {
        TRVLayer::setBorderWidth(this, borderWidth);
        TRVLayer::setBorderColor(this, borderColor);
    } else {
        // Zero width and a transparent colour clear a border that an earlier look or hasBorder
        // setting left on the layer.
        TRVLayer::setBorderWidth(this, 0);
        TRVLayer::setBorderColor(this, Qt::transparent);
    }
    // 5. Background.
    if (background.isValid())
        TRVLayer::setBackgroundColor(this, background);
    // Hook for subclasses to restyle per state; TRVTabbarButton switches bold here.
    stateStyled(s);
    update();
}

void TRVAnswerButton::setCanSelected(bool on)
{
    m_canSelected = on;
    updateButtonApperaceWithState(m_buttonState);
}

void TRVAnswerButton::setHasBorder(bool on)
{
    m_hasBorder = on;
    updateButtonApperaceWithState(m_buttonState);
}

void TRVAnswerButton::setTitle(const QString &title)
{
    // The platform title keeps its attributes; a changed title starts without them.
    if (title != text())
        TRVButtonCategory::setTitle(this, title);
    // The title is recoloured with the normal colour and normal background whatever the current
    // state, until the next state change restyles it.
    setFontColor(m_normalColor);
    TRVLayer::setBackgroundColor(this, m_backgroundNormalColor);
}

void TRVAnswerButton::setFontColor(const QColor &color)
{
    const TRVAttributedTitle title = TRVButtonCategory::attributedTitle(this);
    // With no title yet this returns, so the call in initializeUI has no effect until a title
    // exists and setTitle colours it.
    if (title.text.isEmpty() || !color.isValid())
        return;
    if (title.colorAt(0) == color)
        return;
    // Colours the whole title, range 0 to its length, as one run.
    TRVButtonCategory::setButtonTitleColor(this, color, {0, int(title.text.size())});
}

QColor TRVAnswerButton::titleColor() const
{
    return TRVButtonCategory::attributedTitle(this).colorAt(0);
}

void TRVAnswerButton::setCommonRadius(double radius)
{
    TRVLayer::setCornerRadius(this, radius);
    // Disable has no radius of its own; it uses the normal one, so this covers all five states.
    m_cornerNormalRadius = m_cornerHoverRadius = m_cornerSelectedRadius = m_cornerHighlightRadius = radius;
}

void TRVAnswerButton::_addTarget(QObject *target, ClickWithButton action)
{
    m_target = target;
    m_hasTarget = target != nullptr;
    m_trvActionWithButton = std::move(action);
    // The two overloads clear each other, so only the last registered action runs. A null target
    // leaves m_hasTarget false, and finishClick then runs nothing.
    m_trvAction = nullptr;
}

void TRVAnswerButton::_addTarget(QObject *target, Click action)
{
    m_target = target;
    m_hasTarget = target != nullptr;
    m_trvAction = std::move(action);
    m_trvActionWithButton = nullptr;
}

bool TRVAnswerButton::event(QEvent *e)
{
    const bool r = TRVButton::event(e);
    // A button put into a parent gets its configured look at once, not only at its first state
    // change.
    if (e->type() == QEvent::ParentChange && parentWidget())
        updateButtonApperaceWithState(m_buttonState);  // put into a view: its configured look
    return r;
}

void TRVAnswerButton::enterEvent(QEvent *e)
{
    TRVButton::enterEvent(e);
    // A disabled button tracks no hover and calls no handlers. A selected one keeps its selected
    // look but still calls the handlers.
    if (!isEnabled())
        return;
    m_hover = true;
    if (!m_selected)
        setButtonState(TRVAnswerButtonStateHover);
    if (m_onMouseEnterHandler)
        m_onMouseEnterHandler();
}

void TRVAnswerButton::leaveEvent(QEvent *e)
{
    TRVButton::leaveEvent(e);
    if (!isEnabled())
        return;
    m_hover = false;
    if (!m_selected)
        setButtonState(TRVAnswerButtonStateNormal);
    if (m_onMouseExitHandler)
        m_onMouseExitHandler();
}

void TRVAnswerButton::_mouseDown()
{
    // Pressing a selected button keeps the selected look instead of showing highlight.
    if (isEnabled() && !m_selected)
        setButtonState(TRVAnswerButtonStateHighlight);
}

void TRVAnswerButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        TRVButton::mousePressEvent(e);
        return;
    }
    _mouseDown();
    m_pressTracked = true;
    TRVButton::mousePressEvent(e);
}

void TRVAnswerButton::mouseReleaseEvent(QMouseEvent *e)
{
    m_inMouseRelease = true;  // the platform's click of this release is not a second click
    TRVButton::mouseReleaseEvent(e);
    m_inMouseRelease = false;
    // A release of another mouse button, or one whose press was not a tracked left press, ends
    // here without a click.
    if (e->button() != Qt::LeftButton || !m_pressTracked)
        return;
    m_pressTracked = false;
    _mouseUp();
}

void TRVAnswerButton::_mouseUp()
{
    // After the pointer has left, m_hover is false and the release cancels the click: no toggle
    // and no action.
    if (!m_hover)
        return;
    m_mouseUp = true;
    if (!isEnabled())
        return;
    finishClick();
}

void TRVAnswerButton::finishClick()
{
    // Example: a selectable, unselected button goes to Selected on its first click and back to
    // Normal on its second. A non-selectable button returns from highlight to Normal, unless it is
    // selected, when it stays so.
    if (m_canSelected) {
        m_selected = !m_selected;
        setButtonState(m_selected ? TRVAnswerButtonStateSelected : TRVAnswerButtonStateNormal);
    } else if (!m_selected) {
        setButtonState(TRVAnswerButtonStateNormal);
    }
    if (isEnabled() && m_hasTarget && m_target) {
        // Run now, before the release returns, as a wait-until-done perform on the main thread.
        if (m_trvActionWithButton)
            m_trvActionWithButton(this);
        else if (m_trvAction)
            m_trvAction();
    }
}

void TRVAnswerButton::keyPressEvent(QKeyEvent *e)
{
    // Return and Enter click a button the keyboard moved to; with a focus from a click or from
    // code they go on to the window (a dialog's default button keeps them).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier
        && hasKeyboardFocus()) {
        e->accept();
        if (isEnabled())
            click();
        return;
    }
    TRVButton::keyPressEvent(e);
}

void TRVAnswerButton::focusInEvent(QFocusEvent *e)
{
    TRVButton::focusInEvent(e);
    const Qt::FocusReason r = e->reason();
    // Only Tab and Backtab count as keyboard focus. Mouse, shortcut and other reasons clear it.
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason)
        m_keyboardFocus = true;
    else if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
        m_keyboardFocus = false;  // a window or popup coming back keeps the focus's kind
    update();
}

void TRVAnswerButton::focusOutEvent(QFocusEvent *e)
{
    TRVButton::focusOutEvent(e);
    update();
}

void TRVAnswerButton::paintEvent(QPaintEvent *e)
{
    // The focus mark is a filled rounded rectangle with a radius of 4, painted under the normal
    // button drawing.
    if (hasKeyboardFocus()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(ground, TRVColor::colorWithHex(kKeyboardFocusColor));
    }
    TRVButton::paintEvent(e);
}

void TRVAnswerButton::nextCheckState()
{
    // The button keeps its own selection (mirrored into the checked flag by setButtonState).
}

void TRVTabbarButton::mousePressEvent(QMouseEvent *e)
{
    // The flag pairs the release with its swallowed press, so a click on the selected tab neither
    // deselects it nor runs its action.
    m_ignoringPress = selected();
    if (m_ignoringPress) {
        e->accept();
        return;
    }
    TRVAnswerButton::mousePressEvent(e);
}

void TRVTabbarButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_ignoringPress) {
        m_ignoringPress = false;
        e->accept();
        return;
    }
    TRVAnswerButton::mouseReleaseEvent(e);
}

void TRVTabbarButton::setSelectedLook(bool bold, const QColor &markColor, int markHeight)
{
    m_selectedBold = bold;
    m_markColor = markColor;
    // A negative height is clamped to 0, which draws no mark.
    m_markHeight = qMax(0, markHeight);
    updateButtonApperaceWithState(buttonState());
    updateGeometry();
}

void TRVTabbarButton::stateStyled(quint64 s)
{
    QFont f = font();
    const bool bold = m_selectedBold && s == TRVAnswerButtonStateSelected;
    // The font is set only when the boldness changes, so a repeated state does not reset the font.
    if (f.bold() != bold) {
        f.setBold(bold);
        setFont(f);
    }
}

QSize TRVTabbarButton::sizeHint() const
{
    // As wide as the title in its widest (bold) form, so the selected title is never cut.
    QFont bold = font();
    bold.setBold(m_selectedBold || bold.bold());
    const int titleWidth = qMax(QFontMetrics(font()).horizontalAdvance(text()), QFontMetrics(bold).horizontalAdvance(text()));
    const QSize base = TRVAnswerButton::sizeHint();
    // Example: a bold line height of 17 and a mark height of 2 ask for at least 17 + 12 + 2 = 31.
    // The width is the wider of the plain and bold title, plus twice kTitlePadding plus 2.
    return QSize(qMax(base.width(), titleWidth + 2 * kTitlePadding + 2), qMax(base.height(), QFontMetrics(bold).height() + 12 + m_markHeight));
}

void TRVTabbarButton::paintEvent(QPaintEvent *e)
{
    TRVAnswerButton::paintEvent(e);
    // The mark is drawn only when the button is selected, the colour is valid and the height is
    // positive. It runs along the bottom edge, across the full width.
    if (buttonState() != TRVAnswerButtonStateSelected || !m_markColor.isValid() || m_markHeight <= 0)
        return;
    QPainter p(this);
    p.fillRect(QRect(0, height() - m_markHeight, width(), m_markHeight), m_markColor);
}
