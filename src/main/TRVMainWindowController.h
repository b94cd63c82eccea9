#pragma once
// The main window's controller, as the session sees it: an observer of the session manager
// (sign-out and free-plan time events). The main window's pages and the rest of its behaviour
// are added by the main-window work.

#include "core/TRVLoginDelegate.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QMessageBox;

class TRVMainWindowController : public QObject, public TRVLoginDelegate
{
    Q_OBJECT
public:
    /// Builds the main window (a TRVCustomWindow, minimum 930 x 620) with its controller, which
    /// the window owns. Closing the window by the user only hides it; the program's close()
    /// (sign-out) really closes it.
    static TRVMainWindowController *windowControllerWithCustomWindow();

    /// Registers with the session manager as an observer. `window` is the main window.
    explicit TRVMainWindowController(QWidget *window);
    ~TRVMainWindowController() override;

    QWidget *window() const { return m_window.data(); }

    /// The sign-out has completed: has-signed-in flag off, the main window and the current
    /// window closed, a new sign-in window opened, off the observer registry, hasToken off.
    void onLogoutSuccess() override;
    /// Type 1: the free-plan time is used up (modal alert); type 0: a short notice of the
    /// minutes left (a negative value shown as 0).
    void onTrialUserTimeChange(qint64 type, qint64 time) override;

    /// The alert shown for type 1 (null before it was shown or once closed).
    QMessageBox *timeoutAlert() const { return m_alert.data(); }
    /// The text of the type-0 notice for a value.
    static QString timeWillOutText(qint64 time);
    /// Builds the type-1 alert (not shown).
    static QMessageBox *makeTimeoutAlert(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_alert;
};
