/*
 * Checks RsaFieldCipher against keys DevPki creates once in a temporary directory for the whole
 * suite. Texts are encrypted with FieldKey::encryptWithPublicKey and must decrypt back, both as
 * single Base64 blocks and as joined whole blocks. Malformed, wrong-key and tampered inputs must
 * yield nullopt rather than an error. Loading accepts RSA private keys only. The cipher and
 * directory are static, so every test shares the same key pair.
 */
#include "FieldKey.h"
#include "FileUtil.h"
#include "OpenSslPtr.h"
#include "Pki.h"
#include "RsaFields.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using FieldKey::encryptWithPublicKey;

class RsaFieldsTest : public ::testing::Test
{
protected:
    // Runs once before any test in the fixture, so the 2048-bit RSA key generation is paid once; a
    // failed ASSERT here fails the whole suite.
    static void SetUpTestSuite()
    {
        s_tmp = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(DevPki::ensure(s_tmp->path(), &error)) << error.toStdString();
        const DevPkiFiles files = DevPkiFiles::in(s_tmp->path());
        s_publicPem = DevFiles::readAll(files.rsaPublic);
        s_cipher = RsaFieldCipher::fromPrivateKeyFile(files.rsaPrivate, &error);
        ASSERT_TRUE(s_cipher) << error.toStdString();
        // Another service's key, for cipher texts this one must refuse.
        PKeyPtr other(EVP_RSA_gen(2048));
        BioPtr bio(BIO_new(BIO_s_mem()));
        // Writes the public key as PEM into a memory BIO; bioBytes then copies that PEM out.
        PEM_write_bio_PUBKEY(bio.get(), other.get());
        s_otherPublicPem = bioBytes(bio.get());
    }
    static void TearDownTestSuite()
    {
        // The cipher is released before the directory holding its key files is deleted.
        s_cipher.reset();
        delete s_tmp;
        s_tmp = nullptr;
    }

    static QTemporaryDir *s_tmp;
    static QByteArray s_publicPem;
    static QByteArray s_otherPublicPem;
    static std::shared_ptr<const RsaFieldCipher> s_cipher;
};
QTemporaryDir *RsaFieldsTest::s_tmp = nullptr;
QByteArray RsaFieldsTest::s_publicPem;
QByteArray RsaFieldsTest::s_otherPublicPem;
std::shared_ptr<const RsaFieldCipher> RsaFieldsTest::s_cipher;

TEST_F(RsaFieldsTest, DecryptsWhatThePublicKeyEncrypted)
{
    // A 2048-bit key gives 256-byte cipher blocks, the size every refusal case below is measured
    // against.
    ASSERT_EQ(s_cipher->blockSize(), 256);
    // Covers one-byte, ASCII with Base64-like symbols, multibyte UTF-8 and a 245-byte text, each
    // of which must fit one encryption call.
    const QString texts[] = {QStringLiteral("13800000001"), QStringLiteral("Pa$$w0rd+/="), QStringLiteral("会议 123"),
                             QStringLiteral("x"), QString(245, QLatin1Char('a'))};
    for (const QString &text : texts) {
        const QString first = encryptWithPublicKey(s_publicPem, text.toUtf8());
        const QString second = encryptWithPublicKey(s_publicPem, text.toUtf8());
        ASSERT_FALSE(first.isEmpty());
        EXPECT_NE(first, second) << "the padding is random";
        EXPECT_EQ(s_cipher->decryptText(first), std::optional<QString>(text));
        EXPECT_EQ(s_cipher->decryptText(second), std::optional<QString>(text));
    }
    // Whole blocks one after the other decrypt to the joined plain texts.
    const QByteArray joined = QByteArray::fromBase64(encryptWithPublicKey(s_publicPem, "abc").toLatin1())
                            + QByteArray::fromBase64(encryptWithPublicKey(s_publicPem, "def").toLatin1());
    // decryptBase64 splits the decoded bytes into 256-byte blocks and joins their plain texts, so
    // "abc" then "def" gives "abcdef".
    EXPECT_EQ(s_cipher->decryptBase64(QString::fromLatin1(joined.toBase64())), std::optional<QByteArray>("abcdef"));
    // Binary plain bytes come back as they were; decryptText refuses bytes that are not UTF-8.
    const QByteArray binary("\xff\xfe\x00\x01", 4);
    const QString binaryCipher = encryptWithPublicKey(s_publicPem, binary);
    EXPECT_EQ(s_cipher->decryptBase64(binaryCipher), std::optional<QByteArray>(binary));
    EXPECT_EQ(s_cipher->decryptText(binaryCipher), std::nullopt);
}

TEST_F(RsaFieldsTest, RefusesWhatItCannotDecrypt)
{
    const QString good = encryptWithPublicKey(s_publicPem, "13800000001");
    const QByteArray goodBytes = QByteArray::fromBase64(good.toLatin1());
    QByteArray flipped = goodBytes;
    // XOR with 0x5a changes several bits of byte 10, enough that the padding check must fail.
    flipped[10] = char(flipped[10] ^ 0x5a);
    struct Case
    {
        const char *name;
        QString input;
    };
    // Every case must come back nullopt, never a partial or garbled text.
    const Case cases[] = {
        {"empty", QString()},
        {"not Base64", QStringLiteral("@@@@")},
        {"Base64 with a space (form '+' not encoded)", QString(good).replace(QLatin1Char('+'), QLatin1Char(' ')).prepend(QLatin1Char(' '))},
        {"one byte short", QString::fromLatin1(goodBytes.left(goodBytes.size() - 1).toBase64())},
        {"one byte long", QString::fromLatin1((goodBytes + 'x').toBase64())},
        {"another key", encryptWithPublicKey(s_otherPublicPem, "13800000001")},
        {"tampered", QString::fromLatin1(flipped.toBase64())},
        {"zeros", QString::fromLatin1(QByteArray(256, '\0').toBase64())},
        {"plain text", QStringLiteral("13800000001")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s_cipher->decryptBase64(c.input), std::nullopt);
    }
}

// A non-PEM input fails and fills error, an EC private key fails even when no error pointer is
// passed, and a missing file fails.
TEST(RsaFieldCipherLoadTest, OnlyRsaPrivateKeysLoad)
{
    QString error;
    EXPECT_FALSE(RsaFieldCipher::fromPrivateKeyPem("garbage", &error));
    EXPECT_FALSE(error.isEmpty());
    PKeyPtr ec(EVP_EC_gen("P-256"));
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), ec.get(), nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_FALSE(RsaFieldCipher::fromPrivateKeyPem(bioBytes(bio.get())));
    EXPECT_FALSE(RsaFieldCipher::fromPrivateKeyFile(QStringLiteral("/nonexistent/rsa-private.pem"), &error));
}

}  // namespace
