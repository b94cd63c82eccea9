/*
 * Builds the enterprise-only join notice on the main thread, sized to kWidth by kHeight, and
 * writes an info log line; closing asks the enclosing KQWindow to stop.
 */
#include "dialogs/GroupJoinView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

GroupJoinView::GroupJoinView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("GroupJoinView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("GroupJoinView: not built yet"), 0);
}

GroupJoinView::~GroupJoinView() = default;

void GroupJoinView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}
