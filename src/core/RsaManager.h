#pragma once
// RSA (PKCS#1 v1.5) with the service's public key, the PEM text of the configuration record's
// `envKey1`, parsed afresh on every call.
//
// The client ships no private key. The decrypting operations read theirs from the setting
// "RSA_PRIVATEKEY", empty by default, so they give nothing until an operator or a test sets it.
// Accepted forms: "-----BEGIN RSA PRIVATE KEY-----" or "-----BEGIN PRIVATE KEY-----" markers (body
// PKCS#1 or PKCS#8), or a bare Base64 body; line breaks inside the body are allowed.

#include <QByteArray>
#include <QString>

#include <openssl/types.h>

#include <memory>
#include <optional>

struct EvpPkeyFree
{
    void operator()(EVP_PKEY *k) const;
};
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

class RsaManager
{
public:
    /// "" for ""; otherwise encryptData of the UTF-8 bytes.
    static std::optional<QString> encryptString(const QString &text);
    /// Base64 of the RSA encryption with the public key; nothing when the key does not load or
    /// the input is longer than one RSA block allows.
    static std::optional<QString> encryptData(const QByteArray &data);
    /// Base64 of the plain bytes that the private key gives for the raw cipher bytes.
    static std::optional<QString> decryptData(const QByteArray &cipher);
    /// The inverse of encryptString: "" for ""; otherwise the Base64 cipher text is decoded,
    /// decrypted with the private key and read as UTF-8.
    static std::optional<QString> decryptString(const QString &base64Cipher);

    /// The public key parsed from envKey1 (`name` selects nothing).
    static EvpPkeyPtr loadPublicKeyResource(const QString &name = QString());
    /// The private key parsed from the "RSA_PRIVATEKEY" setting (`name` selects nothing).
    static EvpPkeyPtr loadPrivateKeyResource(const QString &name = QString());
    /// The UTF-8 text of the resource ":/<name>.pem"; nothing when there is none.
    static std::optional<QString> loadPEMResource(const QString &name);

    /// The key loaders, on explicit texts.
    static EvpPkeyPtr publicKeyFromPEM(const QString &pem);
    static EvpPkeyPtr privateKeyFromPEM(const QString &pem);

    /// Encrypts/decrypts with an explicit key (the operations above use these).
    static std::optional<QByteArray> encryptWithKey(EVP_PKEY *key, const QByteArray &data);
    static std::optional<QByteArray> decryptWithKey(EVP_PKEY *key, const QByteArray &cipher);
};
