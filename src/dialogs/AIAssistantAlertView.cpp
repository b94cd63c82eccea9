/*
 * Builds a widget with a fixed size and object name, and logs that the view is not built yet; the
 * confirm and cancel blocks are only stored, and nothing here calls them.
 */
#include "dialogs/AIAssistantAlertView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

AIAssistantAlertView::AIAssistantAlertView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("AIAssistantAlertView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("AIAssistantAlertView: not built yet"), 0);
}

AIAssistantAlertView::~AIAssistantAlertView() = default;

void AIAssistantAlertView::closeWindow()
{
    // window() gives the top-level widget; when that is not a KQWindow, nothing is stopped.
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}

void AIAssistantAlertView::setConfirmBlock(std::function<void()> block) { m_confirmBlock = std::move(block); }
void AIAssistantAlertView::setCancelBlock(std::function<void()> block) { m_cancelBlock = std::move(block); }
