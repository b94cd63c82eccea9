/*
 * Line edits that keep a single focus look among themselves. Each field listens for the
 * become-first notification. A field taking the focus runs announce(): it tells its delegate,
 * posts the notification so the other fields clear their mark, sets its own mark and runs its
 * block. becomeFirstResponder() and focusInEvent() share m_announced so that one focus arrival
 * announces only once. The cell classes compute a vertical text inset and apply it as text
 * margins.
 */
#include "uikit/TRVTextField.h"

#include "platform/NotificationCenter.h"
#include "uikit/TRVViewHelpers.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <cmath>

const char *const kTRVBecomeFirstNotification = "trvBecomeFirst";

TRVTextField::TRVTextField(QWidget *parent) : TRVTextField(false, parent) {}

TRVTextField::TRVTextField(bool secure, QWidget *parent) : QLineEdit(parent), m_secure(secure)
{
    // Every field observes, however it was made, so no field keeps a stale focus look.
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kTRVBecomeFirstNotification),
        [this](const Notification &n) { otherFieldBecomeFirstResponder(n.object); }, this);
    if (secure)
        setEchoMode(QLineEdit::Password);
}

// The observer added in the constructor is keyed on this field and removed here, so the lambda's
// captured pointer is not called after the field is gone.
TRVTextField::~TRVTextField() { NotificationCenter::defaultCenter().removeObserver(this); }

void TRVTextField::setTrvdelegate(TRVTextFieldDelegate *delegate, QObject *guard)
{
    m_delegate = delegate;
    // Without an explicit guard, the delegate is kept only when it is itself a QObject; the
    // QPointer then goes null when it is destroyed, and trvdelegate() returns null from then on.
    m_delegateGuard = guard ? guard : dynamic_cast<QObject *>(delegate);
    if (!m_delegateGuard)
        m_delegate = nullptr;  // nothing to tell us when it goes away: do not keep it
}

TRVTextFieldDelegate *TRVTextField::trvdelegate() const { return m_delegateGuard ? m_delegate : nullptr; }

void TRVTextField::announce()
{
    if (TRVTextFieldDelegate *d = trvdelegate())
        d->textfieldDidBegainEdit_(this);
    // The post comes before this field's mark is set, so the other fields have already cleared
    // theirs. The secure field runs its block before the mark and the plain field runs it after.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kTRVBecomeFirstNotification), this);
    if (m_secure && m_firstBlock)
        m_firstBlock(true);
    TRVTextFieldHelper::setFirstResponder_(this, true);
    if (!m_secure && m_firstBlock)
        m_firstBlock(true);
}

bool TRVTextField::becomeFirstResponder()
{
    announce();
    // The focus-in that follows (now or when the window is activated) must not announce again.
    m_announced = !hasFocus();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void TRVTextField::focusInEvent(QFocusEvent *e)
{
    if (!m_announced)
        announce();
    m_announced = false;
    QLineEdit::focusInEvent(e);
}

void TRVTextField::focusOutEvent(QFocusEvent *e)
{
    // A flag still pending is dropped when the focus leaves, so the next focus-in announces again.
    m_announced = false;
    QLineEdit::focusOutEvent(e);
}

void TRVTextField::mousePressEvent(QMouseEvent *e)
{
    // A right click announces and focuses the field first; the press still goes on to QLineEdit
    // afterwards.
    if (e->button() == Qt::RightButton)
        becomeFirstResponder();
    QLineEdit::mousePressEvent(e);
}

void TRVTextField::otherFieldBecomeFirstResponder(QObject *sender)
{
    // The posting field ignores its own notification, and every other field clears its mark.
    if (sender != this)
        TRVTextFieldHelper::setFirstResponder_(this, false);
}

TRVSecureTextField::TRVSecureTextField(QWidget *parent) : TRVTextField(true, parent) {}

namespace {
int cellInset(double frameHeight, double fontHeight, int extra)
{
    // Font height is rounded to float precision, then up. Example: frame 30, font 17.3 gives ceil
    // 18, then (30 - 18) / 2 = 6, so the inset is 9 for the base cell and 4 for TRVTextField_Cell.
    const double fh = std::ceil(double(float(fontHeight)));
    return int(std::floor((frameHeight - fh) / 2.0) + extra);
}

// x and width are kept; the height shrinks by the inset at top and bottom, and a negative inset
// grows it.
QRectF insetRect(const QRectF &r, int inset) { return QRectF(r.x(), r.y() + inset, r.width(), r.height() - 2 * inset); }

void applyInset(QLineEdit *field, int inset)
{
    if (!field)
        return;
    const QMargins m = field->textMargins();
    // Left and right margins are kept. A negative inset (frame 10, font 18 gives -4 + 3 = -1)
    // becomes 0.
    field->setTextMargins(m.left(), qMax(0, inset), m.right(), qMax(0, inset));
}
}  // namespace

int TRVBaseTextFieldCell::inset(double frameHeight, double fontHeight) { return cellInset(frameHeight, fontHeight, 3); }
QRectF TRVBaseTextFieldCell::adjustedFrameToVerticallyCenterText(const QRectF &frame, double fontHeight)
{
    return insetRect(frame, inset(frame.height(), fontHeight));
}
void TRVBaseTextFieldCell::applyTo(QLineEdit *field)
{
    if (field)
        applyInset(field, inset(field->height(), QFontMetricsF(field->font()).height()));
}

int TRVTextField_Cell::inset(double frameHeight, double fontHeight) { return cellInset(frameHeight, fontHeight, -2); }
QRectF TRVTextField_Cell::adjustedFrameToVerticallyCenterText(const QRectF &frame, double fontHeight)
{
    return insetRect(frame, inset(frame.height(), fontHeight));
}
void TRVTextField_Cell::applyTo(QLineEdit *field)
{
    if (field)
        applyInset(field, inset(field->height(), QFontMetricsF(field->font()).height()));
}

QRectF TRVVerticallyCenterTextFieldCell::drawingRectForBounds(const QRectF &bounds, double cellHeight)
{
    // Example: bounds height 40 and cell 17.5 give d = 22, so the rectangle moves down 11 and is
    // 17.5 high.
    const double d = std::trunc(bounds.height() - cellHeight);
    if (d > 0)
        return QRectF(bounds.x(), bounds.y() + d / 2, bounds.width(), cellHeight);
    return bounds;
}
