/*
 * Marks a window by giving it a named child object that filters the window's Close, Show and Hide
 * events. A spontaneous Close, followed by the Hide that an accepted close brings, calls quit.
 * quit logs and then runs the quit step kept in a process-wide singleton. A second mark is refused
 * by looking for that named direct child.
 */
#include "uikit/TRVQuitOnUserClose.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

namespace {
const char kMarkName[] = "trv_quitOnUserClose";

struct QuitState
{
    TRVQuitOnUserClose::Quitter quitter;
};

QuitState &quitState()
{
    static SingletonHolder<QuitState> holder;
    return holder.get();
}
}  // namespace

TRVQuitOnUserClose::TRVQuitOnUserClose(QWidget *window) : QObject(window)
{
    setObjectName(QLatin1String(kMarkName));
    window->installEventFilter(this);
}

void TRVQuitOnUserClose::quitOnUserClose(QWidget *window)
{
    TRV_ASSERT_MAIN_THREAD();
    // A null window or one already marked gets no second filter, so one accepted user close calls
    // quit once.
    if (!window || isMarked(window))
        return;
    new TRVQuitOnUserClose(window);
}

bool TRVQuitOnUserClose::isMarked(const QWidget *window)
{
    return window && window->findChild<TRVQuitOnUserClose *>(QLatin1String(kMarkName), Qt::FindDirectChildrenOnly);
}

void TRVQuitOnUserClose::quit(const QString &reason)
{
    TRV_ASSERT_MAIN_THREAD();
    TRVLogs::logLevelInfo(QStringLiteral("application ends: ") + reason, TRVLogs::TagStartup);
    // An empty quitter, whether the default or one reset by tests, falls through to
    // QCoreApplication::quit().
    if (quitState().quitter)
        quitState().quitter();
    else
        QCoreApplication::quit();
}

void TRVQuitOnUserClose::setQuitterForTesting(Quitter quitter) { quitState().quitter = std::move(quitter); }

bool TRVQuitOnUserClose::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != parent())
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::Close:
        // A close from the window system is the user's; one from code is not. Whether the window
        // accepted it shows by the Hide that follows (an ignored close hides nothing).
        m_userClosing = e->spontaneous();
        break;
    // Showing again clears a close that the window ignored, so a later Hide from code does not
    // quit.
    case QEvent::Show:
        m_userClosing = false;
        break;
    case QEvent::Hide:
        if (m_userClosing) {
            // Cleared before quitting, so a further Hide cannot quit a second time for the same
            // close.
            m_userClosing = false;
            quit(QStringLiteral("the user closed \"%1\"").arg(static_cast<QWidget *>(watched)->windowTitle()));
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
