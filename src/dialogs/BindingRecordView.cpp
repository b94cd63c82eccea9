/*
 * Builds a widget with a fixed size and object name, and logs that it is not built yet;
 * closeWindow stops its KQWindow, and the stored confirm block is not run by this code.
 */
#include "dialogs/BindingRecordView.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQWindow.h"

BindingRecordView::BindingRecordView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("BindingRecordView"));
    resize(kWidth, kHeight);
    TRVLogs::logLevelInfo(QStringLiteral("BindingRecordView: not built yet"), 0);
}

BindingRecordView::~BindingRecordView() = default;

void BindingRecordView::closeWindow()
{
    // Outside a KQWindow the cast yields null and the call does nothing.
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
}

void BindingRecordView::setConfirmBlock(std::function<void()> block) { m_confirmBlock = std::move(block); }
