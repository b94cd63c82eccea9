// Web pages over HTTPS from devservice on the shared web network: its certificate verifies only
// when the client trusts devservice's authority, also through a proxy tunnel; otherwise the load
// is refused and logged, never accepted silently.

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/CustomHTTPProtocol.h"
#include "web/WebNetwork.h"
#include "platform/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

namespace {

// Collects every log line CustomHTTPProtocol reports while this object is its delegate. Each test
// prints the lines when an expectation fails, and the refusal test searches them for the
// server-trust refusal.
struct LogLines : CustomHTTPProtocolDelegate
{
    QStringList lines;
    void customHTTPProtocolLog(CustomHTTPProtocol *, const QString &line) override { lines << line; }
};

class WebNetworkE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the data directory there is no devservice to reach, so the test is skipped
        // rather than failed. The port is read from the directory's "port" file. toUShort yields 0
        // for text that is empty or not a number, which is why 0 fails the assertion.
        m_data = qEnvironmentVariable("TRV_E2E_DATA");
        if (m_data.isEmpty())
            GTEST_SKIP() << "TRV_E2E_DATA is not set: run through ctest, which starts devservice";
        QFile portFile(m_data + QStringLiteral("/port"));
        ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
        m_port = QString::fromLatin1(portFile.readAll()).trimmed().toUShort();
        ASSERT_NE(m_port, 0);
        TestSupport::useRealTime();
        // The delegate is a static setting. TearDown removes it so it never points at the member
        // of a fixture that has already been destroyed.
        CustomHTTPProtocol::setDelegate(&m_log);
    }
    void TearDown() override
    {
        CustomHTTPProtocol::setDelegate(nullptr);
        // Undoes trustDevservice, so one test's trust of devservice's authority never carries into
        // the next test.
        qunsetenv("TALVORINE_INFO");
    }
    void trustDevservice()
    {
        // Points the bundle's Info at devservice's info.json. The assertion proves the file was
        // read and parsed before any load depends on it.
        qputenv("TALVORINE_INFO", QFile::encodeName(m_data + QStringLiteral("/info.json")));
        ASSERT_TRUE(Bundle::mainBundle().infoError().isEmpty());
    }
    /// Loads devservice's health address into a fresh page; true when it arrived.
    bool loadHealth()
    {
        QWebPage page;
        // WebNetwork is attached before the load is started, so the request goes through its
        // network access and certificate checks.
        WebNetwork::attach(&page);
        bool done = false;
        // loadFinished fires whether the load succeeds or fails. done therefore only marks that
        // the load has ended, and success is judged from the page text instead.
        QObject::connect(&page, &QWebPage::loadFinished, [&](bool) { done = true; });
        page.mainFrame()->load(QUrl(QStringLiteral("https://127.0.0.1:%1/__control/health").arg(m_port)));
        // The wait is bounded. If it times out, the expectation fails, the page text is still
        // read, and the result normally comes out false.
        EXPECT_TRUE(spinUntil([&] { return done; }, 10000));
        return page.mainFrame()->toPlainText().contains(QLatin1String("\"ok\":true"));
    }

    QString m_data;
    quint16 m_port = 0;
    LogLines m_log;
};

}  // namespace

TEST_F(WebNetworkE2E, TrustedCertificateLoadsDirectlyAndThroughAProxyTunnel)
{
    trustDevservice();
    EXPECT_TRUE(loadHealth()) << m_log.lines.join(QLatin1Char('\n')).toStdString();

    // The proxy demands the credentials bob/pw, and the same pair is configured here so the tunnel
    // is authorised. forwardedCount of at least 1 shows the second load really went through the
    // proxy rather than straight to devservice.
    FakeHttpProxy proxy("bob", "pw");
    CustomHTTPProtocol::setProxyConfig(
        TRVProxyInfo(QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QStringLiteral("bob"), QStringLiteral("pw")));
    EXPECT_TRUE(loadHealth()) << m_log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(proxy.forwardedCount(), 1);
}

TEST_F(WebNetworkE2E, CertificateOfAnUntrustedAuthorityIsRefused)
{
    // The built-in Info trusts the system authorities only.
    ASSERT_TRUE(Bundle::mainBundle().infoValue(QStringLiteral("EXTRA_CA_FILE")).toString().isEmpty());
    // The test never calls trustDevservice, so devservice's certificate cannot verify and the
    // health text never arrives.
    EXPECT_FALSE(loadHealth());
    bool refused = false;
    // The refusal only has to appear on one of the logged lines; its position does not matter.
    for (const QString &l : m_log.lines)
        refused = refused || l.startsWith(QLatin1String("challenge NSURLAuthenticationMethodServerTrust refused"));
    EXPECT_TRUE(refused) << m_log.lines.join(QLatin1Char('\n')).toStdString();
}
