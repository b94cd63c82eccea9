#pragma once
// The protected block of a sign-in reply, as both ends build it: the reply's "Data" carries
// "Options" (the block, enciphered), "CId" (32 characters from which key and initialisation
// vector are cut) and "CVersion" (the protection word). This pair of files needs only Qt Core
// and OpenSSL, so the stand-in service compiles it as well and both sides share one layout.
//
// The protection word: "CVersion" written in binary and padded with "0" to at least 12 digits.
// Bit 0 is the least significant (the rightmost digit):
//
//   bit  0      1 = "Options" is protected
//   bits 1-2    cipher: 1 AES-128-CBC, 2 DES-CBC, 0 and 3 none
//   bits 3-4    starting piece of the key half (0-3)
//   bits 5-6    starting piece of the initialisation-vector half (0-3)
//   bit  7      1 = the key half is counted from the end of "CId"
//   bit  8      1 = the initialisation-vector half is counted from the end of "CId"
//   bits 9-11   unused, 0
//
// "CId" is cut into eight pieces of 4 characters (0-3, 4-7, ..., 28-31). A half is two pieces:
// piece s then s+1 when counted from the start, or piece 7-s then 6-s (the mirrored piece and the
// one before it) when counted from the end. AES uses each half written twice (16 characters) as
// key and initialisation vector; DES uses the halves themselves (8 characters).

#include <QJsonObject>
#include <QString>

#include <optional>

class TRVProtectedBlock
{
public:
    enum class Cipher { None = 0, AES = 1, DES = 2 };

    struct Selection
    {
        bool isProtected = false;
        Cipher cipher = Cipher::None;
        int keyPiece = 0;  // 0-3
        int ivPiece = 0;   // 0-3
        bool keyFromEnd = false;
        bool ivFromEnd = false;
    };

    struct KeyIv
    {
        QString key;
        QString iv;
    };

    static constexpr int kWordDigits = 12;
    static constexpr int kCIdLength = 32;

    /// The "CVersion" value of a selection (pieces are taken modulo 4).
    static qint64 cversion(const Selection &s);
    /// The selection of a binary word (digits most significant first; characters other than "1"
    /// count as 0; missing high digits count as 0).
    static Selection selectionFromBinary(const QString &digits);

    /// One half: two pieces of `cid`, forwards from `piece` or backwards from its mirror.
    static QString half(const QString &cid, int piece, bool fromEnd);
    /// Key and initialisation vector of the selection; nothing when `cid` is shorter than 32
    /// characters or the selection names no cipher.
    static std::optional<KeyIv> keyAndIv(const QString &cid, const Selection &s);

    /// 32 random letters and digits from the system's cryptographic random source.
    static QString randomCId();

    /// Enciphers `plain` (UTF-8) with the cipher, key and initialisation vector (key texts become
    /// zero-padded key buffers, as on the client); Base64 text, nothing on failure or for None.
    static std::optional<QString> encryptText(const QString &plain, Cipher cipher, const QString &key, const QString &iv);

    /// The reply "Data" for `block` (normally {"Data": user record, "CheckMobile", "CheckDeviceUUID"}):
    /// protected: {"Options": enciphered compact JSON of block, "CId", "CVersion"}; not protected:
    /// the members of block plus "CId" and "CVersion". A protected selection without a cipher
    /// gives "Options" as the plain JSON text (the client cannot read it). Nothing when `cid` is
    /// shorter than 32 characters or the cipher fails.
    static std::optional<QJsonObject> encode(const QJsonObject &block, const Selection &s,
                                             const QString &cid = randomCId());
};
