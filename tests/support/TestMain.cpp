#include "TestSupport.h"

#include "main/AppDelegate.h"
#include "platform/Clock.h"
#include "platform/FileLogger.h"
#include "platform/Scheduler.h"
#include "platform/Keychain.h"
#include "platform/Singletons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include "TestBuildPaths.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the test programs record each allocation's stack with the DWARF unwinder, so
// that a leak inside OpenSSL or QtWebKit (built without frame pointers) keeps the frames the
// suppressions in scripts/lsan.supp name. Only the test programs: the programs they start
// (devservice, the client) keep the fast unwinder, with which a devservice request that builds
// thousands of messages takes well under a second instead of over ten. LSAN_OPTIONS still
// overrides this.
extern "C" const char *__lsan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace {
std::unique_ptr<QTemporaryDir> g_base;
// The environment as the harness set it up: every case starts with it (a case that changes a
// variable and stops early does not leave it to the next case of the process).
QProcessEnvironment g_environment;
// The keychain suffix handed down by a parent test process (its child shares its items), else empty.
QByteArray g_inheritedKeychainSuffix;
int g_caseNumber = 0;
std::shared_ptr<VirtualScheduler> g_scheduler;
std::shared_ptr<VirtualClock> g_clock;
QString g_binaryName;

const char *const kSubdirs[] = {"home", "home/.config", "home/.local/share", "home/.cache", "home/Documents",
                                "home/Downloads", "home/.runtime"};

void makeFolders()
{
    for (const char *d : kSubdirs)
        QDir().mkpath(g_base->path() + QLatin1Char('/') + QLatin1String(d));
    // XDG_RUNTIME_DIR must be the user's alone (0700), or Qt falls back to one shared folder.
    QFile::setPermissions(g_base->path() + QStringLiteral("/home/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void wipeFolders()
{
    QDir(g_base->path() + QStringLiteral("/home")).removeRecursively();
    makeFolders();
}

void restoreEnvironment()
{
    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    for (const QString &name : now.keys()) {
        if (!g_environment.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    }
    for (const QString &name : g_environment.keys()) {
        const QString value = g_environment.value(name);
        if (!now.contains(name) || now.value(name) != value)
            qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
    }
}

/// Test processes and the cases inside one run side by side against one Secret Service, which
/// outlives them: each case keeps its own items (" (test <pid>.<case>)"); a child process started
/// by a case inherits the case's suffix and shares its items.
void useKeychainOfCase()
{
    QByteArray suffix = g_inheritedKeychainSuffix;
    if (suffix.isEmpty()) {
        suffix = QByteArray(" (test ") + QByteArray::number(QCoreApplication::applicationPid()) + '.'
                 + QByteArray::number(++g_caseNumber) + ')';
        qputenv("TRV_TEST_KEYCHAIN_SUFFIX", suffix);
    }
    Keychain::setServiceSuffixForTesting(QString::fromLocal8Bit(suffix));
}

/// Windows a case left open (its own or ones the code under test made) go when the case ends:
/// the next case starts with no window of the last one, and the leak checker does not report them
/// at exit (Qt does not delete top-level widgets when the application object goes).
void deleteWindowsLeftOpen()
{
    QList<QPointer<QWidget>> left;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowType() != Qt::Desktop)
            left.append(w);
    }
    for (const QPointer<QWidget> &w : left)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class HarnessListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        useKeychainOfCase();
        g_clock = std::make_shared<VirtualClock>();
        g_scheduler = std::make_shared<VirtualScheduler>(g_clock);
        Clock::setInstance(g_clock);
        Scheduler::setInstance(g_scheduler);
        // The features switch windows through the application delegate, as in the application
        // (AppServices::install() installs it there).
        TRVAppWindows::install(&AppDelegate::shared());
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Flush pending Qt work of the test, and delete what it left (deferred deletes, windows),
        // before dropping the singletons they may point at: a web view deleted after the shared
        // web network manager was dropped made its page's last request on the deleted manager.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deleteWindowsLeftOpen();
        Singletons::resetAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deleteWindowsLeftOpen();
        Scheduler::setInstance(nullptr);
        Clock::setInstance(nullptr);
        g_scheduler.reset();
        g_clock.reset();
        wipeFolders();
        restoreEnvironment();
    }
};
}  // namespace

namespace TestSupport {
VirtualScheduler &scheduler() { return *g_scheduler; }
VirtualClock &clock() { return *g_clock; }
std::shared_ptr<VirtualScheduler> schedulerPtr() { return g_scheduler; }

void useRealTime()
{
    Scheduler::setInstance(nullptr);
    Clock::setInstance(nullptr);
}

void processEvents()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString homeDir() { return g_base->path() + QStringLiteral("/home"); }

QString outputDir()
{
    const QString dir = QStringLiteral(TRV_TEST_OUTPUT_DIR "/") + g_binaryName;
    QDir().mkpath(dir);
    return dir;
}

QString renderToPng(QWidget *widget, const QString &name)
{
    if (!widget)
        return {};
    if (!widget->isVisible()) {
        widget->setAttribute(Qt::WA_DontShowOnScreen, true);
        widget->show();
    }
    processEvents();
    const QString path = outputDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    const QPixmap pm = widget->grab();
    return pm.save(path, "PNG") ? path : QString();
}

QString sourcePath(const QString &relative) { return QStringLiteral(TRV_SOURCE_DIR "/") + relative; }
}  // namespace TestSupport

int main(int argc, char **argv)
{
    g_binaryName = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    g_base = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/trv-test-XXXXXX"));
    makeFolders();
    const QByteArray home = (g_base->path() + QStringLiteral("/home")).toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    // A runtime folder of its own: the single-instance channel's socket and lock live there, and
    // without it every test process (and every client they start) shared /tmp/runtime-<user> with
    // every other run on the machine (StartupE2E's stored-session case, run alone, failed 1 of 2
    // times that way and passed 4 of 4 with a folder of its own).
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    qunsetenv("TALVORINE_INFO");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US");

    // Each case's keychain items are its own (useKeychainOfCase); a child process keeps its parent's.
    g_inheritedKeychainSuffix = qgetenv("TRV_TEST_KEYCHAIN_SUFFIX");
    useKeychainOfCase();

    // As in the client and devservice: a write to a connection the peer has closed is an error
    // the caller sees, not the end of the process. TLS writes go through write(2), which raises
    // SIGPIPE; a test talking to a service that is stopping or dropping connections on purpose
    // died of it (DevserviceProcessTest under load).
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleMock(&argc, argv);
    g_environment = QProcessEnvironment::systemEnvironment();
    ::testing::UnitTest::GetInstance()->listeners().Append(new HarnessListener);
    const int rc = RUN_ALL_TESTS();
    Singletons::resetAll();
    deleteWindowsLeftOpen();
    return rc;
}
