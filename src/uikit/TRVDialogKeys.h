#pragma once
// The keys of a dialog, a panel or an overlay: Return and Enter click its default button, Esc runs
// its cancel. The one way a view of the client answers these keys.
//
// The keys count while `view` is visible and the key goes to a widget of `view`'s window: for a
// window, anywhere in it; for a view inside a window (an overlay, a pushed page), anywhere in the
// window too, as the view covers what is under it. They do not count while a page is presented
// over `view` or a child window of `view`'s window is open (that one answers them). The view that
// installed its keys last wins where two would answer (an overlay over a pushed page). A default
// button that is hidden or disabled is not clicked; the key then goes on as usual.
//
// Main thread only. The keys go with the view.

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QWidget;

class TRVDialogKeys : public QObject
{
    Q_OBJECT
public:
    /// Return/Enter click `defaultButton` (may be null: no Return), Esc runs `cancel` (may be
    /// empty: no Esc).
    static TRVDialogKeys *install(QWidget *view, QAbstractButton *defaultButton, std::function<void()> cancel);
    /// The same for a view whose default button changes: `defaultButton` names it at key time.
    static TRVDialogKeys *install(QWidget *view, std::function<QAbstractButton *()> defaultButton,
                                  std::function<void()> cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    TRVDialogKeys(QWidget *view, std::function<QAbstractButton *()> defaultButton, std::function<void()> cancel);
    bool answers(QObject *watched, int key) const;

    QPointer<QWidget> m_view;
    std::function<QAbstractButton *()> m_default;
    std::function<void()> m_cancel;
};
