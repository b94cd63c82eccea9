/*
 * Builds the block sent with a client id: the block JSON is passed through or serialized and
 * enciphered with AES-128-CBC or DES-CBC through OpenSSL, then tagged with the id (CId) and a
 * packed selection word (CVersion). A Selection picks protection, cipher and which 8-character
 * slices of the id serve as key and IV; cversion packs it into bits and selectionFromBinary
 * unpacks it from a binary-digit string in the same layout. randomCId draws an id from OpenSSL's
 * random generator. Providers and cipher objects are set up once per process on first use.
 */
#include "TRVProtectedBlock.h"

#include <QJsonDocument>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <mutex>

namespace {

// Bit 0 is the last digit, e.g. in "101" bits 0 and 2 are 1; positions past the string's start
// read as 0.
int bitAt(const QString &digits, int bit)
{
    const int index = digits.size() - 1 - bit;
    return index >= 0 && digits.at(index) == QLatin1Char('1') ? 1 : 0;
}

// The UTF-8 bytes truncated or zero-padded to exactly size bytes, matching the cipher's key or IV
// length.
QByteArray keyBytes(const QString &text, int size)
{
    QByteArray buf(size, '\0');
    const QByteArray utf8 = text.toUtf8();
    for (int i = 0; i < size && i < utf8.size(); ++i)
        buf[i] = utf8[i];
    return buf;
}

void loadProviders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading one provider explicitly stops OpenSSL from loading the default one by itself.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");  // single DES
    });
}

std::optional<QByteArray> encryptBytes(const char *cipherName, const QByteArray &data, const QByteArray &key,
                                       const QByteArray &iv)
{
    loadProviders();
    // Fetched once per process and kept (OpenSSL caches the implementation anyway).
    static EVP_CIPHER *const aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static EVP_CIPHER *const des = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
    // Any name other than "DES-CBC" selects AES; a cipher that could not be fetched gives nothing.
    EVP_CIPHER *cipher = qstrcmp(cipherName, "DES-CBC") == 0 ? des : aes;
    if (!cipher)
        return std::nullopt;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    std::optional<QByteArray> result;
    if (ctx) {
        // Room for the input plus one padding block, with extra slack; resized below to the bytes
        // actually written.
        QByteArray out(data.size() + EVP_CIPHER_get_block_size(cipher) + 16, '\0');
        int len1 = 0;
        int len2 = 0;
        const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
        auto *o = reinterpret_cast<unsigned char *>(out.data());
        if (EVP_EncryptInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char *>(key.constData()),
                                reinterpret_cast<const unsigned char *>(iv.constData()), nullptr) == 1
            && EVP_EncryptUpdate(ctx, o, &len1, in, int(data.size())) == 1
            && EVP_EncryptFinal_ex(ctx, o + len1, &len2) == 1) {
            out.resize(len1 + len2);
            result = out;
        }
        EVP_CIPHER_CTX_free(ctx);
    }
    return result;
}

}  // namespace

qint64 TRVProtectedBlock::cversion(const Selection &s)
{
    qint64 word = 0;
    if (s.isProtected)
        word |= 1;
    // Layout: bit 0 protected, bits 1–2 cipher, 3–4 key piece, 5–6 IV piece, 7 key from end, 8 IV
    // from end.
    word |= qint64(int(s.cipher) & 3) << 1;
    word |= qint64(s.keyPiece & 3) << 3;
    word |= qint64(s.ivPiece & 3) << 5;
    if (s.keyFromEnd)
        word |= 1 << 7;
    if (s.ivFromEnd)
        word |= 1 << 8;
    return word;
}

TRVProtectedBlock::Selection TRVProtectedBlock::selectionFromBinary(const QString &digits)
{
    Selection s;
    s.isProtected = bitAt(digits, 0) == 1;
    const int cipher = bitAt(digits, 1) | (bitAt(digits, 2) << 1);
    // Code 1 maps to AES, 2 to DES, and 0 or 3 to None.
    s.cipher = cipher == 1 ? Cipher::AES : cipher == 2 ? Cipher::DES : Cipher::None;
    s.keyPiece = bitAt(digits, 3) | (bitAt(digits, 4) << 1);
    s.ivPiece = bitAt(digits, 5) | (bitAt(digits, 6) << 1);
    s.keyFromEnd = bitAt(digits, 7) == 1;
    s.ivFromEnd = bitAt(digits, 8) == 1;
    return s;
}

QString TRVProtectedBlock::half(const QString &cid, int piece, bool fromEnd)
{
    if (cid.size() < kCIdLength)
        return QString();
    auto pieceAt = [&](int i) { return cid.mid(i * 4, 4); };
    // Two adjacent 4-character pieces, e.g. piece 1 gives characters 4–11; from the end, piece 0
    // mirrors to pieces 7 then 6 (characters 28–31, then 24–27).
    piece &= 3;
    if (fromEnd) {
        const int mirrored = 7 - piece;
        return pieceAt(mirrored) + pieceAt(mirrored - 1);
    }
    return pieceAt(piece) + pieceAt(piece + 1);
}

std::optional<TRVProtectedBlock::KeyIv> TRVProtectedBlock::keyAndIv(const QString &cid, const Selection &s)
{
    if (cid.size() < kCIdLength || s.cipher == Cipher::None)
        return std::nullopt;
    const QString keyHalf = half(cid, s.keyPiece, s.keyFromEnd);
    const QString ivHalf = half(cid, s.ivPiece, s.ivFromEnd);
    // The 8-character half is doubled to 16 for AES-128; DES uses it as is.
    if (s.cipher == Cipher::AES)
        return KeyIv{keyHalf + keyHalf, ivHalf + ivHalf};
    return KeyIv{keyHalf, ivHalf};
}

QString TRVProtectedBlock::randomCId()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    out.reserve(kCIdLength);
    while (out.size() < kCIdLength) {
        unsigned char b = 0;
        // A failed draw is retried, so the loop ends only with a full-length id.
        if (RAND_bytes(&b, 1) != 1)
            continue;
        if (b >= 248)  // 248 = 4 * 62: keeps the draw uniform
            continue;
        out.append(QLatin1Char(alphabet[b % 62]));
    }
    return out;
}

std::optional<QString> TRVProtectedBlock::encryptText(const QString &plain, Cipher cipher, const QString &key,
                                                      const QString &iv)
{
    std::optional<QByteArray> bytes;
    if (cipher == Cipher::AES)
        bytes = encryptBytes("AES-128-CBC", plain.toUtf8(), keyBytes(key, 16), keyBytes(iv, 16));
    else if (cipher == Cipher::DES)
        bytes = encryptBytes("DES-CBC", plain.toUtf8(), keyBytes(key, 8), keyBytes(iv, 8));
    if (!bytes)
        return std::nullopt;
    // Ciphertext as Base64 text; an unknown cipher or failed encryption gives nothing.
    return QString::fromLatin1(bytes->toBase64());
}

std::optional<QJsonObject> TRVProtectedBlock::encode(const QJsonObject &block, const Selection &s, const QString &cid)
{
    if (cid.size() < kCIdLength)
        return std::nullopt;
    QJsonObject out;
    if (!s.isProtected) {
        out = block;
    } else {
        const QString plain = QString::fromUtf8(QJsonDocument(block).toJson(QJsonDocument::Compact));
        const std::optional<KeyIv> kv = keyAndIv(cid, s);
        // Protected with cipher None: the plain compact JSON goes under "Options" unenciphered.
        if (!kv) {
            out.insert(QStringLiteral("Options"), plain);
        } else {
            const std::optional<QString> enciphered = encryptText(plain, s.cipher, kv->key, kv->iv);
            if (!enciphered)
                return std::nullopt;
            out.insert(QStringLiteral("Options"), *enciphered);
        }
    }
    // CId and CVersion are added in both branches, so a receiver can rebuild key and IV from them.
    out.insert(QStringLiteral("CId"), cid);
    out.insert(QStringLiteral("CVersion"), cversion(s));
    return out;
}
