#pragma once
// Helpers for UI tests: real hit-tested clicks through the window system, and a log catcher.

#include "LogCapture.h"
#include "platform/FileLogger.h"

#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <mutex>

namespace UiTest {

/// An underline view as the sign-in pages have: answers setHighlighted and setNormal.
class Underline : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool highlighted = false;
    Q_INVOKABLE void setHighlighted() { highlighted = true; }
    Q_INVOKABLE void setNormal() { highlighted = false; }
};

/// Shows `w` as a real window of the (offscreen) platform, so clicks reach it through the window
/// system, and processes events.
inline void showOffscreen(QWidget *w)
{
    w->show();
    QCoreApplication::processEvents();
}

/// Clicks at `pos` (in `topLevel`'s coordinates) through the window system, so the widget under
/// the point is found by hit-testing, as for a real click.
inline void clickAt(QWidget *topLevel, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow *win = topLevel->window()->windowHandle();
    const QPoint inWindow = topLevel->mapTo(topLevel->window(), pos);
    QTest::mouseClick(win, button, Qt::NoModifier, inWindow);
    QCoreApplication::processEvents();
}

inline void pressAt(QWidget *topLevel, QPoint pos)
{
    QTest::mousePress(topLevel->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      topLevel->mapTo(topLevel->window(), pos));
}

inline void releaseAt(QWidget *topLevel, QPoint pos)
{
    QTest::mouseRelease(topLevel->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        topLevel->mapTo(topLevel->window(), pos));
}

/// Collects the lines written to LogHub (tests/support/LogCapture.h).
using LogCatcher = ::LogCatcher;

}  // namespace UiTest
