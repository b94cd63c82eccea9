#pragma once
// The base row of the sign-in pages and of the account popover: a row with a 1-point underline
// on its bottom edge, built first and kept. Frames are Qt's (y down). Main thread only.

#include <QWidget>

/// The 1-point underline of a row: 0xD4D4D4 normally, the theme colour while its field is focused.
class TRVBreakLineView : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint32 kNormalColor = 0xD4D4D4;

    explicit TRVBreakLineView(QWidget *parent = nullptr);
    Q_INVOKABLE void setHighlighted();
    Q_INVOKABLE void setNormal();
    bool isHighlighted() const { return m_highlighted; }

private:
    bool m_highlighted = false;
};

/// The base row: builds the underline first and keeps it.
class TRVBaseTextFieldCellView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowWidth = 260;
    static constexpr int kRowHeight = 40;

    explicit TRVBaseTextFieldCellView(QWidget *parent = nullptr);
    TRVBreakLineView *breakLine() const { return m_breakLine; }

protected:
    /// A field's frame in the row: left edge `x`, `width` wide, 24 high, centred above the line.
    static QRect fieldFrame(int x, int width);
    /// A y-up rectangle of the design (origin at the row's bottom left) in the row's Qt frame.
    static QRect mirrored(const QRect &yUp);

private:
    TRVBreakLineView *m_breakLine = nullptr;
};
