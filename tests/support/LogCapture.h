#pragma once
// A logger that keeps every line written through LogHub, for tests that check what reaches the
// log. Add it with LogCapture::install() (switches information lines on); the harness's reset
// drops it with the other loggers at the end of the test.

#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QStringList>

#include <memory>
#include <mutex>

class LogCapture : public AbstractLogger
{
public:
    static std::shared_ptr<LogCapture> install()
    {
        auto c = std::make_shared<LogCapture>();
        LogHub::addLogger(c);
        TRVLogs::setLogDebug(true);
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
    QString all() const { return lines().join(QLatin1Char('\n')); }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};
