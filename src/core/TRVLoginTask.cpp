// The sign-in request in flight, stopped on its own (the overlay's cancel).

#include "core/TRVLoginManager.h"

#include "platform/TRVLogs.h"

bool TRVLoginManager::cancelLoginTask()
{
    TRV_ASSERT_MAIN_THREAD();
    m_signInUnderWay = false;  // its result, if any, is dropped
    std::function<void()> cancel = std::move(m_loginTaskCancel);
    m_loginTaskCancel = nullptr;
    if (!cancel) {
        TRVLogs::logLevelInfo(QStringLiteral("cancelLoginTask: no sign-in request in flight"), TRVLogs::TagUserRecord);
        return false;
    }
    TRVLogs::logLevelInfo(QStringLiteral("cancelLoginTask: stopping the sign-in request"), TRVLogs::TagUserRecord);
    // The stop may complete the request's failure block at once: run it after our caller.
    Scheduler::instance().async(this, std::move(cancel));
    return true;
}
