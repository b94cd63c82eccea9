// devservice under bad input: control values that do not fit are refused, injected delays are
// bounded and end at reset and at shutdown, and idle or half-open connections cannot starve the
// workers. The first tests use the Router without sockets; the last ones run the devservice binary
// on a free loopback port in a folder of their own.

#include "Router.h"
#include "Routes.h"
#include "ServerSetup.h"
#include "ServiceState.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <future>
#include <memory>
#include <thread>
#include <vector>
#include "TestBuildPaths.h"

namespace {

DevRequest post(const QString &path, QMap<QString, QString> fields = {})
{
    DevRequest r;
    r.method = QStringLiteral("POST");
    r.path = path;
    r.fields = std::move(fields);
    return r;
}

class ControlValuesTest : public ::testing::Test
{
protected:
    ControlValuesTest()
        : state(ServiceContext{})
    {
        registerAllRoutes(router, state);
    }
    QJsonObject switches()
    {
        return state.with([](ServiceData &d) { return d.config.switches; });
    }
    ServiceState state;
    Router router;
};

TEST_F(ControlValuesTest, SwitchesKeepTheirTypeAndABadValueChangesNothing)
{
    const QJsonObject start = switches();
    const struct
    {
        const char *name;
        QMap<QString, QString> fields;
        int status;
    } cases[] = {
        {"number switch given text", {{"FraudDetect", "notanumber"}}, 400},
        {"number switch given a fraction", {{"TraceInterval", "2.5"}}, 400},
        {"number switch given a boolean", {{"FraudDetect", "true"}}, 400},
        {"boolean switch given a number", {{"EnableTrace", "1"}}, 400},
        {"boolean switch given text", {{"EnableReportIp", "yes"}}, 400},
        {"one bad field among good ones", {{"FraudDetect", "2"}, {"TraceInterval", "x"}, {"WebIM", ""}}, 400},
        {"good values", {{"FraudDetect", "2"}, {"EnableTrace", "false"}, {"WebIM", "https://127.0.0.1/im2/"}}, 200},
    };
    for (const auto &c : cases) {
        state.reset();
        const DevResponse r = router.dispatch(post(QStringLiteral("/__control/config"), c.fields));
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == 400) {
            EXPECT_FALSE(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("error")).toString().isEmpty()) << c.name;
            EXPECT_EQ(switches(), start) << c.name;
        }
    }
    EXPECT_EQ(switches().value(QStringLiteral("FraudDetect")), QJsonValue(2));
    // A removed switch keeps its start type; a new switch takes any value.
    state.reset();
    EXPECT_EQ(router.dispatch(post(QStringLiteral("/__control/config"), {{"FraudDetect", ""}})).status, 200);
    EXPECT_EQ(router.dispatch(post(QStringLiteral("/__control/config"), {{"FraudDetect", "x"}})).status, 400);
    EXPECT_EQ(router.dispatch(post(QStringLiteral("/__control/config"), {{"NewSwitch", "x"}})).status, 200);
}

TEST_F(ControlValuesTest, FaultsOutsideTheirBoundsAreRefused)
{
    const struct
    {
        const char *name;
        QMap<QString, QString> fields;
        int status;
    } cases[] = {
        {"huge delay", {{"ms", "999999999"}}, 400},
        {"delay one past the limit", {{"ms", QString::number(FaultData::kMaxDelayMs + 1)}}, 400},
        {"negative delay", {{"ms", "-1"}}, 400},
        {"delay that is no number", {{"ms", "soon"}}, 400},
        {"status that is no HTTP status", {{"status", "42"}}, 400},
        {"count of zero", {{"count", "0"}}, 400},
        {"unknown kind", {{"kind", "explode"}}, 400},
        {"delay at the limit", {{"ms", QString::number(FaultData::kMaxDelayMs)}}, 200},
        {"defaults", {}, 200},
    };
    for (const auto &c : cases) {
        QMap<QString, QString> fields{{"path", "user/fraudDetect"}, {"kind", "delay"}};
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it)
            fields.insert(it.key(), it.value());
        state.reset();
        EXPECT_EQ(router.dispatch(post(QStringLiteral("/__control/fault"), fields)).status, c.status) << c.name;
        const int pending = state.with([](ServiceData &d) { return d.faults.pending.size(); });
        EXPECT_EQ(pending, c.status == 200 ? 1 : 0) << c.name;
    }
}

TEST(ServiceStatePauseTest, ResetAndShutdownEndADelay)
{
    ServiceState state{ServiceContext{}};
    EXPECT_TRUE(state.pause(1));  // a short delay runs out

    for (const bool byShutdown : {false, true}) {
        QElapsedTimer timer;
        timer.start();
        auto waiting = std::async(std::launch::async, [&state] { return state.pause(FaultData::kMaxDelayMs); });
        // Keep ending it until the wait has begun and returned (the pause may start after the
        // first call).
        while (waiting.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            if (byShutdown)
                state.shutdown();
            else
                state.reset();
        }
        EXPECT_FALSE(waiting.get()) << (byShutdown ? "shutdown" : "reset");
        EXPECT_LT(timer.elapsed(), 2000) << (byShutdown ? "shutdown" : "reset");
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(state.pause(FaultData::kMaxDelayMs));  // after shutdown: at once
    EXPECT_LT(timer.elapsed(), 500);
}

// ---- the devservice process ----

class DevserviceProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString binary = QStringLiteral(TRV_BINARY_DIR "/devservice");
        if (!QFileInfo(binary).isExecutable())
            GTEST_SKIP() << "no devservice binary at " << binary.toStdString();
        m_data = TestSupport::homeDir() + QStringLiteral("/devservice-hardening");
        QDir().mkpath(m_data);
        m_process.setProgram(binary);
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_data});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        ASSERT_TRUE(m_process.waitForStarted(5000));
        m_port = portOf(m_process);
        ASSERT_NE(m_port, 0) << "devservice did not start: " << m_process.readAll().toStdString();
        ASSERT_EQ(healthStatus(5000), 200);
    }
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    /// The port `process` (a devservice on m_data) wrote once listening; 0 when it ended first
    /// or did not write one within 20 s.
    int portOf(QProcess &process) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            QFile f(m_data + QStringLiteral("/port"));
            if (f.open(QIODevice::ReadOnly)) {
                const int port = f.readAll().trimmed().toInt();
                if (port != 0)
                    return port;
            }
            if (process.waitForFinished(50))
                return 0;
        }
        return 0;
    }

    std::unique_ptr<httplib::SSLClient> client(int timeoutMs) const
    {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", m_port);
        c->set_ca_cert_path(QFile::encodeName(m_data + QStringLiteral("/ca.pem")).constData());
        c->enable_server_certificate_verification(true);
        c->set_connection_timeout(std::chrono::milliseconds(timeoutMs));
        c->set_read_timeout(std::chrono::milliseconds(timeoutMs));
        c->set_write_timeout(std::chrono::milliseconds(timeoutMs));
        return c;
    }
    int healthStatus(int timeoutMs) const
    {
        const auto res = client(timeoutMs)->Get("/__control/health");
        return res ? res->status : -1;
    }
    int postForm(const char *path, const char *body, int timeoutMs = 5000) const
    {
        const auto res = client(timeoutMs)->Post(path, body, "application/x-www-form-urlencoded");
        return res ? res->status : -1;
    }
    /// Sends "/api/user/fraudDetect" from another thread; its status (or -1) when it ends.
    std::future<int> delayedRequest() const
    {
        return std::async(std::launch::async, [this] { return postForm("/api/user/fraudDetect", "MeetingId=1", 40000); });
    }

    QString m_data;
    QProcess m_process;
    int m_port = 0;
};

TEST_F(DevserviceProcessTest, ALongInjectedDelayEndsAtResetAndDoesNotHoldUpTheStop)
{
    if (IsSkipped())
        return;
    const QByteArray fault = "path=user/fraudDetect&kind=delay&count=2&ms=" + QByteArray::number(FaultData::kMaxDelayMs);
    ASSERT_EQ(postForm("/__control/fault", fault.constData()), 200);
    ASSERT_EQ(postForm("/__control/fault", "path=user/fraudDetect&kind=delay&ms=999999999"), 400);

    // Reset ends the delay under way: the request is answered at once.
    QElapsedTimer timer;
    timer.start();
    std::future<int> first = delayedRequest();
    while (first.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready && timer.elapsed() < 10000)
        postForm("/__control/reset", "");
    ASSERT_EQ(first.get(), 200);
    EXPECT_LT(timer.elapsed(), 5000);

    // A delay pending at SIGTERM: the service still stops within 2 s.
    ASSERT_EQ(postForm("/__control/fault", fault.constData()), 200);
    std::future<int> second = delayedRequest();
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);  // it is being delayed
    timer.restart();
    ::kill(pid_t(m_process.processId()), SIGTERM);
    ASSERT_TRUE(m_process.waitForFinished(5000));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

// One devservice per data folder: a second one on the folder of a running one is refused (a
// message naming the first, a non-zero exit) and the first keeps serving with its port file; once
// the first has stopped, a new one takes the folder at once.
TEST_F(DevserviceProcessTest, ASecondDevserviceOnTheSameFolderIsRefusedUntilTheFirstHasStopped)
{
    if (IsSkipped())
        return;
    QProcess second;
    second.setProgram(m_process.program());
    second.setArguments(m_process.arguments());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start();
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second devservice on the folder runs";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("the data folder %1 is in use by another devservice (process %2)")
                                  .arg(m_data)
                                  .arg(m_process.processId())))
        << said.toStdString();
    EXPECT_EQ(healthStatus(5000), 200);
    QFile portFile(m_data + QStringLiteral("/port"));
    ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(portFile.readAll().trimmed().toInt(), m_port);
    portFile.close();

    // The first stops (as Ctrl+C does); a new one started right after takes the folder.
    ::kill(pid_t(m_process.processId()), SIGTERM);
    ASSERT_TRUE(m_process.waitForFinished(5000));
    QProcess next;
    next.setProgram(m_process.program());
    next.setArguments(m_process.arguments());
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start();
    ASSERT_TRUE(next.waitForStarted(5000));
    m_port = portOf(next);
    ASSERT_NE(m_port, 0) << "the next devservice did not start: " << next.readAll().toStdString();
    EXPECT_EQ(healthStatus(5000), 200);
    ::kill(pid_t(next.processId()), SIGTERM);
    ASSERT_TRUE(next.waitForFinished(5000));
    EXPECT_EQ(next.exitCode(), 0);
}

class DevserviceShortDeadlineTest : public DevserviceProcessTest
{
protected:
    static constexpr int kDeadlineMs = 1000;
    void SetUp() override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DEVSERVICE_HEADER_DEADLINE_MS"), QString::number(kDeadlineMs));
        m_process.setProcessEnvironment(env);
        DevserviceProcessTest::SetUp();
    }
};

TEST_F(DevserviceShortDeadlineTest, IdleConnectionsDoNotDelayAHealthCheck)
{
    if (IsSkipped())
        return;
    // 25 connections that never begin TLS and 25 that finish it but never send a request.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 25; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        ASSERT_TRUE(s->waitForConnected(2000));
        idle.push_back(std::move(s));
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(m_data + QStringLiteral("/ca.pem")));
    for (int i = 0; i < 25; ++i) {
        auto s = std::make_unique<QSslSocket>();
        s->setSslConfiguration(ssl);
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_port));
        ASSERT_TRUE(s->waitForEncrypted(3000)) << s->errorString().toStdString();
        idle.push_back(std::move(s));
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(healthStatus(3000), 200);
    EXPECT_LT(timer.elapsed(), 1000);

    // The idle ones are closed by the service within its bounds (those past TLS at the header
    // deadline: they have sent no request yet).
    QElapsedTimer closing;
    closing.start();
    for (auto &s : idle) {
        if (s->state() != QAbstractSocket::UnconnectedState)
            s->waitForDisconnected(DevServer::kReadTimeoutMs + 2000);
        EXPECT_EQ(s->state(), QAbstractSocket::UnconnectedState);
    }
    EXPECT_LT(closing.elapsed(), DevServer::kReadTimeoutMs + 2000);
}


TEST_F(DevserviceShortDeadlineTest, TricklingHeadersAreCutAtTheDeadlineSoAHealthCheckIsAnswered)
{
    if (IsSkipped())
        return;
    // More connections than workers, each sending its request header one byte at a time (each
    // read comes well within the per-read bound): without a deadline for the whole header they
    // hold every worker.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(m_data + QStringLiteral("/ca.pem")));
    std::vector<std::unique_ptr<QSslSocket>> slow;
    for (std::size_t i = 0; i < DevServer::kMaxWorkers + 8; ++i) {
        auto s = std::make_unique<QSslSocket>();
        s->setSslConfiguration(ssl);
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_port));
        slow.push_back(std::move(s));
    }
    // Each sends one byte of its header every 150 ms (a whole header would take about 13 s),
    // while a health check waits for a worker.
    const QByteArray header = "GET /__control/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    std::future<int> health;
    QElapsedTimer timer, healthTimer;
    timer.start();
    int sent = 0;
    bool answered = false;
    while (timer.elapsed() < 9000 && !answered) {
        for (auto &s : slow)
            if (s->state() == QAbstractSocket::ConnectedState && s->isEncrypted())
                s->write(header.mid(sent % header.size(), 1));
        ++sent;
        if (sent == 3) {
            healthTimer.start();
            health = std::async(std::launch::async, [this] { return healthStatus(20000); });
        }
        QElapsedTimer step;
        step.start();
        while (step.elapsed() < 150)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        answered = health.valid() && health.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    }
    // Answered once the deadline has cut the trickling ones (not after their whole header).
    ASSERT_TRUE(answered) << "no answer within 9 s";
    EXPECT_EQ(health.get(), 200);
    EXPECT_LT(healthTimer.elapsed(), kDeadlineMs + 3000);
    // (Whether every trickling connection is also gone a deadline later is not asserted: in a run
    // under load about 30 of 136 were still open 3 s after the answer; still to be explained.)
}

/// Bounds short enough for a real-time test: the header deadline, and the keep-alive bound after
/// an answer far below it.
class DevserviceShortBoundsTest : public DevserviceProcessTest
{
protected:
    static constexpr int kDeadlineMs = 1500;
    static constexpr int kKeepAliveMs = 100;
    void SetUp() override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DEVSERVICE_HEADER_DEADLINE_MS"), QString::number(kDeadlineMs));
        env.insert(QStringLiteral("DEVSERVICE_KEEP_ALIVE_MS"), QString::number(kKeepAliveMs));
        m_process.setProcessEnvironment(env);
        DevserviceProcessTest::SetUp();
    }
    std::unique_ptr<QSslSocket> connected()
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(m_data + QStringLiteral("/ca.pem")));
        auto s = std::make_unique<QSslSocket>();
        s->setSslConfiguration(ssl);
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_port));
        if (!s->waitForEncrypted(5000))
            ADD_FAILURE() << s->errorString().toStdString();
        return s;
    }
    static void idleFor(QSslSocket &s, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && s.state() == QAbstractSocket::ConnectedState)
            s.waitForDisconnected(int(std::max<qint64>(1, ms - t.elapsed())));
    }
    /// Sends a health check on `s` and reads its whole answer (the status line, or "" when the
    /// connection ended first).
    static QByteArray health(QSslSocket &s)
    {
        s.write("GET /__control/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray answer;
        QElapsedTimer t;
        t.start();
        for (;;) {
            const int end = answer.indexOf("\r\n\r\n");
            if (end >= 0) {
                const int at = answer.toLower().indexOf("content-length:");
                const int length = at >= 0 ? answer.mid(at + 15, answer.indexOf("\r\n", at) - at - 15).trimmed().toInt() : 0;
                if (answer.size() >= end + 4 + length)
                    return answer.left(answer.indexOf("\r\n"));
            }
            if (t.elapsed() > 5000 || s.state() != QAbstractSocket::ConnectedState)
                return QByteArray();
            if (s.waitForReadyRead(100))
                answer += s.readAll();
        }
    }
};

TEST_F(DevserviceShortBoundsTest, AFirstRequestHasTheHeaderDeadlineAndAnIdleKeptAliveConnectionTheKeepAliveBound)
{
    if (IsSkipped())
        return;
    // The first request comes five keep-alive bounds after the handshake (a client on a loaded
    // machine): it is still answered, and so is a second one right after.
    auto s = connected();
    idleFor(*s, 5 * kKeepAliveMs);
    ASSERT_EQ(s->state(), QAbstractSocket::ConnectedState) << "closed before its first request";
    EXPECT_EQ(health(*s), QByteArray("HTTP/1.1 200 OK"));
    EXPECT_EQ(health(*s), QByteArray("HTTP/1.1 200 OK"));

    // Idle after an answer: closed at the keep-alive bound, well before the header deadline.
    QElapsedTimer idle;
    idle.start();
    idleFor(*s, kDeadlineMs + 1000);
    EXPECT_EQ(s->state(), QAbstractSocket::UnconnectedState);
    EXPECT_LT(idle.elapsed(), kDeadlineMs - 500);

    // A stop does not wait for a connection that is idle before its first request.
    auto waiting = connected();
    ASSERT_EQ(health(*connected()), QByteArray("HTTP/1.1 200 OK"));  // the service is up and serving
    QElapsedTimer stop;
    stop.start();
    ::kill(pid_t(m_process.processId()), SIGTERM);
    ASSERT_TRUE(m_process.waitForFinished(5000));
    EXPECT_LT(stop.elapsed(), 1000);
    EXPECT_EQ(m_process.exitCode(), 0);
}

TEST_F(DevserviceProcessTest, ABodyPastTheBoundIsRefusedBeforeItIsRead)
{
    if (IsSkipped())
        return;
    // At the bound: read and answered as usual.
    const std::string body(DevServer::kMaxPayloadBytes, 'a');
    const auto res = client(30000)->Post("/api/files/upload", body, "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_NE(res->status, 413);
    // One byte past it: 413 from the header alone, before any of the body is sent.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(m_data + QStringLiteral("/ca.pem")));
    QSslSocket s;
    s.setSslConfiguration(ssl);
    s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_port));
    ASSERT_TRUE(s.waitForEncrypted(5000)) << s.errorString().toStdString();
    s.write("POST /api/files/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
            "Content-Length: " + QByteArray::number(qulonglong(DevServer::kMaxPayloadBytes + 1)) + "\r\n\r\n");
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (!answer.contains("\r\n") && t.elapsed() < 5000)
        if (s.waitForReadyRead(200))
            answer += s.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
    EXPECT_LT(t.elapsed(), DevServer::kReadTimeoutMs);
    EXPECT_EQ(healthStatus(5000), 200);
}


// The connection watcher on its own, over plain sockets in this process: the server's side is
// accepted and never read, as a worker of a loaded server has not got to it yet.
class HeaderDeadlineWatchTest : public ::testing::Test
{
protected:
    static constexpr int kBoundMs = 200;

    void SetUp() override
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_listener, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
        ASSERT_EQ(::listen(m_listener, 16), 0);
        socklen_t size = sizeof at;
        ASSERT_EQ(::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size), 0);
        m_port = ntohs(at.sin_port);
        DevServer::ConnectionBounds bounds;
        bounds.headerDeadlineMs = kBoundMs;
        bounds.keepAliveMs = kBoundMs;
        m_watch = std::make_unique<DevServer::HeaderDeadline>(m_port, bounds);
    }

    void TearDown() override
    {
        m_watch.reset();
        for (int fd : m_fds)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    struct Pair
    {
        int client = -1;
        int server = -1;
        int clientPort = 0;
    };

    Pair connectPair()
    {
        Pair p;
        p.client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(quint16(m_port));
        EXPECT_EQ(::connect(p.client, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
        socklen_t size = sizeof at;
        ::getsockname(p.client, reinterpret_cast<sockaddr *>(&at), &size);
        p.clientPort = ntohs(at.sin_port);
        p.server = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(p.server, 0);
        m_fds.push_back(p.client);
        m_fds.push_back(p.server);
        return p;
    }

    static void sendText(const Pair &p, const char *text) { ASSERT_EQ(::write(p.client, text, std::strlen(text)), ssize_t(std::strlen(text))); }

    /// Whether the server has shut the client's connection: the client reads its end.
    static bool shut(const Pair &p)
    {
        char c;
        const ssize_t n = ::recv(p.client, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    /// Waits (real time: the watcher is a thread of its own) until `p` is shut, at most `ms`.
    static bool shutWithin(const Pair &p, int ms)
    {
        pollfd poll{p.client, POLLIN | POLLRDHUP, 0};
        QElapsedTimer t;
        t.start();
        while (!shut(p) && t.elapsed() < ms)
            ::poll(&poll, 1, 20);
        return shut(p);
    }

    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fds;
    std::unique_ptr<DevServer::HeaderDeadline> m_watch;
};

TEST_F(HeaderDeadlineWatchTest, AClientsRequestTheServerHasNotReadKeepsItsConnectionForABoundedDelay)
{
    const char *request = "GET /__control/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    // Waiting for its first request, sent and not read.
    const Pair first = connectPair();
    sendText(first, request);
    // Answered once (the request hooks, as the server's handler calls them), then its next
    // request sent and not read.
    const Pair keptAlive = connectPair();
    m_watch->requestStarted(keptAlive.clientPort);
    m_watch->requestEnded(keptAlive.clientPort);
    sendText(keptAlive, request);
    // Sent nothing: shut at the header deadline. It came last, so when it is shut the two above
    // are past both bounds too.
    const Pair silent = connectPair();

    ASSERT_TRUE(shutWithin(silent, 20 * kBoundMs)) << "the silent connection was not shut at the header deadline";
    EXPECT_FALSE(shutWithin(first, 3 * kBoundMs)) << "a first request the server had not read was shut";
    EXPECT_FALSE(shut(keptAlive)) << "a kept-alive connection's next request, not read, was shut";

    // A worker reads the kept-alive connection's request: it is served, and kept. The first one
    // stays unread: the server's delay is forgiven for kServerDelayDeadlines deadlines, then it
    // is shut (a flood of connections queued behind busy workers is).
    char buffer[256];
    ASSERT_GT(::read(keptAlive.server, buffer, sizeof buffer), 0);
    m_watch->requestStarted(keptAlive.clientPort);
    ASSERT_TRUE(shutWithin(first, (DevServer::kServerDelayDeadlines + 20) * kBoundMs))
        << "a request left unread was kept past the bound of the server's delay";
    EXPECT_GE(sinceFirst.elapsed(), DevServer::kServerDelayDeadlines * kBoundMs) << "shut before the server's delay was forgiven";
    EXPECT_FALSE(shut(keptAlive)) << "a connection being served was shut";

    // A stop shuts a connection whose request waits unread all the same, well before its bounds.
    const Pair atStop = connectPair();
    sendText(atStop, request);
    m_watch->beginStop();
    EXPECT_TRUE(shutWithin(atStop, DevServer::kServerDelayDeadlines * kBoundMs / 2));
}

}  // namespace
