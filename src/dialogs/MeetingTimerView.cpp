#include "dialogs/MeetingTimerView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

MeetingTimerView::MeetingTimerView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("MeetingTimerView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("MeetingTimerView: not built yet"), 0);
}

MeetingTimerView::~MeetingTimerView() = default;

void MeetingTimerView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}
