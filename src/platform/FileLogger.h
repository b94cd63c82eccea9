#pragma once
// The console and rolling file loggers.
//
// Log lines go to every logger added to LogHub. The rolling file logger writes on its own thread
// (never blocking the caller on disk), starts a new file when the current one is older than the
// rolling frequency (604800 s by default) or larger than the size bound, keeps at most
// `maxFiles` files (oldest removed first), and never reuses a file name. Each new file begins with
// the lines of the registered header writer.
//
// A line whose message is to be encrypted travels as a LogLine: the encryption runs once, on the
// first thread that asks for the line's text. The file logger and the console logger of a release
// build ask on their own writer threads, so the caller pays for neither the cipher nor the write.

#include "core/LogRedaction.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// A log line: a clear prefix (time, level, tags) and a message, cleaned of the known secret
/// values `secrets` (when set), its bidirectional controls written out
/// (LogRedaction::showingBidiControls) and then encrypted by `encrypt` (when set). Copies share one text,
/// made on the first call of text() from whichever thread (an encryptor that gives nothing makes
/// "<encryption failed>", never the clear message).
class LogLine
{
public:
    using Encryptor = std::function<QString(const QString &)>;
    LogLine(qint64 timeMs, QString prefix, QString message, Encryptor encrypt = {},
            std::shared_ptr<const LogRedaction::Values> secrets = {});
    qint64 timeMs() const;
    QString text() const;

private:
    struct Shared;
    std::shared_ptr<Shared> d;
};

class AbstractLogger
{
public:
    virtual ~AbstractLogger() = default;
    /// `timeMs`: when the line was logged (Clock time). Called from any thread.
    virtual void write(qint64 timeMs, const QString &line) = 0;
    /// A line whose text may still have to be made (encrypted): a logger with its own writer
    /// thread takes it as it is; the default makes the text at once. Called from any thread.
    virtual void writeLine(const LogLine &line) { write(line.timeMs(), line.text()); }
    virtual void flush() {}
};

/// Lines to stderr. Synchronous in debug builds; in release builds a writer thread takes them
/// (bounded: when stderr does not keep up, lines beyond kMaxQueued are dropped and counted).
class ConsoleLogger final : public AbstractLogger
{
public:
    enum class Mode { Synchronous, Background };
    static constexpr size_t kMaxQueued = 10000;
    explicit ConsoleLogger(Mode mode = defaultMode());
    ~ConsoleLogger() override;
    static Mode defaultMode();
    void write(qint64 timeMs, const QString &line) override;
    void writeLine(const LogLine &line) override;
    void flush() override;
    /// Where the lines go (stderr by default; tests read them).
    void setSink(std::function<void(const QByteArray &bytes)> sink);

private:
    void run();
    void emitText(const QString &text);
    Mode m_mode;
    std::function<void(const QByteArray &)> m_sink;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_drained;
    std::deque<LogLine> m_queue;
    size_t m_dropped = 0;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

class RollingFileLogger final : public AbstractLogger
{
public:
    struct Options
    {
        QString directory;                       // default: Paths::logsDir()
        QString baseName = QStringLiteral("Talvorine");
        qint64 rollingFrequencySecs = 604800;    // 7 days
        int maxFiles = 100;
        qint64 maxFileSize = 1024 * 1024;        // bytes; 0 = unbounded
    };
    /// Lines written first into every new file (called on the writer thread).
    using HeaderWriter = std::function<QStringList()>;
    /// Told of each new file (called on the writer thread, after the header is written).
    using NewFileHandler = std::function<void(const QString &path)>;

    explicit RollingFileLogger(Options options);
    RollingFileLogger();
    ~RollingFileLogger() override;

    void setHeaderWriter(HeaderWriter writer);
    void setNewFileHandler(NewFileHandler handler);

    void write(qint64 timeMs, const QString &line) override;
    /// Queued as it is: its text (and encryption) is made on the writer thread.
    void writeLine(const LogLine &line) override;
    /// Blocks until every line written so far is on disk.
    void flush() override;
    /// Makes sure a current file exists (opening one if needed) and returns its path.
    QString currentFilePath();
    /// The log files of this logger's folder, oldest first.
    QStringList logFiles() const;
    const Options &options() const { return m_options; }

private:
    struct Item
    {
        qint64 timeMs;
        QString line;
        bool openOnly;
        std::optional<LogLine> pending;  // when set, the line's text is made on the writer thread
    };
    void run();
    void writeItem(const Item &item);
    void openNewFile(qint64 timeMs);
    void pruneOldFiles();

    Options m_options;
    HeaderWriter m_header;
    NewFileHandler m_newFile;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_drained;
    std::deque<Item> m_queue;
    bool m_busy = false;
    bool m_stop = false;

    // Writer-thread state.
    std::unique_ptr<class QFile> m_file;
    QString m_currentPath;
    qint64 m_fileOpenedMs = 0;
    qint64 m_fileSize = 0;

    std::thread m_thread;
};

/// The set of active loggers (the "logging framework with console and file loggers").
class LogHub
{
public:
    static void addLogger(std::shared_ptr<AbstractLogger> logger);
    static void removeAllLoggers();
    static std::vector<std::shared_ptr<AbstractLogger>> loggers();
    static void write(qint64 timeMs, const QString &line);
    /// Each logger takes the line through writeLine(); its text is made at most once.
    static void write(const LogLine &line);
    static void flush();
    /// The first rolling file logger added, if any.
    static std::shared_ptr<RollingFileLogger> fileLogger();
};
