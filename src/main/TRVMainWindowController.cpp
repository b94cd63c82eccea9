#include "main/TRVMainWindowController.h"

#include "main/AppDelegate.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVProxy.h"
#include "core/ToastSink.h"

#include "platform/Bundle.h"
#include "platform/TRVLogs.h"

#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVMainWindow.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString text(const char *key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }
}  // namespace

TRVMainWindowController *TRVMainWindowController::windowControllerWithCustomWindow()
{
    auto *window = new TRVCustomWindow;
    window->setObjectName(QStringLiteral("TRVMainWindow"));
    window->setWindowTitle(QString());
    window->setMinimumSize(930, 620);
    window->resize(930, 620);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *controller = new TRVMainWindowController(window);
    controller->setParent(window);
    TRVMainWindow::setMainWindow(window);
    return controller;
}

TRVMainWindowController::TRVMainWindowController(QWidget *window) : m_window(window)
{
    TRVLoginManager::sharedManager().addLoginObserver(this);
    if (window)
        window->installEventFilter(this);
}

bool TRVMainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // windowShouldClose: the user's close only hides the main window (a second launch or the
    // tray brings it back); close() from the program goes through.
    if (watched == m_window && event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        m_window->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

TRVMainWindowController::~TRVMainWindowController()
{
    TRVLoginManager::sharedManager().removeLoginObserver(this);
}

void TRVMainWindowController::onLogoutSuccess()
{
    HostStorage::setHasLogined(false);
    AppDelegate &app = AppDelegate::shared();
    if (m_window)
        m_window->close();
    if (QWidget *current = app.currentWindow())
        current->close();
    if (QWidget *signIn = app.newSignInWindow())
        app.creatWindow(signIn);
    else
        TRVLogs::logLevelError(QStringLiteral("no sign-in window is available yet"), TRVLogs::TagStartup);
    SingleInstance::sharedInstance().removeObserver(this);
    TRVLoginManager::sharedManager().setHasToken(false);
}

QString TRVMainWindowController::timeWillOutText(qint64 time)
{
    QString format = text("CanMeetingCount%d");
    return format.replace(QStringLiteral("%d"), QString::number(qMax<qint64>(0, time)));
}

QMessageBox *TRVMainWindowController::makeTimeoutAlert(QWidget *parent)
{
    auto *alert = new QMessageBox(parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(text("Warning"));
    alert->setText(text("Warning"));
    alert->setInformativeText(text("LimitUser"));
    alert->addButton(text("Ok"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    return alert;
}

void TRVMainWindowController::onTrialUserTimeChange(qint64 type, qint64 time)
{
    if (type == 1) {
        TRVLogs::logLevelInfo(QStringLiteral("TrailUer_Timeout"), TRVLogs::TagUserRecord);
        if (m_alert)
            return;  // one alert at a time
        m_alert = makeTimeoutAlert(m_window);
        // Modal to the main window without a nested event loop in the observer call.
        m_alert->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
        m_alert->open();
    } else if (type == 0) {
        TRVLogs::logLevelInfo(QStringLiteral("TrailUer_TimeWillOut"), TRVLogs::TagUserRecord);
        ToastSink::show(timeWillOutText(time));
    }
}
