#pragma once
// Helpers of the crypto, keychain and store tests: a test RSA key pair installed as the service
// key, settings overrides, the openssl command, and the log reader that decrypts a client log.

#include "core/AES.h"
#include "core/RsaManager.h"
#include "core/TRVGetConfig.h"
#include "platform/Keychain.h"
#include "platform/Bundle.h"

#include "LogReader.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <optional>

namespace CryptoTest {

struct KeyPair
{
    QString publicPem;       // "-----BEGIN PUBLIC KEY-----" SubjectPublicKeyInfo
    QString privatePkcs8Pem; // "-----BEGIN PRIVATE KEY-----" PKCS#8
};

inline QString bioText(BIO *bio)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QString::fromLatin1(data, int(n));
}

/// A 1024-bit pair made once per test binary (the size the service uses).
inline const KeyPair &testKeyPair()
{
    static const KeyPair pair = [] {
        KeyPair p;
        EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
        BIO *pub = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(pub, key);
        p.publicPem = bioText(pub);
        BIO *priv = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
        p.privatePkcs8Pem = bioText(priv);
        BIO_free(pub);
        BIO_free(priv);
        EVP_PKEY_free(key);
        return p;
    }();
    return pair;
}

/// Sets Info settings on top of the current ones.
inline void setInfo(const QJsonObject &values)
{
    QJsonObject o = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
    for (auto it = values.begin(); it != values.end(); ++it)
        o.insert(it.key(), it.value());
    Bundle::mainBundle().setInfoForTesting(o);
}

/// The PEM as the "RSA_PUBLICKEY" setting holds it: comma-separated character codes.
inline QString asCharacterCodes(const QString &pem)
{
    QStringList codes;
    for (const QChar c : pem)
        codes << QString::number(c.unicode());
    return codes.join(QLatin1Char(','));
}

/// Installs the test pair's public key as the service key (configuration record).
inline void installServicePublicKey()
{
    setInfo({{QStringLiteral("RSA_PUBLICKEY"), asCharacterCodes(testKeyPair().publicPem)}});
    TRVGetConfig::readConfig();
}

inline void installPrivateKeySetting(const QString &pem)
{
    setInfo({{QStringLiteral("RSA_PRIVATEKEY"), pem}});
}

/// Runs `openssl` with stdin; nothing when the command is missing or fails.
inline std::optional<QByteArray> openssl(const QStringList &args, const QByteArray &input)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (exe.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(exe, args);
    if (!p.waitForStarted(10000))
        return std::nullopt;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

/// The log reader lives in tests/support (the e2e tests read the client's logs too).
using ::LogReader;

/// Tests that need a working Secret Service: each gets a keychain service name of its own, and
/// fails at once with a clear message when no unlocked keyring answers.
class KeychainFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = QStringLiteral("trv-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        setInfo({{QStringLiteral("KEYCHAIN_SERVICE"), service}});
        const Keychain::Result probe = Keychain::readSync(service, QStringLiteral("probe"));
        ASSERT_EQ(probe.status, Keychain::Status::NotFound)
            << "no working Secret Service (" << probe.error.toStdString()
            << "): run the tests inside `dbus-run-session -- scripts/with-keyring.sh`";
    }
    QString service;
};

/// Keychain steps are queued, not waited for (the sign-in's, the silent sign-in's, a token
/// refresh's): a blocking call queued behind them returns once they are done, and their answers
/// then run on the test's scheduler (a few rounds for the chained ones).
inline void drainKeychain()
{
    for (int i = 0; i < 4; ++i) {
        Keychain::readSync(Bundle::mainBundle().infoValue(QStringLiteral("KEYCHAIN_SERVICE")).toString(),
                           QStringLiteral("drain"));
        TestSupport::scheduler().runPending();
    }
}

}  // namespace CryptoTest
