/*
 * Builds the data of a sign-in reply for a development service, and can spoil that data on purpose
 * to exercise a client's error handling. A user record is wrapped in a block with optional check
 * fields and handed to TRVProtectedBlock::encode under the selection that the CVersion word picks.
 * Some tamper kinds change the plain block before encoding; others rewrite Options or CId
 * afterwards. reply turns the result into a success or a 400 response. Separate helpers make
 * random CVersion words and tokens, keep a bounded session list in ServiceState, and fill the demo
 * user record.
 */
#include "SignInReply.h"

#include "DemoData.h"
#include "ServiceState.h"

#include "core/TRVProtectedBlock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <openssl/rand.h>

namespace SignInReply {

namespace {

// Options, CId and CVersion are keys of the encoded data object that tampering rewrites; the two
// check keys live in the plain block.
const QLatin1String kOptions("Options");
const QLatin1String kCId("CId");
const QLatin1String kCVersion("CVersion");
const QLatin1String kCheckMobile("CheckMobile");
const QLatin1String kCheckDeviceUUID("CheckDeviceUUID");

/// `bytes` random bytes from OpenSSL's generator as lower-case hex.
QString randomHex(int bytes)
{
    QByteArray buf(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(buf.data()), bytes) != 1)
        buf = QUuid::createUuid().toRfc4122().left(bytes);  // not reached on a working system
    return QString::fromLatin1(buf.toHex());
}

// Accepts only exactly kCIdLength ASCII letters and digits, so a CId that is given and one that is
// generated are held to the same rule.
bool isCId(const QString &cid)
{
    if (cid.size() != TRVProtectedBlock::kCIdLength)
        return false;
    for (const QChar c : cid) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
            return false;
    }
    return true;
}

// The selection is read from the word's binary digits, for example 5 gives "101"; buildData has
// already turned away negative words.
TRVProtectedBlock::Selection selectionOf(qint64 word)
{
    return TRVProtectedBlock::selectionFromBinary(QString::number(word, 2));
}

// Only called once the block is known to be enciphered, so any cipher other than DES counts as a
// 16-byte block cipher.
int blockSize(TRVProtectedBlock::Cipher cipher) { return cipher == TRVProtectedBlock::Cipher::DES ? 8 : 16; }

/// Another mobile number than `mobile`: its last digit moved on by one.
QString otherMobile(const QString &mobile)
{
    // An empty mobile falls back to the demo number; a last digit of 9 wraps to 0 (…129 becomes
    // …120), and a non-digit last character becomes 0.
    QString m = mobile.isEmpty() ? QString::fromLatin1(DemoData::kMobile) : mobile;
    const QChar last = m.back();
    m.back() = last.isDigit() ? QChar('0' + (last.digitValue() + 1) % 10) : QChar('0');
    return m;
}

}  // namespace

// Matching ignores case, and both "" and "none" mean no tampering; an unknown name gives nullopt
// so the caller can reject it.
std::optional<Tamper> tamperFromName(const QString &name)
{
    static const struct { const char *name; Tamper tamper; } kinds[] = {
        {"", Tamper::None},           {"none", Tamper::None},          {"flip", Tamper::FlipByte},
        {"truncate", Tamper::Truncate}, {"shortCId", Tamper::ShortCId}, {"mobile", Tamper::WrongMobile},
        {"device", Tamper::WrongDevice}, {"notObject", Tamper::NotAnObject},
    };
    for (const auto &k : kinds) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.tamper;
    }
    return std::nullopt;
}

// These kinds alter the ciphertext or its framing, so they need enciphered Options; wrong mobile
// and wrong device only change plain fields and work under any selection.
bool tamperNeedsCipher(Tamper tamper)
{
    return tamper == Tamper::FlipByte || tamper == Tamper::Truncate || tamper == Tamper::ShortCId
        || tamper == Tamper::NotAnObject;
}

// A check field is added only when its value is non-empty, so an empty value leaves that key out
// of the block.
QJsonObject block(const QJsonObject &record, const QString &mobile, const QString &deviceUUID)
{
    QJsonObject b{{QStringLiteral("Data"), record}};
    if (!mobile.isEmpty())
        b.insert(kCheckMobile, mobile);
    if (!deviceUUID.isEmpty())
        b.insert(kCheckDeviceUUID, deviceUUID);
    return b;
}

// Every failure sets error and returns with data empty; all input checks come before encoding, and
// ciphertext tampering comes after it.
Built buildData(const Params &params)
{
    Built out;
    if (params.cversion < 0) {
        out.error = QStringLiteral("CVersion must be a whole number of at least 0");
        return out;
    }
    // An empty CId is replaced by a random one, which still goes through the same check.
    const QString cid = params.cid.isEmpty() ? TRVProtectedBlock::randomCId() : params.cid;
    if (!isCId(cid)) {
        out.error = QStringLiteral("CId must be 32 letters and digits");
        return out;
    }
    const TRVProtectedBlock::Selection selection = selectionOf(params.cversion);
    // A protected selection whose cipher is None still counts as not enciphered.
    const bool enciphered = selection.isProtected && selection.cipher != TRVProtectedBlock::Cipher::None;
    if (tamperNeedsCipher(params.tamper) && !enciphered) {
        out.error = QStringLiteral("this tamper kind needs a CVersion that enciphers Options");
        return out;
    }

    QString mobile = params.mobile;
    QString device = params.deviceUUID;
    // Both mismatches are put in before encoding, so they end up inside the enciphered text rather
    // than beside it.
    if (params.tamper == Tamper::WrongMobile)
        mobile = otherMobile(mobile);
    if (params.tamper == Tamper::WrongDevice)
        device = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QJsonObject plainBlock = block(params.record, mobile, device);

    std::optional<QJsonObject> data = TRVProtectedBlock::encode(plainBlock, selection, cid);
    if (!data) {
        out.error = QStringLiteral("the block could not be enciphered");
        return out;
    }
    // The word goes out as it was asked for, unused bits included; both ends read only its
    // selection bits.
    data->insert(kCVersion, params.cversion);

    switch (params.tamper) {
    case Tamper::FlipByte:
    case Tamper::Truncate: {
        // Options holds base64 ciphertext: it is decoded, altered as bytes, and then
        // base64-encoded again.
        QByteArray bytes = QByteArray::fromBase64(data->value(kOptions).toString().toLatin1());
        const int size = blockSize(selection.cipher);
        if (params.tamper == Tamper::FlipByte) {
            // The last byte of the next-to-last block: in CBC it turns the last plain byte (the
            // padding length) into a value above any block size, so the padding never checks.
            const int at = bytes.size() >= 2 * size ? bytes.size() - size - 1 : bytes.size() - 1;
            bytes[at] = char(bytes.at(at) ^ 0xFF);
        } else {
            // Cutting off half a block leaves a length that is no multiple of the block size, for
            // example 32 AES bytes become 24.
            bytes.chop(size / 2);
        }
        data->insert(kOptions, QString::fromLatin1(bytes.toBase64()));
        break;
    }
    case Tamper::ShortCId:
        // The CId sent is one character short, which isCId would reject, while Options stays
        // enciphered under the full CId.
        data->insert(kCId, cid.left(TRVProtectedBlock::kCIdLength - 1));
        break;
    case Tamper::NotAnObject: {
        // The block is enciphered again with the same key and IV but wrapped in a JSON array, so
        // Options deciphers to valid JSON that is not an object.
        const std::optional<TRVProtectedBlock::KeyIv> kv = TRVProtectedBlock::keyAndIv(cid, selection);
        const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{plainBlock}).toJson(QJsonDocument::Compact));
        const std::optional<QString> enciphered = kv ? TRVProtectedBlock::encryptText(text, selection.cipher, kv->key, kv->iv)
                                                     : std::nullopt;
        if (!enciphered) {
            out.error = QStringLiteral("the block could not be enciphered");
            return out;
        }
        data->insert(kOptions, *enciphered);
        break;
    }
    case Tamper::None:
    case Tamper::WrongMobile:
    case Tamper::WrongDevice:
        break;
    }
    out.data = data;
    return out;
}

// A build error becomes a JSON body with that error and status 400.
DevResponse reply(const Params &params)
{
    const Built built = buildData(params);
    if (!built.data)
        return DevResponse::json({{QStringLiteral("error"), built.error}}, 400);
    return DevResponse::success(*built.data);
}

// Bits of r[0] are spread over the selection: bit 0 picks the cipher, bits 1–2 the key piece, bits
// 3–4 the IV piece, bit 5 keyFromEnd and bit 6 ivFromEnd. For 0x2B this gives DES, keyPiece 1,
// ivPiece 1, keyFromEnd 1 and ivFromEnd 0. The selection is always protected with DES or AES, so
// the word suits every tamper kind.
qint64 randomCVersion()
{
    unsigned char r[2] = {0, 0};
    if (RAND_bytes(r, 2) != 1) {
        const QByteArray u = QUuid::createUuid().toRfc4122();
        r[0] = uchar(u.at(0));
        r[1] = uchar(u.at(1));
    }
    TRVProtectedBlock::Selection s;
    s.isProtected = true;
    s.cipher = (r[0] & 1) ? TRVProtectedBlock::Cipher::DES : TRVProtectedBlock::Cipher::AES;
    s.keyPiece = (r[0] >> 1) & 3;
    s.ivPiece = (r[0] >> 3) & 3;
    s.keyFromEnd = (r[0] >> 5) & 1;
    s.ivFromEnd = (r[0] >> 6) & 1;
    return TRVProtectedBlock::cversion(s);
}

// 16 random bytes give a token of 32 hex characters.
QString newToken() { return randomHex(16); }

void rememberSession(ServiceState &state, const QString &token, const QString &userId)
{
    // The whole update runs inside state.with; order keeps tokens in insertion order, so once
    // there are more than kMaxSessions the oldest ones are dropped from both.
    state.with([&](ServiceData &d) {
        d.auth.sessions.insert(token, userId);
        d.auth.order.append(token);
        while (d.auth.order.size() > AuthData::kMaxSessions)
            d.auth.sessions.remove(d.auth.order.takeFirst());
    });
}

QJsonObject demoUserRecord(const QString &token)
{
    const QString userId = QString::fromLatin1(DemoData::kUserId);
    const QString enterpriseId = QString::fromLatin1(DemoData::kEnterpriseId);
    // The first 20 hex characters of an MD5 over userId and enterpriseId, so this value is the
    // same on every call, while ApiTicket and ContactToken are new each time.
    const QString imToken = QString::fromLatin1(
        QCryptographicHash::hash((userId + enterpriseId).toUtf8(), QCryptographicHash::Md5).toHex().left(20));
    // Types as the service mixes them: flags carried as texts beside real booleans.
    return QJsonObject{
        {QStringLiteral("UserId"), userId},
        {QStringLiteral("Email"), QString::fromLatin1(DemoData::kEmail)},
        {QStringLiteral("OmbriId"), QString::fromLatin1(DemoData::kOmbriId)},
        {QStringLiteral("IMId"), QString::fromLatin1(DemoData::kMobile)},
        {QStringLiteral("EnterpriseId"), enterpriseId},
        {QStringLiteral("UserName"), QString::fromLatin1(DemoData::kUserName)},
        {QStringLiteral("Token"), token},
        {QStringLiteral("PMI"), QString::fromLatin1(DemoData::kPMI)},
        {QStringLiteral("Authority"), QString::fromLatin1(DemoData::kAuthority)},
        {QStringLiteral("ApiTicket"), randomHex(12)},
        {QStringLiteral("HaveContacts"), QStringLiteral("1")},
        {QStringLiteral("ShowContacts"), QStringLiteral("1")},
        {QStringLiteral("IsTrial"), false},
        {QStringLiteral("IsPersonal"), false},
        {QStringLiteral("ContactToken"), randomHex(16)},
        {QStringLiteral("ContactExpires"), QDateTime::currentSecsSinceEpoch() + DemoData::kContactLifetimeSeconds},
        {QStringLiteral("MeetingCapability"), DemoData::kMeetingCapability},
        {QStringLiteral("WebinarCapability"), DemoData::kWebinarCapability},
        {QStringLiteral("CanJoinMeetingCount"), 0},
        {QStringLiteral("CanUseTime"), 0},
        {QStringLiteral("Groups"), QJsonArray{QJsonObject{{QStringLiteral("GroupId"), QStringLiteral("g-77-1")},
                                                          {QStringLiteral("GroupName"), QStringLiteral("Demo team")}}}},
        {QStringLiteral("imToken"), imToken},
        {QStringLiteral("UpdatePwd"), false},
        {QStringLiteral("AllowCustomLive"), true},
        {QStringLiteral("ApiDomain"), QString()},
        {QStringLiteral("H5Domain"), QString()},
        {QStringLiteral("IsVip"), false},
        {QStringLiteral("IDVerifyRequired"), false},
        {QStringLiteral("BindingMerrow"), false},
        {QStringLiteral("KickingConfirm"), false},
        {QStringLiteral("OpenSubtitle"), true},
        {QStringLiteral("SubtitleAndSummary"), true},
    };
}

}  // namespace SignInReply
