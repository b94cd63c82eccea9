/*
 * Carries log lines to stderr and to rolling files. LogLine copies share one block whose text is
 * made once, by whichever thread first asks. LogHub hands each line to every registered logger.
 * ConsoleLogger writes at once or through a bounded queue; RollingFileLogger always queues, and
 * its writer thread opens, rolls and prunes the files. In both loggers, flush() waits on m_drained
 * until the queue is empty and no batch or item is being written.
 */
#include "platform/FileLogger.h"

#include "platform/Clock.h"
#include "platform/OpenSslThread.h"
#include "platform/Paths.h"
#include "platform/Singletons.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// Shared by every copy of a LogLine; message is rewritten in place by redaction and encryption,
// and once makes that happen a single time.
struct LogLine::Shared
{
    qint64 timeMs;
    QString prefix;
    QString message;
    Encryptor encrypt;
    std::shared_ptr<const LogRedaction::Values> secrets;
    std::once_flag once;
    QString text;
};

LogLine::LogLine(qint64 timeMs, QString prefix, QString message, Encryptor encrypt,
                 std::shared_ptr<const LogRedaction::Values> secrets)
    : d(std::make_shared<Shared>())
{
    d->timeMs = timeMs;
    d->prefix = std::move(prefix);
    d->message = std::move(message);
    d->encrypt = std::move(encrypt);
    d->secrets = std::move(secrets);
}

qint64 LogLine::timeMs() const { return d->timeMs; }

QString LogLine::text() const
{
    // call_once lets concurrent callers race safely: one makes the text, the others wait and read
    // it.
    std::call_once(d->once, [this] {
        if (d->secrets) {
            d->message = d->secrets->redact(d->message);
            // Dropping the secrets once used means copies held in queues no longer keep the secret
            // values alive.
            d->secrets.reset();
        }
        // Outside text quoted in a line cannot reorder it when read.
        d->message = LogRedaction::showingBidiControls(d->message);
        if (!d->encrypt) {
            d->text = d->prefix + d->message;
            return;
        }
        const QString e = d->encrypt(d->message);
        d->text = d->prefix + (e.isEmpty() ? QStringLiteral("<encryption failed>") : e);
        d->message.clear();  // the clear message is not kept once it is encrypted
    });
    return d->text;
}

// ---------------------------------------------------------------------------------------------

ConsoleLogger::Mode ConsoleLogger::defaultMode()
{
#ifdef QT_NO_DEBUG
    return Mode::Background;
#else
    return Mode::Synchronous;
#endif
}

ConsoleLogger::ConsoleLogger(Mode mode)
    : m_mode(mode), m_sink([](const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr); })
{
    if (m_mode == Mode::Background)
        m_thread = std::thread([this] { run(); });
}

// m_stop is set under the lock so run() cannot miss it between its check and its wait; run() still
// writes what is queued before it ends.
ConsoleLogger::~ConsoleLogger()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ConsoleLogger::setSink(std::function<void(const QByteArray &)> sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sink = std::move(sink);
}

void ConsoleLogger::emitText(const QString &text)
{
    // The sink is copied under the lock and called outside it, so a slow sink never blocks writers
    // or setSink().
    std::function<void(const QByteArray &)> sink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sink = m_sink;
    }
    if (sink)
        sink(text.toUtf8() + '\n');
}

// A plain line becomes the prefix of a LogLine with an empty message and no encryptor, so its text
// is the line itself.
void ConsoleLogger::write(qint64 timeMs, const QString &line) { writeLine(LogLine(timeMs, line, QString())); }

void ConsoleLogger::writeLine(const LogLine &line)
{
    if (m_mode == Mode::Synchronous) {
        emitText(line.text());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once 10000 lines wait, each new line is counted and discarded; run() reports the count
        // ahead of its next batch.
        if (m_queue.size() >= kMaxQueued) {
            ++m_dropped;
            return;
        }
        m_queue.push_back(line);
    }
    m_cv.notify_one();
}

void ConsoleLogger::flush()
{
    if (m_mode == Mode::Synchronous)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough: run() swaps the whole queue out before writing it, so m_busy
    // covers the batch still being written.
    m_drained.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void ConsoleLogger::run()
{
    OpenSslThread::ReleaseAtEnd release;  // the lines' encryptor runs here
    for (;;) {
        std::deque<LogLine> batch;
        size_t dropped = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty() && m_stop)
                break;
            // Taking every queued line at once keeps writers off the mutex while the batch is
            // written.
            batch.swap(m_queue);
            dropped = m_dropped;
            m_dropped = 0;
            m_busy = true;
        }
        if (dropped > 0)
            emitText(QStringLiteral("log: %1 lines dropped (stderr did not keep up)").arg(dropped));
        for (const LogLine &line : batch)
            emitText(line.text());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
            // Waiters are woken only when no lines arrived during the batch; otherwise the next
            // pass wakes them.
            if (m_queue.empty())
                m_drained.notify_all();
        }
    }
}

// ---------------------------------------------------------------------------------------------

RollingFileLogger::RollingFileLogger() : RollingFileLogger(Options{}) {}

RollingFileLogger::RollingFileLogger(Options options) : m_options(std::move(options))
{
    // A maxFiles of 0 or below becomes 1, so pruning always leaves at least the newest file.
    if (m_options.directory.isEmpty())
        m_options.directory = Paths::logsDir();
    m_options.maxFiles = qMax(1, m_options.maxFiles);
    m_thread = std::thread([this] { run(); });
}

RollingFileLogger::~RollingFileLogger()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void RollingFileLogger::setHeaderWriter(HeaderWriter writer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_header = std::move(writer);
}

void RollingFileLogger::setNewFileHandler(NewFileHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_newFile = std::move(handler);
}

void RollingFileLogger::write(qint64 timeMs, const QString &line)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({timeMs, line, false, std::nullopt});
    }
    m_cv.notify_one();
}

void RollingFileLogger::writeLine(const LogLine &line)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({line.timeMs(), QString(), false, line});
    }
    m_cv.notify_one();
}

void RollingFileLogger::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_drained.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

QString RollingFileLogger::currentFilePath()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An open-only item followed by flush() makes the writer thread open a file if none is
        // open; when opening fails, the path returned is the last one opened (empty if none).
        m_queue.push_back({Clock::instance().nowMs(), QString(), true, std::nullopt});
    }
    m_cv.notify_one();
    flush();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentPath;
}

void RollingFileLogger::run()
{
    OpenSslThread::ReleaseAtEnd release;  // the lines' encryptor runs here
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // The thread ends only with an empty queue, so lines queued before destruction are
            // still written.
            if (m_queue.empty()) {
                if (m_stop)
                    break;
                continue;
            }
            item = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
        }
        writeItem(item);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
            if (m_queue.empty()) {
                // The file is flushed only when the queue runs dry, so a burst of lines costs one
                // flush.
                if (m_file)
                    m_file->flush();
                m_drained.notify_all();
            }
        }
    }
    if (m_file)
        m_file->flush();
}

void RollingFileLogger::writeItem(const Item &item)
{
    // Open-only items never roll an open file and write nothing.
    if (item.openOnly) {
        if (!m_file)
            openNewFile(item.timeMs);
        return;
    }
    // Age counts from the time of the item that opened the file, in Clock time: with the default
    // 604800 s, a line logged 604800000 ms after that item starts a new file. A file reaching
    // 1048576 bytes rolls before the next line, so the last line can carry it past the bound.
    const bool tooOld = m_file && (item.timeMs - m_fileOpenedMs) >= m_options.rollingFrequencySecs * 1000;
    const bool tooBig = m_file && m_options.maxFileSize > 0 && m_fileSize >= m_options.maxFileSize;
    if (!m_file || tooOld || tooBig)
        openNewFile(item.timeMs);
    // When no file could be opened the line is lost; the next item tries to open one again.
    if (!m_file)
        return;
    const QByteArray bytes = (item.pending ? item.pending->text() : item.line).toUtf8() + '\n';
    // Only a complete write is counted toward the size bound.
    if (m_file->write(bytes) == bytes.size())
        m_fileSize += bytes.size();
}

void RollingFileLogger::openNewFile(qint64 timeMs)
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!Paths::ensureDir(m_options.directory)) {
        std::fprintf(stderr, "log: cannot create %s\n", qPrintable(m_options.directory));
        return;
    }
    // A name is never reused: a time stamp, and a counter when that name exists already.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(timeMs).toUTC().toString(QStringLiteral("yyyy-MM-dd--HH-mm-ss-zzz"));
    // The counter keeps names in time order when sorted (several files in one millisecond).
    QString path;
    // The first pass builds the name ending "-000"; each name that exists already moves the
    // three-digit counter on, to "-001" and so on.
    for (int n = 0; path.isEmpty() || QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2 %3-%4.log").arg(m_options.directory, m_options.baseName, stamp).arg(n, 3, 10, QLatin1Char('0'));

    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "log: cannot open %s\n", qPrintable(path));
        return;
    }
    // Only the owner may read or write the log.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_file = std::move(file);
    m_fileOpenedMs = timeMs;
    m_fileSize = 0;

    HeaderWriter header;
    NewFileHandler handler;
    {
        // m_currentPath is set under the lock because currentFilePath() reads it from other
        // threads; the callbacks are copied here and called outside the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        header = m_header;
        handler = m_newFile;
        m_currentPath = path;
    }
    if (header) {
        for (const QString &line : header()) {
            const QByteArray bytes = line.toUtf8() + '\n';
            // Header bytes count toward the size bound whether or not the write succeeded.
            m_file->write(bytes);
            m_fileSize += bytes.size();
        }
    }
    // Pruning runs after the new file exists, so it counts among the maxFiles kept; the handler is
    // told last.
    pruneOldFiles();
    if (handler)
        handler(path);
}

QStringList RollingFileLogger::logFiles() const
{
    QDir dir(m_options.directory);
    const QStringList names = dir.entryList({m_options.baseName + QStringLiteral(" *.log")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString &n : names)
        out << dir.filePath(n);
    // Names sort by their time stamp, then by their counter.
    return out;
}

void RollingFileLogger::pruneOldFiles()
{
    QStringList files = logFiles();
    // The current file is taken off the list but never deleted, even in the rare case where it
    // sorts first.
    while (files.size() > m_options.maxFiles) {
        const QString oldest = files.takeFirst();
        if (oldest != m_currentPath)
            QFile::remove(oldest);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
// Its destructor flushes every logger still registered when the holder ends.
struct HubState
{
    std::mutex mutex;
    std::vector<std::shared_ptr<AbstractLogger>> loggers;
    ~HubState()
    {
        for (auto &l : loggers)
            l->flush();
    }
};
HubState &hub()
{
    static SingletonHolder<HubState> holder;
    return holder.get();
}
}  // namespace

void LogHub::addLogger(std::shared_ptr<AbstractLogger> logger)
{
    if (!logger)
        return;
    std::lock_guard<std::mutex> lock(hub().mutex);
    hub().loggers.push_back(std::move(logger));
}

void LogHub::removeAllLoggers()
{
    // Loggers are swapped out under the lock and flushed outside it, so a slow flush does not hold
    // the hub's mutex.
    std::vector<std::shared_ptr<AbstractLogger>> old;
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        old.swap(hub().loggers);
    }
    for (auto &l : old)
        l->flush();
}

std::vector<std::shared_ptr<AbstractLogger>> LogHub::loggers()
{
    std::lock_guard<std::mutex> lock(hub().mutex);
    // A copy is returned so write() and flush() iterate without the lock; a logger added during a
    // write misses that line.
    return hub().loggers;
}

void LogHub::write(qint64 timeMs, const QString &line)
{
    for (auto &l : loggers())
        l->write(timeMs, line);
}

void LogHub::write(const LogLine &line)
{
    // Every logger gets the same LogLine, so its text is made at most once for all of them.
    for (auto &l : loggers())
        l->writeLine(line);
}

void LogHub::flush()
{
    for (auto &l : loggers())
        l->flush();
}

std::shared_ptr<RollingFileLogger> LogHub::fileLogger()
{
    // Loggers are searched in the order they were added.
    for (auto &l : loggers())
        if (auto f = std::dynamic_pointer_cast<RollingFileLogger>(l))
            return f;
    return {};
}
