/*
 * Builds the end-meeting question view on the main thread, sized to kWidth by kHeight, and writes
 * an info log line; closing asks the enclosing KQWindow to stop.
 */
#include "dialogs/EndMeetingView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

EndMeetingView::EndMeetingView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("EndMeetingView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("EndMeetingView: not built yet"), 0);
}

EndMeetingView::~EndMeetingView() = default;

void EndMeetingView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}
