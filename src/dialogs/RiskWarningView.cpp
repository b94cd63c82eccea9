#include "dialogs/RiskWarningView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

RiskWarningView::RiskWarningView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("RiskWarningView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("RiskWarningView: not built yet"), 0);
}

RiskWarningView::~RiskWarningView() = default;

void RiskWarningView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}
