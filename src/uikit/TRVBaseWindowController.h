#pragma once
// Base classes of the client's windows and pop-ups.
//
// TRVBaseWindowController owns its window, watches it, keeps itself alive while the window is
// open (even when its creator drops it) and runs its close handler when the window closes.
// Controllers are shared objects: make them with create<T>(...). The self-reference ends right
// after the close handler, on the next turn of the main queue, so a window is never deleted
// inside its own close event.
//
// Ownership of the self-reference: it is held by one process-wide list of open controllers, never
// by a queued task (the task that lets go names the controller as its guard and owns nothing).
// A queued task that owned a window would be destroyed by QApplication's own tear-down, inside a
// lock that deleting a widget takes again. releaseAll() drops every self-reference at once: the
// application's way out calls it before the application object goes.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TRVBaseWindowController : public QObject, public std::enable_shared_from_this<TRVBaseWindowController>
{
    Q_OBJECT
public:
    using CloseHandler = std::function<void(QEvent *closeEvent)>;

    template <typename T, typename... Args>
    static std::shared_ptr<T> create(Args &&...args)
    {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
    }

    ~TRVBaseWindowController() override;

    /// Takes ownership of `window` and "loads" it: windowDidLoad() runs.
    void setWindow(QWidget *window);
    QWidget *window() const { return m_window; }
    void showWindow();
    void close();

    void onPressClose(CloseHandler handler) { m_cancleBlock = std::move(handler); }
    bool isRetainingSelf() const;

    /// Lets go of every controller that keeps itself alive (open windows and those closing), newest
    /// first; a controller that nothing else holds is destroyed with its window. Main thread only.
    static void releaseAll();
    /// How many controllers keep themselves alive now.
    static int retainedCount();

    /// Room kept for the window manager's title bar when a window is fitted to a screen.
    static constexpr int kFrameAllowance = 40;
    /// A window's size for `content` on a screen with `available` room (its available area):
    /// the content's own size when it fits with a title bar, else shrunk to the room.
    static QSize fittedSize(const QSize &content, const QSize &available);
    /// The same on the primary screen.
    static QSize fittedToScreen(const QSize &content);

protected:
    TRVBaseWindowController() = default;
    virtual void windowDidLoad();
    virtual void windowWillClose(QEvent *closeEvent);
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void _addDelegate();
    void retainSelf();
    void releaseSelfLater();

    QPointer<QWidget> m_window;
    CloseHandler m_cancleBlock;
    bool m_closing = false;
};

/// A pop-up whose root is a TRVSuperView with the rounded panel look.
class TRVBasePopController : public QObject
{
    Q_OBJECT
public:
    explicit TRVBasePopController(QWidget *loadedView = nullptr, QObject *parent = nullptr);
    ~TRVBasePopController() override;
    QWidget *view() const { return m_view; }
    /// Adds `v` centred horizontally and 30 points above the vertical middle; size unchanged.
    /// Without a loaded view the panel's shadow is drawn around `v` (the root is clear).
    void addActionView(QWidget *v);

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_loadedView;
};

/// A window moved by dragging anywhere in it, never above the top of the visible screen area.
class TRVCustomWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TRVCustomWindow(QWidget *parent = nullptr);
    QPoint initialLocation() const { return m_initialLocation; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QPoint m_initialLocation;
};

/// An empty container that hosts child views (the tab bar's pages).
class TRVParentViewController : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
