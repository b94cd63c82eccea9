/*
 * Tests the signed-in user record and the protected sign-in block the service sends. The record is
 * built from lenient JSON, stored and read back, and derives its IM token from the user and
 * enterprise ids. A numeric word (CVersion) selects the cipher and which pieces of the
 * 32-character CId form the key and IV. The word converts to and from binary text.
 * decryptRequestInfo then checks device and mobile and reports a typed error. Helpers build the
 * record and block, and the fixture captures log lines so tests can check what is and is not
 * logged.
 */
#include "LogCapture.h"
#include "TestSupport.h"

#include "core/TRVProtectedBlock.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Cipher = TRVProtectedBlock::Cipher;
using Selection = TRVProtectedBlock::Selection;
using Error = TRVUserInfo::DecryptError;

// Eight groups of four equal letters make each 8-character piece easy to read in the key and IV
// tables; 31 characters is refused as too short.
const QString kCId = QStringLiteral("AAAABBBBCCCCDDDDEEEEFFFFGGGGHHHH");
const QString kMobile = QStringLiteral("13800000000");


// Flags come as JSON bools, numbers and the texts "true", "false" or "1", to exercise the record's
// coercion on read.
QJsonObject userRecordJson()
{
    return QJsonDocument::fromJson(R"({
        "UserId":"1001","Email":"1001@meet.example","OmbriId":"om-1","IMId":"13800000000","EnterpriseId":"77",
        "UserName":"Lin","Token":"tok-abc","PMI":"5550001","Authority":"3","ApiTicket":"tick",
        "HaveContacts":"true","ShowContacts":"1","IsTrial":true,"IsPersonal":"false","ContactToken":"ct",
        "MeetingCapability":"100","WebinarCapability":0,"CanJoinMeetingCount":2,"CanUseTime":2400,
        "Groups":[{"Id":1,"Name":"Sales"}],"UpdatePwd":0,"ContactExpires":1714552200,"AllowCustomLive":1,
        "ApiDomain":"","H5Domain":"","IsVip":false,"IDVerifyRequired":false,"BindingMerrow":true,
        "KickingConfirm":false,"OpenSubtitle":true,"SubtitleAndSummary":"true","AMiner":false,
        "RealTimeTranscription":false,"CmrSummary":false})")
        .object();
}

// The protected block the service sends for this device and account.
QJsonObject signInBlock(const QString &device, const QString &mobile = kMobile)
{
    // CheckMobile and CheckDeviceUUID are the values decryption compares with the sign-in attempt
    // and the local device UUID.
    return QJsonObject{{"Data", userRecordJson()}, {"CheckMobile", mobile}, {"CheckDeviceUUID", device}};
}

// Always marks the selection as protected; callers that need an unprotected word clear isProtected
// themselves.
Selection sel(Cipher c, int keyPiece = 0, int ivPiece = 0, bool keyFromEnd = false, bool ivFromEnd = false)
{
    Selection s;
    s.isProtected = true;
    s.cipher = c;
    s.keyPiece = keyPiece;
    s.ivPiece = ivPiece;
    s.keyFromEnd = keyFromEnd;
    s.ivFromEnd = ivFromEnd;
    return s;
}

class UserInfoDecryptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Debug logging is turned on so information lines are captured too; TearDown removes every
        // logger so the catcher cannot reach later tests.
        logger = LogCatcher::install();
        TRVLogs::setLogDebug(true);  // information lines too
    }
    void TearDown() override { LogHub::removeAllLoggers(); }

    // The request object only carries a placeholder "mobile" field; the mobile that matters for
    // the check is the third argument.
    std::optional<QJsonObject> decrypt(const QJsonObject &data, Error *error = nullptr,
                                       const QString &mobile = kMobile)
    {
        return TRVUserInfo::decryptRequestInfo(QJsonObject{{"mobile", "RSA-base64"}}, data, mobile, error);
    }

    std::shared_ptr<LogCatcher> logger;
};

}  // namespace

// The IM token is the first 20 hex digits of the MD5 of UserId followed by EnterpriseId ("1001" +
// "77" = "100177"). The setter has no effect, and the stored JSON holds the derived value.
TEST(UserInfoTest, ImTokenIsDerivedFromUserAndEnterprise)
{
    TRVUserInfo u;
    u.UserId = QStringLiteral("1001");
    u.EnterpriseId = QStringLiteral("77");
    u.setImToken(QStringLiteral("stored value is ignored"));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("100177", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(u.imToken(), md5.left(20));
    EXPECT_EQ(u.toJSONObject().value("imToken").toString(), md5.left(20));
}

// A new record gives an empty, non-null Token and writes empty strings for Token, sign and UserId
// rather than leaving them out.
TEST(UserInfoTest, TokenIsNeverAbsent)
{
    TRVUserInfo u;
    EXPECT_FALSE(u.Token().isNull());
    EXPECT_EQ(u.Token(), QString(""));
    const QJsonObject stored = u.toJSONObject();
    EXPECT_EQ(stored.value("Token"), QJsonValue(QStringLiteral("")));
    EXPECT_EQ(stored.value("sign"), QJsonValue(QStringLiteral("")));  // never set
    EXPECT_EQ(stored.value("UserId"), QJsonValue(QStringLiteral("")));
}

// Reading coerces types: "100" becomes the int 100, "true" and 1 become true, "false" becomes
// false, while ShowContacts stays the text "1". Storing and reading again must give identical
// JSON.
TEST(UserInfoTest, SignInRecordRoundTripsThroughItsStoredForm)
{
    const auto u = TRVUserInfo::fromJSON(userRecordJson());
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Token(), QStringLiteral("tok-abc"));
    EXPECT_EQ(u->MeetingCapability, 100);
    EXPECT_TRUE(u->IsTrial);
    EXPECT_FALSE(u->IsPersonal);
    EXPECT_TRUE(u->AllowCustomLive);
    EXPECT_TRUE(u->SubtitleAndSummary);
    EXPECT_EQ(u->ShowContacts, QStringLiteral("1"));
    EXPECT_EQ(u->Groups.size(), 1);
    EXPECT_EQ(u->ApiDomain, QStringLiteral(""));

    const QJsonObject stored = u->toJSONObject();
    const auto back = TRVUserInfo::fromJSON(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJSONObject(), stored);
    EXPECT_EQ(stored.value("imToken").toString(), u->imToken());
    // a read-only field is not taken from JSON
    const auto signedIn = TRVUserInfo::fromJSON(QJsonObject{{"sign", "x"}});
    ASSERT_TRUE(signedIn);
    EXPECT_TRUE(signedIn->sign().isNull());
}

// Binary text is padded with zeros to a multiple of four digits (1 is "0001", 16 is "00010000"),
// and zero or negative input gives an empty string. On the way back only '1' counts, and 70 ones
// saturate at the qint64 maximum instead of overflowing.
TEST(UserInfoTest, BinaryAndDecimalConversions)
{
    const struct
    {
        qint64 n;
        const char *binary;
    } cases[] = {{0, ""}, {-3, ""}, {1, "0001"}, {5, "0101"}, {16, "00010000"}, {255, "11111111"}, {4095, "111111111111"}};
    for (const auto &c : cases)
        EXPECT_EQ(TRVUserInfo::getBinaryByDecimal(c.n), QString::fromLatin1(c.binary)) << c.n;

    EXPECT_EQ(TRVUserInfo::getDecimalByBinary("0101"), 5);
    EXPECT_EQ(TRVUserInfo::getDecimalByBinary("0121"), 5);  // characters other than "1" count as 0
    EXPECT_EQ(TRVUserInfo::getDecimalByBinary("x1"), 1);
    EXPECT_EQ(TRVUserInfo::getDecimalByBinary(""), 0);
    EXPECT_EQ(TRVUserInfo::getDecimalByBinary(QString(70, QLatin1Char('1'))), std::numeric_limits<qint64>::max());
    for (qint64 n = 1; n < 600; ++n)
        ASSERT_EQ(TRVUserInfo::getDecimalByBinary(TRVUserInfo::getBinaryByDecimal(n)), n);
}

// Piece n is the eight characters starting at 4n, taken from the CId, or from the reversed CId
// when the FromEnd flag is set; AES doubles the piece to 16 characters. For example, key piece 3
// from the end starts at offset 12 of "HHHHGGGG…", giving "EEEEDDDD". A short CId and Cipher::None
// give no key.
TEST(UserInfoTest, KeyAndIvPiecesFollowTheWord)
{
    const struct
    {
        Selection s;
        const char *key;
        const char *iv;
    } cases[] = {
        {sel(Cipher::DES, 0, 0), "AAAABBBB", "AAAABBBB"},
        {sel(Cipher::AES, 0, 1), "AAAABBBBAAAABBBB", "BBBBCCCCBBBBCCCC"},
        {sel(Cipher::DES, 3, 2), "DDDDEEEE", "CCCCDDDD"},
        {sel(Cipher::DES, 3, 0, true, true), "EEEEDDDD", "HHHHGGGG"},  // mirrored piece, then the one before
        {sel(Cipher::AES, 1, 3, true, false), "GGGGFFFFGGGGFFFF", "DDDDEEEEDDDDEEEE"},
    };
    for (const auto &c : cases) {
        const auto kv = TRVProtectedBlock::keyAndIv(kCId, c.s);
        ASSERT_TRUE(kv);
        EXPECT_EQ(kv->key, QString::fromLatin1(c.key));
        EXPECT_EQ(kv->iv, QString::fromLatin1(c.iv));
    }
    EXPECT_FALSE(TRVProtectedBlock::keyAndIv(kCId.left(31), sel(Cipher::AES)));
    EXPECT_FALSE(TRVProtectedBlock::keyAndIv(kCId, sel(Cipher::None)));
}

// All 2 x 3 x 4 x 4 x 4 = 384 selections must fit in kWordDigits bits and survive the trip through
// binary text. The pieces and flags must come back even when the word is not marked protected.
TEST(UserInfoTest, EveryWordSurvivesTheBinaryText)
{
    for (int prot = 0; prot < 2; ++prot)
        for (Cipher c : {Cipher::None, Cipher::AES, Cipher::DES})
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 4; ++i)
                    for (int flags = 0; flags < 4; ++flags) {
                        Selection s = sel(c, k, i, flags & 1, flags & 2);
                        s.isProtected = prot;
                        const qint64 cv = TRVProtectedBlock::cversion(s);
                        ASSERT_LT(cv, 1 << TRVProtectedBlock::kWordDigits);
                        const Selection back = TRVProtectedBlock::selectionFromBinary(TRVUserInfo::getBinaryByDecimal(cv));
                        ASSERT_EQ(back.isProtected, s.isProtected);
                        ASSERT_EQ(back.cipher, s.cipher);
                        ASSERT_EQ(back.keyPiece, k);
                        ASSERT_EQ(back.ivPiece, i);
                        ASSERT_EQ(back.keyFromEnd, s.keyFromEnd);
                        ASSERT_EQ(back.ivFromEnd, s.ivFromEnd);
                    }
}

// Covers 2 x 4 x 4 x 4 = 128 protected words, each with a fresh random CId. Every result must
// rebuild the same record. The log must name the cipher but contain neither a key piece nor the
// word's binary digits.
TEST_F(UserInfoDecryptTest, EveryProtectedCaseDecryptsIntoTheUserRecord)
{
    const QString device = TRVUtil::uuidString();
    const QJsonObject expected = TRVUserInfo::fromJSON(userRecordJson())->toJSONObject();
    int cases = 0;
    for (Cipher c : {Cipher::AES, Cipher::DES})
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i)
                for (int flags = 0; flags < 4; ++flags) {
                    const Selection s = sel(c, k, i, flags & 1, flags & 2);
                    const QString cid = TRVProtectedBlock::randomCId();
                    const auto data = TRVProtectedBlock::encode(signInBlock(device), s, cid);
                    ASSERT_TRUE(data);
                    ASSERT_FALSE(data->contains("Data"));  // the record travels only inside Options
                    // The error starts as a failure value, so it can only read None if a
                    // successful decrypt sets it.
                    Error error = Error::NotDecrypted;
                    const auto result = decrypt(*data, &error);
                    ASSERT_TRUE(result) << "CVersion " << TRVProtectedBlock::cversion(s) << " error " << int(error);
                    EXPECT_EQ(error, Error::None);
                    const auto user = TRVUserInfo::fromJSON(result->value("Data"));
                    ASSERT_TRUE(user);
                    EXPECT_EQ(user->toJSONObject(), expected);
                    ++cases;
                }
    EXPECT_EQ(cases, 128);
    const QString log = logger->all();
    EXPECT_TRUE(log.contains("AES decryptRequestInfo:UserInfo: CVersion:"));
    EXPECT_TRUE(log.contains("DES decryptRequestInfo:UserInfo: CVersion:"));
    EXPECT_FALSE(log.contains("AAAABBBB"));
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("CVersion:[01]"))));  // the word is not logged
}

TEST_F(UserInfoDecryptTest, UnprotectedDataComesBackUnchanged)
{
    const QJsonObject data{{"Data", userRecordJson()}, {"CVersion", 0}, {"CId", ""}, {"Other", 1}};
    EXPECT_EQ(decrypt(data), data);
    const QJsonObject noWord{{"Data", userRecordJson()}};
    EXPECT_EQ(decrypt(noWord), noWord);
    // a word whose "protected" bit is clear ignores the cipher bits
    const QJsonObject cipherBitsOnly{{"CVersion", 2}, {"X", 1}};
    EXPECT_EQ(decrypt(cipherBitsOnly), cipherBitsOnly);
}

// Decrypted fields are merged over the reply: the placeholder Data is replaced by the decrypted
// object, unrelated keys such as Kept stay, and CheckMobile from the block appears.
TEST_F(UserInfoDecryptTest, DecryptedDataReplacesTheReplysOwn)
{
    auto data = TRVProtectedBlock::encode(signInBlock(TRVUtil::uuidString()), sel(Cipher::AES, 2, 1), kCId);
    ASSERT_TRUE(data);
    data->insert("Data", "placeholder");
    data->insert("Kept", true);
    const auto result = decrypt(*data);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->value("Data").isObject());
    EXPECT_EQ(result->value("Kept"), QJsonValue(true));
    EXPECT_EQ(result->value("CheckMobile").toString(), kMobile);
}

TEST_F(UserInfoDecryptTest, TamperedShortAndMismatchedBlocksAreRefused)
{
    const QString device = TRVUtil::uuidString();
    const QJsonObject good = *TRVProtectedBlock::encode(signInBlock(device), sel(Cipher::AES, 1, 2, true), kCId);
    const QString options = good.value("Options").toString();
    auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject o = good;
        o.insert(QLatin1String(key), value);
        return o;
    };
    // Swaps one Base64 character between 'A' and 'B', so the text stays valid Base64 but the
    // ciphertext changes.
    auto flip = [&](int pos) {
        QString s = options;
        s[pos] = s[pos] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        return s;
    };
    // A DES block for the same device, whose Options are later read under the AES word.
    const QJsonObject desGood = *TRVProtectedBlock::encode(signInBlock(device), sel(Cipher::DES, 0, 3), kCId);
    const struct
    {
        const char *name;
        QJsonObject data;
        Error expected;
    } cases[] = {
        {"first block tampered", with("Options", flip(2)), Error::NotDecrypted},  // garbage is not UTF-8
        {"last block tampered", with("Options", flip(options.size() - 6)), Error::NotDecrypted},
        {"truncated", with("Options", options.left(options.size() - 8)), Error::NotDecrypted},
        {"not Base64", with("Options", "%%%%"), Error::NotDecrypted},
        {"empty Options", with("Options", ""), Error::NotDecrypted},
        {"Options not text", with("Options", QJsonObject{{"a", 1}}), Error::NotDecrypted},
        {"short CId", with("CId", kCId.left(31)), Error::ShortCId},
        {"missing CId", [&] { QJsonObject o = good; o.remove("CId"); return o; }(), Error::ShortCId},
        {"other CId", with("CId", QString(kCId).replace('G', 'Z')), Error::NotDecrypted},
        {"other word", with("CVersion", TRVProtectedBlock::cversion(sel(Cipher::AES, 1, 2))), Error::NotDecrypted},
        {"AES read as DES", with("Options", desGood.value("Options")), Error::NotDecrypted},
        {"protected, no cipher", with("CVersion", 1), Error::NotAnObject},
        {"negative word", with("CVersion", -5), Error::BadWord},
        {"word is text", with("CVersion", "abc"), Error::BadWord},
        {"word is object", with("CVersion", QJsonObject()), Error::BadWord},
        {"other device", *TRVProtectedBlock::encode(signInBlock("another-device"), sel(Cipher::DES), kCId),
         Error::DeviceMismatch},
        {"other account", *TRVProtectedBlock::encode(signInBlock(device, "13900000000"), sel(Cipher::DES), kCId),
         Error::MobileMismatch},
    };
    for (const auto &c : cases) {
        Error error = Error::None;
        EXPECT_FALSE(decrypt(c.data, &error)) << c.name;
        EXPECT_EQ(int(error), int(c.expected)) << c.name;
    }
    EXPECT_TRUE(logger->all().contains("decryptionFailure"));
    Error error = Error::None;
    // A missing data value reports NoData; a text value fails too, and the error pointer may be
    // null.
    EXPECT_FALSE(TRVUserInfo::decryptRequestInfo({}, QJsonValue(), kMobile, &error));
    EXPECT_EQ(error, Error::NoData);
    EXPECT_FALSE(TRVUserInfo::decryptRequestInfo({}, QJsonValue("text"), kMobile));
}

// An empty attempt mobile skips the mobile check entirely, and the device UUID matches even when
// the block's copy is upper case.
TEST_F(UserInfoDecryptTest, MobileIsComparedOnlyWhenTheAttemptHasOne)
{
    const auto data = TRVProtectedBlock::encode(signInBlock(TRVUtil::uuidString(), "13900000000"), sel(Cipher::AES), kCId);
    EXPECT_TRUE(decrypt(*data, nullptr, QString()));  // e.g. a link sign-in: no mobile number to compare
    EXPECT_FALSE(decrypt(*data, nullptr, kMobile));
    // the device UUID is compared without regard to case
    const auto upper = TRVProtectedBlock::encode(signInBlock(TRVUtil::uuidString().toUpper()), sel(Cipher::AES), kCId);
    EXPECT_TRUE(decrypt(*upper));
}

// Text encrypted with the key and IV of a selection decrypts back, non-ASCII included, when the
// dictionary gives the same CId and word. A word of 0 returns the text as it is. A word of 1,
// protected with no cipher, gives an empty string rather than no value. A short CId, cut
// ciphertext or non-object dictionary gives no value.
TEST_F(UserInfoDecryptTest, DecryptOptions)
{
    const auto aes = sel(Cipher::AES, 3, 3, true, true);
    const auto kv = TRVProtectedBlock::keyAndIv(kCId, aes);
    const QString secret = *TRVProtectedBlock::encryptText(QStringLiteral("captcha-options ü"), Cipher::AES, kv->key, kv->iv);
    const QJsonObject dict{{"CId", kCId}, {"CVersion", TRVProtectedBlock::cversion(aes)}};
    EXPECT_EQ(TRVUserInfo::decryptOptions(secret, dict), QStringLiteral("captcha-options ü"));
    EXPECT_EQ(TRVUserInfo::decryptOptions("plain", QJsonObject{{"CVersion", 0}}), QStringLiteral("plain"));
    EXPECT_EQ(TRVUserInfo::decryptOptions("plain", QJsonObject{{"CVersion", 1}, {"CId", kCId}}), QStringLiteral(""));
    EXPECT_FALSE(TRVUserInfo::decryptOptions(secret, QJsonObject{{"CId", kCId.left(20)}, {"CVersion", TRVProtectedBlock::cversion(aes)}}));
    EXPECT_FALSE(TRVUserInfo::decryptOptions(secret.left(10), dict));
    EXPECT_FALSE(TRVUserInfo::decryptOptions(secret, QJsonValue()));
}

// Only the identity keys are compared: a changed Options is ignored, while a changed Groups or a
// removed Token makes the records differ; two empty objects count as equal.
TEST(UserInfoTest, EncryptDataComparesTheIdentityKeys)
{
    const QJsonObject a = userRecordJson();
    EXPECT_TRUE(TRVUserInfo::encryptData(a, a));
    QJsonObject b = a;
    b.insert("Options", "changed");  // not one of the compared keys
    EXPECT_TRUE(TRVUserInfo::encryptData(a, b));
    b.insert("Groups", QJsonArray());
    EXPECT_FALSE(TRVUserInfo::encryptData(a, b));
    QJsonObject c = a;
    c.remove("Token");
    EXPECT_FALSE(TRVUserInfo::encryptData(a, c));
    EXPECT_TRUE(TRVUserInfo::encryptData(QJsonObject(), QJsonObject()));
}
