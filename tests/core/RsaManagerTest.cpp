// RSA with the service key of the configuration record and a private key from a setting.

#include "CryptoTestSupport.h"
#include "TestSupport.h"

#include "core/RsaManager.h"

#include <gtest/gtest.h>

using namespace CryptoTest;

namespace {
/// The PKCS#8 body between the "RSA PRIVATE KEY" markers, on one line (the configured form).
QString rsaMarkedPkcs8OneLine(const QString &pkcs8Pem)
{
    QString body = pkcs8Pem;
    body.remove(QStringLiteral("-----BEGIN PRIVATE KEY-----"));
    body.remove(QStringLiteral("-----END PRIVATE KEY-----"));
    body.remove(QLatin1Char('\n'));
    return QStringLiteral("-----BEGIN RSA PRIVATE KEY-----") + body + QStringLiteral("-----END RSA PRIVATE KEY-----");
}
}  // namespace

TEST(RsaManagerTest, EncryptsWithTheServiceKeyAndDecryptsWithTheSetting)
{
    installServicePublicKey();
    EXPECT_EQ(RsaManager::encryptString(QString()), QString());

    const auto a = RsaManager::encryptString(QStringLiteral("AbCdEfGh12345678"));
    const auto b = RsaManager::encryptString(QStringLiteral("AbCdEfGh12345678"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(*a, *b);  // random padding
    EXPECT_EQ(QByteArray::fromBase64(a->toLatin1()).size(), 128);

    // No private key is built in: decryption gives nothing until the setting holds one.
    EXPECT_FALSE(RsaManager::decryptString(*a));
    EXPECT_EQ(RsaManager::loadPrivateKeyResource(), nullptr);

    for (const QString &form : {testKeyPair().privatePkcs8Pem, rsaMarkedPkcs8OneLine(testKeyPair().privatePkcs8Pem)}) {
        installPrivateKeySetting(form);
        EXPECT_EQ(RsaManager::decryptString(*a), QStringLiteral("AbCdEfGh12345678"));
        EXPECT_EQ(RsaManager::decryptString(*b), QStringLiteral("AbCdEfGh12345678"));
        // decryptData takes raw cipher bytes and hands back Base64 of the plain bytes.
        EXPECT_EQ(RsaManager::decryptData(QByteArray::fromBase64(a->toLatin1())),
                  QString::fromLatin1(QByteArray("AbCdEfGh12345678").toBase64()));
    }
    EXPECT_FALSE(RsaManager::decryptString(QStringLiteral("not*base64")));
    EXPECT_FALSE(RsaManager::decryptData(QByteArray(128, 'x')));
}

TEST(RsaManagerTest, KeyLoaderAcceptsOnlyMatchingMarkersAndStrictBase64)
{
    const QString pem = testKeyPair().publicPem;
    QString body = pem;
    body.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    body.remove(QStringLiteral("-----END PUBLIC KEY-----"));
    body = body.trimmed();

    EXPECT_NE(RsaManager::publicKeyFromPEM(pem), nullptr);
    EXPECT_NE(RsaManager::publicKeyFromPEM(body), nullptr);  // bare body, line breaks inside
    struct Case
    {
        const char *name;
        QString text;
    } bad[] = {
        {"begin marker only", QStringLiteral("-----BEGIN PUBLIC KEY-----\n") + body},
        {"end marker only", body + QStringLiteral("\n-----END PUBLIC KEY-----")},
        {"other pair", QStringLiteral("-----BEGIN CERTIFICATE-----\n") + body + QStringLiteral("\n-----END CERTIFICATE-----")},
        {"character outside Base64", QString(body).insert(20, QLatin1Char('*'))},
        {"empty", QString()},
        {"private key given as public", testKeyPair().privatePkcs8Pem},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RsaManager::publicKeyFromPEM(c.text), nullptr);
    }
}

TEST(RsaManagerTest, NoUsableServiceKeyGivesNothing)
{
    // No configuration record at all.
    EXPECT_FALSE(RsaManager::encryptString(QStringLiteral("x")));
    EXPECT_EQ(RsaManager::encryptString(QString()), QString());
    // A record whose key has one marker only: every encryption gives nothing. (readConfig stops
    // the program on such a key; the record is set directly through the loader here.)
    const EvpPkeyPtr key = RsaManager::publicKeyFromPEM(QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA"));
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(RsaManager::encryptWithKey(key.get(), "x"));
    // Longer than one block (1024-bit key: 117 bytes at most).
    installServicePublicKey();
    EXPECT_TRUE(RsaManager::encryptData(QByteArray(117, 'a')));
    EXPECT_FALSE(RsaManager::encryptData(QByteArray(118, 'a')));
    EXPECT_FALSE(RsaManager::loadPEMResource(QStringLiteral("no-such-key")));
}
