/*
 * Builds the meeting-information panel on the main thread and writes an info log line; kHeight is
 * 0, so the resize leaves it 300 wide and zero high until resized again.
 */
#include "dialogs/MeetingInfoView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

MeetingInfoView::MeetingInfoView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("MeetingInfoView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("MeetingInfoView: not built yet"), 0);
}

MeetingInfoView::~MeetingInfoView() = default;

void MeetingInfoView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}
