#pragma once
// The sign-in pages' reachability check. Every presenter reads one process-wide monitor built on
// TRVCkeckNetWork: it starts "unknown" (-1), checks the interfaces on the next turn of the main
// queue and then every few seconds (0 not reachable, 2 reachable; the Linux client does not tell
// WWAN from Wi-Fi). A question asked while the status is still unknown checks at once instead of
// answering "not reachable". Main thread only.

#include <QObject>

#include <functional>

class TRVReachabilityMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kIntervalMs = 5000;
    static TRVReachabilityMonitor &shared();
    /// Starts the periodic check (once).
    void start();
    /// -1 unknown, 0 not reachable, 1 WWAN, 2 Wi-Fi/wired.
    int status() const { return m_status; }
    /// Checks now and returns the new status.
    int checkNow();
    /// The reachability source (tests); null restores TRVCkeckNetWork::isAvailableNetworkType.
    static void setSource(std::function<bool()> source);

signals:
    /// The status changed (a check that finds the same status says nothing).
    void statusChanged(int status);

private:
    int m_status = -1;
    bool m_started = false;
};

class TRVLoginPresenter
{
public:
    /// Starts the shared monitor.
    TRVLoginPresenter();
    /// The monitor's status when the presenter last looked (-1 at creation).
    int status = -1;
    /// YES exactly for status 1 or 2; an unknown status is checked at once first.
    bool fetchNetworkIsReachable();
};
