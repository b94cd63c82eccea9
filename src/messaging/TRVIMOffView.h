#pragma once
// The small dark banner that explains the main window's messaging-offline indicator: while the
// messaging session is offline, invitations cannot ring; the banner says so and recommends
// signing in again. Black at 0.7 alpha, corners of 6, a white 12 pt text of any number of lines
// 10 inside the left, top and right edges; its height is the text's height at a width of 240
// (rounded up) plus 20. It keeps the origin and width it is given. Main thread only.

#include <QFont>
#include <QRect>
#include <QWidget>

class CLLable;

class TRVIMOffView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMeasureWidth = 240;
    static constexpr int kInset = 10;

    explicit TRVIMOffView(const QRect &frame, QWidget *parent = nullptr);

    CLLable *label() const { return m_label; }
    /// The banner's text (the localised warning).
    static QString text();

    /// The height of `text` wrapped at `width` in `font`, rounded up; 0 for no text.
    static int getStringHeightWithText(const QString &text, const QFont &font, double width);
    /// The same with `lineSpacing` added between lines.
    static int getString(const QString &text, double lineSpacing, const QFont &font, double width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CLLable *m_label = nullptr;
};
