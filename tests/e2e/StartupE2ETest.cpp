// Start-up with real client processes against devservice: one client per user, a later launch
// handing over its link or a reopen and ending with status 0 without a window or a log file, a
// socket left by a killed client taken over, and the client quitting cleanly; the pages module
// loaded after the first window, and a client without it running on and saying so.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "LogReader.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "TestBuildPaths.h"

namespace {
class StartupE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TestSupport::useRealTime();
        ASSERT_TRUE(home.isValid());
        run = home.path() + QStringLiteral("/run");
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        logs = home.path() + QStringLiteral("/share/Talvorine/Logs");
    }
    void TearDown() override
    {
        for (QProcess *p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        DevserviceFixture::TearDown();
    }

    QProcess *start(const QStringList &args) { return startProgram(QStringLiteral(TRV_BINARY_DIR "/talvorine"), args); }
    QProcess *startProgram(const QString &program, const QStringList &args)
    {
        auto *p = new QProcess;
        processes << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        if (!tmp.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("TALVORINE_INFO"), m_info);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
            env.insert(it.key(), it.value());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    /// Starts the first client and waits until it listens.
    QProcess *startFirst()
    {
        QProcess *p = start({});
        EXPECT_TRUE(spinUntil([&] { return QFile::exists(run + QStringLiteral("/talvorine-instance")) && logFiles().size() == 1; },
                              15000));
        return p;
    }
    /// A later launch: it must end by itself with status 0.
    int launchAgain(const QStringList &args, QString *output = nullptr)
    {
        QProcess *p = start(args);
        EXPECT_TRUE(p->waitForFinished(15000));
        if (output)
            *output = QString::fromUtf8(p->readAll());
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }
    QStringList logFiles() const
    {
        QStringList out;
        QDirIterator it(logs, {QStringLiteral("*.log")}, QDir::Files);
        while (it.hasNext())
            out << it.next();
        return out;
    }
    QString privatePem() const
    {
        QFile keyFile(m_data + QStringLiteral("/rsa-private.pem"));
        EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly));
        return QString::fromLatin1(keyFile.readAll());
    }
    QStringList messages()
    {
        QStringList out;
        for (const QString &f : logFiles()) {
            LogReader reader;
            if (reader.read(f, privatePem()))
                out << reader.messages();
        }
        return out;
    }
    bool waitForMessage(const QString &part)
    {
        return spinUntil([&] { return !messages().filter(part).isEmpty(); }, kMessageMs);
    }
    // Built with AddressSanitizer, loading the pages module (QtWebKit, instrumented) holds the
    // client's main thread 12 s or more, and a link handed over meanwhile is handled after it.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kMessageMs = 60000;
#else
    static constexpr int kMessageMs = 15000;
#endif
    QString rawLogs() const
    {
        QString t;
        for (const QString &f : logFiles()) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                t += QString::fromUtf8(file.readAll());
        }
        return t;
    }

    QTemporaryDir home;
    QString run, logs, tmp;
    QMap<QString, QString> extraEnv;  // over the test's own environment, for every process started
    QList<QProcess *> processes;
};

/// A D-Bus session bus that takes connections and never answers (as a hung bus): anything that
/// opens it waits.
class SilentBus
{
public:
    SilentBus()
    {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(m_dir.filePath(QStringLiteral("bus")));
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket *s = m_server.nextPendingConnection())
                s->setParent(&m_server);  // kept open, never read
        });
    }
    bool listening() const { return m_server.isListening(); }
    QString address() const { return QStringLiteral("unix:path=") + m_server.fullServerName(); }

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
};

/// A session bus in front of the test's own (a "unix:path=" address): every connection made to
/// it is counted and passed through, both ways, while the test's event loop turns.
class CountingBus
{
public:
    explicit CountingBus(const QString &address)
    {
        const QString key = QStringLiteral("unix:path=");
        if (address.startsWith(key))
            m_target = address.mid(key.size()).section(QLatin1Char(','), 0, 0);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(m_dir.filePath(QStringLiteral("bus")));
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket *client = m_server.nextPendingConnection()) {
                ++m_connections;
                client->setParent(&m_server);
                auto *bus = new QLocalSocket(client);
                bus->connectToServer(m_target);
                if (!bus->waitForConnected(5000)) {
                    client->abort();
                    continue;
                }
                QObject::connect(client, &QLocalSocket::readyRead, bus, [client, bus] { bus->write(client->readAll()); });
                QObject::connect(bus, &QLocalSocket::readyRead, client, [client, bus] { client->write(bus->readAll()); });
                QObject::connect(client, &QLocalSocket::disconnected, bus, &QLocalSocket::disconnectFromServer);
                QObject::connect(bus, &QLocalSocket::disconnected, client, &QLocalSocket::disconnectFromServer);
                bus->write(client->readAll());
            }
        });
    }
    /// False when the test's bus has no "unix:path=" address or the stand-in does not listen.
    bool usable() const { return !m_target.isEmpty() && m_server.isListening(); }
    QString address() const { return QStringLiteral("unix:path=") + m_server.fullServerName(); }
    int connections() const { return m_connections; }

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QString m_target;
    int m_connections = 0;
};
}  // namespace

TEST_F(StartupE2E, ALaterLaunchHandsItsLinkToTheRunningClientAndEnds)
{
    if (setUpStopped())
        return;
    QProcess *first = startFirst();
    ASSERT_EQ(logFiles().size(), 1);
    EXPECT_EQ(launchAgain({QStringLiteral("--"), QStringLiteral("talvorine://join?num=4455&vak=VAK-SECRET-991&pwd=PWD-SECRET-552")}), 0);
    ASSERT_TRUE(waitForMessage(QStringLiteral("linkdelayMethod:"))) << messages().join('\n').toStdString();
    const QStringList m = messages();
    EXPECT_EQ(m.filter(QStringLiteral("another launch: link")).size(), 1);
    EXPECT_EQ(m.filter(QStringLiteral("link:{\"num\":\"4455\",\"pwd\":\"<redacted>\",\"vak\":\"<redacted>\"}")).size(), 1)
        << m.join('\n').toStdString();
    EXPECT_EQ(logFiles().size(), 1) << "the later launch opened no log file";
    for (const char *secret : {"VAK-SECRET-991", "PWD-SECRET-552"}) {
        EXPECT_FALSE(rawLogs().contains(QLatin1String(secret))) << secret;
        EXPECT_FALSE(m.join('\n').contains(QLatin1String(secret))) << secret;
    }
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(StartupE2E, ALaterLaunchWithoutALinkReopensTheRunningClient)
{
    if (setUpStopped())
        return;
    QProcess *first = startFirst();
    EXPECT_EQ(launchAgain({}), 0);
    EXPECT_TRUE(waitForMessage(QStringLiteral("another launch: reopen")));
    // A link too long to hand over is dropped by the later launch, which still reopens.
    QString out;
    EXPECT_EQ(launchAgain({QStringLiteral("talvorine://join?num=") + QString(20000, QLatin1Char('7'))}, &out), 0);
    EXPECT_TRUE(out.contains(QLatin1String("launch link ignored"))) << out.toStdString();
    EXPECT_TRUE(spinUntil([&] { return messages().filter(QStringLiteral("another launch: reopen")).size() == 2; }, kMessageMs));
    // A launch that hands over ends within milliseconds, while its start-up's warm-up thread may
    // still be reading: each must still end cleanly (under the sanitizers, a race with the exit
    // is reported there and the status is not 0).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(launchAgain({}), 0) << "launch " << i;
    EXPECT_TRUE(spinUntil([&] { return messages().filter(QStringLiteral("another launch: reopen")).size() == 7; }, kMessageMs));
    EXPECT_EQ(logFiles().size(), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(StartupE2E, AFallbackFolderThatIsNotPrivateCarriesNoLink)
{
    if (setUpStopped())
        return;
    // No runtime folder (none named, and a file where Qt would make its own): the client falls back to
    // "talvorine-<uid>" in the temporary folder. A running client holds the lock and the socket
    // there; then the folder is opened to everyone (or given to another owner), as a folder
    // another local user made first would be. A later launch must not hand its link (with its
    // password) to whoever listens there: it runs on without the channel.
    run = QString();  // XDG_RUNTIME_DIR empty
    tmp = home.path() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    if (const passwd *pw = ::getpwuid(::geteuid()))
        QFile(tmp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(pw->pw_name)).open(QIODevice::WriteOnly);
    const QString folder = tmp + QStringLiteral("/talvorine-") + QString::number(::geteuid());
    struct Case
    {
        const char *name;
        std::function<bool()> spoil;
    } cases[] = {
        {"mode 0777", [&] { return ::chmod(QFile::encodeName(folder), 0777) == 0; }},
        {"another owner", [&] { return ::geteuid() == 0 && ::chown(QFile::encodeName(folder), 65534, 65534) == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QProcess *first = start({});
        ASSERT_TRUE(spinUntil([&] { return QFile::exists(folder + QStringLiteral("/talvorine-instance")); }, 15000));
        if (!c.spoil())
            continue;  // another owner needs the superuser
        QProcess *later = start({QStringLiteral("--"), QStringLiteral("talvorine://join?num=4455&pwd=PWD-SECRET-7")});
        QByteArray out;
        EXPECT_TRUE(spinUntil([&] {
            out += later->readAll();
            return out.contains("running on without it") || later->state() == QProcess::NotRunning;
        }, 15000));
        EXPECT_TRUE(out.contains("running on without it")) << out.toStdString();
        EXPECT_EQ(later->state(), QProcess::Running) << "the later launch starts by itself";
        TestSupport::processEvents();
        EXPECT_TRUE(messages().filter(QStringLiteral("another launch")).isEmpty());
        for (QProcess *p : {later, first}) {
            p->kill();
            p->waitForFinished(10000);
        }
        ::chown(QFile::encodeName(folder), ::geteuid(), ::getegid());
        ::chmod(QFile::encodeName(folder), 0700);
    }
}

TEST_F(StartupE2E, AKilledClientsSocketIsTakenOverAndTheClientQuitsCleanly)
{
    if (setUpStopped())
        return;
    QProcess *first = startFirst();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(run + QStringLiteral("/talvorine-instance")));  // left behind

    // The next launch is the client itself: it runs its start-up, shows its first window, quits.
    QProcess *next = start({QStringLiteral("--quit-at-first-window")});
    ASSERT_TRUE(next->waitForFinished(60000)) << next->readAll().toStdString();
    EXPECT_EQ(next->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next->exitCode(), 0) << next->readAll().toStdString();
    EXPECT_EQ(logFiles().size(), 2);
    EXPECT_FALSE(QFile::exists(run + QStringLiteral("/talvorine-instance"))) << "a clean end removes the socket";
    EXPECT_TRUE(waitForMessage(QStringLiteral("application quits")));
}

TEST_F(StartupE2E, TheExecutableLoadsItsPagesModuleAfterTheFirstWindow)
{
    QProcess *p = startFirst();
    ASSERT_TRUE(waitForMessage(QStringLiteral("pages module ready"))) << rawLogs().toStdString();
    EXPECT_EQ(p->state(), QProcess::Running);
}

TEST_F(StartupE2E, WithoutItsPagesModuleTheClientRunsOnAndSaysSo)
{
    // The executable alone in a folder of its own: the module next to it is missing.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString copy = bin.filePath(QStringLiteral("talvorine"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRV_BINARY_DIR "/talvorine"), copy));
    QProcess *p = startProgram(copy, {});
    ASSERT_TRUE(waitForMessage(QStringLiteral("pages module: "))) << rawLogs().toStdString();
    const QStringList errors = messages().filter(QStringLiteral("pages module: "));
    EXPECT_TRUE(errors.first().contains(QStringLiteral("libtalvorine-pages.so is missing"))) << errors.first().toStdString();
    TestSupport::processEvents();
    EXPECT_EQ(p->state(), QProcess::Running);
}

// A stored session (the archive, its password in the keychain, the account) is restored by the
// real executable, which reads the keychain through its keychain module; without that module the
// client starts signed out and keeps the archive, which the next run with the module restores.
TEST_F(StartupE2E, AStoredSessionIsRestoredThroughTheKeychainModule)
{
    QProcess *seed = startProgram(QStringLiteral(TRV_BINARY_DIR "/bench_seed_session"), {});
    ASSERT_TRUE(seed->waitForFinished(20000));
    ASSERT_EQ(seed->exitCode(), 0) << seed->readAll().toStdString();

    for (bool withModule : {false, true}) {
        SCOPED_TRACE(withModule ? "with the keychain module" : "without the keychain module");
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        QString program = QStringLiteral(TRV_BINARY_DIR "/talvorine");
        if (!withModule) {
            program = bin.filePath(QStringLiteral("talvorine"));
            ASSERT_TRUE(QFile::copy(QStringLiteral(TRV_BINARY_DIR "/talvorine"), program));
            ASSERT_TRUE(QFile::copy(QStringLiteral(TRV_BINARY_DIR "/libtalvorine-pages.so"),
                                    bin.filePath(QStringLiteral("libtalvorine-pages.so"))));
        }
        QProcess *p = startProgram(program, {});
        ASSERT_TRUE(waitForMessage(QStringLiteral("handLoginInfo: "))) << rawLogs().toStdString();
        const QStringList restored = messages().filter(QStringLiteral("handLoginInfo: restored the session of user"));
        if (withModule) {
            // The archive the first run could not open was kept.
            EXPECT_EQ(restored.size(), 1) << messages().join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_TRUE(restored.isEmpty());
            EXPECT_EQ(messages().filter(QStringLiteral("handLoginInfo: no stored session")).size(), 1)
                << messages().join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(p->state(), QProcess::Running);
        p->terminate();
        EXPECT_TRUE(p->waitForFinished(15000));
        // The next run reads only its own lines.
        for (const QString &f : logFiles())
            QFile::remove(f);
    }
}

// Launches that hand their link over end cleanly every time: many at once against a running
// client, none ends by a signal or with another status, and the client gets every link. (Such a
// launch once started the keychain thread, whose D-Bus call could still be running while the exit
// handlers tore D-Bus down: about one launch in fifty crashed on its way out.) That crash is a race
// that no number of launches catches every time; what made it possible is seen every time: the
// later launches reach the session bus through a stand-in that counts connections, and none may
// connect (a launch that hands its link over never opens D-Bus).
TEST_F(StartupE2E, ManyLaterLaunchesAtOnceAllEndCleanly)
{
    if (setUpStopped())
        return;
    QProcess *first = startFirst();  // on the test's own bus
    CountingBus bus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (!bus.usable())
        GTEST_SKIP() << "no session bus at a unix:path= address (scripts/test.sh runs the tests inside one)";
    extraEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    constexpr int kLaunches = 160;
    constexpr int kAtOnce = 20;
    int bySignal = 0, otherStatus = 0, unfinished = 0;
    for (int wave = 0; wave < kLaunches / kAtOnce; ++wave) {
        QList<QProcess *> batch;
        for (int i = 0; i < kAtOnce; ++i)
            batch << start({QStringLiteral("--"), QStringLiteral("talvorine://join?num=%1").arg(4400 + wave * kAtOnce + i)});
        // The event loop turns meanwhile (the stand-in bus passes what a launch would send); the
        // wave waits as long as a launch of it ends within 30 s of the one before.
        for (int ended = 0, before = -1; ended < kAtOnce && ended != before;) {
            before = ended;
            spinUntil(
                [&] {
                    ended = int(std::count_if(batch.cbegin(), batch.cend(), [](QProcess *p) { return p->state() == QProcess::NotRunning; }));
                    return ended > before;
                },
                30000);
        }
        for (QProcess *p : batch) {
            if (p->state() != QProcess::NotRunning) {
                ++unfinished;
                continue;
            }
            if (p->exitStatus() != QProcess::NormalExit)
                ++bySignal;
            else if (p->exitCode() != 0)
                ++otherStatus;
        }
    }
    EXPECT_EQ(bySignal, 0) << "of " << kLaunches;
    EXPECT_EQ(otherStatus, 0);
    EXPECT_EQ(unfinished, 0);
    EXPECT_EQ(bus.connections(), 0) << "launches that hand their link over connected to the session bus";
    EXPECT_TRUE(spinUntil([&] { return messages().filter(QStringLiteral("another launch: link")).size() == kLaunches; }, 4 * kMessageMs))
        << messages().filter(QStringLiteral("another launch: link")).size();
    EXPECT_EQ(logFiles().size(), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A launch that hands its link over opens no D-Bus connection at all: with a session bus that
// never answers it still ends at once with status 0. The client that keeps running opens it (its
// keychain), and on its way out stops its keychain thread first: one stuck inside the bus ends the
// process at once with its own status and a line saying so, instead of hanging in the exit
// handlers or running them under the thread.
TEST_F(StartupE2E, NoLaunchHangsOrCrashesOnASessionBusThatNeverAnswers)
{
    if (setUpStopped())
        return;
    QProcess *first = startFirst();  // on the test's working bus
    SilentBus bus;
    ASSERT_TRUE(bus.listening());
    extraEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QProcess *p = start({QStringLiteral("--"), QStringLiteral("talvorine://join?num=%1").arg(4455 + i)});
        ASSERT_TRUE(spinUntil([&] { return p->state() == QProcess::NotRunning; }, 15000)) << "the launch hangs";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    EXPECT_TRUE(spinUntil([&] { return messages().filter(QStringLiteral("another launch: link")).size() == 3; }, kMessageMs));
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(15000));

    // Now the running client itself on the silent bus: its keychain thread is stuck opening it.
    QProcess *alone = start({QStringLiteral("--quit-at-first-window")});
    ASSERT_TRUE(spinUntil([&] { return alone->state() == QProcess::NotRunning; }, 60000)) << "the client hangs on its way out";
    const QString out = QString::fromUtf8(alone->readAll());
    EXPECT_EQ(alone->exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(alone->exitCode(), 70) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("the keychain thread did not end"))) << out.toStdString();
}
