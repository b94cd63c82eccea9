/*
 * Holds the Ed25519 key that signs update offers. ensure loads the PEM key from the data folder,
 * or makes a new one and writes it atomically; generate keeps a key in memory only. Keys sit in
 * shared_ptrs that free them with EVP_PKEY_free. signBase64 signs the text offerMessage builds,
 * and publicKeyBase64 exports the raw 32-byte public half.
 */
#include "UpdateSigner.h"

#include "FileUtil.h"
#include "OpenSslPtr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

std::shared_ptr<EVP_PKEY> share(EVP_PKEY *key) { return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free); }

std::shared_ptr<EVP_PKEY> newKey()
{
    EVP_PKEY *key = nullptr;
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    // Null on any failure of context creation, init or keygen; callers turn null into their own
    // error.
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1)
        return nullptr;
    return share(key);
}

QByteArray pemOf(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Writes the private key as unencrypted PEM, with no cipher and no passphrase, into a memory
    // BIO; empty on failure.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the
    // QByteArray before bio frees it.
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(n));
}

}  // namespace

QString UpdateSigner::keyPath(const QString &dataDir) { return QDir(dataDir).absoluteFilePath(QStringLiteral("update-signing-key.pem")); }

std::shared_ptr<const UpdateSigner> UpdateSigner::generate()
{
    auto key = newKey();
    return key ? std::make_shared<const UpdateSigner>(key) : nullptr;
}

std::shared_ptr<const UpdateSigner> UpdateSigner::ensure(const QString &dataDir, QString *error, QStringList *created)
{
    const QString path = keyPath(dataDir);
    const QByteArray pem = DevFiles::readAll(path);
    if (!pem.isEmpty()) {
        BioPtr bio = memoryBio(pem);
        EVP_PKEY *key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
        // Clears the error queue a failed parse leaves behind, so later OpenSSL calls don't see
        // stale errors.
        ERR_clear_error();
        if (key && EVP_PKEY_id(key) == EVP_PKEY_ED25519) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return std::make_shared<const UpdateSigner>(share(key));
        }
        if (key)
            EVP_PKEY_free(key);
    }
    auto key = newKey();
    const QByteArray fresh = key ? pemOf(key.get()) : QByteArray();
    if (fresh.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot make the update signing key");
        return nullptr;
    }
    // A key that cannot be written is not used: ensure returns null instead.
    if (!DevFiles::writeAtomically(path, fresh, 0600, error))
        return nullptr;
    if (created)
        created->append(QFileInfo(path).fileName());
    return std::make_shared<const UpdateSigner>(key);
}

QByteArray UpdateSigner::publicKeyBase64() const
{
    unsigned char raw[32];
    size_t n = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(m_key.get(), raw, &n) != 1 || n != sizeof raw)
        return {};
    return QByteArray(reinterpret_cast<const char *>(raw), int(n)).toBase64();
}

QByteArray UpdateSigner::signBase64(const QByteArray &message) const
{
    std::unique_ptr<EVP_MD_CTX, OpenSslDeleter<EVP_MD_CTX, EVP_MD_CTX_free>> ctx(EVP_MD_CTX_new());
    unsigned char sig[64];
    size_t n = sizeof sig;
    // Ed25519 signs in one shot: the digest argument is null, and EVP_DigestSign takes the whole
    // message at once.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
        || EVP_DigestSign(ctx.get(), sig, &n, reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(sig), int(n)).toBase64();
}

QByteArray UpdateSigner::offerMessage(const QString &version, qint64 size, const QByteArray &sha256Hex)
{
    // The hash is lower-cased so upper-case hex signs the same text; e.g. version 1.0.1 and size
    // 65536 give the tag line, then 1.0.1, 65536 and the hex, each ended by a newline.
    return QByteArrayLiteral("talvorine-update-v1\n") + version.toUtf8() + '\n' + QByteArray::number(size) + '\n' +
           sha256Hex.toLower() + '\n';
}
