// Start-up: the sequence and its log files, the restored session, launch links, the quit rules
// and the single-instance channel.

#include "../core/CryptoTestSupport.h"
#include "../core/HeldKeychain.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "app/InstanceChannel.h"
#include "main/AppDelegate.h"
#include "main/LaunchLink.h"
#include "uikit/TRVQuitOnUserClose.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QJsonObject>
#include <QUrl>
#include <QThread>
#include <QWindow>

#include <memory>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CryptoTest;

// ---- start-up sequence ------------------------------------------------------------------------

TEST(StartupTest, SequenceWritesHeaderAndKeyInClearOnceThenEncryptedLines)
{
    installServicePublicKey();
    UserDefaults::standard().setObject(QStringLiteral("loginError"), QStringLiteral("old error"));
    HostStorage::setHasInviteAlter(true);

    AppDelegate::shared().applicationWillFinishLaunching();
    LogHub::flush();

    EXPECT_TRUE(HostStorage::fetchLoginError().isEmpty());
    EXPECT_FALSE(HostStorage::isHasInviteAlter());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("NSApplicationCrashOnExceptions")));
    EXPECT_TRUE(UserDefaults::standard().stringForKey(QStringLiteral("UserAgent")).startsWith(QLatin1String("Narel/1.0.0 (")));
    EXPECT_TRUE(TRVLogs::encryptionActive());

    const auto logger = LogHub::fileLogger();
    ASSERT_TRUE(logger);
    const QStringList files = logger->logFiles();
    ASSERT_EQ(files.size(), 1);
    QFile f(files.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    // The header line first, with this machine's id, in clear and only once.
    EXPECT_EQ(lines.at(0), AppDelegate::logHeaderLine());
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("#clientId=[%1]").arg(TRVUtil::uuidString())));
    EXPECT_TRUE(lines.at(0).contains(QLatin1String("#Platform=mac#")));
    EXPECT_EQ(lines.filter(QStringLiteral("#AppName=")).size(), 1);
    // The key line next, in clear, once; every later message decrypts with the private key.
    EXPECT_TRUE(lines.at(1).contains(QLatin1String("|#QRK=")));
    EXPECT_EQ(lines.filter(QStringLiteral("#QRK=")).size(), 1);
    LogReader reader;
    ASSERT_TRUE(reader.read(files.first(), testKeyPair().privatePkcs8Pem)) << reader.error.toStdString();
    const QStringList messages = reader.messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QLatin1String("#SystemProfile="))) << messages.first().toStdString();
    EXPECT_FALSE(QString(lines.join('\n')).contains(QLatin1String("#SystemProfile=")));
    EXPECT_TRUE(messages.filter(QStringLiteral("handLoginInfo: no stored session")).size() == 1);
    // A rolled file starts with the header and the key line again.
    EXPECT_EQ(AppDelegate::writeHeader(), (QStringList{AppDelegate::logHeaderLine(), AES::logKeyLine()}));
}

// ---- restored session -------------------------------------------------------------------------

namespace {
class RestoreTest : public KeychainFixture
{
};
}  // namespace

TEST_F(RestoreTest, RestoresOnlyADecryptableRecordAndKeepsTheArchiveOtherwise)
{
    const QString json = QStringLiteral("{\"UserId\":\"u1\",\"Token\":\"tok-1\",\"Email\":\"a@b\"}");
    struct Case
    {
        const char *name;
        QString storedAccount;  // "hostAccountKey"
        int archive;            // 0 none, 1 the record under "acc", 2 garbage, 3 non-JSON text
        bool restored;
        bool keychainRead;
    };
    const Case cases[] = {
        {"nothing stored", "", 0, false, false},
        {"archive but no account", "", 1, false, false},
        {"account but no archive", "acc", 0, false, false},
        {"record of the account", "acc", 1, true, true},
        {"record of another account", "other", 1, false, true},
        {"damaged archive", "acc", 2, false, true},
        {"not a user record", "acc", 3, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostStorage::removeArchiveObjForKey(storageUserInfoKey);
        HostStorage::deletAccount();
        TRVLoginManager::sharedManager().setUserInfo(nullptr);
        if (c.archive == 1) {
            ASSERT_TRUE(HostStorage::archiveUserRecord(json, QStringLiteral("acc")));
        } else if (c.archive == 2) {
            HostStorage::archiveObj(QStringLiteral("not base64 ciphertext"), storageUserInfoKey);
        } else if (c.archive == 3) {
            ASSERT_TRUE(HostStorage::archiveUserRecord(QStringLiteral("[1,2"), QStringLiteral("acc")));
        }
        if (!c.storedAccount.isEmpty())
            HostStorage::saveAccount(c.storedAccount);

        AppDelegate delegate;
        delegate.prefetchUserRecordPassword();
        EXPECT_EQ(delegate.userRecordPasswordPrefetched(), c.keychainRead);
        EXPECT_EQ(delegate.handLoginInfo(), c.restored);
        const auto user = TRVLoginManager::sharedManager().userInfo();
        EXPECT_EQ(bool(user), c.restored);
        if (user) {
            EXPECT_EQ(user->Token(), QStringLiteral("tok-1"));
        }
        // A failed restore leaves the archive for the next successful sign-in to overwrite.
        EXPECT_EQ(HostStorage::unarchiveObjForKey(storageUserInfoKey).isValid(), c.archive != 0);
    }
}

// The start-up's read runs on a worker while the log file is being made: its lines could land
// there in clear before the encryption starts (and make the file unreadable). A failed read is
// logged by the main thread when it takes the answer, not by the worker.
TEST_F(RestoreTest, AFailedStartUpReadIsLoggedWhenTheAnswerIsTakenNotByTheWorker)
{
    ASSERT_TRUE(HostStorage::archiveUserRecord(QStringLiteral("{\"UserId\":\"u1\",\"Token\":\"t\"}"), QStringLiteral("acc")));
    HostStorage::saveAccount(QStringLiteral("acc"));
    const auto log = LogCatcher::install();
    HeldKeychain keychain;
    AppDelegate delegate;
    delegate.prefetchUserRecordPassword();
    std::vector<HeldKeychain::Job> jobs = keychain.waitFor(1);
    ASSERT_EQ(jobs.size(), 1u);
    jobs[0].finish({Keychain::Status::Unavailable, {}, QStringLiteral("keychain module: missing")});
    QElapsedTimer t;
    t.start();
    while (!delegate.userRecordPasswordAnswered() && t.elapsed() < 5000)
        QThread::yieldCurrentThread();
    ASSERT_TRUE(delegate.userRecordPasswordAnswered());
    EXPECT_FALSE(log->contains(QStringLiteral("user-record password unavailable"))) << log->all().toStdString();

    EXPECT_FALSE(delegate.handLoginInfo());
    EXPECT_EQ(log->lines().filter(QStringLiteral("user-record password unavailable: keychain module: missing")).size(), 1)
        << log->all().toStdString();
}

// ---- launch links -----------------------------------------------------------------------------

TEST(LaunchLinkTest, ParsesOurLinksOnly)
{
    struct Case
    {
        QString text;
        bool ours;
        QVariantMap items;
    };
    const QString tooLong = QStringLiteral("talvorine://join?num=") + QString(LaunchLink::kMaxLength, QLatin1Char('1'));
    // Edges: a link of exactly kMaxLength characters and one past it; kMaxItems items and one more.
    const QString prefix = QStringLiteral("talvorine://join?num=");
    const QString atLength = prefix + QString(LaunchLink::kMaxLength - prefix.size(), QLatin1Char('1'));
    const QString pastLength = atLength + QLatin1Char('1');
    QString atItems = QStringLiteral("talvorine://join?"), pastItems;
    QVariantMap itemsAt;
    for (int i = 0; i < LaunchLink::kMaxItems; ++i) {
        atItems += QStringLiteral("%1i%2=%2").arg(i ? QStringLiteral("&") : QString()).arg(i);
        itemsAt.insert(QStringLiteral("i%1").arg(i), QString::number(i));
    }
    pastItems = atItems + QStringLiteral("&last=x");
    const Case cases[] = {
        {atLength, true, {{"num", QString(LaunchLink::kMaxLength - prefix.size(), QLatin1Char('1'))}}},
        {pastLength, false, {}},
        {atItems, true, itemsAt},
        {pastItems, true, itemsAt},  // the 65th item is not read
        {"talvorine://join?num=123", true, {{"num", "123"}}},
        {"TALVORINE://join?num=1&num=2", true, {{"num", "2"}}},
        {"talvorine://join", true, {}},
        {"talvorine://join?", true, {}},
        {"talvorine://join?flag&num=7&=x", true, {{"num", "7"}}},
        {"talvorine://join?num=&vak=a%2Bb+c%26d", true, {{"num", ""}, {"vak", "a+b c&d"}}},
        {"talvorine:join?name=%E4%BC%9A", true, {{"name", QStringLiteral("会")}}},
        {"https://example.com/?num=1", false, {}},
        {"talvorinex://join?num=1", false, {}},
        {"", false, {}},
        {"::::", false, {}},
        {tooLong, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(80).toStdString());
        const LaunchLink::Result r = LaunchLink::parse(c.text, QStringLiteral("talvorine"));
        EXPECT_EQ(r.schemeMatches, c.ours) << r.error.toStdString();
        EXPECT_EQ(r.items, c.items);
        EXPECT_EQ(r.error.isEmpty(), c.ours);
    }
    EXPECT_EQ(LaunchLink::redacted({{"num", "1"}, {"vak", "one-time"}}), QStringLiteral("{\"num\":\"1\",\"vak\":\"<redacted>\"}"));
    // The one redaction rule: a join link's password and an address inside a value are hidden too.
    EXPECT_EQ(LaunchLink::redacted({{"num", "1"}, {"pwd", "PW-1"}, {"back", "https://u:PW-2@h.example/?token=TK-3"}}),
              QStringLiteral("{\"back\":\"https://<redacted>@h.example/?token=<redacted>\",\"num\":\"1\",\"pwd\":\"<redacted>\"}"));
    EXPECT_TRUE(LaunchLink::looksLikeLink(QStringLiteral("talvorine://x"), QStringLiteral("talvorine")));
    EXPECT_FALSE(LaunchLink::looksLikeLink(QStringLiteral("--quit-at-first-window"), QStringLiteral("talvorine")));
}

namespace {
struct LinkSpy
{
    QList<QVariantMap> posted;
    NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(AppDelegate::kOpenUrlNotification),
        [this](const Notification &n) { posted << n.userInfo.value(QStringLiteral("info")).toMap(); });
};
}  // namespace

TEST(LaunchLinkTest, StoredAtOnceAndAnnouncedATenthOfASecondAfterTheFirstWindow)
{
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    LinkSpy spy;
    AppDelegate &app = AppDelegate::shared();
    app.setSignInWindowFactory([] { return new QWidget; });

    // Before the first window: stored, announced 0.1 s after the window is up.
    app.applicationOpenURLs({QUrl(QStringLiteral("talvorine://join?num=1&vak=SECRETVAK")), QUrl(QStringLiteral("talvorine://join?num=9"))});
    EXPECT_EQ(HostStorage::getOpenInfo().value(QStringLiteral("num")), QStringLiteral("1"));
    TestSupport::scheduler().advance(1000);
    EXPECT_TRUE(spy.posted.isEmpty());
    app.applicationDidFinishLaunching();
    TestSupport::scheduler().advance(99);
    EXPECT_TRUE(spy.posted.isEmpty());
    TestSupport::scheduler().advance(1);
    ASSERT_EQ(spy.posted.size(), 1);
    EXPECT_EQ(spy.posted.first().value(QStringLiteral("num")), QStringLiteral("1"));

    // With the window up: the first address only; no query: nothing; another scheme: logged only.
    app.applicationOpenURLs({QUrl(QStringLiteral("talvorine://join"))});
    app.applicationOpenURLs({QUrl(QStringLiteral("https://example.com/?num=5"))});
    app.applicationOpenURLs({});
    TestSupport::scheduler().advance(200);
    EXPECT_EQ(spy.posted.size(), 1);
    EXPECT_EQ(HostStorage::getOpenInfo().value(QStringLiteral("num")), QStringLiteral("1"));
    app.applicationOpenLinkText(QStringLiteral("talvorine://join?num=2&num=3"));
    TestSupport::scheduler().advance(100);
    ASSERT_EQ(spy.posted.size(), 2);
    EXPECT_EQ(spy.posted.last().value(QStringLiteral("num")), QStringLiteral("3"));
    // Bidirectional controls in a link's items are written out in both of its lines.
    app.applicationOpenLinkText(QStringLiteral("talvorine://join?num=4&name=%E2%80%AEfdp.exe"));
    TestSupport::scheduler().advance(100);
    ASSERT_EQ(spy.posted.size(), 3);
    EXPECT_EQ(spy.posted.last().value(QStringLiteral("name")), QString(QChar(0x202E)) + QStringLiteral("fdp.exe"));

    const QString text = log->lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QLatin1String("link:{\"num\":\"1\",\"vak\":\"<redacted>\"}")));
    EXPECT_TRUE(text.contains(QLatin1String("linkdelayMethod:")));
    EXPECT_TRUE(text.contains(QLatin1String("link ignored: scheme \"https\"")));
    EXPECT_FALSE(text.contains(QLatin1String("SECRETVAK")));
    EXPECT_TRUE(text.contains(QLatin1String("link:{\"name\":\"<U+202E>fdp.exe\",\"num\":\"4\"}"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("linkdelayMethod:{\"name\":\"<U+202E>fdp.exe\",\"num\":\"4\"}")));
    EXPECT_FALSE(text.contains(QChar(0x202E)));
    delete app.currentWindow();
}

// ---- windows and quitting ---------------------------------------------------------------------

namespace {
/// Runs `step` inside the event loop; the loop then ends with 7 unless something quit it first
/// (QCoreApplication::quit() ends it with 0).
int runLoop(const std::function<void()> &step)
{
    QMetaObject::invokeMethod(
        qApp,
        [step] {
            step();
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return qApp->exec();
}
}  // namespace

TEST(StartupQuitTest, OnlyTheUsersCloseOfTheSignInWindowQuits)
{
    qApp->setQuitOnLastWindowClosed(false);
    AppDelegate &app = AppDelegate::shared();
    // A plain page stands in for the sign-in window, marked as the sign-in window marks itself and
    // gone once closed, as the sign-in window's controller lets go of it.
    app.setSignInWindowFactory([] {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(QStringLiteral("sign-in"));
        TRVQuitOnUserClose::quitOnUserClose(w);
        return w;
    });
    app.applicationDidFinishLaunching();
    QPointer<QWidget> signIn = app.currentWindow();
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->windowTitle(), QStringLiteral("sign-in"));

    // A swap to another window (the program's close of the sign-in window) goes on running.
    QPointer<QWidget> main = new QWidget;
    EXPECT_EQ(runLoop([&] { app.creatWindow(main); }), 7);
    EXPECT_TRUE(signIn.isNull());  // closed and deleted
    // A sign-out's gap: the current window closed, a new sign-in window installed.
    EXPECT_EQ(runLoop([&] {
                  main->close();
                  app.creatWindow(app.newSignInWindow());
              }),
              7);
    signIn = app.currentWindow();
    ASSERT_TRUE(signIn);
    // The user's close of an unmarked window does nothing.
    auto other = std::make_unique<QWidget>();
    other->show();
    EXPECT_EQ(runLoop([&] { other->windowHandle()->close(); }), 7);
    // The user's close of the current sign-in window ends the loop with status 0.
    EXPECT_EQ(runLoop([&] { signIn->windowHandle()->close(); }), 0);
    delete main.data();
}

TEST(StartupQuitTest, TempQuitsAndTheWayOutRemovesTheSignInError)
{
    HostStorage::setLoginError(QStringLiteral("NetworkExceptionPleaseCheck"));
    AppDelegate &app = AppDelegate::shared();
    EXPECT_EQ(runLoop([&] { app.temp(); }), 0);
    app.applicationWillTerminate();
    EXPECT_TRUE(HostStorage::fetchLoginError().isEmpty());
    EXPECT_FALSE(app.applicationShouldTerminateAfterLastWindowClosed());
}

TEST(StartupQuitTest, ReopenShowsAndCentresTheHiddenCurrentWindow)
{
    AppDelegate &app = AppDelegate::shared();
    QWidget w;
    w.resize(300, 200);
    app.creatWindow(&w);
    w.move(0, 0);
    w.hide();
    EXPECT_TRUE(app.applicationShouldHandleReopen(false));
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.pos(), QPoint(0, 0));
    app.setCurrentWindow(nullptr);
}

// ---- the single-instance channel ---------------------------------------------------------------

TEST(InstanceChannelTest, MessagesAreOneBoundedLine)
{
    using M = InstanceChannel::Message;
    struct Case
    {
        QByteArray raw;
        bool ok;
        M::Kind kind;
        QString link;
    };
    const Case cases[] = {
        {"reopen\n", true, M::Reopen, ""},
        {"open talvorine://j?num=1\n", true, M::Open, "talvorine://j?num=1"},
        {"open \n", false, M::Reopen, ""},
        {"reopen", false, M::Reopen, ""},
        {"open a\nopen b\n", false, M::Reopen, ""},
        {"open a\r\n", false, M::Reopen, ""},
        {"quit\n", false, M::Reopen, ""},
        {QByteArray("open ") + QByteArray(InstanceChannel::kMaxMessage, 'a') + "\n", false, M::Reopen, ""},
        {QByteArray("open \xff\xfe\n"), false, M::Reopen, ""},
        // a NUL inside the link
        {QByteArray("open talvorine://j?num=1\0&pwd=2\n", 32), false, M::Reopen, ""},
        // the bound counts the whole line: at it, and one past it
        {QByteArray("open ") + QByteArray(InstanceChannel::kMaxMessage - 6, 'a') + "\n", true, M::Open,
         QString(InstanceChannel::kMaxMessage - 6, QLatin1Char('a'))},
        {QByteArray("open ") + QByteArray(InstanceChannel::kMaxMessage - 5, 'a') + "\n", false, M::Reopen, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.left(40).toStdString());
        M m;
        EXPECT_EQ(InstanceChannel::decode(c.raw, &m), c.ok);
        if (c.ok) {
            EXPECT_EQ(m.kind, c.kind);
            EXPECT_EQ(m.link, c.link);
            EXPECT_EQ(InstanceChannel::encode(m), c.raw);
        }
    }
}

TEST(InstanceChannelTest, FirstClaimsUserOnlySocketLaterOnesHandOver)
{
    TestSupport::useRealTime();
    // A runtime folder of this test's own (the real one may hold a running client's socket).
    const QString run = TestSupport::homeDir() + QStringLiteral("/run");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    QList<InstanceChannel::Message> got;
    auto first = std::make_unique<InstanceChannel>();
    ASSERT_EQ(first->claim(QString()), InstanceChannel::Claim::Primary);
    first->setHandler([&](const InstanceChannel::Message &m) { got << m; });
    EXPECT_EQ(QFile::permissions(InstanceChannel::socketPath()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());

    InstanceChannel second;
    EXPECT_EQ(second.claim(QStringLiteral("talvorine://j?num=5")), InstanceChannel::Claim::HandedOver);
    InstanceChannel third;
    EXPECT_EQ(third.claim(QString()), InstanceChannel::Claim::HandedOver);
    QElapsedTimer t;
    t.start();
    while (got.size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(0).kind, InstanceChannel::Message::Open);
    EXPECT_EQ(got.at(0).link, QStringLiteral("talvorine://j?num=5"));
    EXPECT_EQ(got.at(1).kind, InstanceChannel::Message::Reopen);

    // Once the first is gone, the next one claims the name again.
    first.reset();
    InstanceChannel next;
    EXPECT_EQ(next.claim(QString()), InstanceChannel::Claim::Primary);
    EXPECT_TRUE(InstanceChannel::socketPath().startsWith(run));
    qunsetenv("XDG_RUNTIME_DIR");
}

// The sender hands its line only to a listener of its own user: a listener that runs as another
// user (a process of uid 65534 on a socket the sender can reach) gets nothing, and the sender says
// why. Another user's process can be made only by the superuser.
TEST(InstanceChannelTest, TheSenderChecksTheListenersUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to run a listener as another user";
    char dirTemplate[] = "/tmp/trv-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    ASSERT_EQ(::chmod(dirTemplate, 0777), 0);
    const QByteArray path = QByteArray(dirTemplate) + "/talvorine-instance";
    struct sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The listener of another user: system calls only (the parent has threads).
        ::close(ready[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(201);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (server < 0 || ::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(server, 4) != 0)
            ::_exit(202);
        const char one = 1;
        if (::write(ready[1], &one, 1) != 1)
            ::_exit(203);
        struct pollfd waitFor{server, POLLIN, 0};
        if (::poll(&waitFor, 1, 10000) != 1)
            ::_exit(204);
        const int peer = ::accept(server, nullptr, nullptr);
        if (peer < 0)
            ::_exit(205);
        int received = 0;
        char buffer[256];
        for (;;) {
            struct pollfd in{peer, POLLIN, 0};
            if (::poll(&in, 1, 5000) != 1)
                break;
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received += int(n);
        }
        ::_exit(received > 100 ? 100 : received);  // the bytes the listener got
    }
    ::close(ready[1]);
    struct pollfd readyPoll{ready[0], POLLIN, 0};
    ASSERT_EQ(::poll(&readyPoll, 1, 10000), 1) << "the listener did not come up";
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    QString error;
    const bool sent = InstanceChannel::send(QString::fromLocal8Bit(path),
                                            {InstanceChannel::Message::Open, QStringLiteral("talvorine://j?num=5")}, &error);
    EXPECT_FALSE(sent);
    EXPECT_TRUE(error.contains(QLatin1String("not this user"))) << error.toStdString();

    int status = 0;
    pid_t done = 0;
    QElapsedTimer t;
    t.start();
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && t.elapsed() < 15000)
        QThread::msleep(20);
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_EQ(done, child) << "the listener did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the listener of another user received the message";
    QDir(QString::fromLocal8Bit(dirTemplate)).removeRecursively();
}

TEST(InstanceChannelTest, OnlyAPrivateFolderOfThisUserHoldsTheSocket)
{
    const QString base = TestSupport::homeDir() + QStringLiteral("/folders");
    QDir().mkpath(base);
    struct Case
    {
        const char *name;
        std::function<QString()> make;  // the folder to check
        bool ok;
    } cases[] = {
        {"0700, own", [&] { const QString d = base + "/a"; QDir().mkpath(d); ::chmod(QFile::encodeName(d), 0700); return d; }, true},
        {"0777", [&] { const QString d = base + "/b"; QDir().mkpath(d); ::chmod(QFile::encodeName(d), 0777); return d; }, false},
        {"0701", [&] { const QString d = base + "/c"; QDir().mkpath(d); ::chmod(QFile::encodeName(d), 0701); return d; }, false},
        {"1700", [&] { const QString d = base + "/d"; QDir().mkpath(d); ::chmod(QFile::encodeName(d), 01700); return d; }, false},
        {"a link to a good folder", [&] { const QString d = base + "/e"; QFile::link(base + "/a", d); return d; }, false},
        {"a file", [&] { const QString d = base + "/f"; QFile f(d); f.open(QIODevice::WriteOnly); ::chmod(QFile::encodeName(d), 0700); return d; }, false},
        {"missing", [&] { return base + "/g"; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_EQ(InstanceChannel::isPrivateFolder(c.make(), &why), c.ok) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.ok);
    }
    if (::geteuid() == 0) {  // another owner can be made only by the superuser
        const QString d = base + "/h";
        QDir().mkpath(d);
        ::chmod(QFile::encodeName(d), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(d), 65534, 65534), 0);
        QString why;
        EXPECT_FALSE(InstanceChannel::isPrivateFolder(d, &why));
        EXPECT_TRUE(why.contains(QLatin1String("owned by uid 65534"))) << why.toStdString();
    }
    // Without a runtime folder (no XDG_RUNTIME_DIR, and Qt's own "runtime-<user>" in the temporary
    // folder cannot be made: a file is in its place) the temporary folder's "talvorine-<uid>" is
    // used only when private: one another user made open is refused, and claim() fails without
    // sending anything.
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    if (const passwd *pw = ::getpwuid(::geteuid())) {
        QFile blocker(base + QStringLiteral("/runtime-") + QString::fromLocal8Bit(pw->pw_name));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    qputenv("TMPDIR", QFile::encodeName(base));
    const QString fallback = base + QStringLiteral("/talvorine-") + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(fallback), 0777);
    ::chmod(QFile::encodeName(fallback), 0777);
    QString error;
    EXPECT_EQ(InstanceChannel::socketPath(&error), QString());
    EXPECT_TRUE(error.contains(QLatin1String("mode 777"))) << error.toStdString();
    InstanceChannel channel;
    EXPECT_EQ(channel.claim(QStringLiteral("talvorine://join?num=1&pwd=2")), InstanceChannel::Claim::Failed);
    EXPECT_FALSE(QFile::exists(fallback + QStringLiteral("/talvorine-instance.lock")));
    // Made by the client itself, it is private and used.
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    EXPECT_EQ(InstanceChannel::socketPath(), fallback + QStringLiteral("/talvorine-instance"));
    EXPECT_TRUE(InstanceChannel::isPrivateFolder(fallback));
    qunsetenv("XDG_RUNTIME_DIR");
    if (hadTmp)
        qputenv("TMPDIR", tmpBefore);
    else
        qunsetenv("TMPDIR");
}

TEST(InstanceChannelTest, SilentConnectionsAreClosedAfterTwoSecondsAndCapped)
{
    const QString run = TestSupport::homeDir() + QStringLiteral("/run2");
    QDir().mkpath(run);
    ::chmod(QFile::encodeName(run), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    InstanceChannel first;
    ASSERT_EQ(first.claim(QString()), InstanceChannel::Claim::Primary);
    QList<InstanceChannel::Message> got;
    first.setHandler([&](const InstanceChannel::Message &m) { got << m; });
    const auto spin = [](const std::function<bool()> &done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return done();
    };
    // Past the cap, a connection is closed at once; the ones held stay.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < InstanceChannel::kMaxConnections + 1; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(InstanceChannel::socketPath());
        ASSERT_TRUE(silent.back()->waitForConnected(2000));
        silent.back()->write("open talvorine://j?num=1");  // no line end yet
        silent.back()->flush();
    }
    ASSERT_TRUE(spin([&] { return silent.back()->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(first.openConnections(), InstanceChannel::kMaxConnections);
    for (int i = 0; i < InstanceChannel::kMaxConnections; ++i)
        EXPECT_EQ(silent[size_t(i)]->state(), QLocalSocket::ConnectedState) << i;
    // At the deadline (not a moment before) the silent ones are closed and nothing was handed on.
    TestSupport::scheduler().advance(InstanceChannel::kLineDeadlineMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(first.openConnections(), InstanceChannel::kMaxConnections);
    TestSupport::scheduler().advance(1);
    EXPECT_TRUE(spin([&] { return first.openConnections() == 0; }));
    for (auto &s : silent)
        s->write("\n");
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.isEmpty());
    // A sender that writes its line at once is still heard.
    EXPECT_TRUE(InstanceChannel::send(InstanceChannel::socketPath(), {InstanceChannel::Message::Reopen, QString()}));
    EXPECT_TRUE(spin([&] { return got.size() == 1; }));
    qunsetenv("XDG_RUNTIME_DIR");
}

// The tray's menu opening while the window is hidden activates the application too: that shows
// no window (it would close the menu); an activation without a popup of ours shows it.
TEST(StartupQuitTest, TheTraysMenuOpeningDoesNotShowTheHiddenWindow)
{
    AppDelegate &app = AppDelegate::shared();
    QWidget w;
    app.creatWindow(&w);
    w.hide();
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    menu.popup(QPoint(0, 0));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    app.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(app.isProxyCheckPending());
    menu.close();
    app.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(w.isVisible());
    app.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(w.isVisible());
    TestSupport::scheduler().advance(AppDelegate::kProxyCheckDelayMs);
    TestSupport::scheduler().runPending();
    EXPECT_FALSE(app.isProxyCheckPending());
    app.setCurrentWindow(nullptr);
}

TEST(StartupQuitTest, ActivationShowsTheWindowAndChecksTheProxyOnceHalfASecondLater)
{
    AppDelegate &app = AppDelegate::shared();
    QWidget w;
    app.creatWindow(&w);
    w.hide();
    // The stored choice says "proxy on", the system has none: the check flags a network exception.
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    app.applicationDidBecomeActive();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(app.isProxyCheckPending());
    app.applicationDidBecomeActive();  // shares the pending check
    TestSupport::scheduler().advance(AppDelegate::kProxyCheckDelayMs - 1);
    EXPECT_FALSE(HostStorage::Knetwork());
    TestSupport::scheduler().advance(1);
    TestSupport::scheduler().runPending();
    EXPECT_FALSE(app.isProxyCheckPending());
    EXPECT_TRUE(HostStorage::Knetwork());
    EXPECT_FALSE(HostStorage::fetchLoginError().isEmpty());
    app.setCurrentWindow(nullptr);
}

// The tray entry's menu speaks the client's language.
TEST(TrayMenu, ShowAndQuitAreInTheClientsLanguage)
{
    const struct
    {
        const char *language;
        const char *show;
        const char *quit;
    } rows[] = {{"en", "Show", "Quit"}, {"zh-CN", "显示", "退出"}, {"zh-TW", "顯示", "結束"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.language);
        Bundle::mainBundle().setLanguage(QString::fromLatin1(r.language));
        std::unique_ptr<QMenu> menu(AppDelegate::shared().newTrayMenu());
        const QList<QAction *> actions = menu->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), QString::fromUtf8(r.show));
        EXPECT_EQ(actions[1]->text(), QString::fromUtf8(r.quit));
    }
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
}
