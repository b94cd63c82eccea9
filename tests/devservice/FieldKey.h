#pragma once
// devservice tests with a field key: a state whose encrypted request fields decrypt, and the
// client's side of that encryption (PKCS#1 v1.5 with the public PEM, standard Base64).

#include "FileUtil.h"
#include "OpenSslPtr.h"
#include "Pki.h"
#include "RsaFields.h"
#include "ServiceState.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace FieldKey {

/// What the client does: PKCS#1 v1.5 with the public PEM, standard Base64; empty on failure.
inline QString encryptWithPublicKey(const QByteArray &publicPem, const QByteArray &plain)
{
    BioPtr bio = memoryBio(publicPem);
    PKeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return {};
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    size_t len = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size())) != 1)
        return {};
    QByteArray out(int(len), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                         reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size())) != 1)
        return {};
    out.resize(int(len));
    return QString::fromLatin1(out.toBase64());
}

/// A context whose field key lives in `dir`; `publicPem` gets its public half.
inline ServiceContext contextWithKey(QTemporaryDir &dir, QByteArray *publicPem)
{
    QString error;
    EXPECT_TRUE(DevPki::ensure(dir.path(), &error)) << error.toStdString();
    const DevPkiFiles files = DevPkiFiles::in(dir.path());
    *publicPem = DevFiles::readAll(files.rsaPublic);
    ServiceContext c;
    c.rsa = RsaFieldCipher::fromPrivateKeyFile(files.rsaPrivate, &error);
    return c;
}

}  // namespace FieldKey
