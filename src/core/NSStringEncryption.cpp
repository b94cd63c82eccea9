#include "core/NSStringEncryption.h"

#include <QLoggingCategory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/provider.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

Q_LOGGING_CATEGORY(lcCrypto, "trv.crypto", QtWarningMsg)

namespace {
std::once_flag g_defaultOnce;
std::once_flag g_legacyOnce;
std::atomic<bool> g_legacyLoaded{false};

std::mutex g_cipherMutex;
// Fetched once and kept for the process; never destroyed, so that nothing races exit.
std::map<std::string, EVP_CIPHER *> &g_ciphers = *new std::map<std::string, EVP_CIPHER *>();

void ensureDefaultLoaded()
{
    // Loading any provider explicitly stops OpenSSL from loading the default one by itself, so it
    // is loaded here before any other.
    std::call_once(g_defaultOnce, [] { OSSL_PROVIDER_load(nullptr, "default"); });
}

EVP_CIPHER *fetchCipher(const char *name)
{
    ensureDefaultLoaded();
    std::lock_guard<std::mutex> lock(g_cipherMutex);
    auto it = g_ciphers.find(name);
    if (it != g_ciphers.end())
        return it->second;
    EVP_CIPHER *c = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (!c && !g_legacyLoaded) {
        // Not in the default provider (single DES): the legacy one is loaded the first time such a
        // cipher is asked for, not at start-up with the log cipher (its module is one more library
        // to map, and most runs never use it).
        if (CryptoProviders::ensureLoaded())
            c = EVP_CIPHER_fetch(nullptr, name, nullptr);
    }
    if (c)  // a failed fetch is retried next time (a provider may be loaded later)
        g_ciphers.emplace(name, c);
    return c;
}

struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
}  // namespace

bool CryptoProviders::ensureLoaded()
{
    ensureDefaultLoaded();
    std::call_once(g_legacyOnce, [] {
        g_legacyLoaded = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
        if (!g_legacyLoaded)
            qCWarning(lcCrypto, "OpenSSL legacy provider not available: DES is off");
    });
    return g_legacyLoaded;
}

void CryptoProviders::warmUp()
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    fetchCipher("AES-128-CBC");
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) == 1)
        OPENSSL_cleanse(bytes, sizeof bytes);
    // Fetched methods stay in the library's cache: the later implicit fetches find them there.
    EVP_KEYMGMT_free(EVP_KEYMGMT_fetch(nullptr, "RSA", nullptr));
    EVP_ASYM_CIPHER_free(EVP_ASYM_CIPHER_fetch(nullptr, "RSA", nullptr));
}

std::optional<QByteArray> CryptoProviders::run(const char *cipherName, bool encrypt, const QByteArray &data,
                                               const QByteArray &key, const QByteArray &iv)
{
    EVP_CIPHER *cipher = fetchCipher(cipherName);
    if (!cipher)
        return std::nullopt;
    if (key.size() != EVP_CIPHER_get_key_length(cipher) || iv.size() != EVP_CIPHER_get_iv_length(cipher))
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, k, v, encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    const int block = EVP_CIPHER_get_block_size(cipher);
    QByteArray out(data.size() + block, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char *>(data.constData()),
                         int(data.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1)
        return std::nullopt;
    out.truncate(len1 + len2);
    return out;
}

ReusableCipher::ReusableCipher(const char *cipherName, bool encrypt, const QByteArray &key, const QByteArray &iv)
    : m_iv(iv), m_encrypt(encrypt)
{
    EVP_CIPHER *cipher = fetchCipher(cipherName);
    if (!cipher || key.size() != EVP_CIPHER_get_key_length(cipher) || iv.size() != EVP_CIPHER_get_iv_length(cipher))
        return;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, k, v, encrypt ? 1 : 0, nullptr) != 1)
        return;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    m_block = EVP_CIPHER_get_block_size(cipher);
    m_ctx = ctx.release();
}

ReusableCipher::~ReusableCipher() { EVP_CIPHER_CTX_free(m_ctx); }

std::optional<QByteArray> ReusableCipher::run(const QByteArray &data)
{
    if (!m_ctx)
        return std::nullopt;
    // Back to the iv with the same cipher and key: the key schedule is kept.
    const auto *v = reinterpret_cast<const unsigned char *>(m_iv.constData());
    if (EVP_CipherInit_ex2(m_ctx, nullptr, nullptr, v, m_encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    QByteArray out(data.size() + m_block, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(m_ctx, o, &len1, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(m_ctx, o + len1, &len2) != 1)
        return std::nullopt;
    out.truncate(len1 + len2);
    return out;
}

QByteArray NSStringEncryption::keyBuffer(const QString &text, int size)
{
    QByteArray buf(size, '\0');
    const QByteArray bytes = text.toUtf8();
    std::copy_n(bytes.constData(), qMin<int>(size, bytes.size()), buf.data());
    return buf;
}

std::optional<QByteArray> NSStringEncryption::AES128operation(Operation op, const QByteArray &data, const QString &key,
                                                              const QString &iv)
{
    auto r = CryptoProviders::run("AES-128-CBC", op == Encrypt, data, keyBuffer(key, 16), keyBuffer(iv, 16));
    if (!r)
        qCDebug(lcCrypto, "Error");
    return r;
}

std::optional<QByteArray> NSStringEncryption::DESoperation(Operation op, const QByteArray &data, const QString &key,
                                                           const QString &iv)
{
    auto r = CryptoProviders::run("DES-CBC", op == Encrypt, data, keyBuffer(key, 8), keyBuffer(iv, 8));
    if (!r)
        qCDebug(lcCrypto, "Error");
    return r;
}

QString NSStringEncryption::encodeBase64Data(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> NSStringEncryption::decodeBase64Data(const QByteArray &base64)
{
    const auto r = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

namespace {
using Op = std::optional<QByteArray> (*)(NSStringEncryption::Operation, const QByteArray &, const QString &,
                                         const QString &);

std::optional<QString> encryptWith(Op op, const QString &text, const QString &key, const QString &iv)
{
    const auto r = op(NSStringEncryption::Encrypt, text.toUtf8(), key, iv);
    if (!r)
        return std::nullopt;
    return NSStringEncryption::encodeBase64Data(*r);
}

std::optional<QString> decryptWith(Op op, const QString &text, const QString &key, const QString &iv)
{
    const auto raw = NSStringEncryption::decodeBase64Data(text.toUtf8());
    if (!raw || raw->isEmpty())
        return std::nullopt;
    const auto r = op(NSStringEncryption::Decrypt, *raw, key, iv);
    if (!r)
        return std::nullopt;
    QString plain = QString::fromUtf8(*r);
    if (plain.toUtf8() != *r)  // not UTF-8: a wrong key that slipped past the padding check
        return std::nullopt;
    return plain;
}
}  // namespace

std::optional<QString> NSStringEncryption::aesEncryptWithKey(const QString &text, const QString &key, const QString &iv)
{
    return encryptWith(&AES128operation, text, key, iv);
}

std::optional<QString> NSStringEncryption::aesDecryptWithKey(const QString &text, const QString &key, const QString &iv)
{
    return decryptWith(&AES128operation, text, key, iv);
}

std::optional<QString> NSStringEncryption::desEncryptWithKey(const QString &text, const QString &key, const QString &iv)
{
    return encryptWith(&DESoperation, text, key, iv);
}

std::optional<QString> NSStringEncryption::desDecryptWithKey(const QString &text, const QString &key, const QString &iv)
{
    return decryptWith(&DESoperation, text, key, iv);
}
