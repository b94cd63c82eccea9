/*
 * Free helpers that give Qt buttons, line edits and text edits extra state kept as dynamic
 * properties, plus chain builders for fields and text views. Values are stored under
 * TRVBuilderKeys names and read back by the matching getters, and storing an empty handler or a
 * null pixmap clears the property. Two helper objects are attached as named children. An
 * EnabledWatcher swaps a button's image when its enabled state changes. An EditingWatcher turns
 * key, input-method and focus events into begin, change and end phases (0, 1, 2) passed to the
 * change handler, and lets the begin and end handlers refuse them.
 */
#include "uikit/TRVBuilders.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/CLLable.h"
#include "uikit/TRVLayer.h"

#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>

#include <cmath>

namespace {
// Marks a button whose clicked signal is already routed to onBtnClick, so the connection is made
// once.
const char kClickRouted[] = "trv_clickRouted";
// Object names of the two watcher kinds; watcherOf and followsEnabledFlag find them by these names
// among a widget's direct children.
const char kEnabledWatcher[] = "trv_enabledWatcher";
const char kOwnDelegate[] = "trv_ownDelegate";

template <typename T>
T stored(const QObject *o, const char *key)
{
    // A null object or a missing property gives a default-constructed T, for example a null pixmap
    // or an empty handler.
    return o ? o->property(key).value<T>() : T();
}

template <typename T>
void store(QObject *o, const char *key, const T &value, bool remove)
{
    // An invalid QVariant deletes the dynamic property, so a cleared value reads back as T() and
    // not as a stored empty one.
    if (o)
        o->setProperty(key, remove ? QVariant() : QVariant::fromValue(value));
}

/// Clips a range to a text of `size` characters: [from, to).
std::pair<int, int> clip(TRVRange r, int size)
{
    // Example: size 10, location 3, length 20 gives from 3 and to min(20, 10 - 3) + 3 = 10. A
    // location of -2 becomes 0. A location past the end gives from equal to size and an empty
    // range.
    const int from = std::clamp(r.location, 0, size);
    const int to = std::clamp(r.length, 0, size - from) + from;
    return {from, to};
}

/// Applies the state's image each time the enabled state of its button changes.
class EnabledWatcher : public QObject
{
public:
    // A child of the button, so it is deleted with the button.
    explicit EnabledWatcher(QAbstractButton *b) : QObject(b), m_button(b)
    {
        setObjectName(QLatin1String(kEnabledWatcher));
        b->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_button && e->type() == QEvent::EnabledChange)
            TRVButtonCategory::applyEnabledImage(m_button);
        // Always false: the button still gets the event and handles its own enabled change.
        return false;
    }

private:
    QAbstractButton *m_button;
};

/// The field's "own delegate": reports the editing phases of a QLineEdit or QTextEdit to the
/// handlers kept on it.
class EditingWatcher : public QObject
{
public:
    // m_last starts as the current text so that the first refused change can be reverted to it.
    explicit EditingWatcher(QWidget *t) : QObject(t), m_text(t), m_last(TRVTextCategory::textOf(t))
    {
        setObjectName(QLatin1String(kOwnDelegate));
        t->installEventFilter(this);
        if (auto *le = qobject_cast<QLineEdit *>(t)) {
            // textEdited fires only for user edits and not for setText, so a QLineEdit needs no
            // focus test.
            connect(le, &QLineEdit::textEdited, this, [this] { userChanged(); });
        } else if (auto *te = qobject_cast<QTextEdit *>(t)) {
            // A text view reports programmatic changes too: only those made while editing or
            // while it has the focus come from the user.
            connect(te, &QTextEdit::textChanged, this, [this] {
                if (m_editing || m_text->hasFocus())
                    userChanged();
                else
                    m_last = TRVTextCategory::textOf(m_text);
            });
        }
    }
    // Removing the filter lets setOwnDelegate(text, false) delete the watcher while the field
    // lives on.
    ~EditingWatcher() override { m_text->removeEventFilter(this); }

    bool editing() const { return m_editing; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Events of other objects always pass through untouched.
        if (o != m_text)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            if (!editable())
                break;
            auto *ke = static_cast<QKeyEvent *>(e);
            const bool isReturn = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // On a line edit, Return only ever tries to end editing; it never begins it. On a text
            // view, Return falls through to isEditingKey and counts as typing a newline.
            if (isReturn && qobject_cast<QLineEdit *>(m_text)) {
                if (m_editing && !end())
                    return true;  // the field keeps editing: Return is not taken
                break;
            }
            // A key that changes text must first pass begin(). If the begin handler says no,
            // swallowing the key leaves the text as it was.
            if (isEditingKey(ke) && !m_editing && !begin())
                return true;  // refused: the key changes nothing
            break;
        }
        case QEvent::InputMethod: {
            auto *ie = static_cast<QInputMethodEvent *>(e);
            // Only input-method events that commit text need begin(); composing events pass
            // through.
            if (editable() && !ie->commitString().isEmpty() && !m_editing && !begin())
                return true;
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent *>(e)->reason();
            // Another window or a pop-up menu taking the keyboard does not end the editing.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            // Returning false below still lets the focus leave. A refused end keeps m_editing true
            // and queues a refocus, guarded by the QPointer in case the field is deleted first.
            if (m_editing && !end()) {
                // Refused: the focus comes back once this focus change has finished.
                QPointer<QWidget> t = m_text;
                Scheduler::instance().async([t] {
                    if (t)
                        t->setFocus(Qt::OtherFocusReason);
                });
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool editable() const
    {
        // A widget that is neither kind counts as not editable, so the key and input-method checks
        // skip it.
        if (auto *le = qobject_cast<QLineEdit *>(m_text))
            return !le->isReadOnly();
        if (auto *te = qobject_cast<QTextEdit *>(m_text))
            return !te->isReadOnly();
        return false;
    }

    static bool isEditingKey(QKeyEvent *ke)
    {
        // Listed first so Backspace and Delete count even with modifiers held.
        if (ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete)
            return true;
        for (auto k : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                       QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine})
            if (ke->matches(k))
                return true;
        // Other shortcuts, such as Ctrl+C (copy is not listed above), change no text and so do not
        // start editing.
        if (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        const QString t = ke->text();
        // Only the first character is tested. Return arrives as '\r' and Tab as '\t', so both
        // count as typing even though they are not printable.
        return !t.isEmpty() && (t.at(0).isPrint() || t.at(0) == QLatin1Char('\r') || t.at(0) == QLatin1Char('\t'));
    }

    void report(int phase)
    {
        // The handler gets the widget's whole current text and the phase number, not the change
        // alone.
        if (TRVTextChangeHandler h = TRVTextCategory::changeBlock(m_text))
            h(TRVTextCategory::textOf(m_text), phase);
    }

    bool begin()
    {
        // A second begin while editing succeeds without calling the handler or reporting phase 0
        // again.
        if (m_editing)
            return true;
        TRVTextEditHandler ask = TRVTextCategory::textBlock(m_text);
        // A missing handler means consent, so editing always begins when none is set.
        if (ask && !ask(m_text))
            return false;
        m_editing = true;
        report(0);
        return true;
    }

    bool end()
    {
        // end() when not editing succeeds silently, which lets FocusOut call it unconditionally.
        if (!m_editing)
            return true;
        TRVTextEditHandler ask = TRVTextCategory::textBlockEnd(m_text);
        if (ask && !ask(m_text))
            return false;
        m_editing = false;
        report(2);
        return true;
    }

    void userChanged()
    {
        // Resetting a text view with setPlainText emits textChanged again while it has focus. The
        // flag stops that signal from starting a second revert.
        if (m_reverting)
            return;
        // A change that arrives while not editing gets one chance to begin. If the begin handler
        // refuses, the text goes back to m_last.
        if (!m_editing && !begin()) {
            // A change that did not come through the keyboard (a menu's paste, a drop) is undone.
            m_reverting = true;
            if (auto *le = qobject_cast<QLineEdit *>(m_text))
                le->setText(m_last);
            else if (auto *te = qobject_cast<QTextEdit *>(m_text))
                te->setPlainText(m_last);
            m_reverting = false;
            return;
        }
        // m_last is updated before the handler runs, so a later revert goes back to the last
        // accepted text.
        m_last = TRVTextCategory::textOf(m_text);
        report(1);
    }

    QWidget *m_text;
    QString m_last;
    bool m_editing = false;
    bool m_reverting = false;
};

EditingWatcher *watcherOf(const QWidget *t)
{
    // Only direct children are searched, so a watcher on a nested widget is not mistaken for this
    // one's.
    return t ? t->findChild<EditingWatcher *>(QLatin1String(kOwnDelegate), Qt::FindDirectChildrenOnly) : nullptr;
}
}  // namespace

// ---- views ----------------------------------------------------------------------------------

void TRVViewCategory::addToSubview(QWidget *v, QWidget *superview)
{
    if (!v || !superview)
        return;
    // setParent hides a widget, so it is shown again afterwards unless hide() or setVisible(false)
    // was called explicitly before.
    const bool keptHidden = v->isHidden() && v->testAttribute(Qt::WA_WState_ExplicitShowHide);
    v->setParent(superview);
    if (!keptHidden)
        v->show();
}

void TRVViewCategory::setLayerBackground(QWidget *v, const QColor &c)
{
    if (!v)
        return;
    TRVLayer::setWantsLayer(v, true);
    TRVLayer::setBackgroundColor(v, c);
}

void TRVViewCategory::setBorderColor(QWidget *v, const QColor &c, bool turnLayerOn)
{
    if (!v)
        return;
    if (turnLayerOn)
        TRVLayer::setWantsLayer(v, true);
    TRVLayer::setBorderColor(v, c);
}

void TRVViewCategory::setBorderWidth(QWidget *v, double width, bool turnLayerOn)
{
    if (!v)
        return;
    if (turnLayerOn)
        TRVLayer::setWantsLayer(v, true);
    TRVLayer::setBorderWidth(v, width);
}

void TRVViewCategory::setCornerRadius(QWidget *v, double radius)
{
    if (!v)
        return;
    TRVLayer::setWantsLayer(v, true);
    TRVLayer::setCornerRadius(v, radius);
    // Masking keeps children and content inside the rounded corners as well as the background.
    TRVLayer::setMasksToBounds(v, true);
}

void TRVViewCategory::setOpacity(QWidget *v, double opacity, bool turnLayerOn)
{
    if (!v)
        return;
    // Without turnLayerOn, the opacity is applied only to a view whose layer is already on; other
    // views are left unchanged.
    if (turnLayerOn)
        TRVLayer::setWantsLayer(v, true);
    else if (!TRVLayer::wantsLayer(v))
        return;
    TRVLayer::setOpacity(v, opacity);
}

// ---- buttons --------------------------------------------------------------------------------

void TRVButtonCategory::setBackBlock(QAbstractButton *b, TRVClickHandler handler)
{
    // An empty handler removes the property, and onBtnClick then does nothing.
    store(b, TRVBuilderKeys::backBlock, handler, !handler);
}

TRVClickHandler TRVButtonCategory::backBlock(const QAbstractButton *b)
{
    return stored<TRVClickHandler>(b, TRVBuilderKeys::backBlock);
}

void TRVButtonCategory::setNormalImage(QAbstractButton *b, const QPixmap &image)
{
    store(b, TRVBuilderKeys::normalImage, image, image.isNull());
}

QPixmap TRVButtonCategory::normalImage(const QAbstractButton *b) { return stored<QPixmap>(b, TRVBuilderKeys::normalImage); }

void TRVButtonCategory::setDisableImage(QAbstractButton *b, const QPixmap &image)
{
    store(b, TRVBuilderKeys::disableImage, image, image.isNull());
}

QPixmap TRVButtonCategory::disableImage(const QAbstractButton *b)
{
    return stored<QPixmap>(b, TRVBuilderKeys::disableImage);
}

QAbstractButton *TRVButtonCategory::onClick(QAbstractButton *b, TRVClickHandler handler)
{
    if (!b)
        return b;
    // Later calls keep the one connection and only replace the stored handler, so a click never
    // runs two handlers.
    if (!b->property(kClickRouted).toBool()) {
        // b is the connection's context, so the connection dies with the button and the captured
        // pointer is never used afterwards.
        QObject::connect(b, &QAbstractButton::clicked, b, [b] { onBtnClick(b); });
        b->setProperty(kClickRouted, true);
    }
    setBackBlock(b, std::move(handler));
    return b;
}

void TRVButtonCategory::onBtnClick(QAbstractButton *sender)
{
    // A copy: the handler may replace itself while it runs.
    if (TRVClickHandler h = backBlock(sender))
        h(sender);
}

void TRVButtonCategory::followEnabledFlag(QAbstractButton *b)
{
    // At most one watcher per button: a second call finds the named child and returns.
    if (b && !followsEnabledFlag(b))
        new EnabledWatcher(b);
}

bool TRVButtonCategory::followsEnabledFlag(const QAbstractButton *b)
{
    return b && b->findChild<QObject *>(QLatin1String(kEnabledWatcher), Qt::FindDirectChildrenOnly);
}

void TRVButtonCategory::setEnabled(QAbstractButton *b, bool enabled)
{
    if (!b)
        return;
    // The qualified call sets the enabled flag through QWidget directly.
    b->QWidget::setEnabled(enabled);
    // A change of the state has applied the image already; applying it again changes nothing,
    // and covers setting the flag to the value it had.
    if (followsEnabledFlag(b))
        applyEnabledImage(b);
}

void TRVButtonCategory::applyEnabledImage(QAbstractButton *b)
{
    if (!b)
        return;
    // The normal image when enabled, else the disabled one. A state with no stored image leaves
    // the current image in place.
    const QPixmap img = b->isEnabled() ? normalImage(b) : disableImage(b);
    if (!img.isNull())
        setImage(b, img);
}

void TRVButtonCategory::setImage(QAbstractButton *b, const QPixmap &image)
{
    if (!b)
        return;
    store(b, TRVBuilderKeys::image, image, image.isNull());
    // Set on every call, so an image set here is always stretched to the button's shape on both
    // axes.
    b->setProperty(TRVBuilderKeys::imageScaling, int(TRVImageScaling::AxesIndependently));
    // A TRVButton gets no icon here, only the stored property and a repaint. Other buttons get the
    // pixmap as an icon sized to the button's current size.
    if (!qobject_cast<TRVButton *>(b)) {
        b->setIcon(QIcon(image));
        b->setIconSize(b->size());
    }
    b->update();
}

QPixmap TRVButtonCategory::image(const QAbstractButton *b) { return stored<QPixmap>(b, TRVBuilderKeys::image); }

void TRVButtonCategory::setAlternateImage(QAbstractButton *b, const QPixmap &image)
{
    store(b, TRVBuilderKeys::alternateImage, image, image.isNull());
    if (b)
        b->update();
}

QPixmap TRVButtonCategory::alternateImage(const QAbstractButton *b)
{
    return stored<QPixmap>(b, TRVBuilderKeys::alternateImage);
}

void TRVButtonCategory::setAlternateTitle(QAbstractButton *b, const QString &title)
{
    if (!b)
        return;
    b->setProperty(TRVBuilderKeys::alternateTitle, title);
    b->update();
}

QString TRVButtonCategory::alternateTitle(const QAbstractButton *b)
{
    return b ? b->property(TRVBuilderKeys::alternateTitle).toString() : QString();
}

void TRVButtonCategory::setButtonType(QAbstractButton *b, int type)
{
    if (!b)
        return;
    b->setProperty(TRVBuilderKeys::buttonType, type);
    // The five listed types make the button checkable. Any other value, including unknown ones,
    // makes it not checkable.
    switch (TRVButtonType(type)) {
    case TRVButtonType::PushOnPushOff:
    case TRVButtonType::Toggle:
    case TRVButtonType::Switch:
    case TRVButtonType::Radio:
    case TRVButtonType::OnOff:
        b->setCheckable(true);
        break;
    default:
        b->setCheckable(false);
        break;
    }
    b->update();
}

int TRVButtonCategory::buttonType(const QAbstractButton *b)
{
    // Unset reads as 0.
    return b ? b->property(TRVBuilderKeys::buttonType).toInt() : 0;
}

int TRVButtonCategory::imageScaling(const QAbstractButton *b)
{
    const QVariant v = b ? b->property(TRVBuilderKeys::imageScaling) : QVariant();
    // A button whose scaling was never set reads as ProportionallyDown. setImage replaces that
    // with AxesIndependently.
    return v.isValid() ? v.toInt() : int(TRVImageScaling::ProportionallyDown);
}

void TRVButtonCategory::setTitle(QAbstractButton *b, const QString &title)
{
    if (!b)
        return;
    b->setText(title);
    // Stores the title with no formats, so any earlier colour or font ranges are dropped.
    store(b, TRVBuilderKeys::attributedTitle, TRVAttributedTitle{title, {}}, false);
    b->update();
}

TRVAttributedTitle TRVButtonCategory::attributedTitle(const QAbstractButton *b)
{
    if (!b)
        return {};
    TRVAttributedTitle t = stored<TRVAttributedTitle>(b, TRVBuilderKeys::attributedTitle);
    // Stored formats are kept only while the stored text still equals the button's text; they
    // would otherwise point at the wrong characters.
    if (t.text != b->text())  // the title was changed without the builders: no attributes
        t = TRVAttributedTitle{b->text(), {}};
    return t;
}

namespace {
void addTitleFormat(QAbstractButton *b, const QTextCharFormat &format, TRVRange range)
{
    if (!b)
        return;
    TRVAttributedTitle t = TRVButtonCategory::attributedTitle(b);
    // Ranges are clipped to the current title. With title "Sign in" (7 characters), {5, 10}
    // becomes characters 5 to 7.
    const auto [from, to] = clip(range, int(t.text.size()));
    if (to <= from)
        return;
    QTextLayout::FormatRange r;
    r.start = from;
    r.length = to - from;
    r.format = format;
    // Formats accumulate: each call appends a range, and a later range over the same characters is
    // added after the earlier one. Only setTitle clears them.
    t.formats << r;
    b->setProperty(TRVBuilderKeys::attributedTitle, QVariant::fromValue(t));
    b->update();
}
}  // namespace

void TRVButtonCategory::setButtonTitleColor(QAbstractButton *b, const QColor &color, TRVRange range)
{
    QTextCharFormat f;
    f.setForeground(color);
    addTitleFormat(b, f, range);
}

void TRVButtonCategory::setButtonTitlefont(QAbstractButton *b, const QFont &font, TRVRange range)
{
    QTextCharFormat f;
    f.setFont(font);
    addTitleFormat(b, f, range);
}

// ---- text fields and text views ------------------------------------------------------------

void TRVTextCategory::setChangeBlock(QWidget *text, TRVTextChangeHandler handler)
{
    // Each handler setter here removes its property when handed an empty handler.
    store(text, TRVBuilderKeys::changeBlock, handler, !handler);
}

TRVTextChangeHandler TRVTextCategory::changeBlock(const QWidget *text)
{
    return stored<TRVTextChangeHandler>(text, TRVBuilderKeys::changeBlock);
}

void TRVTextCategory::setTextBlock(QWidget *text, TRVTextEditHandler handler)
{
    store(text, TRVBuilderKeys::textBlock, handler, !handler);
}

TRVTextEditHandler TRVTextCategory::textBlock(const QWidget *text)
{
    return stored<TRVTextEditHandler>(text, TRVBuilderKeys::textBlock);
}

void TRVTextCategory::setTextBlockEnd(QWidget *text, TRVTextEditHandler handler)
{
    store(text, TRVBuilderKeys::textBlockEnd, handler, !handler);
}

TRVTextEditHandler TRVTextCategory::textBlockEnd(const QWidget *text)
{
    return stored<TRVTextEditHandler>(text, TRVBuilderKeys::textBlockEnd);
}

void TRVTextCategory::setOwnDelegate(QWidget *text, bool on)
{
    if (!text)
        return;
    EditingWatcher *w = watcherOf(text);
    // Idempotent both ways: turning on twice keeps one watcher, and turning off without one does
    // nothing.
    if (on && !w)
        new EditingWatcher(text);
    else if (!on && w)
        delete w;
}

bool TRVTextCategory::isOwnDelegate(const QWidget *text) { return watcherOf(text) != nullptr; }

bool TRVTextCategory::isEditing(const QWidget *text)
{
    const EditingWatcher *w = watcherOf(text);
    return w && w->editing();
}

bool TRVTextCategory::makeFirstResponder(QWidget *field)
{
    if (!field)
        return true;
    // Focus moves to the window itself, so the field gets FocusOut with OtherFocusReason and its
    // watcher tries end().
    if (QWidget *win = field->window())
        win->setFocus(Qt::OtherFocusReason);
    // True when the field is not editing afterwards. False when the end handler refused; the
    // watcher then queues the field's focus back. A null field counts as done.
    return !isEditing(field);
}

QString TRVTextCategory::textOf(const QWidget *text)
{
    if (auto *le = qobject_cast<const QLineEdit *>(text))
        return le->text();
    if (auto *te = qobject_cast<const QTextEdit *>(text))
        return te->toPlainText();
    // Any other widget is read through a "text" property. A widget without one, or a null pointer,
    // gives an empty string.
    return text ? text->property("text").toString() : QString();
}

namespace {
void mergeOverRange(QTextEdit *t, const QTextCharFormat &f, TRVRange range)
{
    if (!t)
        return;
    // Example: "abc" has characterCount 4, so the size used for clipping is 3.
    const int size = qMax(0, t->document()->characterCount() - 1);  // without the final separator
    const auto [from, to] = clip(range, size);
    if (to <= from)
        return;
    QTextCursor c(t->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.mergeCharFormat(f);
}
}  // namespace

void TRVTextCategory::setTextColorByRange(QTextEdit *t, const QColor &color, TRVRange range)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeOverRange(t, f, range);
}

void TRVTextCategory::setFontByRange(QTextEdit *t, const QFont &font, TRVRange range)
{
    QTextCharFormat f;
    f.setFont(font);
    mergeOverRange(t, f, range);
    // A new font can change the text's height, so the view is refitted right away.
    sizeToFit(t);
}

void TRVTextCategory::sizeToFit(QTextEdit *t)
{
    if (!t)
        return;
    QTextDocument *doc = t->document();
    const int frame = t->frameWidth();
    // The layout width is the widget width minus the frame on both sides; it never goes below 0.
    doc->setTextWidth(qMax(0, t->width() - 2 * frame));
    // Example: a 200-wide view with frame 1 lays text out at 198; a document height of 37.4 gives
    // ceil 38 + 2 = 40. Only the height changes.
    const int h = int(std::ceil(doc->size().height())) + 2 * frame;
    t->resize(t->width(), h);
}

// ---- text field chain ----------------------------------------------------------------------

TRVTextFieldChain TRVTextFieldChain::newTextField() { return TRVTextFieldChain(new QLineEdit); }

TRVTextFieldChain &TRVTextFieldChain::cl_addToSubview(QWidget *superview)
{
    // The watcher goes on before the field is shown, so no edit can happen before the handlers can
    // be asked.
    TRVTextCategory::setOwnDelegate(m_w, true);
    TRVViewCategory::addToSubview(m_w, superview);
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_bgColor(const QColor &c)
{
    if (m_w) {
        TRVLayer::setWantsLayer(m_w, true);
        QPalette pal = m_w->palette();
        pal.setColor(QPalette::Base, c);
        m_w->setPalette(pal);
    }
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_StringValue(const QString &text)
{
    if (m_w)
        m_w->setText(text);
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_AttributedStringValue(const QString &richText)
{
    return cl_StringValue(QTextDocumentFragment::fromHtml(richText).toPlainText());
}

TRVTextFieldChain &TRVTextFieldChain::cl_PlaceholderString(const QString &text)
{
    if (m_w)
        m_w->setPlaceholderText(text);
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_PlaceholderAttributedString(const QString &richText)
{
    return cl_PlaceholderString(QTextDocumentFragment::fromHtml(richText).toPlainText());
}

TRVTextFieldChain &TRVTextFieldChain::cl_TextColor(const QColor &c)
{
    if (m_w) {
        QPalette pal = m_w->palette();
        pal.setColor(QPalette::Text, c);
        m_w->setPalette(pal);
    }
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_ToolTip(const QString &tip)
{
    if (m_w)
        m_w->setToolTip(tip);
    return *this;
}

namespace {
// A new field is bezeled and not bordered; either gives it its frame.
void updateFieldFrame(QLineEdit *f)
{
    const QVariant bordered = f->property(TRVBuilderKeys::bordered);
    const QVariant bezeled = f->property(TRVBuilderKeys::bezeled);
    // The field gets a frame when bordered is set true, when bezeled was never set, or when
    // bezeled is true. For example, bezeled false with bordered unset gives no frame; adding
    // bordered true brings it back.
    f->setFrame((bordered.isValid() && bordered.toBool()) || !bezeled.isValid() || bezeled.toBool());
}
}  // namespace

TRVTextFieldChain &TRVTextFieldChain::cl_Bordered(bool on)
{
    if (m_w) {
        m_w->setProperty(TRVBuilderKeys::bordered, on);
        updateFieldFrame(m_w);
    }
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_Bezeled(bool on)
{
    if (m_w) {
        m_w->setProperty(TRVBuilderKeys::bezeled, on);
        updateFieldFrame(m_w);
    }
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_Editable(bool on)
{
    if (m_w)
        m_w->setReadOnly(!on);
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_Alignment(int alignment)
{
    if (m_w)
        m_w->setAlignment(CLLable::alignmentFor(alignment));
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_Font(const QFont &f)
{
    if (m_w)
        m_w->setFont(f);
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_MaximumNumberOfLines(int lines)
{
    if (m_w)
        m_w->setProperty(TRVBuilderKeys::maximumNumberOfLines, lines);
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::cl_FocusRingType(unsigned type)
{
    if (m_w) {
        m_w->setProperty(TRVBuilderKeys::focusRingType, type);
        // Type 1 turns the macOS focus rectangle off; any other value turns it on. The value is
        // stored either way.
        m_w->setAttribute(Qt::WA_MacShowFocusRect, type != 1);
    }
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::textFieldOnChange(TRVTextChangeHandler handler)
{
    TRVTextCategory::setChangeBlock(m_w, std::move(handler));
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::textFieldOnBeginEditing(TRVTextEditHandler begin)
{
    TRVTextCategory::setTextBlock(m_w, std::move(begin));
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::textFieldOnBeginEditing(TRVTextEditHandler begin, TRVTextEditHandler end)
{
    TRVTextCategory::setTextBlockEnd(m_w, std::move(end));
    TRVTextCategory::setTextBlock(m_w, std::move(begin));
    return *this;
}

TRVTextFieldChain &TRVTextFieldChain::makeFirstResponder()
{
    TRVTextCategory::makeFirstResponder(m_w);
    return *this;
}

// ---- text view chain -----------------------------------------------------------------------

TRVTextChain &TRVTextChain::cl_addToSubview(QWidget *superview)
{
    TRVTextCategory::setOwnDelegate(m_w, true);
    TRVViewCategory::addToSubview(m_w, superview);
    return *this;
}

TRVTextChain &TRVTextChain::cl_bgColor(const QColor &c)
{
    if (m_w) {
        QPalette pal = m_w->palette();
        pal.setColor(QPalette::Base, c);
        m_w->setPalette(pal);
    }
    return *this;
}

TRVTextChain &TRVTextChain::cl_borderColor(const QColor &c)
{
    TRVViewCategory::setBorderColor(m_w, c, false);
    return *this;
}

TRVTextChain &TRVTextChain::cl_borderWidth(double width)
{
    TRVViewCategory::setBorderWidth(m_w, width, false);
    return *this;
}

TRVTextChain &TRVTextChain::cl_editable(bool on)
{
    if (m_w)
        m_w->setReadOnly(!on);
    return *this;
}

TRVTextChain &TRVTextChain::cl_textColor(const QColor &c)
{
    if (!m_w)
        return *this;
    QPalette pal = m_w->palette();
    pal.setColor(QPalette::Text, c);
    m_w->setPalette(pal);
    m_w->setTextColor(c);
    // The length is characterCount, one more than the text. mergeOverRange's clipping reduces it
    // to the text's own length, so all existing characters take the colour.
    return cl_setTextColorByRange(c, {0, m_w->document()->characterCount()});
}

TRVTextChain &TRVTextChain::cl_alignment(int alignment)
{
    if (!m_w)
        return *this;
    QTextCursor c(m_w->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    // Only the horizontal part of the mapped alignment is used, since a block format has no
    // vertical alignment.
    f.setAlignment(CLLable::alignmentFor(alignment) & Qt::AlignHorizontal_Mask);
    c.mergeBlockFormat(f);
    return *this;
}

TRVTextChain &TRVTextChain::cl_font(const QFont &f)
{
    if (!m_w)
        return *this;
    m_w->setFont(f);
    m_w->document()->setDefaultFont(f);
    m_w->setCurrentFont(f);
    QTextCharFormat cf;
    cf.setFont(f);
    // Merging over all existing text replaces earlier per-range fonts. Unlike setFontByRange, this
    // does not refit the height.
    mergeOverRange(m_w, cf, {0, m_w->document()->characterCount()});
    return *this;
}

TRVTextChain &TRVTextChain::cl_text(const QString &text)
{
    if (m_w)
        m_w->setPlainText(text);
    return *this;
}

TRVTextChain &TRVTextChain::cl_setTextColorByRange(const QColor &c, TRVRange range)
{
    TRVTextCategory::setTextColorByRange(m_w, c, range);
    return *this;
}

TRVTextChain &TRVTextChain::cl_setFontByRange(const QFont &f, TRVRange range)
{
    TRVTextCategory::setFontByRange(m_w, f, range);
    return *this;
}

TRVTextChain &TRVTextChain::cl_sizeToFit()
{
    TRVTextCategory::sizeToFit(m_w);
    return *this;
}

TRVTextChain &TRVTextChain::textOnChange(TRVTextChangeHandler handler)
{
    TRVTextCategory::setChangeBlock(m_w, std::move(handler));
    return *this;
}

TRVTextChain &TRVTextChain::textOnBeginEditing(TRVTextEditHandler begin)
{
    TRVTextCategory::setTextBlock(m_w, std::move(begin));
    return *this;
}

TRVTextChain &TRVTextChain::textOnBeginEditing(TRVTextEditHandler begin, TRVTextEditHandler end)
{
    TRVTextCategory::setTextBlockEnd(m_w, std::move(end));
    TRVTextCategory::setTextBlock(m_w, std::move(begin));
    return *this;
}

// ---- images --------------------------------------------------------------------------------

QPixmap TRVImage::initWithData(const QByteArray &data)
{
    QPixmap p;
    // Empty data or data no image reader accepts gives a null pixmap.
    if (data.isEmpty() || !p.loadFromData(data))
        return QPixmap();
    return p;
}

QPixmap TRVImage::initWithSize(const QSize &size)
{
    // An empty size, meaning any side 0 or less, gives a null pixmap and not a zero-sized one.
    if (size.isEmpty())
        return QPixmap();
    QPixmap p(size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent.
    p.fill(Qt::transparent);
    return p;
}

QPixmap TRVImage::initWithContentsOfURL(const QUrl &url)
{
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path();
    if (path.isEmpty()) {
        // Only the scheme is logged, not the whole address.
        TRVLogs::logLevelError(QStringLiteral("image: not a local address: %1").arg(url.scheme()), TRVLogs::TagError);
        return QPixmap();
    }
    QPixmap p;
    // A file that cannot be read or decoded gives a null pixmap without a log entry.
    if (!p.load(path))
        return QPixmap();
    return p;
}
