#pragma once
// Wall-clock and monotonic time for the whole client; tests replace it with virtual time.

#include <QDateTime>
#include <QtGlobal>

#include <memory>

class Clock
{
public:
    virtual ~Clock() = default;
    /// Milliseconds since 1970-01-01 UTC.
    virtual qint64 nowMs() const = 0;
    /// Milliseconds on a clock that never goes back (for durations).
    virtual qint64 monotonicMs() const = 0;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
    qint64 nowSeconds() const { return nowMs() / 1000; }

    static Clock &instance();
    /// Replaces the process-wide clock; nullptr restores the system clock. Tests only.
    static void setInstance(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
};
