/*
 * Tests the rolling file logger, the TRVLogs front end and the console logger. The file tests give
 * each logger a header writer and pass explicit millisecond time stamps, so rollover follows those
 * stamps and the size bound. The TRVLogs tests route lines through LogHub to an in-memory logger
 * registered in SetUp. They then check the lines it receives, which have the form
 * "datetime|LEVEL|tags|message". Loggers with a writer thread of their own are flushed before
 * their output is read.
 */
#include "TestSupport.h"

#include "platform/FileLogger.h"
#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {
// A week in milliseconds, 604800 seconds times 1000; the first file test rolls over at exactly
// this distance from a file's first line.
const qint64 kWeekMs = 604800LL * 1000;

// Splits a log file into lines, dropping empty ones such as the one after the final newline.
QStringList readLines(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class RollingFileLoggerTest : public ::testing::Test
{
protected:
    QString dir = TestSupport::homeDir() + QStringLiteral("/logs");
    // A maxSize of 0 is used by the tests that only exercise the time rollover. The header
    // writer's single line is expected at the top of every new file.
    std::unique_ptr<RollingFileLogger> make(int maxFiles = 100, qint64 maxSize = 0)
    {
        RollingFileLogger::Options o;
        o.directory = dir;
        o.maxFiles = maxFiles;
        o.maxFileSize = maxSize;
        auto l = std::make_unique<RollingFileLogger>(o);
        l->setHeaderWriter([] { return QStringList{QStringLiteral("#Header")}; });
        return l;
    }
};
}  // namespace

TEST_F(RollingFileLoggerTest, EveryNewFileBeginsWithTheHeaderAndRollsAfterAWeek)
{
    auto log = make();
    const qint64 t0 = 1767225600000LL;
    log->write(t0, QStringLiteral("first"));
    // One millisecond short of a week after the first line, so this line still goes to the first
    // file.
    log->write(t0 + kWeekMs - 1, QStringLiteral("same file"));
    // Exactly one week later: this line starts the second file, and that file begins with its own
    // header.
    log->write(t0 + kWeekMs, QStringLiteral("next file"));
    // Lines are read back only after flush.
    log->flush();
    const QStringList files = log->logFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(readLines(files[0]), (QStringList{"#Header", "first", "same file"}));
    EXPECT_EQ(readLines(files[1]), (QStringList{"#Header", "next file"}));
}

TEST_F(RollingFileLoggerTest, KeepsAtMostMaxFilesAndNeverReusesANameAtTheSameTime)
{
    auto log = make(3, 10);  // tiny size bound: every line opens a new file
    // All six lines share one time stamp, so the file names must differ by something other than
    // the stamp.
    const qint64 t = 1767225600000LL;
    for (int i = 0; i < 6; ++i)
        log->write(t, QStringLiteral("line %1").arg(i));
    log->flush();
    const QStringList files = log->logFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(readLines(files.last()).last(), QStringLiteral("line 5"));
    QStringList names;
    for (const QString &f : files)
        names << QFileInfo(f).fileName();
    // Three names are left after removing duplicates only if no two files share a name.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
}

TEST_F(RollingFileLoggerTest, CurrentFilePathOpensAFileWithItsHeader)
{
    auto log = make();
    // Asking for the path before any write opens the file, which already holds the header and
    // nothing else.
    const QString path = log->currentFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readLines(path), (QStringList{"#Header"}));
    // A second call returns the same file rather than opening another one.
    EXPECT_EQ(log->currentFilePath(), path);
}

TEST_F(RollingFileLoggerTest, NewFileHandlerIsToldOfEachFile)
{
    // A size bound of 1 makes each of the two lines start its own file.
    auto log = make(100, 1);
    QStringList told;
    // The list is guarded by a mutex so that the handler can run on a thread other than the
    // test's.
    std::mutex m;
    log->setNewFileHandler([&](const QString &p) {
        std::lock_guard<std::mutex> lock(m);
        told << p;
    });
    log->write(1, QStringLiteral("a"));
    log->write(2, QStringLiteral("b"));
    log->flush();
    // Each file is announced once, in the order logFiles lists them.
    EXPECT_EQ(told, log->logFiles());
}

namespace {
// Stores each formatted line as it comes. It overrides only write, which makes it the logger
// without a writer thread of its own used in the last TRVLogs test.
class MemoryLogger : public AbstractLogger
{
public:
    QStringList lines;
    void write(qint64, const QString &line) override { lines << line; }
};
}  // namespace

class TRVLogsTest : public ::testing::Test
{
protected:
    std::shared_ptr<MemoryLogger> mem = std::make_shared<MemoryLogger>();
    void SetUp() override { LogHub::addLogger(mem); }
    // Returns the message part of line i, which is everything after the third '|', so a message
    // that contains '|' stays whole. An index past the end gives an empty string through value().
    QString message(int i) const { return mem->lines.value(i).section(QLatin1Char('|'), 3); }
};

TEST_F(TRVLogsTest, DebugSwitchGatesInformationButNeverErrors)
{
    // Debug is off at this point, so the info line is dropped while the error line goes through.
    // The error line is written with the numeric tag 128 for TagError, and the later info line
    // with 4096 for TagStartup.
    TRVLogs::logLevelInfo(QStringLiteral("hidden"), TRVLogs::TagStartup);
    TRVLogs::logLevelError(QStringLiteral("shown"), TRVLogs::TagError);
    TRVLogs::setLogDebug(true);
    TRVLogs::logLevelInfo(QStringLiteral("now shown"), TRVLogs::TagStartup);
    ASSERT_EQ(mem->lines.size(), 2);
    EXPECT_TRUE(mem->lines[0].contains(QStringLiteral("|ERROR|128|shown")));
    EXPECT_TRUE(mem->lines[1].contains(QStringLiteral("|INFO|4096|now shown")));
}

TEST_F(TRVLogsTest, WouldLogSaysWhetherTheLineIsWritten)
{
    // The one rule: what wouldLog answers is what happens to the line.
    struct Case { bool debug; quint64 mask; quint64 tags; bool isError; };
    // all has every mask bit set.
    const quint64 all = ~quint64(0), page = TRVLogs::TagPage, sdk = TRVLogs::TagSDK;
    // Each row sets debug, the tag mask, the line's tags and its level. The expectation comes from
    // wouldLog itself, so the test checks that the answer agrees with what happens rather than
    // checking a fixed table.
    const Case cases[] = {
        {false, all, page, false}, {false, all, page, true},  {true, all, page, false},
        {true, sdk, page, false},  {true, sdk, page, true},   {true, sdk, sdk | page, false},
        {true, 0, page, false},    {false, 0, page, true},    {true, all, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("debug %1 mask %2 tags %3 error %4").arg(c.debug).arg(c.mask).arg(c.tags).arg(c.isError).toStdString());
        TRVLogs::setLogDebug(c.debug);
        TRVLogs::setTagMask(c.mask);
        // A line counts as written when the number of stored lines grows.
        const int before = mem->lines.size();
        if (c.isError)
            TRVLogs::logLevelError(QStringLiteral("line"), c.tags);
        else
            TRVLogs::logLevelInfo(QStringLiteral("line"), c.tags);
        EXPECT_EQ(TRVLogs::wouldLog(c.tags, c.isError), mem->lines.size() > before);
    }
}

TEST_F(TRVLogsTest, EncryptionHookIsFoundByClassAndMethodName)
{
    TRVLogs::setLogDebug(true);
    // The encryptor is registered under a class name and a method name; it is used only once the
    // configured names match.
    TRVLogs::registerEncryptor(QStringLiteral("AES"), QStringLiteral("encryptLogMsg"),
                               [](const QString &m) { return QStringLiteral("enc(%1)").arg(m); });
    TRVLogs::logLevelInfo(QStringLiteral("#QRK=key"), TRVLogs::TagStartup);  // before the hook: clear
    TRVLogs::setAddPwdClassName(QStringLiteral("AES"));
    // The configured method name carries a trailing colon, yet it matches the registered
    // encryptLogMsg, as encryptionActive confirms.
    TRVLogs::setAddPwdClasmethod(QStringLiteral("encryptLogMsg:"));
    EXPECT_TRUE(TRVLogs::encryptionActive());
    TRVLogs::logLevelInfo(QStringLiteral("secret line"), TRVLogs::TagStartup);
    // A method name with no registration turns encryption off again.
    TRVLogs::setAddPwdClasmethod(QStringLiteral("noSuchMethod"));
    EXPECT_FALSE(TRVLogs::encryptionActive());
    // The line logged before the hook was set stayed clear; the line after it went through the
    // encryptor.
    EXPECT_EQ(message(0), QStringLiteral("#QRK=key"));
    EXPECT_EQ(message(1), QStringLiteral("enc(secret line)"));
}

TEST_F(TRVLogsTest, FailingEncryptorNeverLetsTheClearTextThrough)
{
    TRVLogs::setLogDebug(true);
    // This encryptor returns an empty string for every input.
    TRVLogs::registerEncryptor(QStringLiteral("Broken"), QStringLiteral("enc"), [](const QString &) { return QString(); });
    TRVLogs::setAddPwdClassName(QStringLiteral("Broken"));
    TRVLogs::setAddPwdClasmethod(QStringLiteral("enc"));
    TRVLogs::logLevelError(QStringLiteral("password=hunter2"), TRVLogs::TagError);
    // The line is still written once, even though the encryptor produced nothing.
    ASSERT_EQ(mem->lines.size(), 1);
    // The stored line carries none of the secret text.
    EXPECT_FALSE(mem->lines[0].contains(QStringLiteral("hunter2")));
}

TEST_F(TRVLogsTest, PageLevelsMapOntoTheFrameworkLevels)
{
    TRVLogs::setLogDebug(true);
    // A level string of exactly "Error" is written as ERROR; any other level string is written as
    // INFO. Both lines keep the given tag, 32768.
    TRVLogs::log(QStringLiteral("Error"), 32768, QStringLiteral("e"));
    TRVLogs::log(QStringLiteral("whatever"), 32768, QStringLiteral("i"));
    EXPECT_TRUE(mem->lines.value(0).contains(QStringLiteral("|ERROR|32768|e")));
    EXPECT_TRUE(mem->lines.value(1).contains(QStringLiteral("|INFO|32768|i")));
}

TEST(TRVLogsFiles, EachNewFilePostsTheNewLogFileNotification)
{
    RollingFileLogger::Options o;
    o.directory = TestSupport::homeDir() + QStringLiteral("/logs");
    auto file = std::make_shared<RollingFileLogger>(o);
    LogHub::addLogger(file);
    // Called once the file logger is registered with LogHub.
    TRVLogs::attachNewFileNotification();
    QString announced;
    NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVLogs::kNewLogFileNotification),
                                                    [&](const Notification &n) { announced = n.userInfo.value("path").toString(); });
    TRVLogs::logLevelError(QStringLiteral("x"), TRVLogs::TagError);
    LogHub::flush();
    TestSupport::scheduler().runPending();  // posted from the writer thread: delivered on the main thread
    // The announced path is the file that the error line went to.
    EXPECT_EQ(announced, file->currentFilePath());
}

TEST(TRVLogsFormat, LineIsDatetimeLevelTagsMessage)
{
    // A local date and time with 89 ms, which formats as ".089" with three-digit milliseconds.
    const qint64 t = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
    // The message's own '|' is kept as it is; only the first three '|' separate fields.
    EXPECT_EQ(TRVLogs::formatLine(t, QStringLiteral("INFO"), 4096, QStringLiteral("a|b")),
              QStringLiteral("2026-03-04 05:06:07.089|INFO|4096|a|b"));
    // 60000 ms later moves the minute from 06 to 07.
    EXPECT_EQ(TRVLogs::formatLine(t + 60000, QStringLiteral("ERROR"), 128, QStringLiteral("x")),
              QStringLiteral("2026-03-04 05:07:07.089|ERROR|128|x"));
}

TEST(TRVLogsWriterThread, LoggersWithAThreadOfTheirOwnEncryptThereOncePerLine)
{
    std::atomic<int> onCaller{0}, elsewhere{0};
    const std::thread::id caller = std::this_thread::get_id();
    // Counts each call by whether it ran on the test's thread. The result wraps the message so
    // that the written lines show it was used.
    TRVLogs::registerEncryptor(QStringLiteral("Counting"), QStringLiteral("enc"), [&](const QString &m) {
        ++(std::this_thread::get_id() == caller ? onCaller : elsewhere);
        return QStringLiteral("E(%1)").arg(m);
    });
    RollingFileLogger::Options o;
    o.directory = TestSupport::homeDir() + QStringLiteral("/logs");
    auto file = std::make_shared<RollingFileLogger>(o);
    // Background mode gives the console logger a writer thread; the sink takes the place of its
    // output and receives the bytes on that thread.
    auto console = std::make_shared<ConsoleLogger>(ConsoleLogger::Mode::Background);
    std::mutex consoleMutex;
    QByteArray consoleOut;
    console->setSink([&](const QByteArray &b) {
        std::lock_guard<std::mutex> lock(consoleMutex);
        consoleOut += b;
    });
    LogHub::addLogger(file);
    LogHub::addLogger(console);
    TRVLogs::setAddPwdClassName(QStringLiteral("Counting"));
    TRVLogs::setAddPwdClasmethod(QStringLiteral("enc"));
    for (int i = 0; i < 3; ++i)
        TRVLogs::logLevelError(QStringLiteral("line %1").arg(i), TRVLogs::TagError);
    LogHub::flush();
    // With only threaded loggers registered, no encryption ran on the caller's thread; it ran
    // elsewhere, once for each of the three lines.
    EXPECT_EQ(onCaller.load(), 0);
    EXPECT_EQ(elsewhere.load(), 3) << "one encryption per line, shared by both loggers";
    const QStringList lines = readLines(file->currentFilePath());
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("|ERROR|128|E(line %1)").arg(i))) << lines[i].toStdString();
    // The console received the same three lines as the file, in the same order.
    EXPECT_EQ(QString::fromUtf8(consoleOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);

    // A logger without a thread of its own needs the text at once: still one encryption per line.
    auto mem = std::make_shared<MemoryLogger>();
    // Adding a logger without its own thread still yields one encryption for the new line: the
    // total grows by one, not two.
    LogHub::addLogger(mem);
    TRVLogs::logLevelError(QStringLiteral("line 3"), TRVLogs::TagError);
    LogHub::flush();
    EXPECT_EQ(onCaller.load() + elsewhere.load(), 4);
    ASSERT_EQ(mem->lines.size(), 1);
    EXPECT_TRUE(mem->lines[0].endsWith(QStringLiteral("|ERROR|128|E(line 3)")));
    // The file got the same encrypted line as the memory logger.
    EXPECT_EQ(readLines(file->currentFilePath()).last(), mem->lines[0]);
    // Removes the loggers so later tests do not write into this file or console.
    LogHub::removeAllLoggers();
}

TEST(ConsoleLoggerTest, ABackgroundConsoleDropsAndCountsWhatItCannotQueue)
{
    ConsoleLogger console(ConsoleLogger::Mode::Background);
    std::mutex gate;
    // The test holds the gate, so the sink's first call blocks until hold.unlock().
    std::unique_lock<std::mutex> hold(gate);
    std::atomic<bool> inSink{false};
    QStringList out;  // written by the writer thread only, read after flush()
    console.setSink([&](const QByteArray &b) {
        // Only the first call finds inSink false. Its lock_guard lives just for the if body, so it
        // waits for the gate and releases it at once.
        if (!inSink.exchange(true))
            std::lock_guard<std::mutex> wait(gate);  // the writer stalls on its first line
        out << QString::fromUtf8(b).trimmed();
    });
    console.write(0, QStringLiteral("stalled"));
    // Waits until the writer is stuck inside the sink with the first line, so every following
    // write has to be queued.
    while (!inSink.load())
        std::this_thread::yield();
    // stderr "does not keep up": the queue fills, the rest is counted.
    for (size_t i = 0; i < ConsoleLogger::kMaxQueued + 5; ++i)
        console.write(0, QStringLiteral("x"));
    hold.unlock();
    console.flush();
    // kMaxQueued + 5 writes are made while the writer is stuck: the queue takes kMaxQueued of them
    // and counts the 5 extra as dropped. The output is therefore the stalled line, one notice
    // about the drops, and then the queued lines.
    ASSERT_EQ(out.size(), int(ConsoleLogger::kMaxQueued) + 2);
    EXPECT_EQ(out[0], QStringLiteral("stalled"));
    EXPECT_EQ(out[1], QStringLiteral("log: 5 lines dropped (stderr did not keep up)"));
    EXPECT_EQ(out.last(), QStringLiteral("x"));
}
