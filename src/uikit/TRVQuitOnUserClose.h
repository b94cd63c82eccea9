#pragma once
// The one rule by which closing a top-level window ends the application: a window marked with
// quitOnUserClose() ends it when the user closes it (its title-bar close button or the window
// manager: a close event that comes from the window system), through QCoreApplication::quit(),
// exit status 0, so the event loop returns normally and logs flush. Closing the same window from
// code (QWidget::close(): a window swap, a page's own close action) never ends the application.
//
// The rule does not depend on the window's title or on what is shown inside it (pages presented
// over its content make no difference). Qt's own "quit when the last window closes" must be off
// (QGuiApplication::setQuitOnLastWindowClosed(false)), so that this rule alone decides.
//
// Main thread only. The quit step can be replaced (tests record it instead of quitting).

#include <QObject>

#include <functional>

class QWidget;

class TRVQuitOnUserClose : public QObject
{
    Q_OBJECT
public:
    using Quitter = std::function<void()>;

    /// Marks `window` (a top-level widget): a user close that the window accepts ends the
    /// application. Marking twice changes nothing; the mark goes away with the window.
    static void quitOnUserClose(QWidget *window);
    static bool isMarked(const QWidget *window);

    /// Ends the application: logs the reason, then the quit step (QCoreApplication::quit()).
    static void quit(const QString &reason);

    /// Replaces the quit step; an empty one restores QCoreApplication::quit(). Tests only.
    static void setQuitterForTesting(Quitter quitter);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit TRVQuitOnUserClose(QWidget *window);
    bool m_userClosing = false;
};
