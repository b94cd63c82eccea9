#pragma once
// The string ciphers: AES-128-CBC and single-DES-CBC with PKCS7 padding under a caller's key and
// initialisation vector, with Base64 text outside.
//
// Key and initialisation-vector texts: their UTF-8 bytes are copied into a zero-filled buffer of
// the cipher's key size (16 bytes for AES-128, 8 for DES); shorter texts are padded on the right
// with zero bytes, longer ones are cut, an empty text gives an all-zero key.
//
// Single DES lives in OpenSSL 3's legacy provider. The default provider is loaded before the first
// cipher call; the legacy one only when a cipher the default one lacks is first asked for (or by
// CryptoProviders::ensureLoaded()).

#include <QByteArray>
#include <QString>

#include <optional>

class NSStringEncryption
{
public:
    enum Operation { Encrypt = 0, Decrypt = 1 };

    /// Base64 of the AES-128-CBC encryption of the text's UTF-8 bytes; nothing on failure.
    static std::optional<QString> aesEncryptWithKey(const QString &text, const QString &key, const QString &iv);
    /// Base64-decodes `text`, decrypts it with AES-128-CBC and reads it as UTF-8; nothing when it
    /// does not decrypt (bad Base64, wrong key, truncated input, bad padding, not UTF-8).
    static std::optional<QString> aesDecryptWithKey(const QString &text, const QString &key, const QString &iv);
    static std::optional<QString> desEncryptWithKey(const QString &text, const QString &key, const QString &iv);
    static std::optional<QString> desDecryptWithKey(const QString &text, const QString &key, const QString &iv);

    /// The common steps: one CBC/PKCS7 pass in the given direction.
    static std::optional<QByteArray> AES128operation(Operation op, const QByteArray &data, const QString &key,
                                                     const QString &iv);
    static std::optional<QByteArray> DESoperation(Operation op, const QByteArray &data, const QString &key,
                                                  const QString &iv);

    /// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
    static QString encodeBase64Data(const QByteArray &data);
    /// Strict decoding of the Base64 text's bytes; nothing when they are not Base64.
    static std::optional<QByteArray> decodeBase64Data(const QByteArray &base64);

    /// Zero-filled key buffer of `size` bytes holding the text's first UTF-8 bytes.
    static QByteArray keyBuffer(const QString &text, int size);
};

/// OpenSSL 3 providers and fetched ciphers shared by the crypto helpers.
class CryptoProviders
{
public:
    /// Loads the default and legacy providers once; false when the legacy one is missing (then
    /// the DES operations give nothing, everything else works).
    static bool ensureLoaded();
    /// Does OpenSSL's first-use set-up (configuration, default provider, random generator, the
    /// log cipher and the RSA methods the start-up uses) on the calling thread, so that the start-up
    /// steps on the main thread find it done. Safe on any thread, at any time.
    static void warmUp();
    /// A one-pass symmetric cipher (CBC, PKCS7 padding). `cipherName` is an OpenSSL name like
    /// "AES-128-CBC"; key and iv must have the cipher's sizes.
    static std::optional<QByteArray> run(const char *cipherName, bool encrypt, const QByteArray &data,
                                         const QByteArray &key, const QByteArray &iv);
};

struct evp_cipher_ctx_st;  // OpenSSL's EVP_CIPHER_CTX

/// One cipher context for many messages under one key and iv: each message resets it to the iv
/// and keeps the key schedule, which saves the context's set-up per message. The same output as
/// CryptoProviders::run. Not thread-safe: one per thread.
class ReusableCipher
{
public:
    ReusableCipher(const char *cipherName, bool encrypt, const QByteArray &key, const QByteArray &iv);
    ~ReusableCipher();
    ReusableCipher(const ReusableCipher &) = delete;
    ReusableCipher &operator=(const ReusableCipher &) = delete;
    /// False when the cipher is unknown or the key or iv has the wrong size.
    bool isValid() const { return m_ctx != nullptr; }
    std::optional<QByteArray> run(const QByteArray &data);

private:
    evp_cipher_ctx_st *m_ctx = nullptr;
    QByteArray m_iv;
    bool m_encrypt;
    int m_block = 16;
};
