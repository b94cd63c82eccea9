#pragma once
// The first paint of a window, for start-up measurement (bench/startup.sh, the start-up trace):
// calls back once, right after the window's first frame has been painted and flushed.
//
// Qt paints a top-level widget and flushes its backing store inside one event: an expose of its
// native window or an update request (to the widget or to its native window). The probe delivers
// such an event itself, straight to the receiver's own handler (the event filters after it are not
// asked for that one event), and calls back when the handler returns having painted the window.
// Once it has called back it takes itself away and asks nothing more.
//
// Only Qt is used here, so that the bare reference program of the benchmark marks its first paint
// with the same code as the client.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

class TRVFirstPaint : public QObject
{
public:
    /// Watches `window` (a top-level widget, already shown) until its first paint, then calls `then`
    /// once. The probe belongs to the window: a window closed before it is painted calls nothing.
    static void watch(QWidget *window, std::function<void()> then)
    {
        if (window && then)
            new TRVFirstPaint(window, std::move(then));
    }

private:
    TRVFirstPaint(QWidget *window, std::function<void()> then) : QObject(window), m_widget(window), m_then(std::move(then))
    {
        m_widget->installEventFilter(this);
        m_native = m_widget->windowHandle();
        if (m_native)
            m_native->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_then)
            return false;
        const QEvent::Type type = event->type();
        if (watched == m_widget && type == QEvent::Paint) {
            m_painted = true;
            return false;
        }
        const bool paints = (watched == m_widget && type == QEvent::UpdateRequest) ||
                            (watched == m_native && (type == QEvent::Expose || type == QEvent::UpdateRequest));
        if (!paints || m_delivering)
            return false;
        m_delivering = true;
        watched->event(event);
        m_delivering = false;
        if (m_painted) {
            m_widget->removeEventFilter(this);
            if (m_native)
                m_native->removeEventFilter(this);
            std::function<void()> then = std::exchange(m_then, nullptr);
            deleteLater();
            then();
        }
        return true;
    }

    QWidget *m_widget;
    QPointer<QWindow> m_native;
    std::function<void()> m_then;
    bool m_painted = false;
    bool m_delivering = false;
};
