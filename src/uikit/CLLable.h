#pragma once
// The code-built label: shows text only, one line centred vertically in its frame, and its own
// chain of setters: CLLable::newLable()->cl_Text(...).cl_Font(...).cl_addToSubview(view).

#include <QColor>
#include <QLabel>

class CLLable : public QLabel
{
    Q_OBJECT
public:
    explicit CLLable(const QRect &frame = QRect(), QWidget *parent = nullptr);
    /// A new label with the vertically centring cell.
    static CLLable *newLable();

    CLLable &cl_Text(const QString &text);
    CLLable &cl_AttributedText(const QString &richText);
    CLLable &cl_rect(const QRect &frame);
    /// Layer background, and the bezel off.
    CLLable &cl_bgColor(const QColor &color);
    /// Adds the label to `superview` (the label does not become its own delegate).
    CLLable &cl_addToSubview(QWidget *superview);
    CLLable &cl_borderColor(const QColor &color);
    CLLable &cl_borderWidth(double width);
    CLLable &cl_cornerRadius(double radius);
    /// Only on a label whose layer is already on.
    CLLable &cl_opacity(float opacity);
    CLLable &cl_TextColor(const QColor &color);
    CLLable &cl_ToolTip(const QString &tip);
    /// 0 left, 1 right, 2 centre, 3 justified, 4 natural.
    CLLable &cl_Alignment(int alignment);
    CLLable &cl_Font(const QFont &font);
    CLLable &cl_MaximumNumberOfLines(int lines);
    CLLable &cl_Bezeled(bool on);

    // The text-field builders a label shares (TRVBuilders.h).
    CLLable &cl_StringValue(const QString &text) { return cl_Text(text); }
    CLLable &cl_AttributedStringValue(const QString &richText) { return cl_AttributedText(richText); }
    /// Shown while the label has no text.
    CLLable &cl_PlaceholderString(const QString &text);
    CLLable &cl_Bordered(bool on);
    CLLable &cl_FocusRingType(unsigned type);
    QString placeholderString() const { return m_placeholder; }

    bool isBezeled() const { return frameShape() != QFrame::NoFrame; }
    bool isEditable() const { return false; }
    bool isSelectable() const { return textInteractionFlags() & Qt::TextSelectableByMouse; }
    int maximumNumberOfLines() const { return m_maxLines; }

    /// Qt alignment of a platform text alignment, vertically centred.
    static Qt::Alignment alignmentFor(int alignment);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int m_maxLines = 0;
    QString m_placeholder;
};
