#include "TestSupport.h"

#include "platform/Bundle.h"
#include "platform/Singletons.h"
#include "platform/TlsTrust.h"

#include <QFile>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A throw-away self-signed authority (public part only), valid until 2126.
const char kTestCaPem[] = R"(-----BEGIN CERTIFICATE-----
MIIBrjCCAVWgAwIBAgIUUasKnTFr268f0ysgYwmQww9LW4wwCgYIKoZIzj0EAwIw
LDEYMBYGA1UECgwPVGFsdm9yaW5lIHRlc3RzMRAwDgYDVQQDDAdUZXN0IENBMCAX
DTI2MTIxNDE3MzAyNVoYDzIxMjYxMTIwMTczMDI1WjAsMRgwFgYDVQQKDA9UYWx2
b3JpbmUgdGVzdHMxEDAOBgNVBAMMB1Rlc3QgQ0EwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAR2H9qm2uDwBypblp3vAGVbEwdmKHIkO2Nx0jQwU9QpbYBddov/UR66
yLAmyVE/K+bO/HMTAOhK5uJaeMixOyZto1MwUTAdBgNVHQ4EFgQUxH+ESHlsT3/I
X1xdiqOd8Bz5DeowHwYDVR0jBBgwFoAUxH+ESHlsT3/IX1xdiqOd8Bz5DeowDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiBA3VHzkLhUxNt6O+UZS4O1
qiOaVgJgs0l6rU37I6mQgQIgR6t/OpZg1Qrk2ksLIuK12aRWcLJwmNtWeKW3pqED
/+0=
-----END CERTIFICATE-----
)";

class TlsTrustTest : public ::testing::Test
{
protected:
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    static void setExtraCa(const QVariant &value)
    {
        QJsonObject info;
        if (value.isValid())
            info.insert(QLatin1String(TlsTrust::kExtraCaFileKey), QJsonValue::fromVariant(value));
        Bundle::mainBundle().setInfoForTesting(info);
    }
    static QSslCertificate testCa() { return QSslCertificate(QByteArray(kTestCaPem), QSsl::Pem); }

    QTemporaryDir m_dir;
};

TEST_F(TlsTrustTest, ExtraCaFileAddsItsAuthorityToTheSystemOnes)
{
    setExtraCa(writeFile(QStringLiteral("ca.pem"), kTestCaPem));

    const QSslConfiguration conf = TlsTrust::clientConfiguration();
    EXPECT_EQ(conf.peerVerifyMode(), QSslSocket::VerifyPeer);
    EXPECT_TRUE(TlsTrust::extraCaError().isEmpty());
    ASSERT_EQ(TlsTrust::extraCaCertificates().size(), 1);
    EXPECT_EQ(TlsTrust::extraCaCertificates().first(), testCa());
    EXPECT_TRUE(conf.caCertificates().contains(testCa()));
    // The system authorities stay trusted next to the extra one: the extra one joins Qt's default
    // trust, whose system authorities are looked up on demand in a handshake (none is parsed, or
    // listed, up front), so the client's configuration is Qt's default one with the extra authority.
    EXPECT_EQ(conf.caCertificates(), QSslConfiguration::defaultConfiguration().caCertificates());
    EXPECT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(testCa()));
    EXPECT_FALSE(conf.caCertificates().contains(QSslConfiguration::systemCaCertificates().value(0)));

    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:1/")));
    TlsTrust::apply(request);
    EXPECT_TRUE(request.sslConfiguration().caCertificates().contains(testCa()));
    EXPECT_EQ(request.sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
}

// Without a usable extra CA file the client trusts exactly what Qt trusts by default; a setting
// that names an unusable file is reported, never turns verification off.
TEST_F(TlsTrustTest, NoOrUnusableExtraCaFileKeepsTheDefaultTrust)
{
    const QString garbage = writeFile(QStringLiteral("garbage.pem"), "not a certificate\n");
    const QString keyOnly = writeFile(QStringLiteral("key.pem"), "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    struct Case
    {
        const char *name;
        QVariant setting;
        bool expectError;
    };
    const Case cases[] = {
        {"absent", QVariant(), false},
        {"empty", QString(), false},
        {"blank", QStringLiteral("  "), false},
        {"missing file", m_dir.filePath(QStringLiteral("missing.pem")), true},
        {"not PEM", garbage, true},
        {"no certificate", keyOnly, true},
        {"folder", m_dir.path(), true},
    };
    const QList<QSslCertificate> defaults = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Singletons::resetAll();
        setExtraCa(c.setting);
        const QSslConfiguration conf = TlsTrust::clientConfiguration();
        EXPECT_EQ(conf.peerVerifyMode(), QSslSocket::VerifyPeer);
        EXPECT_TRUE(TlsTrust::extraCaCertificates().isEmpty());
        EXPECT_EQ(!TlsTrust::extraCaError().isEmpty(), c.expectError) << TlsTrust::extraCaError().toStdString();
        EXPECT_EQ(conf.caCertificates(), defaults);
        EXPECT_FALSE(conf.caCertificates().contains(testCa()));
    }
}

// A reset (between test cases) takes the extra authority out of Qt's default trust again.
TEST_F(TlsTrustTest, AResetLeavesQtsDefaultTrustAsItWas)
{
    const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
    setExtraCa(writeFile(QStringLiteral("ca.pem"), kTestCaPem));
    ASSERT_EQ(TlsTrust::extraCaCertificates().size(), 1);
    EXPECT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(testCa()));
    Singletons::resetAll();
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), before);
    setExtraCa(QVariant());
    EXPECT_FALSE(TlsTrust::clientConfiguration().caCertificates().contains(testCa()));
}

TEST_F(TlsTrustTest, IsBuiltOnceUntilSingletonsAreReset)
{
    const QString path = writeFile(QStringLiteral("ca.pem"), kTestCaPem);
    setExtraCa(path);
    EXPECT_EQ(TlsTrust::extraCaCertificates().size(), 1);

    // A later change of the setting or the file does not change the cached trust...
    setExtraCa(QString());
    QFile::remove(path);
    EXPECT_EQ(TlsTrust::extraCaCertificates().size(), 1);
    EXPECT_TRUE(TlsTrust::clientConfiguration().caCertificates().contains(testCa()));

    // ...a reset does.
    Singletons::resetAll();
    setExtraCa(QString());
    EXPECT_TRUE(TlsTrust::extraCaCertificates().isEmpty());
    EXPECT_FALSE(TlsTrust::clientConfiguration().caCertificates().contains(testCa()));
}

}  // namespace
