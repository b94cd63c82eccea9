#pragma once
// A logger that keeps every line written through LogHub, for tests that check what reaches the
// log: `auto log = LogCatcher::install();` (information lines also need TRVLogs::setLogDebug(true)).
// The harness's reset drops it with the other loggers at the end of the test.

#include "platform/FileLogger.h"

#include <QStringList>

#include <memory>
#include <mutex>

class LogCatcher : public AbstractLogger
{
public:
    static std::shared_ptr<LogCatcher> install()
    {
        auto c = std::make_shared<LogCatcher>();
        LogHub::addLogger(c);
        return c;
    }
    void write(qint64, const QString &line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << line;
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    /// Every line, joined by line feeds.
    QString all() const { return lines().join(QLatin1Char('\n')); }
    bool contains(const QString &part) const
    {
        for (const QString &l : lines())
            if (l.contains(part))
                return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};
