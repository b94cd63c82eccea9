/*
 * Turns the "Data" of a sign-in reply into a readable JSON object. The number under "CVersion"
 * becomes a binary word, and TRVProtectedBlock turns that word into a selection: whether the block
 * is protected and which cipher applies. For a protected block, the key and IV come from "CId" and
 * the selection, and "Options" is decrypted with AES or DES. The decrypted JSON members are merged
 * over a copy of the data, and then the device and account claims are checked. The file also holds
 * the token getters, the binary helpers and the key-by-key comparison of two dictionaries.
 */
#include "core/TRVUserInfo.h"

#include "core/LogRedaction.h"
#include "core/NSStringEncryption.h"
#include "core/TRVProtectedBlock.h"
#include "core/TRVUtil.h"
#include "platform/TRVLogs.h"

#include <QJsonDocument>

namespace {

const QLatin1String kCId("CId");
const QLatin1String kCVersion("CVersion");
const QLatin1String kOptions("Options");
const QLatin1String kCheckMobile("CheckMobile");
const QLatin1String kCheckDeviceUUID("CheckDeviceUUID");

// A word keeps its binary digits together with the selection derived from them, so both are read
// once per reply.
struct Word
{
    QString digits;  // at least 12 binary digits
    TRVProtectedBlock::Selection selection;
};

// The protection word of a dictionary holding "CId" and "CVersion". A missing "CVersion" is 0
// (not protected); one that is not a whole non-negative number is no word at all.
std::optional<Word> protectionWord(const QJsonObject &dict)
{
    // A missing or null "CVersion" stays 0 and still yields a word.
    qint64 cversion = 0;
    const QJsonValue raw = dict.value(kCVersion);
    if (!raw.isUndefined() && !raw.isNull()) {
        const std::optional<qint64> n = TRVJsonMapper::toInt64(raw);
        // A negative number or a value toInt64 cannot read makes the whole reply unreadable rather
        // than unprotected.
        if (!n || *n < 0)
            return std::nullopt;
        cversion = *n;
    }
    Word w;
    // CVersion 5 gives "0101", which is then padded on the left with "0" up to kWordDigits.
    // CVersion 0 gives "", which becomes all zeros.
    w.digits = TRVUserInfo::getBinaryByDecimal(cversion);
    while (w.digits.size() < TRVProtectedBlock::kWordDigits)
        w.digits.prepend(QLatin1Char('0'));
    w.selection = TRVProtectedBlock::selectionFromBinary(w.digits);
    return w;
}

// Only used to name the cipher in logCipher.
const char *cipherName(TRVProtectedBlock::Cipher c)
{
    return c == TRVProtectedBlock::Cipher::AES ? "AES" : c == TRVProtectedBlock::Cipher::DES ? "DES" : "none";
}

void logCipher(const Word &w, const char *operation)
{
    // Nothing is logged when no cipher is selected.
    if (w.selection.cipher == TRVProtectedBlock::Cipher::None)
        return;
    // The line names the cipher and the operation; the word itself is a field of the protected
    // block and never reaches a log.
    TRVLogs::logLevelInfo(QStringLiteral("%1 %2 CVersion:%3")
                              .arg(QLatin1String(cipherName(w.selection.cipher)), QLatin1String(operation),
                                   LogRedaction::placeholder()),
                          TRVLogs::TagUserRecord);
}

// Decrypts `text` as the word says; "" for a protected text without cipher; nothing when the
// "CId" is too short or the cipher fails.
std::optional<QString> decryptWith(const Word &w, const QString &cid, const QString &text)
{
    // A protected block without a cipher yields an empty text, not the input text.
    if (w.selection.cipher == TRVProtectedBlock::Cipher::None)
        return QString(QLatin1String(""));
    const std::optional<TRVProtectedBlock::KeyIv> kv = TRVProtectedBlock::keyAndIv(cid, w.selection);
    if (!kv)
        return std::nullopt;
    if (w.selection.cipher == TRVProtectedBlock::Cipher::AES)
        return NSStringEncryption::aesDecryptWithKey(text, kv->key, kv->iv);
    return NSStringEncryption::desDecryptWithKey(text, kv->key, kv->iv);
}

// Sets the reason when the caller asked for one, logs the detail, and returns nothing so callers
// can write "return refuse(...)".
std::optional<QJsonObject> refuse(TRVUserInfo::DecryptError reason, TRVUserInfo::DecryptError *error,
                                  const QString &detail)
{
    if (error)
        *error = reason;
    TRVLogs::logLevelError(QStringLiteral("decryptionFailure decryptRequestInfo:UserInfo: %1").arg(detail),
                           TRVLogs::TagUserRecord);
    return std::nullopt;
}

}  // namespace

QString TRVUserInfo::Token() const
{
    // Turns a null token into an empty, non-null text.
    return m_Token.isEmpty() ? QString(QLatin1String("")) : m_Token;
}

QString TRVUserInfo::imToken() const
{
    // The two ids are joined without a separator before hashing, so UserId "12" with EnterpriseId
    // "3" hashes the same text as "1" with "23". m_imToken is not read.
    return TRVUtil::md5HexDigest(UserId + EnterpriseId).left(20).toLower();
}

std::optional<QJsonObject> TRVUserInfo::decryptRequestInfo(const QJsonObject &request, const QJsonValue &data,
                                                           const QString &plainMobile, DecryptError *error)
{
    Q_UNUSED(request);  // its "mobile" is RSA-encrypted for most sign-ins: the caller passes the plain one
    // Reset first, so a caller reusing the same variable sees None on success.
    if (error)
        *error = DecryptError::None;
    if (!data.isObject()) {
        // NoData bypasses refuse and so is not logged.
        if (error)
            *error = DecryptError::NoData;
        return std::nullopt;
    }
    const QJsonObject dict = data.toObject();
    const std::optional<Word> word = protectionWord(dict);
    if (!word)
        return refuse(DecryptError::BadWord, error, QStringLiteral("malformed CVersion"));

    // The result starts as a full copy of the data; an unprotected reply passes through unchanged
    // apart from the claim checks.
    QJsonObject result = dict;
    if (word->selection.isProtected) {
        logCipher(*word, "decryptRequestInfo:UserInfo:");
        const QString cid = TRVJsonMapper::textOf(dict.value(kCId));
        // The length check applies only when a cipher is selected. Without a cipher, the empty
        // text from decryptWith goes on to parseObject.
        if (word->selection.cipher != TRVProtectedBlock::Cipher::None && cid.size() < TRVProtectedBlock::kCIdLength)
            return refuse(DecryptError::ShortCId, error, QStringLiteral("CId too short"));
        const std::optional<QString> plain = decryptWith(*word, cid, TRVJsonMapper::textOf(dict.value(kOptions)));
        if (!plain)
            return refuse(DecryptError::NotDecrypted, error, QStringLiteral("Options did not decrypt"));
        const std::optional<QJsonObject> parsed = TRVJsonMapper::parseObject(plain->toUtf8());
        if (!parsed)
            return refuse(DecryptError::NotAnObject, error, QStringLiteral("Options is not a JSON object"));
        // insert replaces existing members, so a decrypted "Token" overrides the outer one.
        for (auto it = parsed->constBegin(); it != parsed->constEnd(); ++it)
            result.insert(it.key(), it.value());
    }

    // The block may bind the reply to a device and an account: a claim that does not hold for
    // this attempt refuses the reply.
    const QString device = TRVJsonMapper::textOf(result.value(kCheckDeviceUUID));
    // The claims are checked for unprotected replies too. The UUID is compared case-insensitively,
    // and an empty claim is skipped.
    if (!device.isEmpty() && device.compare(TRVUtil::uuidString(), Qt::CaseInsensitive) != 0)
        return refuse(DecryptError::DeviceMismatch, error, QStringLiteral("CheckDeviceUUID differs from this device"));
    const QString mobile = TRVJsonMapper::textOf(result.value(kCheckMobile));
    // The mobile claim is compared after trimming and skipped when either side is empty.
    if (!mobile.isEmpty() && !plainMobile.isEmpty() && mobile.trimmed() != plainMobile.trimmed())
        return refuse(DecryptError::MobileMismatch, error, QStringLiteral("CheckMobile differs from the account"));
    return result;
}

std::optional<QString> TRVUserInfo::decryptOptions(const QString &text, const QJsonValue &dict)
{
    if (!dict.isObject())
        return std::nullopt;
    const QJsonObject d = dict.toObject();
    const std::optional<Word> word = protectionWord(d);
    if (!word)
        return std::nullopt;
    // Unlike decryptRequestInfo, there are no claim checks here.
    if (!word->selection.isProtected)
        return text;
    logCipher(*word, "decryptOptions:UserInfo:");
    // There is no explicit CId length check; a short CId fails through keyAndIv.
    return decryptWith(*word, TRVJsonMapper::textOf(d.value(kCId)), text);
}

QString TRVUserInfo::getBinaryByDecimal(qint64 n)
{
    // For example, 5 gives "101", padded to "0101"; 16 gives "10000", padded to "00010000".
    if (n <= 0)
        return QString(QLatin1String(""));
    QString digits = QString::number(n, 2);
    while (digits.size() % 4 != 0)
        digits.prepend(QLatin1Char('0'));
    return digits;
}

qint64 TRVUserInfo::getDecimalByBinary(const QString &s)
{
    qint64 sum = 0;
    const int n = s.size();
    // Stopping at 63 keeps the shift below the sign bit. For "0101": position 0 adds 1 and
    // position 2 adds 4, giving 5. Any character other than "1" counts as 0.
    for (int i = 0; i < n && i < 63; ++i)
        if (s.at(n - 1 - i) == QLatin1Char('1'))
            sum += qint64(1) << i;
    return sum;
}

bool TRVUserInfo::encryptData(const QJsonObject &a, const QJsonObject &b)
{
    // Compared with QJsonValue equality, so a key missing from both objects counts as equal.
    static const char *const keys[] = {"UserId",       "Email",          "OmbriId",          "IMId",      "EnterpriseId",
                                       "UserName",     "ApiTicket",      "Token",            "ContactToken",
                                       "ContactExpires", "VAK",          "IsTrial",          "IDVerifyRequired",
                                       "HaveContacts", "IsPersonal",     "Authority",        "MeetingCapability",
                                       "WebinarCapability", "Groups",    "UpdatePwd",        "ApiDomain",
                                       "H5Domain",     "IsVip"};
    for (const char *k : keys) {
        const QLatin1String key(k);
        if (a.value(key) != b.value(key))
            return false;
    }
    return true;
}
