/*
 * Builds the configuration record from the API settings and installs it on the login manager at
 * launch. returnModel copies each endpoint and joins the comma-separated "RSA_PUBLICKEY" codes
 * into key text through TRVUtil::ASCIIToSting. It then checks that text with isUsablePublicKey
 * before the record leaves, and a key that fails stops the program through FatalError.
 */
#include "core/TRVGetConfig.h"

#include "core/Configuration.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

bool TRVGetConfig::isUsablePublicKey(const QString &pem)
{
    const QByteArray bytes = pem.toUtf8();
    if (bytes.isEmpty())
        return false;
    BIO *bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    if (!bio)
        return false;
    // The SubjectPublicKeyInfo PEM form is tried first; a PKCS#1 key needs the second reader
    // below.
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    if (!key) {
        BIO_free(bio);
        // The failed read has consumed the memory BIO, so a fresh BIO over the same bytes feeds
        // the second attempt.
        bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
        RSA *rsa = bio ? PEM_read_bio_RSAPublicKey(bio, nullptr, nullptr, nullptr) : nullptr;
        if (rsa) {
            key = EVP_PKEY_new();
            EVP_PKEY_assign_RSA(key, rsa);
        }
    }
    if (bio)
        BIO_free(bio);
    // A key that parses but is not RSA, such as an EC key in SubjectPublicKeyInfo form, answers
    // false.
    const bool ok = key && EVP_PKEY_base_id(key) == EVP_PKEY_RSA;
    EVP_PKEY_free(key);
    return ok;
}

TRVConfigInfoModel TRVGetConfig::returnModel()
{
    TRVConfigInfoModel m;
    m.capi = API::base();
    m.app = API::h5();
    m.domain = API::domain();
    m.IM_URL = API::im();
    m.liveApi = API::live();
    m.contact = API::contact();
    m.envKey1 = TRVUtil::ASCIIToSting(API::publicKey().split(QLatin1Char(',')));
    if (!isUsablePublicKey(m.envKey1)) {
        // Every encrypted request field would go out empty with an unusable key: stop now, as
        // for a missing setting.
        FatalError::raise(QStringLiteral("Fatal error: configuration setting \"RSA_PUBLICKEY\": invalidValue "
                                         "(not an RSA public key)"));
    }
    std::fprintf(stderr, "ConfigModel-%s\n", qPrintable(m.description()));
    return m;
}

void TRVGetConfig::readConfig()
{
    TRVLoginManager::sharedManager().setConfigInfoModel(returnModel());
}
