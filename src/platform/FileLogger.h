#pragma once
// The console and rolling file loggers.
//
// Log lines go to every logger added to LogHub. The rolling file logger writes on its own thread
// (never blocking the caller on disk), starts a new file when the current one is older than the
// rolling frequency (604800 s by default) or larger than the size bound, keeps at most
// `maxFiles` files (oldest removed first), and never reuses a file name. Each new file begins with
// the lines of the registered header writer.

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AbstractLogger
{
public:
    virtual ~AbstractLogger() = default;
    /// `timeMs`: when the line was logged (Clock time). Called from any thread.
    virtual void write(qint64 timeMs, const QString &line) = 0;
    virtual void flush() {}
};

class ConsoleLogger final : public AbstractLogger
{
public:
    void write(qint64 timeMs, const QString &line) override;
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
    static void flush();
    /// The first rolling file logger added, if any.
    static std::shared_ptr<RollingFileLogger> fileLogger();
};
