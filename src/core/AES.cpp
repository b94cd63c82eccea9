/*
 * Keeps the per-launch log key and its "#QRK=" line in one mutex-guarded singleton, draws that key
 * from OpenSSL's random bytes, and encrypts log lines and passwords through CryptoProviders and
 * ReusableCipher. startLogEncryption() runs the steps in a set order: it draws and stores the key,
 * registers the encryptor, and logs the wrapped key while lines are still clear. Only then does it
 * name the hook, so later lines go through encryptLogMsg(). Until a key is stored, encryptLogMsg()
 * yields an empty string.
 */
#include "core/AES.h"

#include "core/NSStringEncryption.h"
#include "core/RsaManager.h"
#include "platform/Bundle.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QCryptographicHash>

#include <openssl/rand.h>

#include <memory>
#include <mutex>

namespace {
const char kLogIVSetting[] = "LOG_AES_IV";

struct LogKeyState
{
    std::mutex mutex;
    QString key;
    QString keyLine;
};
LogKeyState &logKeyState()
{
    static SingletonHolder<LogKeyState> holder;
    return holder.get();
}

QByteArray sha256(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}
}  // namespace

void AES::setRandomStr(const QString &key)
{
    std::lock_guard<std::mutex> lock(logKeyState().mutex);
    logKeyState().key = key;
}

QString AES::randomStr()
{
    std::lock_guard<std::mutex> lock(logKeyState().mutex);
    return logKeyState().key;
}

QString AES::createRandomWithlength(int n)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int kSize = 62;
    // 256 % 62 is 8, so kLimit is 248. Bytes 0 to 247 cover each of the 62 characters exactly four
    // times, and the eight bytes 248 to 255 are skipped.
    constexpr int kLimit = 256 - 256 % kSize;  // bytes at or above it are redrawn: no modulo bias
    QString out;
    if (n <= 0)
        return out;
    out.reserve(n);
    unsigned char buf[64];
    // Each 64-byte draw keeps about 62 usable bytes, so a 16-character key normally needs one
    // draw; the inner break stops as soon as n is reached and drops the rest of the buffer.
    while (out.size() < n) {
        if (RAND_bytes(buf, sizeof buf) != 1)
            return QString();  // no random source: never hand out a weak key
        for (unsigned char b : buf) {
            if (b >= kLimit)
                continue;
            out += QLatin1Char(kAlphabet[b % kSize]);
            if (out.size() == n)
                break;
        }
    }
    return out;
}

QByteArray AES::logIV()
{
    return NSStringEncryption::keyBuffer(Bundle::mainBundle().infoValue(QString::fromLatin1(kLogIVSetting)).toString(), 16);
}

std::optional<QByteArray> AES::encryptAESLog(const QString &line, const QString &key)
{
    return CryptoProviders::run("AES-128-CBC", true, line.toUtf8(), NSStringEncryption::keyBuffer(key, 16), logIV());
}

QString AES::encryptLogMsg(const QString &line)
{
    const QString key = randomStr();
    if (key.isEmpty())
        return QString();
    // One cipher context per thread and key (the log writer's thread in practice), reset per line.
    struct Cached
    {
        QString key;
        QByteArray iv;
        std::unique_ptr<ReusableCipher> cipher;
    };
    thread_local Cached cached;
    const QByteArray iv = logIV();
    // The context is rebuilt when a later startLogEncryption() has stored a new key or the IV
    // setting reads differently, so a line is never encrypted under an earlier key.
    if (!cached.cipher || cached.key != key || cached.iv != iv) {
        cached.cipher = std::make_unique<ReusableCipher>("AES-128-CBC", true, NSStringEncryption::keyBuffer(key, 16), iv);
        cached.key = key;
        cached.iv = iv;
    }
    const auto r = cached.cipher->run(line.toUtf8());
    // A failed cipher run gives an empty string, the same result as having no key.
    return r ? QString::fromLatin1(r->toBase64()) : QString();
}

std::optional<QByteArray> AES::decryptAESLogWithData(const QByteArray &cipher, const QString &key)
{
    return CryptoProviders::run("AES-128-CBC", false, cipher, NSStringEncryption::keyBuffer(key, 16), logIV());
}

std::optional<QString> AES::encrypt(const QString &text, const QString &password)
{
    // SHA-256 turns a password of any length into the 32-byte key AES-256 takes.
    const auto r = CryptoProviders::run("AES-256-CBC", true, text.toUtf8(), sha256(password), QByteArray(16, '\0'));
    if (!r)
        return std::nullopt;
    return QString::fromLatin1(r->toBase64());
}

std::optional<QString> AES::decrypt(const QString &text, const QString &password)
{
    const QByteArray raw = QByteArray::fromBase64(text.toLatin1());  // lenient by design
    // Empty text, or text with no Base64 characters at all, decodes to nothing and is rejected
    // before decrypting.
    if (raw.isEmpty())
        return std::nullopt;
    const auto r = CryptoProviders::run("AES-256-CBC", false, raw, sha256(password), QByteArray(16, '\0'));
    if (!r)
        return std::nullopt;
    const QString plain = QString::fromUtf8(*r);
    // fromUtf8 replaces invalid byte sequences, so the round trip differs whenever a wrong
    // password got past the padding check but produced bytes that are not UTF-8.
    if (plain.toUtf8() != *r)
        return std::nullopt;
    return plain;
}

void AES::registerLogEncryptor()
{
    TRVLogs::registerEncryptor(QStringLiteral("AES"), QStringLiteral("encryptLogMsg"),
                               [](const QString &m) { return AES::encryptLogMsg(m); });
}

QString AES::startLogEncryption()
{
    const QString key = createRandomWithlength(16);
    setRandomStr(key);
    registerLogEncryptor();
    // An empty key (no random source) is not wrapped, which leaves "#QRK=" with no key part.
    const auto wrapped = key.isEmpty() ? std::optional<QString>() : RsaManager::encryptString(key);
    const QString line = QStringLiteral("#QRK=%1").arg(wrapped.value_or(QString()));
    {
        // Stored under the same mutex as the key, so logKeyLine() on the log writer's thread gets
        // the whole line.
        std::lock_guard<std::mutex> lock(logKeyState().mutex);
        logKeyState().keyLine = line;
    }
    TRVLogs::logLevelInfo(line, TRVLogs::TagStartup);
    // Covers both an empty key and an RSA wrap that failed or returned an empty text.
    if (!wrapped || wrapped->isEmpty())
        TRVLogs::logLevelError(QStringLiteral("log key could not be encrypted with the service key; "
                                              "this launch's log lines cannot be read back"),
                               TRVLogs::TagStartup);
    // From here on every message is encrypted.
    TRVLogs::setAddPwdClassName(QStringLiteral("AES"));
    TRVLogs::setAddPwdClasmethod(QStringLiteral("encryptLogMsg"));
    return line;
}

QString AES::logKeyLine()
{
    std::lock_guard<std::mutex> lock(logKeyState().mutex);
    return logKeyState().keyLine;
}
