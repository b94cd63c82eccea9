#include "login/TRVSdkAuthWait.h"

#include "core/TRVLoginManager.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"

namespace {
struct Check
{
    std::function<bool()> authorized;
};
Check &check()
{
    static SingletonHolder<Check> holder;
    return holder.get();
}
}  // namespace

bool TRVSdkAuthWait::sdkAuthorized()
{
    if (check().authorized)
        return check().authorized();
    VexoSDKAuthService *auth = VexoSDK::sharedSDK().getAuthService();
    return auth && auth->isAuthorized();
}

void TRVSdkAuthWait::setAuthorizedCheck(std::function<bool()> c) { check().authorized = std::move(c); }

void TRVSdkAuthWait::begin(QObject *page)
{
    TRV_ASSERT_MAIN_THREAD();
    m_page = page;
    // The wait exists before the SDK is started, so a report that comes at once finds it.
    m_wait = std::make_shared<Wait>();  // replaces a pending wait: its continuation never runs
    TRVSDKHelper::sharedHelper().addSDKAuthObserver(page);
    TRVLoginManager::sharedManager().initMeetingSDK();
    TRVLogs::logLevelInfo(QStringLiteral("wait for sdk auth"), TRVLogs::TagSDK);
}

void TRVSdkAuthWait::then(std::function<void()> continuation)
{
    if (!m_wait)
        return;
    m_wait->then = std::move(continuation);
    if (sdkAuthorized())
        release();  // authorised while the record was built
}

bool TRVSdkAuthWait::release()
{
    if (!m_wait)
        return false;
    std::shared_ptr<Wait> wait = std::move(m_wait);
    m_wait.reset();
    Scheduler::instance().async(m_page, [wait] {
        if (wait->then)
            wait->then();
    });
    return true;
}
