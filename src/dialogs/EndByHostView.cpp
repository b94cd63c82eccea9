/*
 * Builds the host-ended notice on the main thread, sized to kWidth by kHeight, and writes an info
 * log line; closing asks the enclosing KQWindow to stop.
 */
#include "dialogs/EndByHostView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

EndByHostView::EndByHostView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("EndByHostView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("EndByHostView: not built yet"), 0);
}

EndByHostView::~EndByHostView() = default;

void EndByHostView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}
