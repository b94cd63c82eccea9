#include "Pki.h"

#include "FileUtil.h"
#include "OpenSslPtr.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <QDir>
#include <QFile>

#include <ctime>

namespace {

// Reads the oldest queued OpenSSL error, then clears the whole queue. The result is "what failed:
// reason", or just "what failed" when the queue held nothing.
QString opensslError(const char *what)
{
    const unsigned long code = ERR_get_error();
    char buf[256] = {0};
    if (code)
        ERR_error_string_n(code, buf, sizeof buf);
    ERR_clear_error();
    return QStringLiteral("%1 failed%2%3").arg(QLatin1String(what), code ? QStringLiteral(": ") : QString(), QLatin1String(buf));
}

// A missing, empty or unparsable file yields null, which `ensure` treats as a reason to
// regenerate. The parse error is cleared rather than reported.
X509Ptr readCert(const QString &path)
{
    const QByteArray pem = DevFiles::readAll(path);
    if (pem.isEmpty())
        return nullptr;
    BioPtr bio = memoryBio(pem);
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return cert;
}

PKeyPtr readPrivateKey(const QString &path)
{
    const QByteArray pem = DevFiles::readAll(path);
    if (pem.isEmpty())
        return nullptr;
    BioPtr bio = memoryBio(pem);
    PKeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return key;
}

QByteArray certPem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return {};
    return bioBytes(bio.get());
}

QByteArray privateKeyPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return bioBytes(bio.get());
}

QByteArray publicKeyPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1)
        return {};
    return bioBytes(bio.get());
}

/// True while the certificate is valid for at least kRenewDays more days.
bool freshEnough(X509 *cert)
{
    // True only when notAfter lies beyond now + kRenewDays days and notBefore is already past. A
    // comparison error returns 0, which also counts as not fresh.
    const time_t limit = std::time(nullptr) + time_t(DevPki::kRenewDays) * 86400;
    time_t lim = limit;
    return X509_cmp_time(X509_get0_notAfter(cert), &lim) > 0 && X509_cmp_current_time(X509_get0_notBefore(cert)) < 0;
}

bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Giving OpenSSL both issuer and subject lets the "hash" and "keyid:always" key identifier
    // values be computed.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool setRandomSerial(X509 *cert)
{
    BignumPtr bn(BN_new());
    // Produces a non-negative value below 2^127, so the serial encodes in at most 16 bytes.
    if (!bn || BN_rand(bn.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1)
        return false;
    return BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) != nullptr;
}

bool setName(X509_NAME *name, const char *commonName)
{
    return X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Talvorine devservice"), -1, -1, 0) == 1
        && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0) == 1;
}

/// A new certificate for `key`. With `issuer` null it is the self-signed authority.
X509Ptr makeCert(EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey, int days, QString *error)
{
    const bool isCa = issuer == nullptr;
    X509Ptr cert(X509_new());
    // Version value 2 selects X.509 v3, which the extensions require. notBefore is set one hour
    // back, and notAfter is `days` * 86400 seconds ahead.
    bool ok = cert && X509_set_version(cert.get(), 2) == 1 && setRandomSerial(cert.get())
           && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) && X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(days) * 86400)
           && X509_set_pubkey(cert.get(), key) == 1
           && setName(X509_get_subject_name(cert.get()), isCa ? "Talvorine devservice CA" : "127.0.0.1")
           && X509_set_issuer_name(cert.get(), isCa ? X509_get_subject_name(cert.get()) : X509_get_subject_name(issuer)) == 1;
    // For the authority the issuer is the certificate itself, so its subject key identifier must
    // be added before "keyid:always" copies it as the authority key identifier.
    X509 *signer = isCa ? cert.get() : issuer;
    if (ok && isCa) {
        // pathlen:0 limits the authority to signing end-entity certificates only.
        ok = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0")
          && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
          && addExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
          && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    } else if (ok) {
        ok = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE")
          && addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment")
          && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth")
          && addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")
          && addExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
          && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // The authority signs with its own key, the server certificate with `issuerKey`. Any earlier
    // failure skips signing.
    ok = ok && X509_sign(cert.get(), isCa ? key : issuerKey, EVP_sha256()) > 0;
    if (!ok) {
        if (error)
            *error = opensslError(isCa ? "creating the CA certificate" : "creating the server certificate");
        return nullptr;
    }
    return cert;
}

bool writeFile(const QString &path, const QByteArray &data, unsigned mode, QStringList *created, QString *error)
{
    // The PEM helpers return empty bytes when encoding fails, so empty data is reported as an
    // OpenSSL error.
    if (data.isEmpty()) {
        if (error)
            *error = opensslError("encoding a PEM file");
        return false;
    }
    if (!DevFiles::writeAtomically(path, data, mode, error))
        return false;
    // Only the file name is recorded, not the full path.
    if (created)
        created->append(QFileInfo(path).fileName());
    return true;
}

}  // namespace

// Builds paths only; nothing on disk is checked.
DevPkiFiles DevPkiFiles::in(const QString &dataDir)
{
    const QDir d(dataDir);
    DevPkiFiles f;
    f.caCert = d.absoluteFilePath(QStringLiteral("ca.pem"));
    f.caKey = d.absoluteFilePath(QStringLiteral("ca-key.pem"));
    f.serverCert = d.absoluteFilePath(QStringLiteral("server.pem"));
    f.serverKey = d.absoluteFilePath(QStringLiteral("server-key.pem"));
    f.rsaPrivate = d.absoluteFilePath(QStringLiteral("rsa-private.pem"));
    f.rsaPublic = d.absoluteFilePath(QStringLiteral("rsa-public.pem"));
    return f;
}

// Stops at the first failure with `error` set; files already written by this call stay on disk.
bool DevPki::ensure(const QString &dataDir, QString *error, QStringList *created)
{
    if (!DevFiles::ensurePrivateDir(dataDir, error))
        return false;
    const DevPkiFiles files = DevPkiFiles::in(dataDir);

    // 1. The certificate authority.
    X509Ptr ca = readCert(files.caCert);
    PKeyPtr caKey = readPrivateKey(files.caKey);
    bool newCa = false;
    // Any failed check replaces both the authority's key and its certificate. `X509_check_ca`
    // returns 0 for a non-CA certificate.
    if (!ca || !caKey || X509_check_private_key(ca.get(), caKey.get()) != 1 || X509_check_ca(ca.get()) == 0 || !freshEnough(ca.get())) {
        ERR_clear_error();
        caKey.reset(EVP_EC_gen("P-256"));
        if (!caKey) {
            if (error)
                *error = opensslError("creating the CA key");
            return false;
        }
        ca = makeCert(caKey.get(), nullptr, nullptr, kCaDays, error);
        // The key is written before the certificate. If the certificate write fails, the next run
        // finds a mismatched pair and regenerates both.
        if (!ca || !writeFile(files.caKey, privateKeyPem(caKey.get()), 0600, created, error)
            || !writeFile(files.caCert, certPem(ca.get()), 0644, created, error))
            return false;
        newCa = true;
    }

    // 2. The server certificate, signed by that authority.
    X509Ptr server = readCert(files.serverCert);
    PKeyPtr serverKey = readPrivateKey(files.serverKey);
    PKeyPtr caPublic(X509_get_pubkey(ca.get()));
    if (newCa || !server || !serverKey || X509_check_private_key(server.get(), serverKey.get()) != 1
        || X509_verify(server.get(), caPublic.get()) != 1 || X509_check_ip_asc(server.get(), "127.0.0.1", 0) != 1
        || !freshEnough(server.get())) {
        ERR_clear_error();
        serverKey.reset(EVP_EC_gen("P-256"));
        if (!serverKey) {
            if (error)
                *error = opensslError("creating the server key");
            return false;
        }
        server = makeCert(serverKey.get(), ca.get(), caKey.get(), kServerDays, error);
        if (!server || !writeFile(files.serverKey, privateKeyPem(serverKey.get()), 0600, created, error)
            || !writeFile(files.serverCert, certPem(server.get()) + certPem(ca.get()), 0644, created, error))
            return false;
    }

    // 3. The key pair of the encrypted request fields.
    PKeyPtr rsa = readPrivateKey(files.rsaPrivate);
    // An existing key is kept only if it is RSA and at least kFieldKeyBits long; larger keys are
    // kept too.
    if (!rsa || EVP_PKEY_is_a(rsa.get(), "RSA") != 1 || EVP_PKEY_get_bits(rsa.get()) < kFieldKeyBits) {
        ERR_clear_error();
        rsa.reset(EVP_RSA_gen(kFieldKeyBits));
        if (!rsa) {
            if (error)
                *error = opensslError("creating the RSA key pair");
            return false;
        }
        if (!writeFile(files.rsaPrivate, privateKeyPem(rsa.get()), 0600, created, error))
            return false;
    }
    // The public key is always derived from the private key in use, so the two files cannot drift
    // apart.
    const QByteArray publicPem = publicKeyPem(rsa.get());
    // Reused private keys stay private even if someone loosened their mode.
    for (const QString &path : {files.caKey, files.serverKey, files.rsaPrivate})
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The public file is rewritten, and listed in `created`, only when its contents differ, for
    // example after a new private key.
    if (DevFiles::readAll(files.rsaPublic) != publicPem && !writeFile(files.rsaPublic, publicPem, 0644, created, error))
        return false;
    return true;
}
