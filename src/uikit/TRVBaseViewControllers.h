#pragma once
// View controllers whose views are built in code: the base controller with its tab bar and
// content areas and window actions, the view-controller form of the alert interface (it keeps
// what it is given and lays a dimming layer over its view), and the controller that shows one
// web view.
//
// Each is its own view (a QWidget), as TRVParentViewController is; the view exists from
// construction on, so construction is the view's loading.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class TRVSuperView;

/// Base controller of a window with a tab bar (left column) and a content area beside it.
class TRVBaseViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTabbarWidth = 72;

    explicit TRVBaseViewController(QWidget *parent = nullptr);
    ~TRVBaseViewController() override;  // logs "dealloc"

    QWidget *contentView() const { return m_contentView; }
    QWidget *tabbarView() const { return m_tabbarView; }

    /// Logs "windowClose" and closes the window this controller is shown in (or, when it is not
    /// in a window of its own, the application's first visible window).
    void windowClose(QObject *sender = nullptr);
    /// Logs "windowMinimize" only.
    void windowMinimize(QObject *sender = nullptr);

protected:
    /// Each time the view appears: the tab bar's layer on with a white background.
    virtual void viewDidAppear();
    void showEvent(QShowEvent *e) override;

private:
    QPointer<QWidget> m_contentView;
    QPointer<QWidget> m_tabbarView;
};

/// The view-controller form of the alert interface. It stores title, message, actions, content
/// view and close handler; it shows none of them and builds no buttons. Its view is covered by a
/// dimming TRVSuperView (black at alpha 0.5) pinned to all four edges, which swallows input.
class TRVNewBaseViewController : public QWidget
{
    Q_OBJECT
public:
    /// An action of the alert; kept only.
    using Action = std::shared_ptr<QObject>;
    using CloseHandler = std::function<void()>;

    explicit TRVNewBaseViewController(QWidget *parent = nullptr);
    /// A new controller (owned by the caller) with the two texts stored.
    static TRVNewBaseViewController *alertControllerWithTitle(const QString &title, const QString &message);

    void addAction(Action action);
    /// Stores `view` as the content view; a null view changes nothing.
    void addActionView(QWidget *view);
    void onPressClose(CloseHandler handler) { cancleBlock = std::move(handler); }

    QString trvtitle;
    QString trvmessage;
    QPointer<QAbstractButton> closeButton;
    QPointer<QAbstractButton> ensureButton;
    QPointer<QAbstractButton> cancelButton;
    bool enableClose = false;
    bool enableDismiss = false;
    bool isForce = false;
    CloseHandler cancleBlock;

    TRVSuperView *seperatView() const { return m_seperatView; }
    const QList<Action> &actions() const { return m_actions; }
    const QList<QPointer<QAbstractButton>> &buttons() const { return m_buttons; }
    QWidget *contentSubview() const { return m_contentSubview; }

private:
    TRVSuperView *m_seperatView = nullptr;
    QList<Action> m_actions;
    QList<QPointer<QAbstractButton>> m_buttons;
    QPointer<QWidget> m_contentSubview;
};
