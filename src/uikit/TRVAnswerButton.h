#pragma once
// The state-styled push button of the client's screens (sign-in pages, settings tabs, the tab
// bar, the window alert's buttons), and its tab variant.
//
// The button keeps its own five-valued state and, per state, a title colour, image, border,
// corner radius and background colour, applied to its layer whenever it restyles: on a state
// change, on setCanSelected/setHasBorder (always, also with the same value), and when it is put
// into a parent. The per-state setters only store: the look follows at the next restyle.
//
// The mouse moves the state: entering shows hover (1), pressing shows pressed (2), and the
// release decides by the hover flag (set by entering, cleared by leaving, not by the release
// position): with the flag set the click toggles `selected` (state 3 / 0) when the button is
// selectable, else returns it to normal, and then delivers the click to the callback given with
// _addTarget, before the release event returns. A disabled button (state 4) ignores the mouse.
//
// The keyboard and QAbstractButton::click() act as a click made with the pointer over the button:
// Space (and Return or Enter once the keyboard moved the focus there) toggles `selected` the same
// way and delivers the click. A button that has the focus from the keyboard (Tab, Backtab) shows
// a light blue ground under its title; a focus given by a click or in code shows none.
// A checkable button mirrors `selected` into `isChecked()` (the platform's own toggling is off).
// With image position 3 the image stands right of the title, both centred as one.

#include "uikit/TRVButton.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>

#include <functional>

enum TRVAnswerButtonState : quint64 {
    TRVAnswerButtonStateNormal = 0,
    TRVAnswerButtonStateHover = 1,
    TRVAnswerButtonStateHighlight = 2,
    TRVAnswerButtonStateSelected = 3,
    TRVAnswerButtonStateDisable = 4,
};

#define TRV_STORED_FIELD(Type, name, Setter)                                                       \
public:                                                                                            \
    Type name() const { return m_##name; }                                                         \
    void Setter(const Type &v) { m_##name = v; }                                                   \
                                                                                                   \
private:                                                                                           \
    Type m_##name{};

class TRVAnswerButton : public TRVButton
{
    Q_OBJECT
public:
    using ClickWithButton = std::function<void(TRVAnswerButton *button)>;
    using Click = std::function<void()>;

    explicit TRVAnswerButton(QWidget *parent = nullptr);
    explicit TRVAnswerButton(const QRect &frame, QWidget *parent = nullptr);
    ~TRVAnswerButton() override;

    // ---- state ----
    quint64 buttonState() const { return m_buttonState; }
    /// Same state: nothing. Otherwise: enabled = (s != 4), selected = (s == 3), restyle for s.
    void setButtonState(quint64 s);
    /// Applies a state's look without changing buttonState.
    void updateButtonApperaceWithState(quint64 s);

    bool selected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }
    bool canSelected() const { return m_canSelected; }
    void setCanSelected(bool on);  // stores, then restyles
    bool hasBorder() const { return m_hasBorder; }
    void setHasBorder(bool on);    // stores, then restyles
    bool hover() const { return m_hover; }
    bool mouseUp() const { return m_mouseUp; }

    /// The title; then recoloured with normalColor and the layer background set to
    /// backgroundNormalColor (cleared when there is none), whatever the state.
    void setTitle(const QString &title);
    /// Recolours the whole title, keeping its other attributes; nothing for an empty title or
    /// when its first character already has the colour.
    void setFontColor(const QColor &color);
    /// The title colour shown now (the colour of the first character; invalid when none).
    QColor titleColor() const;

    /// The layer corner radius now and the four state radii.
    void setCommonRadius(double radius);

    /// The click goes to `action` while `target` lives (a null target: clicks do nothing).
    void _addTarget(QObject *target, ClickWithButton action);
    void _addTarget(QObject *target, Click action);

    void setOnMouseEnterHandler(std::function<void()> h) { m_onMouseEnterHandler = std::move(h); }
    void setOnMouseExitHandler(std::function<void()> h) { m_onMouseExitHandler = std::move(h); }

    /// The image the button shows (the last one taken from a state).
    QPixmap defaultImage() const { return m_defaultImage; }

    /// 3: the image right of the title (both centred together); any other value: the title is
    /// drawn over the image.
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int p);
    int bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(int s) { m_bezelStyle = s; }

    TRV_STORED_FIELD(double, cornerNormalRadius, setCornerNormalRadius)
    TRV_STORED_FIELD(double, cornerHoverRadius, setCornerHoverRadius)
    TRV_STORED_FIELD(double, cornerHighlightRadius, setCornerHighlightRadius)
    TRV_STORED_FIELD(double, cornerSelectedRadius, setCornerSelectedRadius)
    TRV_STORED_FIELD(double, borderNormalWidth, setBorderNormalWidth)
    TRV_STORED_FIELD(double, borderHoverWidth, setBorderHoverWidth)
    TRV_STORED_FIELD(double, borderHighlightWidth, setBorderHighlightWidth)
    TRV_STORED_FIELD(double, borderSelectedWidth, setBorderSelectedWidth)
    TRV_STORED_FIELD(QColor, borderNormalColor, setBorderNormalColor)
    TRV_STORED_FIELD(QColor, borderHoverColor, setBorderHoverColor)
    TRV_STORED_FIELD(QColor, borderHighlightColor, setBorderHighlightColor)
    TRV_STORED_FIELD(QColor, borderSelectedColor, setBorderSelectedColor)
    TRV_STORED_FIELD(QColor, normalColor, setNormalColor)
    TRV_STORED_FIELD(QColor, hoverColor, setHoverColor)
    TRV_STORED_FIELD(QColor, highlightColor, setHighlightColor)
    TRV_STORED_FIELD(QColor, selectedColor, setSelectedColor)
    TRV_STORED_FIELD(QPixmap, normalImage, setNormalImage)
    TRV_STORED_FIELD(QPixmap, hoverImage, setHoverImage)
    TRV_STORED_FIELD(QPixmap, highlightImage, setHighlightImage)
    TRV_STORED_FIELD(QPixmap, selectedImage, setSelectedImage)
    TRV_STORED_FIELD(QPixmap, disableImage, setDisableImage)
    TRV_STORED_FIELD(QColor, backgroundNormalColor, setBackgroundNormalColor)
    TRV_STORED_FIELD(QColor, backgroundHoverColor, setBackgroundHoverColor)
    TRV_STORED_FIELD(QColor, backgroundHighlightColor, setBackgroundHighlightColor)
    TRV_STORED_FIELD(QColor, backgroundSelectedColor, setBackgroundSelectedColor)

public:
    // Creation defaults.
    static constexpr quint32 kBorderColor = 0xC4C5CC;
    static constexpr quint32 kBorderSelectedColor = 0x6482FA;
    static constexpr quint32 kTitleColor = 0x858585;
    static constexpr quint32 kTitleActiveColor = 0x418AF3;
    /// The ground of a button focused from the keyboard.
    static constexpr quint32 kKeyboardFocusColor = 0xDCE8FD;

    /// The focus came from the keyboard (and the button still has it).
    bool hasKeyboardFocus() const { return hasFocus() && m_keyboardFocus; }

protected:
    bool event(QEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void nextCheckState() override;
    bool imageRightOfTitle() const override { return m_imagePosition == 3; }
    /// Called at the end of each restyle with the state whose look was applied.
    virtual void stateStyled(quint64) {}
    /// A click made with the keyboard or click(): answers true when it may act.
    virtual bool acceptsKeyClick() const { return true; }

    void _mouseDown();
    void _mouseUp();
    /// The click of a release over the button, after the look of the release.
    void finishClick();

private:
    void commonInitialize();
    void initializeUI();

    quint64 m_buttonState = TRVAnswerButtonStateNormal;
    bool m_selected = false;
    bool m_canSelected = true;
    bool m_hasBorder = false;
    bool m_hover = false;
    bool m_mouseUp = false;
    bool m_pressTracked = false;
    bool m_inMouseRelease = false;
    bool m_keyboardFocus = false;
    QPixmap m_defaultImage;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    ClickWithButton m_trvActionWithButton;
    Click m_trvAction;
    std::function<void()> m_onMouseEnterHandler;
    std::function<void()> m_onMouseExitHandler;
    int m_imagePosition = 0;
    int m_bezelStyle = 0;
};

/// A tab of the tab bar: while selected, presses are ignored entirely.
class TRVTabbarButton : public TRVAnswerButton
{
    Q_OBJECT
public:
    using TRVAnswerButton::TRVAnswerButton;
    bool tabbarSelect() const { return m_tabbarSelect; }
    void setTabbarSelect(bool on) { m_tabbarSelect = on; }

    /// The selected tab's look: its title in bold and a mark of `height` along its bottom edge in
    /// `color` (an invalid colour: no mark). A tab is as wide as its bold title.
    void setSelectedLook(bool bold, const QColor &markColor, int markHeight);
    bool selectedBold() const { return m_selectedBold; }
    QColor selectedMarkColor() const { return m_markColor; }
    int selectedMarkHeight() const { return m_markHeight; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Room left and right of a tab's title.
    static constexpr int kTitlePadding = 14;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void stateStyled(quint64 s) override;
    bool acceptsKeyClick() const override { return !selected(); }

private:
    bool m_tabbarSelect = false;
    bool m_ignoringPress = false;
    bool m_selectedBold = false;
    QColor m_markColor;
    int m_markHeight = 0;
};

#undef TRV_STORED_FIELD
