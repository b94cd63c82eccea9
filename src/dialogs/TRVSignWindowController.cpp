#include "dialogs/TRVSignWindowController.h"

#include "core/TRVMessageMeeting.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/CTBaseButton.h"

TRVSignWindowController::TRVSignWindowController()
{
    TRV_ASSERT_MAIN_THREAD();
    auto *window = new QWidget;
    window->resize(320, 140);
    m_signBtn = new CTBaseButton(window);
    setWindow(window);
    TRVLogs::logLevelInfo(QStringLiteral("TRVSignWindowController: not built yet"), 0);
}

TRVSignWindowController::~TRVSignWindowController() = default;

void TRVSignWindowController::setSignModel(std::shared_ptr<TRVMessageMeeting> model) { m_signModel = std::move(model); }

void TRVSignWindowController::setSignTime(qint64 seconds) { m_signTime = seconds; }

void TRVSignWindowController::showWindow() { TRVBaseWindowController::showWindow(); }
