#include "core/RsaManager.h"

#include "core/TRVLoginManager.h"
#include "platform/Bundle.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {
const char kPrivateKeySetting[] = "RSA_PRIVATEKEY";

struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};

/// The strictly decoded DER body between one of the accepted marker pairs, or of a bare body.
std::optional<QByteArray> pemBody(const QString &pem, const QStringList &labels)
{
    QString text = pem.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool hasBegin = text.contains(QLatin1String("-----BEGIN"));
    const bool hasEnd = text.contains(QLatin1String("-----END"));
    if (hasBegin || hasEnd) {
        bool matched = false;
        for (const QString &label : labels) {
            const QString begin = QStringLiteral("-----BEGIN %1-----").arg(label);
            const QString end = QStringLiteral("-----END %1-----").arg(label);
            if (text.startsWith(begin) && text.endsWith(end) && text.size() >= begin.size() + end.size()) {
                text = text.mid(begin.size(), text.size() - begin.size() - end.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            return std::nullopt;  // one marker only, or another pair
    }
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    const auto der = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!der || (*der).isEmpty() || text.toLatin1() != text.toUtf8())
        return std::nullopt;
    return *der;
}

bool isRsa(EVP_PKEY *k)
{
    return k && EVP_PKEY_get_base_id(k) == EVP_PKEY_RSA;
}
}  // namespace

void EvpPkeyFree::operator()(EVP_PKEY *k) const
{
    EVP_PKEY_free(k);
}

EvpPkeyPtr RsaManager::publicKeyFromPEM(const QString &pem)
{
    const auto der = pemBody(pem, {QStringLiteral("PUBLIC KEY")});
    if (!der)
        return nullptr;
    const auto *p = reinterpret_cast<const unsigned char *>(der->constData());
    EvpPkeyPtr key(d2i_PUBKEY(nullptr, &p, long(der->size())));
    return isRsa(key.get()) ? std::move(key) : nullptr;
}

EvpPkeyPtr RsaManager::privateKeyFromPEM(const QString &pem)
{
    const auto der = pemBody(pem, {QStringLiteral("RSA PRIVATE KEY"), QStringLiteral("PRIVATE KEY")});
    if (!der)
        return nullptr;
    const auto *p = reinterpret_cast<const unsigned char *>(der->constData());
    // PKCS#8 first (the configured form), then PKCS#1.
    EvpPkeyPtr key(d2i_AutoPrivateKey(nullptr, &p, long(der->size())));
    if (!key) {
        p = reinterpret_cast<const unsigned char *>(der->constData());
        key.reset(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, long(der->size())));
    }
    return isRsa(key.get()) ? std::move(key) : nullptr;
}

EvpPkeyPtr RsaManager::loadPublicKeyResource(const QString &)
{
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    if (!config)
        return nullptr;
    return publicKeyFromPEM(config->envKey1);
}

EvpPkeyPtr RsaManager::loadPrivateKeyResource(const QString &)
{
    return privateKeyFromPEM(Bundle::mainBundle().infoValue(QString::fromLatin1(kPrivateKeySetting)).toString());
}

std::optional<QString> RsaManager::loadPEMResource(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    QFile f(QStringLiteral(":/%1.pem").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

std::optional<QByteArray> RsaManager::encryptWithKey(EVP_PKEY *key, const QByteArray &data)
{
    if (!isRsa(key))
        return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return std::nullopt;
    size_t len = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, size_t(data.size())) != 1)
        return std::nullopt;
    QByteArray out(int(len), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len, in, size_t(data.size())) != 1)
        return std::nullopt;
    out.truncate(int(len));
    return out;
}

std::optional<QByteArray> RsaManager::decryptWithKey(EVP_PKEY *key, const QByteArray &cipher)
{
    if (!isRsa(key) || cipher.isEmpty())
        return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return std::nullopt;
    size_t len = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &len, in, size_t(cipher.size())) != 1)
        return std::nullopt;
    QByteArray out(int(len), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len, in, size_t(cipher.size())) != 1)
        return std::nullopt;
    out.truncate(int(len));
    return out;
}

std::optional<QString> RsaManager::encryptData(const QByteArray &data)
{
    const EvpPkeyPtr key = loadPublicKeyResource();
    const auto r = encryptWithKey(key.get(), data);
    if (!r)
        return std::nullopt;
    return QString::fromLatin1(r->toBase64());
}

std::optional<QString> RsaManager::encryptString(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return encryptData(text.toUtf8());
}

std::optional<QString> RsaManager::decryptData(const QByteArray &cipher)
{
    const EvpPkeyPtr key = loadPrivateKeyResource();
    const auto r = decryptWithKey(key.get(), cipher);
    if (!r)
        return std::nullopt;
    return QString::fromLatin1(r->toBase64());
}

std::optional<QString> RsaManager::decryptString(const QString &base64Cipher)
{
    if (base64Cipher.isEmpty())
        return QString();
    const auto raw = QByteArray::fromBase64Encoding(base64Cipher.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!raw)
        return std::nullopt;
    const EvpPkeyPtr key = loadPrivateKeyResource();
    const auto r = decryptWithKey(key.get(), *raw);
    if (!r)
        return std::nullopt;
    return QString::fromUtf8(*r);
}
