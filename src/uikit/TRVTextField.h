#pragma once
// Input fields that show which of them has the focus with their underline view: a field taking
// the focus posts "trvBecomeFirst" (object: the field) and every other such field drops its focus
// look at once. A right click also focuses a field. TRVSecureTextField hides what is typed.

#include <QLineEdit>
#include <QPointer>

#include <functional>

extern const char *const kTRVBecomeFirstNotification;  // "trvBecomeFirst"

/// Told when a field takes the focus.
class TRVTextFieldDelegate
{
public:
    virtual ~TRVTextFieldDelegate() = default;
    virtual void textfieldDidBegainEdit_(QLineEdit *field) { (void)field; }
};

class TRVTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TRVTextField(QWidget *parent = nullptr);
    ~TRVTextField() override;

    /// The delegate (held weakly; `guard` is the QObject whose lifetime bounds it, by default the
    /// delegate itself).
    void setTrvdelegate(TRVTextFieldDelegate *delegate, QObject *guard = nullptr);
    TRVTextFieldDelegate *trvdelegate() const;
    void onFirstBlock(std::function<void(bool)> block) { m_firstBlock = std::move(block); }

    /// The focus sequence: delegate told, "trvBecomeFirst" posted, focus mark set, firstBlock run
    /// (the secure field runs the block before the mark); then the field takes the keyboard focus.
    bool becomeFirstResponder();

protected:
    explicit TRVTextField(bool secure, QWidget *parent);
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void announce();
    void otherFieldBecomeFirstResponder(QObject *sender);

    bool m_secure = false;
    bool m_announced = false;  // the sequence already ran for the focus now arriving
    QPointer<QObject> m_delegateGuard;
    TRVTextFieldDelegate *m_delegate = nullptr;
    std::function<void(bool)> m_firstBlock;
};

class TRVSecureTextField : public TRVTextField
{
    Q_OBJECT
public:
    explicit TRVSecureTextField(QWidget *parent = nullptr);
};

/// Cells that place single-line text vertically in a taller frame. Rectangles are Qt's.
class TRVBaseTextFieldCell
{
public:
    /// floor((frame height - ceil(font height)) / 2) + 3, cut to a whole number.
    static int inset(double frameHeight, double fontHeight);
    static QRectF adjustedFrameToVerticallyCenterText(const QRectF &frame, double fontHeight);
    /// Applies the inset to a field as top and bottom text margins.
    static void applyTo(QLineEdit *field);
};

class TRVTextField_Cell
{
public:
    /// floor((frame height - ceil(font height)) / 2) - 2, cut to a whole number.
    static int inset(double frameHeight, double fontHeight);
    static QRectF adjustedFrameToVerticallyCenterText(const QRectF &frame, double fontHeight);
    static void applyTo(QLineEdit *field);
};

class TRVVerticallyCenterTextFieldCell
{
public:
    /// A text-high rectangle centred by the cell's own height: d = trunc(frame height - cell
    /// height); moved down by d / 2 when d > 0, else unchanged.
    static QRectF drawingRectForBounds(const QRectF &bounds, double cellHeight);
};
