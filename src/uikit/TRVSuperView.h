#pragma once
// A view that swallows every mouse, wheel, key, tablet, gesture and touch event that reaches
// it, so nothing behind it (or above it in the parent chain) receives them. Widgets placed on it
// still get their own events. Root of pop-ups and cards, and the click-blocking mask of
// KQWindow::runChildMask.

#include <QWidget>

class TRVSuperView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVSuperView(QWidget *parent = nullptr);
    explicit TRVSuperView(const QRect &frame, QWidget *parent = nullptr);

    /// Whether `type` is one of the input events this view swallows.
    static bool swallows(int type);

protected:
    bool event(QEvent *e) override;
};
