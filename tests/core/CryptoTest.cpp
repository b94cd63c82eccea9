// Digests, string ciphers, the log-line cipher and the password cipher: known answers (NIST SP
// 800-38A), cross-checks against the openssl command, padding edges and failure paths.

#include "CryptoTestSupport.h"
#include "TestSupport.h"

#include "core/AES.h"
#include "core/HostStorage.h"
#include "core/MD5.h"
#include "core/NSStringEncryption.h"
#include "core/TRVUtil.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <openssl/provider.h>

#include <cstdlib>

using namespace CryptoTest;

namespace {
// Test vectors are written as hex text and turned into raw bytes here.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

QString hexKey(const QString &text, int size)
{
    // Gives the key bytes NSStringEncryption derives for a size as hex, so padding and cutting can
    // be compared as text.
    return QString::fromLatin1(NSStringEncryption::keyBuffer(text, size).toHex());
}

/// openssl enc of `plain`, or nothing when openssl is missing (the test is then skipped).
std::optional<QByteArray> opensslEnc(const QString &cipher, const QByteArray &key, const QByteArray &iv,
                                     const QByteArray &plain, bool legacy = false)
{
    // Key and iv are passed as hex with -K and -iv, so openssl uses them as raw bytes and derives
    // nothing from a pass phrase.
    QStringList args{QStringLiteral("enc"), QStringLiteral("-") + cipher, QStringLiteral("-K"),
                     QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())};
    // DES lives in openssl's legacy provider; default is named as well because naming any provider
    // replaces the default set.
    if (legacy)
        args << QStringLiteral("-provider") << QStringLiteral("legacy") << QStringLiteral("-provider")
             << QStringLiteral("default");
    return openssl(args, plain);
}
}  // namespace

TEST(MD5Test, StandardDigestsInLowerCaseHex)
{
    EXPECT_EQ(MD5::md5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5::md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // Non-ASCII text is digested as UTF-8.
    EXPECT_EQ(MD5::md5(QStringLiteral("会议")),
              QString::fromLatin1(QCryptographicHash::hash(QStringLiteral("会议").toUtf8(), QCryptographicHash::Md5).toHex()));
    // Every byte counts: an embedded zero character does not cut the text short.
    const QString withZero = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_NE(MD5::md5(withZero), MD5::md5(QStringLiteral("a")));
    EXPECT_EQ(MD5::md5(withZero).size(), 32);
    // TRVUtil's digest matches MD5::md5 for text, but a null string gives a null result rather
    // than the digest of no bytes.
    EXPECT_EQ(TRVUtil::md5HexDigest(QStringLiteral("abc")), MD5::md5(QStringLiteral("abc")));
    EXPECT_TRUE(TRVUtil::md5HexDigest(QString()).isNull());
}

TEST(CryptoProvidersTest, NistCbcKnownAnswers)
{
    // NIST SP 800-38A F.2.1 (CBC-AES128) and F.2.5 (CBC-AES256); our ciphers add one PKCS7 block.
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // Each case pairs a cipher name with its key and the known ciphertext of the same four-block
    // plaintext.
    struct Case
    {
        const char *cipher;
        QByteArray key;
        QByteArray expected;
    } cases[] = {
        {"AES-128-CBC", hex("2b7e151628aed2a6abf7158809cf4f3c"),
         hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
             "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7")},
        {"AES-256-CBC", hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
         hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
             "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cipher);
        // run takes the cipher name, true to encrypt, the data, the key and the iv, and returns an
        // empty optional on failure.
        const auto enc = CryptoProviders::run(c.cipher, true, plain, c.key, iv);
        ASSERT_TRUE(enc);
        // The 64 bytes of plaintext are a whole number of blocks, so a full padding block still
        // follows: 64 + 16 = 80. Only the first 64 bytes are compared with the known answer.
        ASSERT_EQ(enc->size(), 80);
        EXPECT_EQ(enc->left(64).toHex(), c.expected.toHex());
        const auto dec = CryptoProviders::run(c.cipher, false, *enc, c.key, iv);
        ASSERT_TRUE(dec);
        EXPECT_EQ(*dec, plain);
    }
    // Wrong key or iv sizes are refused, not padded silently.
    EXPECT_FALSE(CryptoProviders::run("AES-128-CBC", true, plain, QByteArray(15, 'k'), iv));
    // An 8-byte iv is refused for AES, just as the 15-byte key above is, rather than being padded
    // up to 16.
    EXPECT_FALSE(CryptoProviders::run("AES-128-CBC", true, plain, cases[0].key, QByteArray(8, 'i')));
}

TEST(NSStringEncryptionTest, AesMatchesOpensslAcrossPaddingEdges)
{
    const QString key = QStringLiteral("abc");  // 3 bytes: padded with 13 zero bytes
    const QString iv = QStringLiteral("0102030405060708");
    // The lengths cover an empty text, partial blocks and exact multiples of 16, where a whole
    // extra padding block is added.
    for (int len : {0, 1, 15, 16, 17, 32, 33}) {
        SCOPED_TRACE(len);
        const QString text = QString(len, QLatin1Char('x'));
        const auto ours = NSStringEncryption::aesEncryptWithKey(text, key, iv);
        ASSERT_TRUE(ours);
        const QByteArray raw = QByteArray::fromBase64(ours->toLatin1());
        // PKCS7 always adds 1 to 16 bytes: length 15 gives (15/16+1)*16 = 16, length 16 gives 32,
        // length 17 gives 32.
        EXPECT_EQ(raw.size(), (len / 16 + 1) * 16);
        const auto theirs = opensslEnc(QStringLiteral("aes-128-cbc"), NSStringEncryption::keyBuffer(key, 16),
                                       NSStringEncryption::keyBuffer(iv, 16), text.toUtf8());
        // When openssl is missing, the skip ends the whole test at the first length.
        if (!theirs)
            GTEST_SKIP() << "openssl command not available";
        EXPECT_EQ(raw.toHex(), theirs->toHex());
        EXPECT_EQ(NSStringEncryption::aesDecryptWithKey(*ours, key, iv), text);
    }
    // "abc" is 616263 followed by thirteen zero bytes, filling the 16-byte key.
    EXPECT_EQ(hexKey(key, 16), QStringLiteral("61626300000000000000000000000000"));
    // A short key is exactly the same bytes with zeros after them.
    EXPECT_EQ(NSStringEncryption::aesEncryptWithKey(QStringLiteral("hi"), key, iv),
              NSStringEncryption::aesEncryptWithKey(QStringLiteral("hi"), key + QString(13, QChar(0)), iv));
    // Longer keys are cut to the key size; an empty key is all zeros.
    EXPECT_EQ(NSStringEncryption::aesEncryptWithKey(QStringLiteral("hi"), QStringLiteral("0123456789abcdefXYZ"), iv),
              NSStringEncryption::aesEncryptWithKey(QStringLiteral("hi"), QStringLiteral("0123456789abcdef"), iv));
    EXPECT_EQ(hexKey(QString(), 8), QStringLiteral("0000000000000000"));
}

TEST(NSStringEncryptionTest, AReusedCipherContextGivesWhatAFreshOneGivesForEachMessage)
{
    // Both contexts are built once and reused for every message below; keyBuffer supplies the
    // 16-byte key and iv.
    const QByteArray key = NSStringEncryption::keyBuffer(QStringLiteral("AbCdEfGh12345678"), 16);
    const QByteArray iv = NSStringEncryption::keyBuffer(QStringLiteral("7395817402963158"), 16);
    ReusableCipher enc("AES-128-CBC", true, key, iv);
    ReusableCipher dec("AES-128-CBC", false, key, iv);
    ASSERT_TRUE(enc.isValid());
    // Lengths around the block size, in an order where a context left mid-message would show.
    for (int len : {17, 0, 16, 1, 33, 15, 32, 17}) {
        SCOPED_TRACE(len);
        const QByteArray plain(len, 'a' + char(len % 26));
        // Each output must equal a one-off run with the same key and iv, which shows that the
        // context starts again from the iv for each message instead of chaining on from the last
        // block.
        const auto ours = enc.run(plain);
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->toHex(), CryptoProviders::run("AES-128-CBC", true, plain, key, iv)->toHex());
        EXPECT_EQ(dec.run(*ours), plain);
    }
    // Fifteen bytes are not a whole 16-byte block, so decryption fails.
    EXPECT_FALSE(dec.run(QByteArray(15, 'x'))) << "not a whole block";
    // After that failure the same contexts still encrypt and decrypt a new message, so a failed
    // run must leave a context ready for the next one.
    EXPECT_EQ(dec.run(*enc.run("still usable after a failure")), QByteArray("still usable after a failure"));
    const struct { const char *what; const char *cipher; QByteArray key, iv; } invalid[] = {
        {"unknown cipher", "NO-SUCH-CIPHER", key, iv},
        {"short key", "AES-128-CBC", key.left(8), iv},
        {"short iv", "AES-128-CBC", key, iv.left(8)},
    };
    // An unknown cipher name, or a key or iv shorter than the cipher needs, makes the context
    // invalid, and run on an invalid context returns nothing.
    for (const auto &c : invalid) {
        ReusableCipher bad(c.cipher, true, c.key, c.iv);
        EXPECT_FALSE(bad.isValid()) << c.what;
        EXPECT_FALSE(bad.run("x")) << c.what;
    }
}

TEST(NSStringEncryptionTest, DesGoesThroughTheLegacyProviderAndMatchesOpenssl)
{
    // ensureLoaded must succeed first, so that the legacy provider DES needs is available.
    ASSERT_TRUE(CryptoProviders::ensureLoaded());
    const QString key = QStringLiteral("k3y");
    const QString iv = QStringLiteral("12345678");
    for (int len : {0, 7, 8, 9}) {
        SCOPED_TRACE(len);
        const QString text = QString(len, QLatin1Char('d'));
        const auto ours = NSStringEncryption::desEncryptWithKey(text, key, iv);
        ASSERT_TRUE(ours);
        const QByteArray raw = QByteArray::fromBase64(ours->toLatin1());
        // DES blocks are 8 bytes: length 7 gives (7/8+1)*8 = 8, and length 8 gives 16.
        EXPECT_EQ(raw.size(), (len / 8 + 1) * 8);
        EXPECT_EQ(NSStringEncryption::desDecryptWithKey(*ours, key, iv), text);
        const auto theirs = opensslEnc(QStringLiteral("des-cbc"), NSStringEncryption::keyBuffer(key, 8),
                                       NSStringEncryption::keyBuffer(iv, 8), text.toUtf8(), true);
        if (!theirs)
            GTEST_SKIP() << "openssl command (with the legacy provider) not available";
        EXPECT_EQ(raw.toHex(), theirs->toHex());
    }
}

TEST(CryptoProvidersDeathTest, TheLegacyProviderComesWithTheFirstCipherThatNeedsIt)
{
    // In a fresh process (the threadsafe style runs the statement in a new one): the start-up's
    // warm-up and the log cipher leave the legacy provider unloaded, and a DES call later still
    // works.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each exit code names the step that failed: 3 for the AES run, 4 if the legacy provider was
    // already loaded, 5 for the DES round trip, 6 if DES worked without loading it. Only 0 passes,
    // and std::_Exit leaves without running destructors.
    EXPECT_EXIT(
        {
            CryptoProviders::warmUp();
            const QByteArray key(16, 'k');
            const QByteArray iv(16, 'i');
            if (!CryptoProviders::run("AES-128-CBC", true, "line", key, iv))
                std::_Exit(3);
            if (OSSL_PROVIDER_available(nullptr, "legacy"))
                std::_Exit(4);  // loaded for nothing
            const auto des = NSStringEncryption::desEncryptWithKey(QStringLiteral("text"), QStringLiteral("k"),
                                                                   QStringLiteral("12345678"));
            if (!des || NSStringEncryption::desDecryptWithKey(*des, QStringLiteral("k"), QStringLiteral("12345678")) !=
                            QStringLiteral("text"))
                std::_Exit(5);
            std::_Exit(OSSL_PROVIDER_available(nullptr, "legacy") ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NSStringEncryptionTest, BadInputGivesNothing)
{
    const QString key = QStringLiteral("secret-key");
    const QString iv = QStringLiteral("iv-iv-iv");
    const QString text = QStringLiteral("options: {\"a\":1} quick");  // 23 bytes: two blocks
    const auto enc = NSStringEncryption::aesEncryptWithKey(text, key, iv);
    ASSERT_TRUE(enc);
    const QByteArray raw = QByteArray::fromBase64(enc->toLatin1());

    // Every case must decrypt to an empty optional, never to altered text. The 23-byte text fills
    // 32 bytes, so keeping only the first 16 drops the block that holds the padding.
    struct Case
    {
        const char *name;
        QString input;
        QString key;
    } cases[] = {
        {"wrong key", *enc, QStringLiteral("other-key")},
        {"cut inside a block", QString::fromLatin1(raw.left(raw.size() - 3).toBase64()), key},
        {"last block missing", QString::fromLatin1(raw.left(16).toBase64()), key},
        {"not Base64", QStringLiteral("%%%not-base64%%%"), key},
        {"empty", QString(), key},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(NSStringEncryption::aesDecryptWithKey(c.input, c.key, iv));
    }
    const auto des = NSStringEncryption::desEncryptWithKey(text, key, iv);
    ASSERT_TRUE(des);
    EXPECT_FALSE(NSStringEncryption::desDecryptWithKey(*des, QStringLiteral("wrongkey"), iv));
    // '$' is outside the Base64 alphabet, so decodeBase64Data refuses the input.
    EXPECT_FALSE(NSStringEncryption::decodeBase64Data("abc$"));
    EXPECT_EQ(NSStringEncryption::decodeBase64Data("aGk="), QByteArray("hi"));
    // Forty bytes give 56 Base64 characters, and the output must stay on one line.
    EXPECT_EQ(NSStringEncryption::encodeBase64Data(QByteArray(40, '\xff')).contains(QLatin1Char('\n')), false);
}

TEST(AESTest, RandomKeys)
{
    // Zero and negative lengths both give an empty string.
    EXPECT_EQ(AES::createRandomWithlength(0), QString());
    EXPECT_EQ(AES::createRandomWithlength(-3), QString());
    const QString a = AES::createRandomWithlength(16);
    const QString b = AES::createRandomWithlength(16);
    EXPECT_EQ(a.size(), 16);
    // Two 16-character draws must differ; with 62 choices per character a chance match is
    // negligible.
    EXPECT_NE(a, b);
    static const QRegularExpression alnum(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString many = AES::createRandomWithlength(4000);
    ASSERT_EQ(many.size(), 4000);
    EXPECT_TRUE(alnum.match(many).hasMatch());
    // Every one of the 62 characters turns up in 4000 draws (a missing range would show here).
    QSet<QChar> seen(many.begin(), many.end());
    EXPECT_EQ(seen.size(), 62);
}

TEST(AESTest, LogLinesUseThePerLaunchKeyAndTheIvSetting)
{
    EXPECT_EQ(AES::encryptLogMsg(QStringLiteral("no key yet")), QString());  // never the clear text
    AES::setRandomStr(QStringLiteral("AbCdEfGh12345678"));
    EXPECT_EQ(AES::randomStr(), QStringLiteral("AbCdEfGh12345678"));
    // One 16-byte block is 24 Base64 characters; 16 bytes of text plus a full padding block make
    // 32 bytes, which is 44 characters.
    EXPECT_EQ(AES::encryptLogMsg(QString()).size(), 24);                          // one block
    EXPECT_EQ(AES::encryptLogMsg(QStringLiteral("0123456789abcdef")).size(), 44);  // two blocks
    // This is the iv logIV gives before the LOG_AES_IV setting is made further down.
    EXPECT_EQ(AES::logIV(), QByteArray("7395817402963158"));

    const QString line = QStringLiteral("sign-in started for 会议 42");
    const QString enc = AES::encryptLogMsg(line);
    const auto theirs = opensslEnc(QStringLiteral("aes-128-cbc"), QByteArray("AbCdEfGh12345678"),
                                   QByteArray("7395817402963158"), line.toUtf8());
    // The openssl comparison is optional here, so the decryption checks still run when the command
    // is missing.
    if (theirs) {
        EXPECT_EQ(QByteArray::fromBase64(enc.toLatin1()).toHex(), theirs->toHex());
    }
    const auto back = AES::decryptAESLogWithData(QByteArray::fromBase64(enc.toLatin1()), AES::randomStr());
    ASSERT_TRUE(back);
    EXPECT_EQ(QString::fromUtf8(*back), line);
    // Decrypting with another key fails rather than returning altered text.
    EXPECT_FALSE(AES::decryptAESLogWithData(QByteArray::fromBase64(enc.toLatin1()), QStringLiteral("another key 1234")));

    // The initialisation vector is a setting.
    setInfo({{QStringLiteral("LOG_AES_IV"), QStringLiteral("0000000000000000")}});
    // A new iv setting changes the output for the same line and key, so the iv is read again
    // rather than kept from the first call.
    EXPECT_NE(AES::encryptLogMsg(line), enc);
}

TEST(AESTest, PasswordCipherIsDeterministicAndMatchesOpenssl)
{
    const QString text = QStringLiteral("{\"Token\":\"t-123\",\"UserId\":\"u1\"}");
    const auto a = AES::encrypt(text, QStringLiteral("pw-one"));
    const auto b = AES::encrypt(text, QStringLiteral("pw-one"));
    ASSERT_TRUE(a);
    // The same text and password give the same output twice because no random iv is involved; the
    // openssl check below reproduces it with a fixed iv.
    EXPECT_EQ(a, b);
    EXPECT_EQ(AES::decrypt(*a, QStringLiteral("pw-one")), text);
    EXPECT_FALSE(AES::decrypt(*a, QStringLiteral("pw-two")));
    EXPECT_FALSE(AES::decrypt(QString(), QStringLiteral("pw-one")));
    // Decoding skips characters outside the Base64 alphabet (line breaks, blanks).
    QString wrapped = *a;
    // Inserting a line break and a blank at position 10 must not change the decrypted result.
    wrapped.insert(10, QStringLiteral("\n "));
    EXPECT_EQ(AES::decrypt(wrapped, QStringLiteral("pw-one")), text);

    // The 32-byte AES-256 key is the SHA-256 digest of the password's bytes.
    const QByteArray key = QCryptographicHash::hash("pw-one", QCryptographicHash::Sha256);
    const auto theirs = opensslEnc(QStringLiteral("aes-256-cbc"), key, QByteArray(16, '\0'), text.toUtf8());
    if (!theirs)
        GTEST_SKIP() << "openssl command not available";
    EXPECT_EQ(QByteArray::fromBase64(a->toLatin1()).toHex(), theirs->toHex());
}

TEST(AESTest, UserRecordKeyDerivation)
{
    // The stored UUID is one input of the derivation, so it is set before the key is derived.
    HostStorage::saveUUID(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    const auto key = TRVUtil::getAESKeyWithPassword(QStringLiteral("13800000000"), QStringLiteral("pw"));
    ASSERT_TRUE(key);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(*key).hasMatch());

    // The same steps with the openssl command for the cipher.
    auto md5 = [](const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex(); };
    // v is the md5 hex of the UUID with the account appended, hashed again as md5 hex, giving 32
    // ASCII characters to encrypt.
    const QByteArray v = md5(md5("0f8fad5b-d9cb-469f-a165-70867728950e") + "13800000000");
    const auto w = opensslEnc(QStringLiteral("aes-256-cbc"), QCryptographicHash::hash("pw", QCryptographicHash::Sha256),
                              QByteArray(16, '\0'), v);
    if (w) {
        // The derived key is the md5 hex of the Base64 of that cipher output, which is why it is
        // 32 lowercase hex digits.
        EXPECT_EQ(*key, QString::fromLatin1(md5(w->toBase64())));
    }

    // Account, password and UUID each change the key.
    EXPECT_NE(key, TRVUtil::getAESKeyWithPassword(QStringLiteral("13800000001"), QStringLiteral("pw")));
    EXPECT_NE(key, TRVUtil::getAESKeyWithPassword(QStringLiteral("13800000000"), QStringLiteral("pw2")));
    // Changing only the stored UUID also changes the key for the same account and password.
    HostStorage::saveUUID(QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_NE(key, TRVUtil::getAESKeyWithPassword(QStringLiteral("13800000000"), QStringLiteral("pw")));
}
