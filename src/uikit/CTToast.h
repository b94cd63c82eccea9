#pragma once
// Toasts: a short text shown over the main window for 2 s and then faded out over 2 s. Any
// subsystem calls CTToast::toast(text) on the main thread; nothing else is needed. The toast
// never takes clicks: what lies under it keeps working while it is shown.
//
// Where it shows: over the window in front that can be main (TRVMainWindow::frontMainWindow),
// its box in the part of that window no panel covers (the transcription panel beside the
// meeting window, a dialog over the main window), nearest the window's centre; centred when no
// free part holds it. A toast outlives the window it was raised over: when that window hides or
// closes before the toast's time is up (the meeting window that closes right after "ended by the
// host"), the toast moves, with the time it has left, to the window then in front, and goes
// with its window only when no other is shown.
//
// At most kMaxShownPerWindow (3) toasts live over one window: one more takes the place of the
// oldest there, which goes at once, without its fade. A page's loop of 300 toasts made 300
// window-sized toasts fading at once (12.6 s of main-thread time in their fade steps). The bound is
// per window, not per process: the window in front changes, and a toast over one window never
// pushes out the one the user reads over another.
//
// CTToastWindow is the floating form: a window of its own, centred on the screen under the mouse
// pointer, dismissed 5 s after it appears (then faded out over 2 s). At most kMaxShown (3) are
// shown at a time (process-wide: they all lie centred on one screen), bounded the same way.

#include "uikit/TRVAnimator.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

/// The text cell of a toast: text drawn vertically centred in its box.
class CTToastTextCell
{
public:
    /// `bounds` narrowed to `textHeight` and moved down by half the height saved; unchanged when
    /// the text is as high as the rectangle or higher.
    static QRectF drawingRectForBounds(const QRectF &bounds, double textHeight);
};

/// The box of a toast: the text on a rounded translucent background.
class CTToastLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CTToastLabel(const QString &text, QWidget *parent = nullptr);
    double cornerRadius() const { return m_radius; }
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    double m_radius = 8.0;
};

class CTToast : public QWidget
{
    Q_OBJECT
public:
    /// Shows `text` (bounded, shownText) over the application's main window (TRVMainWindow).
    /// Without a main window, or with one of zero size, only an error line is logged.
    static void toast(const QString &text);

    CTToast(const QRect &frame, const QString &text, QWidget *parent = nullptr);
    ~CTToast() override;

    /// The toasts alive over `window` (in its content view), oldest first.
    static QList<CTToast *> toastsOver(const QWidget *window);

    CTToastLabel *contentLabel() const { return m_contentLabel; }
    /// The window the toast is shown over now.
    QWidget *hostWindow() const { return m_host; }
    /// Where a box of `box` size goes inside `area` (both in one coordinate system) so that it
    /// overlaps none of `panels`: the place nearest the area's centre, `margin` in from the
    /// area's edges and the panels' sides; centred in `area` when no free place holds it.
    static QRect freePlace(const QRect &area, const QSize &box, const QList<QRect> &panels, int margin = 10);
    /// The fade's current opacity (1 until the fade starts).
    double fadeOpacity() const { return m_opacity; }
    bool isDismissing() const { return m_fade.isRunning(); }

    static constexpr qint64 kVisibleMs = 2000;
    static constexpr qint64 kFadeMs = 2000;
    static constexpr quint64 kLogTag = 8192;
    /// At most this many toasts live over one window: one more (a new toast, or one that moves
    /// on to the window) takes the place of the oldest there, which goes at once, without its fade.
    static constexpr int kMaxShownPerWindow = 3;

    /// A toast lays out at most this many UTF-16 units of its text, in at most kMaxTextLines lines
    /// (a toast is a sentence or two; a page's or the service's text of 1 MB held the main thread
    /// for 15 s in layout).
    static constexpr int kMaxTextLength = 500;
    static constexpr int kMaxTextLines = 10;
    /// The text a toast shows for `text` (toasts and toast windows alike): bounded as above
    /// (StringValidate::boundedText) and, when something was cut, ending in "…". A text within
    /// the bounds is shown as it is. A caller that puts outside text before its own words bounds
    /// that part with a smaller `maxLength`, so the cut never takes its words.
    static QString shownText(const QString &text, int maxLength = kMaxTextLength);

    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void config(const QString &text);
    /// Lays the toast over `window` (its content view the parent, as large as its frame) with the
    /// box in the window's free part, and follows the window's hiding from then on.
    void placeOver(QWidget *window);
    /// The host window hid: on to the window in front now, if another is shown.
    void moveOn();

    CTToastLabel *m_contentLabel = nullptr;
    QPointer<QWidget> m_host;
    TRVAnimator m_fade;
    Scheduler::TaskId m_dismissTask = 0;
    double m_opacity = 1.0;
};

/// The floating toast window (the package behind toastString()).
class CTToastWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CTToastWindow(const QString &text);
    ~CTToastWindow() override;

    /// Makes and shows a toast window for `text`.
    static CTToastWindow *show(const QString &text);
    /// The toast windows currently shown.
    static QList<CTToastWindow *> shownToasts();

    /// At most this many toast windows are shown at a time (all centred on the screen, one over
    /// another): one more takes the place of the oldest, which closes at once, without its fade.
    static constexpr int kMaxShown = 3;
    static constexpr qint64 kDismissAfterMs = 5000;
    static constexpr qint64 kAnimationMs = 2000;
    static constexpr int kMaxWidth = 360;
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 50;

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void fadeOutAndClose();

    QString m_text;
    TRVAnimator m_fade;
    Scheduler::TaskId m_dismissTask = 0;
};

/// Shows `text` (bounded as a toast's, CTToast::shownText) in a floating toast window of its own,
/// centred on the screen.
void toastString(const QString &text);
