#pragma once
// Decryption of the encrypted request fields. The client encrypts fields such as "mobile",
// "Password" and "VCode" with the public key devservice hands out in "RSA_PUBLICKEY"
// (PKCS#1 v1.5 padding, standard Base64). Endpoints decrypt them with this helper.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct evp_pkey_st;

class RsaFieldCipher
{
public:
    /// Loads a PEM private key (PKCS#8 or PKCS#1). Null (with `error`) when it is not an RSA key.
    static std::shared_ptr<const RsaFieldCipher> fromPrivateKeyPem(const QByteArray &pem, QString *error = nullptr);
    /// Loads the key from a file.
    static std::shared_ptr<const RsaFieldCipher> fromPrivateKeyFile(const QString &path, QString *error = nullptr);

    ~RsaFieldCipher();
    RsaFieldCipher(const RsaFieldCipher &) = delete;
    RsaFieldCipher &operator=(const RsaFieldCipher &) = delete;

    /// The plain bytes of a Base64 field value: one RSA block, or several whole blocks one after
    /// the other. Nothing on bad Base64, a wrong length or a block that does not decrypt.
    /// Safe to call from several threads at once.
    std::optional<QByteArray> decryptBase64(const QString &base64) const;
    /// As decryptBase64, and the bytes must be UTF-8 text.
    std::optional<QString> decryptText(const QString &base64) const;

    /// Size of one RSA block in bytes.
    int blockSize() const;

private:
    explicit RsaFieldCipher(evp_pkey_st *key);
    evp_pkey_st *m_key;
};
