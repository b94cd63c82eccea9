/*
 * Decrypts Base64 request fields with an RSA private key, block by block, using PKCS#1 v1.5
 * padding, and decryptText() adds a strict UTF-8 check. Objects come only from the two factories,
 * as shared pointers to const. Each object owns its OpenSSL key and frees it on destruction.
 */
#include "RsaFields.h"

#include "FileUtil.h"
#include "OpenSslPtr.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <QTextCodec>

std::shared_ptr<const RsaFieldCipher> RsaFieldCipher::fromPrivateKeyPem(const QByteArray &pem, QString *error)
{
    BioPtr bio = memoryBio(pem);
    PKeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // Clears the errors a failed parse leaves queued on this thread, so that later OpenSSL calls
    // do not see them.
    ERR_clear_error();
    if (!key || EVP_PKEY_is_a(key.get(), "RSA") != 1) {
        if (error)
            *error = QStringLiteral("not an RSA private key");
        return nullptr;
    }
    // Ownership of the key passes to the object, and the destructor frees it.
    return std::shared_ptr<const RsaFieldCipher>(new RsaFieldCipher(key.release()));
}

std::shared_ptr<const RsaFieldCipher> RsaFieldCipher::fromPrivateKeyFile(const QString &path, QString *error)
{
    bool ok = false;
    const QByteArray pem = DevFiles::readAll(path, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return nullptr;
    }
    auto cipher = fromPrivateKeyPem(pem, error);
    if (!cipher && error)
        *error = QStringLiteral("%1: %2").arg(path, *error);
    return cipher;
}

RsaFieldCipher::RsaFieldCipher(evp_pkey_st *key)
    : m_key(key)
{
}

RsaFieldCipher::~RsaFieldCipher() { EVP_PKEY_free(m_key); }

// This is the modulus length in bytes, for example 256 for a 2048-bit key.
int RsaFieldCipher::blockSize() const { return EVP_PKEY_get_size(m_key); }

std::optional<QByteArray> RsaFieldCipher::decryptBase64(const QString &base64) const
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const int block = blockSize();
    // With a 256-byte block, 512 decoded bytes are two blocks and 300 are rejected. Non-Latin-1
    // characters turn into '?', which the strict decoding rejects.
    if (!decoded || base64.isEmpty() || block <= 0 || decoded.decoded.isEmpty() || decoded.decoded.size() % block != 0)
        return std::nullopt;
    const QByteArray &cipher = decoded.decoded;

    // A fresh context per call keeps concurrent calls from sharing state.
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key, nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    QByteArray plain;
    QByteArray buffer(block, Qt::Uninitialized);
    for (int offset = 0; offset < cipher.size(); offset += block) {
        size_t outLen = static_cast<size_t>(buffer.size());
        // Each block decrypts on its own, and the plaintexts are appended in order.
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(buffer.data()), &outLen,
                             reinterpret_cast<const unsigned char *>(cipher.constData() + offset), static_cast<size_t>(block))
            != 1) {
            ERR_clear_error();
            return std::nullopt;
        }
        plain.append(buffer.constData(), static_cast<int>(outLen));
    }
    return plain;
}

std::optional<QString> RsaFieldCipher::decryptText(const QString &base64) const
{
    const auto bytes = decryptBase64(base64);
    if (!bytes)
        return std::nullopt;
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes->constData(), bytes->size(), &state);
    // Rejects invalid sequences and a trailing incomplete sequence.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
    return text;
}
