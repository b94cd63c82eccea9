#pragma once
// The Ed25519 key devservice signs its update offers with (DATA/update-signing-key.pem, mode
// 0600, made on the first run and reused afterwards). Its public half goes into info.json as
// "UPDATE_PUBLIC_KEY": the Base64 of the raw 32-byte key, which the client's update flow reads.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct evp_pkey_st;

class UpdateSigner
{
public:
    /// Loads DATA/update-signing-key.pem, or makes and writes a new key when it is missing or not
    /// an Ed25519 key. Null (with `error`) when neither works. `created` gets the file's name
    /// when it was written by this call.
    static std::shared_ptr<const UpdateSigner> ensure(const QString &dataDir, QString *error, QStringList *created = nullptr);
    /// A new key held in memory only (tests, and a service built without a data folder).
    static std::shared_ptr<const UpdateSigner> generate();
    static QString keyPath(const QString &dataDir);

    /// Base64 of the raw 32-byte public key.
    QByteArray publicKeyBase64() const;
    /// Base64 of the 64-byte Ed25519 signature of `message`; empty on failure.
    QByteArray signBase64(const QByteArray &message) const;

    /// What the client verifies: "talvorine-update-v1\n" + version + "\n" + size + "\n" +
    /// the package's SHA-256 in lower-case hex + "\n".
    static QByteArray offerMessage(const QString &version, qint64 size, const QByteArray &sha256Hex);

    explicit UpdateSigner(std::shared_ptr<evp_pkey_st> key) : m_key(std::move(key)) {}

private:
    std::shared_ptr<evp_pkey_st> m_key;
};
