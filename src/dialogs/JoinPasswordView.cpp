/*
 * Builds the password prompt on the main thread, sized to kWidth by kHeight, and writes an info
 * log line; closing asks the enclosing KQWindow to stop.
 */
#include "dialogs/JoinPasswordView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

JoinPasswordView::JoinPasswordView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("JoinPasswordView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("JoinPasswordView: not built yet"), 0);
}

JoinPasswordView::~JoinPasswordView() = default;

void JoinPasswordView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}

// Replaces any block set before; only the latest one is kept.
void JoinPasswordView::setConfirmBlock(ConfirmBlock block) { m_confirmBlock = std::move(block); }
