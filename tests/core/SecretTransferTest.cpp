// The Secret Service session's transfer: key agreement, key derivation and the cipher.

#include "platform/keychain/SecretTransfer.h"

#include <gtest/gtest.h>

TEST(SecretTransfer, KeyDerivationIsHkdfSha256WithoutSaltOrInfo)
{
    // RFC 5869, test case 3 (SHA-256, zero-length salt and info).
    const QByteArray okm = SecretTransfer::hkdfSha256(QByteArray(22, '\x0b'), 42);
    // hkdfSha256 takes only the input key material and the output length: 22 bytes of 0x0b
    // stretched to 42 bytes give the 84 hex digits expected here.
    EXPECT_EQ(okm.toHex(), QByteArray("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d"
                                      "9d201395faa4b61a96c8"));
}

TEST(SecretTransfer, BothSidesAgreeAndTheSecretRoundTrips)
{
    // Two independent instances play the two ends of the session, and each must generate its own
    // key pair before it can agree.
    SecretTransfer client, service;
    ASSERT_TRUE(client.generate());
    ASSERT_TRUE(service.generate());
    // Equal public keys would mean both sides had drawn the same key pair.
    EXPECT_NE(client.publicKey(), service.publicKey());
    ASSERT_TRUE(client.agree(service.publicKey()));
    ASSERT_TRUE(service.agree(client.publicKey()));
    // keyFor derives the session key from one side's private part and the other side's public key,
    // so both directions must give the same bytes, and encrypt and decrypt below depend on that.
    EXPECT_EQ(SecretTransfer::keyFor(service.privateForTesting(), client.publicKey()),
              SecretTransfer::keyFor(client.privateForTesting(), service.publicKey()));

    // The plaintexts are empty, one byte, exactly one 16-byte block, and text with an embedded NUL
    // byte that must survive as data.
    for (const QByteArray &plain : {QByteArray(), QByteArray("p"), QByteArray(16, 'x'), QByteArray("bin\0ary", 7)}) {
        QByteArray iv, cipher, iv2, cipher2, back;
        ASSERT_TRUE(client.encrypt(plain, &iv, &cipher));
        EXPECT_EQ(iv.size(), 16);
        EXPECT_EQ(cipher.size() % 16, 0);
        // Only the 7-byte and 16-byte inputs are checked here.
        EXPECT_FALSE(plain.size() >= 7 && cipher.contains(plain));  // short ones may occur by chance
        ASSERT_TRUE(service.decrypt(iv, cipher, &back));
        EXPECT_EQ(back, plain);
        // A fresh IV each time: the same secret never looks the same twice.
        ASSERT_TRUE(client.encrypt(plain, &iv2, &cipher2));
        EXPECT_NE(iv2, iv);
        EXPECT_NE(cipher2, cipher);
    }
    QByteArray iv, cipher, back;
    ASSERT_TRUE(client.encrypt("secret", &iv, &cipher));
    // An 8-byte IV and a 15-byte ciphertext, one byte short of a whole block, make decrypt answer
    // false.
    EXPECT_FALSE(service.decrypt(iv.left(8), cipher, &back));       // wrong IV size
    EXPECT_FALSE(service.decrypt(iv, cipher.left(15), &back));      // not whole blocks
}

TEST(SecretTransfer, APeerNumberThatMakesTheKeyGuessableIsRefused)
{
    SecretTransfer client;
    ASSERT_TRUE(client.generate());
    // p is 128 bytes long; the refused peer values below are empty, 0, 1, 128 zero bytes, one
    // below p, p itself, and a value longer than p.
    const QByteArray p = QByteArray::fromHex(
        "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
        "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
        "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF");
    QByteArray pMinusOne = p;
    // The last byte of p is 0xFF, so writing 0xFE there gives p minus one.
    pMinusOne[pMinusOne.size() - 1] = char(0xFE);
    for (const QByteArray &peer : {QByteArray(), QByteArray(1, '\0'), QByteArray(1, '\1'), QByteArray(128, '\0'), pMinusOne, p,
                                   QByteArray(129, '\xff')}) {
        EXPECT_FALSE(client.agree(peer)) << peer.toHex().constData();
        // After each refusal hasKey() must still be false, because no earlier agree() on this
        // client succeeded.
        EXPECT_FALSE(client.hasKey());
    }
    // 2 is accepted, so every value the test refuses at the low end is 0 or 1.
    EXPECT_TRUE(client.agree(QByteArray(1, '\2')));  // the smallest acceptable number
}
