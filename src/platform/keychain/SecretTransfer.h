#pragma once
// How a secret crosses the session bus to and from the Secret Service. The service and the client
// agree on a key in OpenSession ("dh-ietf1024-sha256-aes128-cbc-pkcs7": Diffie-Hellman in the
// 1024-bit MODP group of RFC 2409, the shared number padded to the prime's 128 bytes, HKDF-SHA256
// without salt or info to a 16-byte key) and every secret then travels AES-128-CBC encrypted with
// PKCS#7 padding and a fresh IV. A service that offers only "plain" gets the secret as it is.

#include <QByteArray>

class SecretTransfer
{
public:
    static constexpr const char *kAlgorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";
    static constexpr const char *kPlain = "plain";

    /// A fresh key pair: our private exponent stays here, `publicKey()` goes to the service.
    /// False when the random source failed (the session then falls back to nothing: no secret is
    /// sent in the clear unless the service offers nothing else).
    bool generate();
    QByteArray publicKey() const { return m_public; }
    /// Derives the session key from the service's public number. False for a number outside
    /// 2 .. p-2 (a broken or hostile peer), which would make the key guessable.
    bool agree(const QByteArray &peerPublic);
    bool hasKey() const { return m_key.size() == 16; }

    /// Encrypts `plain` with a fresh IV; false when the cipher failed.
    bool encrypt(const QByteArray &plain, QByteArray *iv, QByteArray *cipher) const;
    /// Decrypts what the service sent; false on a wrong IV size or bad padding (a wrong key).
    bool decrypt(const QByteArray &iv, const QByteArray &cipher, QByteArray *plain) const;

    /// HKDF-SHA256 (RFC 5869) with an empty salt and info; `length` bytes out. Public for tests.
    static QByteArray hkdfSha256(const QByteArray &ikm, int length);
    /// Tests only: the session key as the service side would derive it from its own private
    /// exponent and our public number (so a test can play the service).
    static QByteArray keyFor(const QByteArray &ownPrivate, const QByteArray &peerPublic);
    QByteArray privateForTesting() const { return m_private; }

    ~SecretTransfer();

private:
    QByteArray m_private;  // big-endian exponent
    QByteArray m_public;   // big-endian g^x mod p, unpadded
    QByteArray m_key;      // 16 bytes once agreed
};
