/*
 * Keeps one process-wide reachability monitor that sign-in presenters read. Once started, the
 * monitor polls the injected source (else TRVCkeckNetWork) on the main queue. It stores 0 or 2 and
 * signals only when the value changes. A presenter's constructor starts it, and
 * fetchNetworkIsReachable checks at once while the status is still -1.
 */
#include "core/TRVLoginPresenter.h"

#include "core/TRVCkeckNetWork.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"

namespace {
struct PresenterSource
{
    std::function<bool()> reachable;
};
PresenterSource &source()
{
    static SingletonHolder<PresenterSource> holder;
    return holder.get();
}
}  // namespace

TRVReachabilityMonitor &TRVReachabilityMonitor::shared()
{
    static SingletonHolder<TRVReachabilityMonitor> holder;
    return holder.get();
}

void TRVReachabilityMonitor::setSource(std::function<bool()> s) { source().reachable = std::move(s); }

void TRVReachabilityMonitor::start()
{
    TRV_ASSERT_MAIN_THREAD();
    // A second start would add a second repeating check; the flag keeps exactly one.
    if (m_started)
        return;
    m_started = true;
    // The first check runs on the next turn of the main queue, not inside start; then one runs
    // every kIntervalMs.
    Scheduler::instance().async(this, [this] { checkNow(); });
    Scheduler::instance().every(kIntervalMs, this, [this] { checkNow(); });
}

int TRVReachabilityMonitor::checkNow()
{
    // An empty source function falls back to the interface check, which is why setSource(nullptr)
    // restores it.
    const bool up = source().reachable ? source().reachable() : TRVCkeckNetWork::isAvailableNetworkType();
    const int was = m_status;
    m_status = up ? 2 : 0;
    if (m_status != was)
        emit statusChanged(m_status);
    return m_status;
}

TRVLoginPresenter::TRVLoginPresenter() { TRVReachabilityMonitor::shared().start(); }

bool TRVLoginPresenter::fetchNetworkIsReachable()
{
    TRVReachabilityMonitor &m = TRVReachabilityMonitor::shared();
    status = m.status() < 0 ? m.checkNow() : m.status();
    return status == 1 || status == 2;
}
