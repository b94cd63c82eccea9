#include "dialogs/PremeetingView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

PremeetingView::PremeetingView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("PremeetingView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("PremeetingView: not built yet"), 0);
}

PremeetingView::~PremeetingView() = default;

void PremeetingView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}
