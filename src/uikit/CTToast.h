#pragma once
// Toasts: a short text shown over the main window for 2 s and then faded out over 2 s. Any
// subsystem calls CTToast::toast(text) on the main thread; nothing else is needed. The toast
// never takes clicks: what lies under it keeps working while it is shown.
//
// CTToastWindow is the floating form: a window of its own, centred on the screen under the mouse
// pointer, dismissed 5 s after it appears (then faded out over 2 s).

#include "uikit/TRVAnimator.h"

#include <QLabel>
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
    /// Shows `text` over the application's main window (TRVMainWindow). Without a main window, or
    /// with one of zero size, only an error line is logged.
    static void toast(const QString &text);

    CTToast(const QRect &frame, const QString &text, QWidget *parent = nullptr);

    CTToastLabel *contentLabel() const { return m_contentLabel; }
    /// The fade's current opacity (1 until the fade starts).
    double fadeOpacity() const { return m_opacity; }
    bool isDismissing() const { return m_fade.isRunning(); }

    static constexpr qint64 kVisibleMs = 2000;
    static constexpr qint64 kFadeMs = 2000;
    static constexpr quint64 kLogTag = 8192;

    void dismiss();

private:
    void config(const QString &text);

    CTToastLabel *m_contentLabel = nullptr;
    TRVAnimator m_fade;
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

/// Shows `text` in a floating toast window of its own, centred on the screen.
void toastString(const QString &text);
