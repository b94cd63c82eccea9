#pragma once
// The window that hosts every dialog view: a frameless, translucent window showing the dialog
// view on a white panel with corner radius 4, exactly the dialog view's size, with a border and a
// shadow drawn just inside its edge above the dialog view, movable by dragging its background. Four ways to show it, each with its stop:
//   runNormal()        / stopNormal()     floating above normal windows (stays on top), centred
//   runChild(parent)   / stopNormal()     a child window kept above its parent, centred
//   runChildMask(p)    / stopChildMask()  the same, with the parent's content covered by a
//                                         click-blocking TRVSuperView
//   runModal()         / stopModal()      application-modal; runModal returns after stopModal
// A second run on a visible window only raises it. The window remembers how it was shown: however
// it is closed (a stop, close(), the window manager), the mask is removed, a modal session ends
// and the window leaves its parent. The window is not deleted when closed and can be shown again.
//
// The close box (hidden by default, setShowsCloseButton): the 13 x 13 "window_close" cross 16 in
// from the panel's top and right edges, above the dialog view. A click closes the window as the
// window manager's close does (close(): a close event, then the clean-up above).

#include <QList>
#include <QPointer>
#include <QWidget>

class QEventLoop;
class TRVSuperView;

class KQWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { None, Normal, Child, ChildMask, Modal };

    /// Wraps `contentView` (reparented into the window) and sizes the window to its bounds.
    explicit KQWindow(QWidget *contentView);
    ~KQWindow() override;

    void runNormal();
    void stopNormal();
    /// Attaches to the application's main window (TRVMainWindow), if any.
    void runChild();
    /// Attaches to `parent`, or shows the window unattached when it is null.
    void runChild(QWidget *parent);
    void runChildMask();
    void runChildMask(QWidget *parent);
    void stopChildMask();
    void runModal();
    void stopModal();

    QWidget *alertContentView() const { return m_alertContentView; }
    /// The window's own content view: the white rounded panel holding the dialog view.
    QWidget *panel() const { return m_panel; }
    /// The overlay drawing the window's border and shadow above the dialog view
    /// (TRVDialog::installWindowEdge): a white dialog never melts into a white window under it.
    QWidget *edgeView() const { return m_edge; }
    TRVSuperView *maskView() const;
    Mode mode() const { return m_mode; }
    QWidget *parentWindow() const { return m_parent; }
    /// True once runNormal raised the window above normal and floating windows (window level
    /// 101); kept for later showings, as the level is.
    bool isAboveFloating() const { return m_aboveFloating; }
    bool isInModalSession() const { return m_loop != nullptr; }

    /// Controls of the parent that a child window shown after this never meets, not even by
    /// covering them wholly (as it may any other control): the page's next step, say.
    void setKeepsInView(const QList<QWidget *> &controls);

    void setShowsCloseButton(bool shows);
    bool showsCloseButton() const { return m_closeButton != nullptr && !m_closeButton->isHidden(); }
    /// The close box, or null while it was never shown.
    QWidget *closeButton() const { return m_closeButton; }

    static constexpr double kCornerRadius = 4.0;

protected:
    void hideEvent(QHideEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setupUI();
    bool raiseIfVisible();
    void applyFlags(bool child);
    void attachTo(QWidget *parent);
    void detach();
    void removeMask();
    void centreOnScreen();
    /// A child window over its parent never cuts one of the parent's controls in half (those it
    /// sees: not those under an opaque page above them) and never meets one kept in view: moved
    /// up or down to the nearest place that fits on the screen; centred when there is none.
    void keepClearOfParentControls();
    void showAndCentre();

    QPointer<QWidget> m_alertContentView;
    QWidget *m_panel = nullptr;
    QPointer<TRVSuperView> m_maskView;
    QList<QPointer<QWidget>> m_keepInView;
    QPointer<QWidget> m_parent;
    QPoint m_parentPos;
    Mode m_mode = Mode::None;
    bool m_aboveFloating = false;
    QEventLoop *m_loop = nullptr;
    QWidget *m_closeButton = nullptr;
    QWidget *m_edge = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
