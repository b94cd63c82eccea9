// Downloads against what a host may send and what a disk may hold: the byte bound (a Content-Length
// above it refused before reading, a body past it ended at once), the bounded read buffer (a sender
// faster than the client is held back, not buffered), HTTP errors (no body, no progress), the move
// into place (never through a planted link), the left-over files of a killed run, and the
// bidirectional controls of outside names.

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/ExclusiveFile.h"
#include "core/StringValidate.h"
#include "core/TRVSessionManager.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

/// A loopback server on a thread of its own that answers one GET with a head (with or without a
/// Content-Length) and then sends `bodyBytes` as fast as the client takes them. It stops by itself:
/// when the body is out, the client has gone, or after 20 s.
class StreamingServer
{
public:
    StreamingServer(qint64 bodyBytes, qint64 announced)
        : m_body(bodyBytes)
        , m_announced(announced)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~StreamingServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/pkg").arg(m_port); }
    qint64 sent() const { return m_sent.load(); }
    bool finished() const { return m_done.load(); }

private:
    void run()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pollfd p{m_listen, POLLIN, 0};
        while (!m_stop && ::poll(&p, 1, 50) == 0 && std::chrono::steady_clock::now() < deadline) {
        }
        const int c = m_stop ? -1 : ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            m_done = true;
            return;
        }
        // The request head, then the answer.
        QByteArray head;
        char buf[4096];
        while (!head.contains("\r\n\r\n") && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            head.append(buf, int(n));
        }
        QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (m_announced >= 0)
            answer += "Content-Length: " + QByteArray::number(m_announced) + "\r\n";
        answer += "\r\n";
        ::send(c, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        const QByteArray chunk(64 * 1024, 'd');
        while (!m_stop && m_sent.load() < m_body && std::chrono::steady_clock::now() < deadline) {
            pollfd w{c, POLLOUT, 0};
            if (::poll(&w, 1, 50) <= 0)
                continue;
            if (w.revents & (POLLERR | POLLHUP))
                break;
            const ssize_t n = ::send(c, chunk.constData(), size_t(std::min<qint64>(chunk.size(), m_body - m_sent.load())),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                break;  // the client has gone
            m_sent += n;
        }
        ::shutdown(c, SHUT_WR);
        ::close(c);
        m_done = true;
    }

    int m_listen = -1;
    quint16 m_port = 0;
    qint64 m_body;
    qint64 m_announced;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Result
{
    bool done = false;
    QString path;
    std::optional<TRVHttpError> error;
    qint64 largestPart = 0;  // the biggest temporary file seen while the download ran
    int progressCalls = 0;
    qint64 lastDone = 0;
};

QStringList partFiles() { return QDir(Paths::cacheDir()).entryList({QStringLiteral("download-*.part")}, QDir::Files); }

qint64 largestPartFile()
{
    qint64 most = 0;
    for (const QFileInfo &fi : QDir(Paths::cacheDir()).entryInfoList({QStringLiteral("download-*.part")}, QDir::Files))
        most = std::max(most, fi.size());
    return most;
}

struct DownloadSafety : ::testing::Test
{
    std::shared_ptr<TRVSessionManager> manager = TRVSessionManager::create();

    std::shared_ptr<TRVHttpTask> download(const QString &url, Result &r, const QString &dest, qint64 maxBytes = -1,
                                          std::function<void(qint64)> onProgress = {})
    {
        auto task = manager->downloadTask(
            QNetworkRequest(QUrl(url)),
            [&r, onProgress](qint64 done, qint64) {
                ++r.progressCalls;
                r.lastDone = done;
                r.largestPart = std::max(r.largestPart, largestPartFile());
                if (onProgress)
                    onProgress(done);
            },
            [dest](const QString &, const TRVHttpResponse &) { return dest; },
            [&r](const TRVHttpResponse &, const QString &p, const std::optional<TRVHttpError> &e) {
                r.done = true;
                r.path = p;
                r.error = e;
            });
        task->setMaxBytes(maxBytes);
        task->resume();
        return task;
    }
    static QString dest(const QString &name) { return QDir(TestSupport::homeDir()).filePath(name); }
};

}  // namespace

TEST_F(DownloadSafety, ABoundRefusesALongerLengthBeforeReadingAndEndsABodyRightPastIt)
{
    const qint64 size = 256 * 1024;
    struct Case
    {
        const char *name;
        qint64 body;       // what the host sends
        qint64 announced;  // its Content-Length, -1 for none
        bool ok;
    };
    const Case cases[] = {
        {"exactly the bound, announced", size, size, true},
        {"exactly the bound, no length", size, -1, true},
        {"one byte past, no length", size + 1, -1, false},
        {"one byte more announced", size + 1, size + 1, false},
        {"a stream far past it, no length", 64ll * 1024 * 1024, -1, false},
        {"a stream announced far past it", 64ll * 1024 * 1024, 64ll * 1024 * 1024, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StreamingServer host(c.body, c.announced);
        Result r;
        const QString target = dest(QStringLiteral("bounded-%1.bin").arg(&c - cases));
        auto task = download(host.url(), r, target, size);
        ASSERT_TRUE(spinUntil([&] { return r.done; }, 15000));
        r.largestPart = std::max(r.largestPart, largestPartFile());
        EXPECT_LE(r.largestPart, size) << "nothing past the bound is written";
        if (c.ok) {
            EXPECT_FALSE(r.error.has_value());
            EXPECT_EQ(QFileInfo(target).size(), size);
        } else {
            ASSERT_TRUE(r.error.has_value());
            EXPECT_EQ(r.error->code, TRVHttpError::DataLengthExceedsMaximum) << r.error->description.toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
            if (c.announced > size) {
                EXPECT_EQ(r.largestPart, 0) << "a longer announced length is refused before the body is read";
            }
        }
        EXPECT_TRUE(partFiles().isEmpty());
    }
}

TEST_F(DownloadSafety, AHostFasterThanTheClientIsHeldBackNotBuffered)
{
    // The client's main thread stops for a moment at the first progress while the host keeps
    // sending: what the host gets rid of meanwhile is what the client would hold in memory. With
    // the bounded read buffer the connection is not read further (the host stalls at the sockets'
    // buffers); without it, everything sent piles up in the client.
    const qint64 total = 96ll * 1024 * 1024, enough = 48ll * 1024 * 1024;
    StreamingServer host(total, -1);
    Result r;
    bool held = false;
    qint64 sentWhileHeld = 0, readBeforeHold = 0;
    auto task = download(host.url(), r, dest(QStringLiteral("stream.bin")), -1, [&](qint64 done) {
        if (held)
            return;
        held = true;
        readBeforeHold = done;
        // Until the host has sent `enough`, or has sent nothing more for 300 ms (it is held back).
        qint64 last = -1;
        auto lastMove = std::chrono::steady_clock::now();
        const auto deadline = lastMove + std::chrono::seconds(10);
        while (host.sent() < enough && std::chrono::steady_clock::now() < deadline) {
            if (host.sent() != last) {
                last = host.sent();
                lastMove = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastMove > std::chrono::milliseconds(300)) {
                break;
            }
            QThread::msleep(5);
        }
        sentWhileHeld = host.sent();
    });
    ASSERT_TRUE(spinUntil([&] { return r.done; }, 30000));
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(QFileInfo(r.path).size(), total) << "the whole body still arrives";
    ASSERT_TRUE(held);
    // What waited unread: the sockets' buffers and the client's read buffer, well below `enough`,
    // which the host reaches when nothing holds it back. The reply itself held a few times the
    // read buffer: Qt's network thread stops reading at the read buffer's size but hands over what
    // it has read in chunks, which a busy main thread takes in one go (one read buffer on a quiet
    // machine, 2-11 MiB at load 14, once just over 24 MiB at load 20). The bound sits halfway
    // between that and what an unbounded reply holds (all of `enough`), so load cannot cross it
    // and the fault still does.
    const qint64 bound = enough * 3 / 4;
    EXPECT_LT(sentWhileHeld - readBeforeHold, bound) << "sent while held: " << sentWhileHeld;
    EXPECT_LT(task->peakBufferedBytes(), bound);
}

TEST_F(DownloadSafety, AnHttpErrorEndsTheDownloadWithoutItsBodyOrProgress)
{
    FakeHttpServer server;
    for (int status : {404, 500, 503}) {
        SCOPED_TRACE(status);
        server.route(QStringLiteral("/e"), FakeReply::html(QByteArray(64 * 1024, 'e'), status));
        Result r;
        download(server.baseUrl() + QStringLiteral("/e"), r, dest(QStringLiteral("error.bin")));
        ASSERT_TRUE(spinUntil([&] { return r.done; }));
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code, TRVHttpError::BadServerResponse);
        EXPECT_EQ(r.error->httpStatus, status);
        EXPECT_EQ(r.progressCalls, 0) << "an error's body is no progress";
        EXPECT_EQ(r.largestPart, 0);
        EXPECT_FALSE(QFileInfo::exists(dest(QStringLiteral("error.bin"))));
        EXPECT_TRUE(partFiles().isEmpty());
    }
}

TEST_F(DownloadSafety, TheMoveIntoPlaceNeverFollowsALinkPlantedAfterTheNameWasChosen)
{
    FakeHttpServer server;
    server.route(QStringLiteral("/f"), FakeReply::file("the download"));
    const QString elsewhere = dest(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    for (bool copy : {false, true}) {  // a rename, and a copy as across file systems
        SCOPED_TRACE(copy ? "copy" : "rename");
        ExclusiveFile::setCopyForTesting(copy);
        const QString target = dest(QStringLiteral("recording-%1.mp4").arg(copy));
        const QString planted = QDir(elsewhere).filePath(QStringLiteral("planted-%1").arg(copy));
        Result r;
        auto task = manager->downloadTask(
            QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/f"))), {},
            [&](const QString &, const TRVHttpResponse &) {
                // The name was free when chosen; a dangling link takes it before the move.
                EXPECT_TRUE(QFile::link(planted, target));
                return target;
            },
            [&r](const TRVHttpResponse &, const QString &p, const std::optional<TRVHttpError> &e) {
                r.done = true;
                r.path = p;
                r.error = e;
            });
        task->resume();
        ASSERT_TRUE(spinUntil([&] { return r.done; }));
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code, TRVHttpError::CannotCreateFile);
        EXPECT_FALSE(QFileInfo::exists(planted)) << "nothing written through the link";
        EXPECT_TRUE(QFileInfo(target).isSymLink()) << "the link itself is left as it was";
        EXPECT_TRUE(partFiles().isEmpty());
    }
    ExclusiveFile::setCopyForTesting(false);
}

TEST(ExclusiveFileTest, MovesOnlyToAFreeNameByRenameOrCopy)
{
    const QDir home(TestSupport::homeDir());
    struct Case
    {
        const char *name;
        std::function<void(const QString &target)> prepare;
        bool ok;
    };
    const Case cases[] = {
        {"a free name", [](const QString &) {}, true},
        {"an existing file", [](const QString &t) {
             QFile f(t);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("theirs");
         }, false},
        {"a dangling link", [&](const QString &t) { ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("nowhere")), t)); }, false},
        {"a folder", [](const QString &t) { ASSERT_TRUE(QDir().mkpath(t)); }, false},
    };
    for (bool copy : {false, true}) {
        ExclusiveFile::setCopyForTesting(copy);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (copy ? " (copy)" : " (rename)"));
            const QString from = home.filePath(QStringLiteral("from.part")), to = home.filePath(QStringLiteral("to-%1-%2").arg(&c - cases).arg(copy));
            QFile f(from);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("ours");
            f.close();
            c.prepare(to);
            QString why;
            EXPECT_EQ(ExclusiveFile::move(from, to, &why), c.ok) << why.toStdString();
            if (c.ok) {
                QFile g(to);
                ASSERT_TRUE(g.open(QIODevice::ReadOnly));
                EXPECT_EQ(g.readAll(), QByteArray("ours"));
                EXPECT_FALSE(QFileInfo::exists(from));
            } else {
                EXPECT_FALSE(why.isEmpty());
                EXPECT_TRUE(QFileInfo::exists(from)) << "the source stays";
                EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("nowhere"))));
                QFile::remove(from);
            }
        }
    }
    ExclusiveFile::setCopyForTesting(false);
}

TEST(StaleDownloadFilesTest, OnlyOurOwnUnheldOldFilesOfAKilledRunAreRemoved)
{
    const QDir cache(Paths::cacheDir());
    ASSERT_TRUE(cache.mkpath(QStringLiteral(".")));
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    auto make = [&](const QString &name, bool aged) {
        const QString path = cache.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
        f.close();
        if (aged) {
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            EXPECT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
            f.close();
        }
        return path;
    };
    const QString killed = make(QStringLiteral("download-%1.part").arg(uuid), true);
    const QString recent = make(QStringLiteral("download-%1.part").arg(QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e")), false);
    const QString held = make(QStringLiteral("download-%1.part").arg(QStringLiteral("2f8fad5b-d9cb-469f-a165-70867728950e")), true);
    const QString foreign = make(QStringLiteral("download-notes.part"), true);
    const QString other = make(QStringLiteral("other-%1.part").arg(uuid), true);
    const QString target = make(QStringLiteral("keep.bin"), true);
    const QString link = cache.filePath(QStringLiteral("download-%1.part").arg(QStringLiteral("3f8fad5b-d9cb-469f-a165-70867728950e")));
    ASSERT_TRUE(QFile::link(target, link));
    // A running download (here or in another client) holds its file.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(TRVSessionManager::removeStaleDownloads(), 1);
    ::close(fd);
    EXPECT_FALSE(QFileInfo::exists(killed));
    for (const QString &kept : {recent, held, foreign, other, target})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(StaleDownloadFilesTest, ARunningDownloadHoldsItsFile)
{
    StreamingServer host(64ll * 1024 * 1024, -1);
    auto manager = TRVSessionManager::create();
    bool done = false;
    std::optional<TRVHttpError> error;
    bool tried = false;
    int removedWhileRunning = -1;
    auto task = manager->downloadTask(
        QNetworkRequest(QUrl(host.url())),
        [&](qint64, qint64) {
            if (tried)
                return;
            tried = true;
            removedWhileRunning = TRVSessionManager::removeStaleDownloads(0);  // any age
        },
        {},
        [&](const TRVHttpResponse &, const QString &, const std::optional<TRVHttpError> &e) {
            done = true;
            error = e;
        });
    task->resume();
    ASSERT_TRUE(spinUntil([&] { return tried; }, 10000));
    EXPECT_EQ(removedWhileRunning, 0);
    task->cancel();
    ASSERT_TRUE(spinUntil([&] { return done; }));
}

TEST(BidiControlsTest, NamesLoseThemAndLogLinesShowThem)
{
    struct Case
    {
        QString text;
        QString stripped;
        QString shown;
    };
    const QString rlo = QString(QChar(0x202E));
    const Case cases[] = {
        {rlo + QStringLiteral("fdp.exe.mp4"), QStringLiteral("fdp.exe.mp4"), QStringLiteral("<U+202E>fdp.exe.mp4")},
        {QStringLiteral("a") + QChar(0x061C) + QChar(0x200E) + QChar(0x200F) + QStringLiteral("b"), QStringLiteral("ab"),
         QStringLiteral("a<U+061C><U+200E><U+200F>b")},
        // The edges of both ranges, and the characters just outside them.
        {QString(QChar(0x202A)) + QChar(0x2029) + QChar(0x202F), QString(QChar(0x2029)) + QChar(0x202F),
         QStringLiteral("<U+202A>") + QChar(0x2029) + QChar(0x202F)},
        {QString(QChar(0x2066)) + QChar(0x2069) + QChar(0x2065) + QChar(0x206A), QString(QChar(0x2065)) + QChar(0x206A),
         QStringLiteral("<U+2066><U+2069>") + QChar(0x2065) + QChar(0x206A)},
        {QStringLiteral("录像 (1).mp4"), QStringLiteral("录像 (1).mp4"), QStringLiteral("录像 (1).mp4")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StringValidate::withoutBidiControls(c.text), c.stripped);
        EXPECT_EQ(StringValidate::showingBidiControls(c.text), c.shown);
    }
}
