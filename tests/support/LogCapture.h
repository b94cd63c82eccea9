#pragma once
// A logger that keeps every line written through LogHub, for tests that check what reaches the
// log: `auto log = LogCatcher::install();` (information lines also need TRVLogs::setLogDebug(true)).
// The harness's reset drops it with the other loggers at the end of the test.

#include "platform/FileLogger.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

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
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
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

namespace TestSupport {
/// What the process writes to standard error while it lives (until finish()), read back.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;
    /// Puts standard error back and gives what was written to it.
    QString finish()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
            QFile read(m_file.fileName());
            if (read.open(QIODevice::ReadOnly))
                m_text = QString::fromUtf8(read.readAll());
        }
        return m_text;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    QString m_text;
};
}  // namespace TestSupport
