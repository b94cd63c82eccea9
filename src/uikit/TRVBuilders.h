#pragma once
// Chain-style builders: one statement per view, by chaining setters on a new object:
//
//     QLineEdit *code = TRVTextFieldChain::newTextField()
//                           .cl_PlaceholderString(localizedString("Enter the code"))
//                           .cl_Font(font14).cl_TextColor(TRVColor::mainFontColor())
//                           .cl_Bezeled(false).cl_FocusRingType(1)
//                           .cl_addToSubview(container);
//
// A chain object refers to its widget weakly (a chain kept after the widget is gone does nothing)
// and converts to the widget's pointer. New widgets have no parent until cl_addToSubview. All
// chains derive from TRVChainBase, whose apply() runs each setter on a widget that still exists.
// The definitions live by kind: TRVBuildersViews.cpp, TRVBuildersButtons.cpp, TRVBuildersText.cpp.
// Array helpers are in TRVArray.h, image constructors in TRVImage.h.
//
// The values the builders attach (click handler, images per enabled state, text-editing
// handlers, attributed title) live as dynamic properties on the Qt object under their keys
// ("backBlock", "normalImage", "disableImage", "changeBlock", "textBlock", "textBlockEnd"), read
// and written through TRVButtonCategory and TRVTextCategory; the object owns them.
//
// Frames passed to cl_rect are Qt's (origin top-left, y down), like every frame in this kit;
// a caller with a y-up rectangle mirrors it against its superview's height first.
//
// Layer setters: a setter that turns the layer on makes the view layer-backed first; the others
// act only on a layer the view already has (TRVLayer).

#include "uikit/TRVButton.h"
#include "uikit/TRVRange.h"

#include <QAbstractButton>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <type_traits>
#include <utility>

using TRVClickHandler = std::function<void(QAbstractButton *button)>;
/// Called with the current text and the phase: 0 editing began, 1 text changed, 2 editing ended.
using TRVTextChangeHandler = std::function<void(const QString &text, int phase)>;
/// Asked whether editing of `text` (the field or text view being edited) may begin or end.
using TRVTextEditHandler = std::function<bool(QWidget *text)>;
Q_DECLARE_METATYPE(TRVClickHandler)
Q_DECLARE_METATYPE(TRVTextChangeHandler)
Q_DECLARE_METATYPE(TRVTextEditHandler)

namespace TRVBuilderKeys {
constexpr char backBlock[] = "backBlock";
constexpr char normalImage[] = "normalImage";
constexpr char disableImage[] = "disableImage";
constexpr char changeBlock[] = "changeBlock";
constexpr char textBlock[] = "textBlock";
constexpr char textBlockEnd[] = "textBlockEnd";
constexpr char attributedTitle[] = "attributedTitle";
constexpr char image[] = "image";
constexpr char alternateImage[] = "alternateImage";
constexpr char alternateTitle[] = "alternateTitle";
constexpr char imageScaling[] = "imageScaling";
constexpr char buttonType[] = "buttonType";
constexpr char focusRingType[] = "focusRingType";
constexpr char maximumNumberOfLines[] = "maximumNumberOfLines";
constexpr char bordered[] = "bordered";
constexpr char bezeled[] = "bezeled";
}  // namespace TRVBuilderKeys

/// The layer setters shared by every chain.
class TRVViewCategory
{
public:
    static void addToSubview(QWidget *v, QWidget *superview);
    static void setLayerBackground(QWidget *v, const QColor &c);  // layer on
    static void setBorderColor(QWidget *v, const QColor &c, bool turnLayerOn);
    static void setBorderWidth(QWidget *v, double width, bool turnLayerOn);
    static void setCornerRadius(QWidget *v, double radius);      // layer on, masks to bounds
    static void setOpacity(QWidget *v, double opacity, bool turnLayerOn);
    /// One colour of the view's own palette (text, base: drawn by the view, not its layer).
    static void setPaletteColor(QWidget *v, QPalette::ColorRole role, const QColor &c);
};

/// Click handler, images per enabled state and attributed titles of any button.
class TRVButtonCategory
{
public:
    static void setBackBlock(QAbstractButton *b, TRVClickHandler handler);  // empty: removes
    static TRVClickHandler backBlock(const QAbstractButton *b);
    static void setNormalImage(QAbstractButton *b, const QPixmap &image);
    static QPixmap normalImage(const QAbstractButton *b);
    static void setDisableImage(QAbstractButton *b, const QPixmap &image);
    static QPixmap disableImage(const QAbstractButton *b);

    /// Keeps the handler as "backBlock" and routes the button's clicks to onBtnClick.
    static QAbstractButton *onClick(QAbstractButton *b, TRVClickHandler handler);
    /// Calls the kept handler with `sender`, if there is one.
    static void onBtnClick(QAbstractButton *sender);

    /// From now on, every time the enabled flag is set the button takes "normalImage" when it is
    /// enabled or "disableImage" when it is not, through setImage; a missing image changes nothing.
    static void followEnabledFlag(QAbstractButton *b);
    static bool followsEnabledFlag(const QAbstractButton *b);
    /// Sets the enabled flag; applies the state's image even when the flag does not change.
    static void setEnabled(QAbstractButton *b, bool enabled);
    static void applyEnabledImage(QAbstractButton *b);

    /// The image with scaling 1 (each axis scaled to fill).
    static void setImage(QAbstractButton *b, const QPixmap &image);
    static QPixmap image(const QAbstractButton *b);
    static void setAlternateImage(QAbstractButton *b, const QPixmap &image);
    static QPixmap alternateImage(const QAbstractButton *b);
    static void setAlternateTitle(QAbstractButton *b, const QString &title);
    static QString alternateTitle(const QAbstractButton *b);
    static void setButtonType(QAbstractButton *b, int type);
    static int buttonType(const QAbstractButton *b);
    static int imageScaling(const QAbstractButton *b);

    /// Sets the title and drops every attribute laid over it.
    static void setTitle(QAbstractButton *b, const QString &title);
    static TRVAttributedTitle attributedTitle(const QAbstractButton *b);
    /// Lay a colour or a font over a range of the title (clipped to the title).
    static void setButtonTitleColor(QAbstractButton *b, const QColor &color, TRVRange range);
    static void setButtonTitlefont(QAbstractButton *b, const QFont &font, TRVRange range);
};

/// Change and editing handlers of text fields (QLineEdit) and text views (QTextEdit), and the
/// "own delegate" that reports the editing phases to them.
class TRVTextCategory
{
public:
    static void setChangeBlock(QWidget *text, TRVTextChangeHandler handler);
    static TRVTextChangeHandler changeBlock(const QWidget *text);
    static void setTextBlock(QWidget *text, TRVTextEditHandler handler);
    static TRVTextEditHandler textBlock(const QWidget *text);
    static void setTextBlockEnd(QWidget *text, TRVTextEditHandler handler);
    static TRVTextEditHandler textBlockEnd(const QWidget *text);

    /// While a field is its own delegate it reports editing to its handlers: editing begins with
    /// the first change the user makes (after asking "textBlock"), every user change follows as
    /// phase 1, and editing ends when the focus leaves or, in a single-line field, on Return
    /// (after asking "textBlockEnd"; a refusal keeps the focus in the field). Turning it off
    /// (another delegate) stops the reports.
    static void setOwnDelegate(QWidget *text, bool on);
    static bool isOwnDelegate(const QWidget *text);
    static bool isEditing(const QWidget *text);

    /// Makes the window itself take the focus, which ends any editing in it. False when the
    /// field keeps the focus (its end handler refused).
    static bool makeFirstResponder(QWidget *field);

    /// Text helpers of text views.
    static QString textOf(const QWidget *text);
    static void setTextColorByRange(QTextEdit *t, const QColor &color, TRVRange range);
    static void setFontByRange(QTextEdit *t, const QFont &font, TRVRange range);
    static void sizeToFit(QTextEdit *t);
};

// ---------------------------------------------------------------------------------------------

/// What every chain has. `Self` is the concrete chain, `W` the widget class. Every setter goes
/// through apply(), which checks that the widget still exists; the editing parts the two text
/// chains share (own delegate, handlers, background) are here too, under the names each chain
/// gives them.
template <typename Self, typename W>
class TRVChainBase
{
public:
    explicit TRVChainBase(W *w) : m_w(w) {}

    W *get() const { return m_w.data(); }
    operator W *() const { return m_w.data(); }
    W *operator->() const { return m_w.data(); }

    /// Runs `f` with the widget when it still exists; returns the chain.
    template <typename F>
    Self &apply(F &&f)
    {
        if (m_w)
            std::forward<F>(f)(m_w.data());
        return self();
    }

    Self &cl_rect(const QRect &frame)
    {
        return apply([&](W *w) { w->setGeometry(frame); });
    }
    Self &cl_addToSubview(QWidget *superview)
    {
        return apply([&](W *w) { TRVViewCategory::addToSubview(w, superview); });
    }
    Self &cl_bgColor(const QColor &c)
    {
        return apply([&](W *w) { TRVViewCategory::setLayerBackground(w, c); });
    }
    Self &cl_borderColor(const QColor &c)
    {
        return apply([&](W *w) { TRVViewCategory::setBorderColor(w, c, true); });
    }
    Self &cl_borderWidth(double width)
    {
        return apply([&](W *w) { TRVViewCategory::setBorderWidth(w, width, true); });
    }
    Self &cl_cornerRadius(double radius)
    {
        return apply([&](W *w) { TRVViewCategory::setCornerRadius(w, radius); });
    }
    /// Only on a view that already has its layer.
    Self &cl_opacity(float opacity)
    {
        return apply([&](W *w) { TRVViewCategory::setOpacity(w, double(opacity), false); });
    }

protected:
    Self &self() { return static_cast<Self &>(*this); }

    // ---- shared by the text field and text view chains ----
    /// Makes the text its own delegate (it reports editing to its handlers), then adds it.
    Self &addAsOwnDelegate(QWidget *superview)
    {
        return apply([&](W *w) {
            TRVTextCategory::setOwnDelegate(w, true);
            TRVViewCategory::addToSubview(w, superview);
        });
    }
    /// The colour the text itself is drawn on (the palette's base, not the layer).
    Self &setTextBackground(const QColor &c)
    {
        return apply([&](W *w) { TRVViewCategory::setPaletteColor(w, QPalette::Base, c); });
    }
    Self &setEditableText(bool on)
    {
        return apply([&](W *w) { w->setReadOnly(!on); });
    }
    Self &setChangeHandler(TRVTextChangeHandler handler)
    {
        return apply([&](W *w) { TRVTextCategory::setChangeBlock(w, std::move(handler)); });
    }
    /// Sets the begin handler (the end handler stays as it is).
    Self &setEditHandlers(TRVTextEditHandler begin)
    {
        return apply([&](W *w) { TRVTextCategory::setTextBlock(w, std::move(begin)); });
    }
    Self &setEditHandlers(TRVTextEditHandler begin, TRVTextEditHandler end)
    {
        return apply([&](W *w) {
            TRVTextCategory::setTextBlockEnd(w, std::move(end));
            TRVTextCategory::setTextBlock(w, std::move(begin));
        });
    }

    QPointer<W> m_w;
};

/// Any view.
template <typename W = QWidget>
class TRVViewChain : public TRVChainBase<TRVViewChain<W>, W>
{
public:
    explicit TRVViewChain(W *w) : TRVChainBase<TRVViewChain<W>, W>(w) {}
    static TRVViewChain newView() { return TRVViewChain(new W); }
};

/// Image views: TRVImageView, or a QLabel showing a pixmap.
template <typename V = TRVImageView>
class TRVImageViewChain : public TRVChainBase<TRVImageViewChain<V>, V>
{
public:
    explicit TRVImageViewChain(V *v) : TRVChainBase<TRVImageViewChain<V>, V>(v) {}
    static TRVImageViewChain newImageView() { return TRVImageViewChain(new V); }

    TRVImageViewChain &cl_image(const QPixmap &image)
    {
        return this->apply([&](V *v) {
            if constexpr (std::is_base_of_v<TRVImageView, V>)
                v->setImage(image);
            else
                v->setPixmap(image);
        });
    }
};

/// Buttons. newButton makes one with its border off that follows its enabled flag.
template <typename B = TRVButton>
class TRVButtonChain : public TRVChainBase<TRVButtonChain<B>, B>
{
    using Base = TRVChainBase<TRVButtonChain<B>, B>;

public:
    using Base::apply;
    explicit TRVButtonChain(B *b) : Base(b) {}
    static TRVButtonChain newButton()
    {
        B *b = new B;
        if constexpr (std::is_base_of_v<QPushButton, B>)
            b->setFlat(true);
        TRVButtonCategory::followEnabledFlag(b);
        return TRVButtonChain(b);
    }

    /// Sets the title and drops the title's colours and fonts: set the title first.
    TRVButtonChain &cl_Title(const QString &title) { return apply([&](B *b) { TRVButtonCategory::setTitle(b, title); }); }
    /// Sets the alternate title and makes the button a toggle button.
    TRVButtonChain &cl_AlternateTitle(const QString &title)
    {
        apply([&](B *b) { TRVButtonCategory::setAlternateTitle(b, title); });
        return cl_ButtonType(int(TRVButtonType::Toggle));
    }
    TRVButtonChain &cl_ToolTip(const QString &tip) { return apply([&](B *b) { b->setToolTip(tip); }); }
    TRVButtonChain &cl_ButtonType(int type) { return apply([&](B *b) { TRVButtonCategory::setButtonType(b, type); }); }
    TRVButtonChain &cl_Image(const QPixmap &image) { return apply([&](B *b) { TRVButtonCategory::setImage(b, image); }); }
    TRVButtonChain &cl_AlternateImage(const QPixmap &image)
    {
        return apply([&](B *b) { TRVButtonCategory::setAlternateImage(b, image); });
    }
    TRVButtonChain &cl_TitleColor(const QColor &c)
    {
        return apply([&](B *b) { TRVButtonCategory::setButtonTitleColor(b, c, {0, int(b->text().size())}); });
    }
    TRVButtonChain &cl_TitleColorWithRange(const QColor &c, TRVRange range)
    {
        return apply([&](B *b) { TRVButtonCategory::setButtonTitleColor(b, c, range); });
    }
    TRVButtonChain &cl_TitleFont(const QFont &f)
    {
        return apply([&](B *b) { TRVButtonCategory::setButtonTitlefont(b, f, {0, int(b->text().size())}); });
    }
    TRVButtonChain &cl_TitleFontWithRange(const QFont &f, TRVRange range)
    {
        return apply([&](B *b) { TRVButtonCategory::setButtonTitlefont(b, f, range); });
    }
    /// A button turns its layer on for opacity.
    TRVButtonChain &cl_opacity(float opacity)
    {
        return apply([&](B *b) { TRVViewCategory::setOpacity(b, double(opacity), true); });
    }
    TRVButtonChain &onClick(TRVClickHandler handler)
    {
        return apply([&](B *b) { TRVButtonCategory::onClick(b, std::move(handler)); });
    }
};

/// Single-line text fields (QLineEdit and its subclasses).
class TRVTextFieldChain : public TRVChainBase<TRVTextFieldChain, QLineEdit>
{
public:
    using TRVChainBase::TRVChainBase;
    /// A plain QLineEdit.
    static TRVTextFieldChain newTextField();

    /// Makes the field its own delegate, then adds it.
    TRVTextFieldChain &cl_addToSubview(QWidget *superview) { return addAsOwnDelegate(superview); }
    /// The field's own background colour (its layer is turned on, its background is the field's).
    TRVTextFieldChain &cl_bgColor(const QColor &c);
    TRVTextFieldChain &cl_StringValue(const QString &text);
    /// Rich text is shown as its plain text (a single-line field has no character attributes).
    TRVTextFieldChain &cl_AttributedStringValue(const QString &richText);
    TRVTextFieldChain &cl_PlaceholderString(const QString &text);
    TRVTextFieldChain &cl_PlaceholderAttributedString(const QString &richText);
    TRVTextFieldChain &cl_TextColor(const QColor &c);
    TRVTextFieldChain &cl_ToolTip(const QString &tip);
    TRVTextFieldChain &cl_Bordered(bool on);
    TRVTextFieldChain &cl_Bezeled(bool on);
    TRVTextFieldChain &cl_Editable(bool on) { return setEditableText(on); }
    /// 0 left, 1 right, 2 centre, 3 justified, 4 natural.
    TRVTextFieldChain &cl_Alignment(int alignment);
    TRVTextFieldChain &cl_Font(const QFont &f);
    TRVTextFieldChain &cl_MaximumNumberOfLines(int lines);
    /// 1: no focus ring.
    TRVTextFieldChain &cl_FocusRingType(unsigned type);

    TRVTextFieldChain &textFieldOnChange(TRVTextChangeHandler handler) { return setChangeHandler(std::move(handler)); }
    TRVTextFieldChain &textFieldEditStatus(TRVTextChangeHandler handler) { return setChangeHandler(std::move(handler)); }
    TRVTextFieldChain &textFieldOnBeginEditing(TRVTextEditHandler begin) { return setEditHandlers(std::move(begin)); }
    TRVTextFieldChain &textFieldOnBeginEditing(TRVTextEditHandler begin, TRVTextEditHandler end)
    {
        return setEditHandlers(std::move(begin), std::move(end));
    }
    TRVTextFieldChain &makeFirstResponder();
};

/// Multi-line text views (QTextEdit and its subclasses).
class TRVTextChain : public TRVChainBase<TRVTextChain, QTextEdit>
{
public:
    using TRVChainBase::TRVChainBase;
    template <typename T = QTextEdit>
    static TRVTextChain newText()
    {
        return TRVTextChain(new T);
    }

    /// Makes the text view its own delegate, then adds it.
    TRVTextChain &cl_addToSubview(QWidget *superview) { return addAsOwnDelegate(superview); }
    /// The text view's own background colour.
    TRVTextChain &cl_bgColor(const QColor &c) { return setTextBackground(c); }
    /// Border colour and width go to the layer without turning it on.
    TRVTextChain &cl_borderColor(const QColor &c);
    TRVTextChain &cl_borderWidth(double width);
    TRVTextChain &cl_editable(bool on) { return setEditableText(on); }
    TRVTextChain &cl_textColor(const QColor &c);
    TRVTextChain &cl_alignment(int alignment);
    TRVTextChain &cl_font(const QFont &f);
    TRVTextChain &cl_text(const QString &text);
    TRVTextChain &cl_setTextColorByRange(const QColor &c, TRVRange range);
    /// Sets the font of the range, then sizes the view to fit its text.
    TRVTextChain &cl_setFontByRange(const QFont &f, TRVRange range);
    TRVTextChain &cl_sizeToFit();

    TRVTextChain &textOnChange(TRVTextChangeHandler handler) { return setChangeHandler(std::move(handler)); }
    TRVTextChain &textEditStatus(TRVTextChangeHandler handler) { return setChangeHandler(std::move(handler)); }
    TRVTextChain &textOnBeginEditing(TRVTextEditHandler begin) { return setEditHandlers(std::move(begin)); }
    TRVTextChain &textOnBeginEditing(TRVTextEditHandler begin, TRVTextEditHandler end)
    {
        return setEditHandlers(std::move(begin), std::move(end));
    }
};
