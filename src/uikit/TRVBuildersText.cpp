// Editing handlers of text fields and text views (TRVTextCategory), the "own delegate" that
// reports editing to them, and the two text chains.
#include "uikit/TRVBuilders.h"

#include "platform/Scheduler.h"
#include "uikit/CLLable.h"
#include "uikit/TRVBuildersInternal.h"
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

using TRVBuildersInternal::clip;
using TRVBuildersInternal::store;
using TRVBuildersInternal::stored;

namespace {
// Object name of the EditingWatcher child; watcherOf finds it by this name, and setOwnDelegate
// keeps at most one per widget.
const char kOwnDelegate[] = "trv_ownDelegate";

/// The field's "own delegate": reports the editing phases of a QLineEdit or QTextEdit to the
/// handlers kept on it.
class EditingWatcher : public QObject
{
public:
    // The widget is the parent, so the watcher goes with it. m_last starts as the text at install
    // time and is what a refused change is reverted to.
    explicit EditingWatcher(QWidget *t) : QObject(t), m_text(t), m_last(TRVTextCategory::textOf(t))
    {
        setObjectName(QLatin1String(kOwnDelegate));
        t->installEventFilter(this);
        if (auto *le = qobject_cast<QLineEdit *>(t)) {
            // textEdited is emitted only for edits made in the field, not for setText, so
            // programmatic changes never reach userChanged.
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
    // Deleting the watcher through setOwnDelegate(false) stops the widget from calling this
    // filter.
    ~EditingWatcher() override { m_text->removeEventFilter(this); }

    bool editing() const { return m_editing; }

protected:
    // Drives the phases: an editing key or committed input begins editing, Return in a line edit
    // ends it, and losing focus ends it. Returning true swallows the event.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_text)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            if (!editable())
                break;
            auto *ke = static_cast<QKeyEvent *>(e);
            const bool isReturn = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // Return never begins editing in a line edit. While editing, a refused end swallows
            // the key so the field never sees it.
            if (isReturn && qobject_cast<QLineEdit *>(m_text)) {
                if (m_editing && !end())
                    return true;  // the field keeps editing: Return is not taken
                break;
            }
            // Only keys that change text begin editing; arrows and shortcuts such as Ctrl+A pass
            // without asking. A refusal swallows the key, so nothing is typed.
            if (isEditingKey(ke) && !m_editing && !begin())
                return true;  // refused: the key changes nothing
            break;
        }
        case QEvent::InputMethod: {
            auto *ie = static_cast<QInputMethodEvent *>(e);
            // Composed input begins editing only when text is committed; pre-edit updates alone do
            // not.
            if (editable() && !ie->commitString().isEmpty() && !m_editing && !begin())
                return true;
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent *>(e)->reason();
            // Another window or a pop-up menu taking the keyboard does not end the editing.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            if (m_editing && !end()) {
                // Refused: the focus comes back once this focus change has finished.
                QWidget *t = m_text;
                // Queued with the widget as context, so the refocus is dropped if the widget is
                // gone before it runs.
                Scheduler::instance().async(t, [t] { t->setFocus(Qt::OtherFocusReason); });
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Read-only fields, and widgets that are neither QLineEdit nor QTextEdit, never begin editing
    // from keys or input methods.
    bool editable() const
    {
        if (auto *le = qobject_cast<QLineEdit *>(m_text))
            return !le->isReadOnly();
        if (auto *te = qobject_cast<QTextEdit *>(m_text))
            return !te->isReadOnly();
        return false;
    }

    static bool isEditingKey(QKeyEvent *ke)
    {
        // Delete keys and the standard editing shortcuts are checked before the modifier test, so
        // Ctrl+V counts while Ctrl+A does not. Example: 'a' gives true, and the Left arrow gives
        // false because its text is empty.
        if (ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete)
            return true;
        for (auto k : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                       QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine})
            if (ke->matches(k))
                return true;
        if (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        const QString t = ke->text();
        return !t.isEmpty() && (t.at(0).isPrint() || t.at(0) == QLatin1Char('\r') || t.at(0) == QLatin1Char('\t'));
    }

    void report(int phase)
    {
        // Phases are 0 begin, 1 change and 2 end, each passed with the current text; with no
        // handler nothing is reported.
        if (TRVTextChangeHandler h = TRVTextCategory::changeBlock(m_text))
            h(TRVTextCategory::textOf(m_text), phase);
    }

    bool begin() { return switchEditing(true); }
    bool end() { return switchEditing(false); }

    /// Begins (on) or ends editing after asking that phase's handler; false when it refuses.
    bool switchEditing(bool on)
    {
        // Asking for the current state succeeds without asking or reporting, so phase 0 or 2 is
        // never reported twice in a row.
        if (m_editing == on)
            return true;
        TRVTextEditHandler ask = on ? TRVTextCategory::textBlock(m_text) : TRVTextCategory::textBlockEnd(m_text);
        // A missing handler counts as agreeing.
        if (ask && !ask(m_text))
            return false;
        m_editing = on;
        report(on ? 0 : 2);
        return true;
    }

    void userChanged()
    {
        // The revert below makes a text view emit textChanged again; this flag keeps that echo
        // from being handled as a user change.
        if (m_reverting)
            return;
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
        // Accepted changes become the new revert point before phase 1 is reported.
        m_last = TRVTextCategory::textOf(m_text);
        report(1);
    }

    // The watched widget, which is also the parent.
    QWidget *m_text;
    // Text after the last accepted change, or after the last programmatic change of a text view.
    QString m_last;
    // True between a successful begin and end.
    bool m_editing = false;
    bool m_reverting = false;
};

EditingWatcher *watcherOf(const QWidget *t)
{
    // Looks only at direct children; another object with this name gives null through the
    // dynamic_cast.
    QObject *child = t ? t->findChild<QObject *>(QLatin1String(kOwnDelegate), Qt::FindDirectChildrenOnly) : nullptr;
    return dynamic_cast<EditingWatcher *>(child);
}

void mergeOverRange(QTextEdit *t, const QTextCharFormat &f, TRVRange range)
{
    if (!t)
        return;
    // characterCount includes the final paragraph separator. Example: for "abc" it is 4, so size
    // is 3, and range {1, 10} clips to [1,3).
    const int size = qMax(0, t->document()->characterCount() - 1);  // without the final separator
    const auto [from, to] = clip(range, size);
    if (to <= from)
        return;
    QTextCursor c(t->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    // Merging keeps the other properties already set on those characters.
    c.mergeCharFormat(f);
}

// A new field is bezeled and not bordered; either gives it its frame.
void updateFieldFrame(QLineEdit *f)
{
    const QVariant bordered = f->property(TRVBuilderKeys::bordered);
    const QVariant bezeled = f->property(TRVBuilderKeys::bezeled);
    // There is a frame when bordered is true, or bezeled is unset or true. Example: bezeled false
    // with bordered unset or false gives no frame.
    f->setFrame((bordered.isValid() && bordered.toBool()) || !bezeled.isValid() || bezeled.toBool());
}

// Formatting is dropped; the field chain's attributed setters keep only the plain text.
QString plainTextOf(const QString &richText) { return QTextDocumentFragment::fromHtml(richText).toPlainText(); }
}  // namespace

// ---- text category ---------------------------------------------------------------------------

void TRVTextCategory::setChangeBlock(QWidget *text, TRVTextChangeHandler handler)
{
    // A null handler removes the property.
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
    // Deleting the watcher mid-edit drops its editing state without reporting an end phase.
    EditingWatcher *w = watcherOf(text);
    if (on && !w)
        new EditingWatcher(text);
    else if (!on && w)
        delete w;
}

bool TRVTextCategory::isOwnDelegate(const QWidget *text) { return watcherOf(text) != nullptr; }

bool TRVTextCategory::isEditing(const QWidget *text)
{
    const EditingWatcher *w = watcherOf(text);
    // False when the widget has no watcher.
    return w && w->editing();
}

bool TRVTextCategory::makeFirstResponder(QWidget *field)
{
    if (!field)
        return true;
    // Moving focus to the window gives the field a FocusOut with OtherFocusReason, so its watcher
    // asks to end editing. A refused end leaves isEditing true, and this returns false.
    if (QWidget *win = field->window())
        win->setFocus(Qt::OtherFocusReason);
    return !isEditing(field);
}

QString TRVTextCategory::textOf(const QWidget *text)
{
    if (auto *le = qobject_cast<const QLineEdit *>(text))
        return le->text();
    if (auto *te = qobject_cast<const QTextEdit *>(text))
        return te->toPlainText();
    // Other widgets are read through their "text" property; a null widget gives an empty string.
    return text ? text->property("text").toString() : QString();
}

void TRVTextCategory::setTextColorByRange(QTextEdit *t, const QColor &color, TRVRange range)
{
    mergeOverRange(t, TRVBuildersInternal::colorFormat(color), range);
}

void TRVTextCategory::setFontByRange(QTextEdit *t, const QFont &font, TRVRange range)
{
    mergeOverRange(t, TRVBuildersInternal::fontFormat(font), range);
    // A new font can change line heights, so the height is refitted.
    sizeToFit(t);
}

void TRVTextCategory::sizeToFit(QTextEdit *t)
{
    if (!t)
        return;
    QTextDocument *doc = t->document();
    const int frame = t->frameWidth();
    // The width is kept and the document lays out to the width inside the frame. Example: width
    // 200 and frame 1 give text width 198; a document height of 40.3 gives a height of 41 + 2 =
    // 43.
    doc->setTextWidth(qMax(0, t->width() - 2 * frame));
    const int h = int(std::ceil(doc->size().height())) + 2 * frame;
    t->resize(t->width(), h);
}

// ---- text field chain ------------------------------------------------------------------------

TRVTextFieldChain TRVTextFieldChain::newTextField() { return TRVTextFieldChain(new QLineEdit); }

TRVTextFieldChain &TRVTextFieldChain::cl_bgColor(const QColor &c)
{
    // The layer is turned on before the background is set.
    apply([](QLineEdit *f) { TRVLayer::setWantsLayer(f, true); });
    return setTextBackground(c);
}

TRVTextFieldChain &TRVTextFieldChain::cl_StringValue(const QString &text)
{
    return apply([&](QLineEdit *f) { f->setText(text); });
}

TRVTextFieldChain &TRVTextFieldChain::cl_AttributedStringValue(const QString &richText)
{
    // Only the plain text reaches the field.
    return cl_StringValue(plainTextOf(richText));
}

TRVTextFieldChain &TRVTextFieldChain::cl_PlaceholderString(const QString &text)
{
    return apply([&](QLineEdit *f) { f->setPlaceholderText(text); });
}

TRVTextFieldChain &TRVTextFieldChain::cl_PlaceholderAttributedString(const QString &richText)
{
    return cl_PlaceholderString(plainTextOf(richText));
}

TRVTextFieldChain &TRVTextFieldChain::cl_TextColor(const QColor &c)
{
    return apply([&](QLineEdit *f) { TRVViewCategory::setPaletteColor(f, QPalette::Text, c); });
}

TRVTextFieldChain &TRVTextFieldChain::cl_ToolTip(const QString &tip)
{
    return apply([&](QLineEdit *f) { f->setToolTip(tip); });
}

TRVTextFieldChain &TRVTextFieldChain::cl_Bordered(bool on)
{
    return apply([&](QLineEdit *f) {
        f->setProperty(TRVBuilderKeys::bordered, on);
        // Both bordered and bezeled take part in the frame, so each setter recomputes it from the
        // two.
        updateFieldFrame(f);
    });
}

TRVTextFieldChain &TRVTextFieldChain::cl_Bezeled(bool on)
{
    return apply([&](QLineEdit *f) {
        f->setProperty(TRVBuilderKeys::bezeled, on);
        updateFieldFrame(f);
    });
}

TRVTextFieldChain &TRVTextFieldChain::cl_Alignment(int alignment)
{
    return apply([&](QLineEdit *f) { f->setAlignment(CLLable::alignmentFor(alignment)); });
}

TRVTextFieldChain &TRVTextFieldChain::cl_Font(const QFont &font)
{
    return apply([&](QLineEdit *f) { f->setFont(font); });
}

TRVTextFieldChain &TRVTextFieldChain::cl_MaximumNumberOfLines(int lines)
{
    return apply([&](QLineEdit *f) { f->setProperty(TRVBuilderKeys::maximumNumberOfLines, lines); });
}

TRVTextFieldChain &TRVTextFieldChain::cl_FocusRingType(unsigned type)
{
    return apply([&](QLineEdit *f) {
        f->setProperty(TRVBuilderKeys::focusRingType, type);
        // Type 1 turns the macOS focus rectangle off; every other value keeps it on.
        f->setAttribute(Qt::WA_MacShowFocusRect, type != 1);
    });
}

TRVTextFieldChain &TRVTextFieldChain::makeFirstResponder()
{
    // The result is ignored; a refused end leaves the field editing.
    return apply([](QLineEdit *f) { TRVTextCategory::makeFirstResponder(f); });
}

// ---- text view chain -------------------------------------------------------------------------

TRVTextChain &TRVTextChain::cl_borderColor(const QColor &c)
{
    // Passes false, so the layer is not turned on here.
    return apply([&](QTextEdit *t) { TRVViewCategory::setBorderColor(t, c, false); });
}

TRVTextChain &TRVTextChain::cl_borderWidth(double width)
{
    return apply([&](QTextEdit *t) { TRVViewCategory::setBorderWidth(t, width, false); });
}

TRVTextChain &TRVTextChain::cl_textColor(const QColor &c)
{
    return apply([&](QTextEdit *t) {
        // Sets the palette, the colour for text typed later, and the colour of the existing text.
        // The length of characterCount is one too many, and the clip in mergeOverRange trims it.
        TRVViewCategory::setPaletteColor(t, QPalette::Text, c);
        t->setTextColor(c);
        TRVTextCategory::setTextColorByRange(t, c, {0, t->document()->characterCount()});
    });
}

TRVTextChain &TRVTextChain::cl_alignment(int alignment)
{
    return apply([&](QTextEdit *t) {
        QTextCursor c(t->document());
        c.select(QTextCursor::Document);
        QTextBlockFormat f;
        // Only the horizontal part is used, and it applies to every block the document has now.
        f.setAlignment(CLLable::alignmentFor(alignment) & Qt::AlignHorizontal_Mask);
        c.mergeBlockFormat(f);
    });
}

TRVTextChain &TRVTextChain::cl_font(const QFont &f)
{
    return apply([&](QTextEdit *t) {
        // Sets the font on the widget, as the document default, for text typed later, and over the
        // existing text.
        t->setFont(f);
        t->document()->setDefaultFont(f);
        t->setCurrentFont(f);
        mergeOverRange(t, TRVBuildersInternal::fontFormat(f), {0, t->document()->characterCount()});
    });
}

TRVTextChain &TRVTextChain::cl_text(const QString &text)
{
    return apply([&](QTextEdit *t) { t->setPlainText(text); });
}

TRVTextChain &TRVTextChain::cl_setTextColorByRange(const QColor &c, TRVRange range)
{
    return apply([&](QTextEdit *t) { TRVTextCategory::setTextColorByRange(t, c, range); });
}

TRVTextChain &TRVTextChain::cl_setFontByRange(const QFont &f, TRVRange range)
{
    return apply([&](QTextEdit *t) { TRVTextCategory::setFontByRange(t, f, range); });
}

TRVTextChain &TRVTextChain::cl_sizeToFit()
{
    return apply([](QTextEdit *t) { TRVTextCategory::sizeToFit(t); });
}
