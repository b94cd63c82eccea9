/*
 * Implements the "dh-ietf1024-sha256-aes128-cbc-pkcs7" exchange declared in SecretTransfer.h with
 * OpenSSL: generate() makes the exponent and public number, agree() turns the peer's number into a
 * 16-byte key, and encrypt()/decrypt() run AES-128-CBC with that key. All three steps use
 * sharedSecret() and cipher() from the anonymous namespace. The required order is generate(), then
 * agree(), then any number of encrypt()/decrypt() calls; without an agreed key, cipher() rejects
 * the key size and both return false. Private exponents, shared numbers and keys are wiped with
 * OPENSSL_cleanse or BN_clear_free once they are no longer needed.
 */
#include "SecretTransfer.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/core_names.h>
#include <openssl/rand.h>

#include <memory>

namespace {
// Deleter that zeroes a number before freeing it, because private exponents and shared numbers
// pass through these handles.
struct BnFree
{
    void operator()(BIGNUM *b) const { BN_clear_free(b); }
};
struct CtxFree
{
    void operator()(BN_CTX *c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Returns a new copy of the RFC 2409 1024-bit prime on each call, owned by the caller; null if
// allocation failed.
Bn prime()
{
    return Bn(BN_get_rfc2409_prime_1024(nullptr));
}

// Reads the bytes as an unsigned big-endian number; an empty array yields zero, which the range
// check in sharedSecret() then rejects.
Bn fromBytes(const QByteArray &b)
{
    return Bn(BN_bin2bn(reinterpret_cast<const unsigned char *>(b.constData()), b.size(), nullptr));
}

// Writes big-endian with zero bytes on the left up to `padTo`; for example a 127-byte value with
// padTo 128 gets one leading zero byte, while a value longer than padTo is never cut.
QByteArray toBytes(const BIGNUM *n, int padTo = 0)
{
    const int size = qMax(BN_num_bytes(n), padTo);
    QByteArray out(size, '\0');
    BN_bn2binpad(n, reinterpret_cast<unsigned char *>(out.data()), size);
    return out;
}

/// peer^own mod p, padded to the prime's size; empty for a peer number outside 2 .. p-2.
QByteArray sharedSecret(const QByteArray &ownPrivate, const QByteArray &peerPublic)
{
    // Every handle is checked before use; any allocation or parse failure returns an empty array,
    // which callers treat as "no key".
    Bn p = prime();
    Bn peer = fromBytes(peerPublic);
    Bn x = fromBytes(ownPrivate);
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    if (!p || !peer || !x || !ctx)
        return {};
    // p-1 is the upper bound: peer values 0, 1, p-1 and anything of p or more are refused, since
    // those give a shared number that is trivially predictable.
    Bn pMinusOne(BN_dup(p.get()));
    if (!pMinusOne || !BN_sub_word(pMinusOne.get(), 1))
        return {};
    if (BN_cmp(peer.get(), BN_value_one()) <= 0 || BN_cmp(peer.get(), pMinusOne.get()) >= 0)
        return {};
    Bn k(BN_new());
    if (!k || !BN_mod_exp(k.get(), peer.get(), x.get(), p.get(), ctx.get()))
        return {};
    // Padding to 128 bytes matters: the service hashes the full-width number, so a result with
    // leading zero bytes must keep them or the two sides derive different keys.
    return toBytes(k.get(), BN_num_bytes(p.get()));
}

// *ok is cleared first so that every early return reports failure; the empty result alone can't
// signal it, because decrypting can legitimately give an empty plaintext.
QByteArray cipher(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in, bool *ok)
{
    *ok = false;
    // Both the key and the IV must be exactly one AES block; this is also what makes
    // encrypt()/decrypt() fail before agree() has set a key.
    if (key.size() != 16 || iv.size() != 16)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                             reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1)
        return {};
    // PKCS#7 padding adds at most one block, so in.size() + 16 always fits: a 16-byte input
    // encrypts to 32 bytes, and an empty one to a single 16-byte padding block.
    QByteArray out(in.size() + 16, '\0');
    int n = 0, tail = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // On decryption, EVP_CipherFinal_ex fails when the last block's padding doesn't check out,
    // which is what a wrong key or corrupted data usually causes.
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char *>(in.constData()), in.size()) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) {
        // The buffer may already hold partly decrypted secret bytes, so it is wiped before being
        // dropped.
        OPENSSL_cleanse(out.data(), out.size());
        return {};
    }
    // Trims the buffer to the bytes actually written by the update and final steps.
    out.resize(n + tail);
    *ok = true;
    return out;
}
}  // namespace

// Only the exponent and the session key are wiped; the public number is not secret.
SecretTransfer::~SecretTransfer()
{
    OPENSSL_cleanse(m_private.data(), m_private.size());
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool SecretTransfer::generate()
{
    Bn p = prime();
    Bn x(BN_new());
    Bn y(BN_new());
    Bn g(BN_new());
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    // The generator is 2, as in the RFC 2409 groups.
    if (!p || !x || !y || !g || !ctx || !BN_set_word(g.get(), 2))
        return false;
    // A private exponent in 1 .. p-1 from the cryptographic random source.
    if (!BN_priv_rand_range(x.get(), p.get()) || BN_is_zero(x.get()))
        return false;
    // The members are assigned only after every step succeeded, so a failed call leaves any
    // earlier key pair untouched.
    if (!BN_mod_exp(y.get(), g.get(), x.get(), p.get(), ctx.get()))
        return false;
    // Stored unpadded; sharedSecret() parses it as a number, so leading zeros don't matter here.
    m_private = toBytes(x.get());
    m_public = toBytes(y.get());
    return true;
}

bool SecretTransfer::agree(const QByteArray &peerPublic)
{
    // Cleared first so that a rejected peer number leaves no key from an earlier agreement in use.
    m_key.clear();
    QByteArray shared = sharedSecret(m_private, peerPublic);
    if (shared.isEmpty())
        return false;
    // The shared number is cleansed as soon as the key is derived from it.
    m_key = hkdfSha256(shared, 16);
    OPENSSL_cleanse(shared.data(), shared.size());
    // Checked through hasKey() because hkdfSha256() returns an empty array when the KDF fails.
    return hasKey();
}

// Same derivation as agree() but stateless, so a test can compute the service's key and compare it
// with ours.
QByteArray SecretTransfer::keyFor(const QByteArray &ownPrivate, const QByteArray &peerPublic)
{
    const QByteArray shared = sharedSecret(ownPrivate, peerPublic);
    return shared.isEmpty() ? QByteArray() : hkdfSha256(shared, 16);
}

QByteArray SecretTransfer::hkdfSha256(const QByteArray &ikm, int length)
{
    // The default library context is used; a null result (HKDF not available) yields an empty key.
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    if (!kdf)
        return {};
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
    if (!ctx)
        return {};
    // A writable array, because the parameter constructor takes a non-const char pointer; length 0
    // lets it take the length from the terminating null.
    char digest[] = "SHA256";
    // Only digest and key are set, so no salt and no info are passed and the context's default
    // mode, extract-then-expand, applies.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char *>(ikm.constData()), size_t(ikm.size())),
        OSSL_PARAM_construct_end(),
    };
    // The caller picks the output size; agree() and keyFor() both ask for 16 bytes, the AES-128
    // key size.
    QByteArray out(length, '\0');
    if (EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), size_t(length), params) != 1)
        return {};
    return out;
}

bool SecretTransfer::encrypt(const QByteArray &plain, QByteArray *iv, QByteArray *out) const
{
    // A new random IV for every message, so the same secret never produces the same ciphertext
    // twice.
    QByteArray fresh(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), fresh.size()) != 1)
        return false;
    bool ok = false;
    // The output parameters are written only on success, so on failure the caller's IV and
    // ciphertext stay as they were.
    QByteArray c = cipher(true, m_key, fresh, plain, &ok);
    if (!ok)
        return false;
    *iv = fresh;
    *out = c;
    return true;
}

bool SecretTransfer::decrypt(const QByteArray &iv, const QByteArray &in, QByteArray *plain) const
{
    bool ok = false;
    // `plain` is assigned only on success; on a bad IV, a missing key or bad padding the caller's
    // buffer is left as it was.
    QByteArray p = cipher(false, m_key, iv, in, &ok);
    if (ok)
        *plain = p;
    return ok;
}
