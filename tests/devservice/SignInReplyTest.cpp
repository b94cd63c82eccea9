// The sign-in reply devservice produces, read back by the client's own decryption: every kind of
// protection word gives the record, every spoiled reply is refused for its own reason.

#include "TestSupport.h"

#include "DemoData.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"
#include "SignInReply.h"

#include "core/TRVProtectedBlock.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Error = TRVUserInfo::DecryptError;
using SignInReply::Tamper;

// A CId of exactly 32 letters. A shorter one, a 33-character one, or one containing '-' is refused
// (see RequestsThatCannotMakeAReplyAreErrors).
const QString kCId = QStringLiteral("AAAABBBBCCCCDDDDEEEEFFFFGGGGHHHH");
const QString kMobile = QString::fromLatin1(DemoData::kMobile);

// A reply request for the demo record, whose token is the fixed 32-hex string the tests search
// for. It uses a random device UUID, `word` as the protection word, and the fixed CId.
SignInReply::Params params(qint64 word, Tamper tamper = Tamper::None)
{
    SignInReply::Params p;
    p.record = SignInReply::demoUserRecord(QStringLiteral("0123456789abcdef0123456789abcdef"));
    p.mobile = kMobile;
    p.deviceUUID = TRVUtil::uuidString();
    p.cversion = word;
    p.cid = kCId;
    p.tamper = tamper;
    return p;
}

// Uses the client's own decryption, checking against the demo number. `error` receives the reason
// when it returns nothing.
std::optional<QJsonObject> decrypt(const QJsonObject &data, Error *error)
{
    return TRVUserInfo::decryptRequestInfo(QJsonObject{}, data, kMobile, error);
}

TEST(SignInReplyTest, EveryWordDecryptsIntoTheRecord)
{
    // 0 and 6: not protected (bit 0 clear); 3, 5: AES and DES from piece 0; 179: AES, key piece 2
    // from the end, IV piece 1; 509: DES, both piece 3 from the end; 363: AES, IV from the end;
    // 93: DES, key 3 and IV 2 from the start; 2563: 3 with unused high bits set.
    for (const qint64 word : {0, 6, 3, 5, 179, 509, 363, 93, 123, 2563}) {
        SCOPED_TRACE(word);
        const SignInReply::Params p = params(word);
        const SignInReply::Built built = SignInReply::buildData(p);
        ASSERT_TRUE(built.data) << built.error.toStdString();
        // The protection word and the CId always stand in clear, whether or not the reply is
        // protected.
        EXPECT_EQ(built.data->value(QStringLiteral("CVersion")), QJsonValue(word));
        EXPECT_EQ(built.data->value(QStringLiteral("CId")).toString(), kCId);
        // Bit 0 of the word decides protection. For example, 6 (binary 110) is not protected and
        // 179 (10110011) is.
        const bool isProtected = word & 1;
        // A protected reply carries nothing of the record in clear.
        const QByteArray wire = QJsonDocument(*built.data).toJson();
        // The record's token text appears in the serialized reply only when it is unprotected. A
        // protected reply carries its content in "Options" instead.
        EXPECT_EQ(wire.contains("0123456789abcdef"), !isProtected);
        EXPECT_EQ(built.data->contains(QStringLiteral("Options")), isProtected);

        // Starts at NoData so the check below proves the decryption set None itself.
        Error error = Error::NoData;
        const std::optional<QJsonObject> result = decrypt(*built.data, &error);
        ASSERT_TRUE(result);
        EXPECT_EQ(error, Error::None);
        EXPECT_EQ(result->value(QStringLiteral("Data")).toObject(), p.record);
        const std::optional<TRVUserInfo> user = TRVUserInfo::fromJSON(result->value(QStringLiteral("Data")));
        ASSERT_TRUE(user);
        EXPECT_EQ(user->UserId, QString::fromLatin1(DemoData::kUserId));
        EXPECT_EQ(user->Token(), QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The messaging password is compared with the record's "imToken", which the service built.
        EXPECT_EQ(user->imToken(), p.record.value(QStringLiteral("imToken")).toString())
            << "the service derives the messaging password as the client does";
    }
}

TEST(SignInReplyTest, SpoiledRepliesAreRefusedForTheirReason)
{
    // Each tamper paired with the error the client must report for it.
    struct Case { Tamper tamper; Error error; };
    const Case cases[] = {
        {Tamper::FlipByte, Error::NotDecrypted}, {Tamper::Truncate, Error::NotDecrypted},
        {Tamper::ShortCId, Error::ShortCId},     {Tamper::NotAnObject, Error::NotAnObject},
        {Tamper::WrongMobile, Error::MobileMismatch}, {Tamper::WrongDevice, Error::DeviceMismatch},
    };
    // Every tamper is tried under an AES word (3) and a DES word (509).
    for (const qint64 word : {3, 509}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("word %1 tamper %2").arg(word).arg(int(c.tamper)).toStdString());
            const SignInReply::Built built = SignInReply::buildData(params(word, c.tamper));
            ASSERT_TRUE(built.data) << built.error.toStdString();
            Error error = Error::None;
            EXPECT_FALSE(decrypt(*built.data, &error));
            EXPECT_EQ(error, c.error);
        }
    }
    // Without protection the binding members stand in clear and are still checked.
    for (const Case &c : {Case{Tamper::WrongMobile, Error::MobileMismatch}, Case{Tamper::WrongDevice, Error::DeviceMismatch}}) {
        const SignInReply::Built built = SignInReply::buildData(params(0, c.tamper));
        ASSERT_TRUE(built.data);
        Error error = Error::None;
        EXPECT_FALSE(decrypt(*built.data, &error));
        EXPECT_EQ(error, c.error);
    }
    // A protected word without a cipher (1, and cipher bits 3 = 7) cannot be read by the client.
    for (const qint64 word : {1, 7}) {
        const SignInReply::Built built = SignInReply::buildData(params(word));
        ASSERT_TRUE(built.data);
        Error error = Error::None;
        EXPECT_FALSE(decrypt(*built.data, &error));
        EXPECT_EQ(error, Error::NotAnObject);
    }
}

TEST(SignInReplyTest, RequestsThatCannotMakeAReplyAreErrors)
{
    // A non-empty error string means the request was refused.
    auto errorOf = [](SignInReply::Params p) { return SignInReply::buildData(p).error; };
    // A negative word cannot make a reply.
    EXPECT_FALSE(errorOf(params(-1)).isEmpty());
    // Byte and CId tampers need a cipher, so they are refused both unprotected (0) and protected
    // without a cipher (1).
    for (const Tamper t : {Tamper::FlipByte, Tamper::Truncate, Tamper::ShortCId, Tamper::NotAnObject}) {
        EXPECT_FALSE(errorOf(params(0, t)).isEmpty()) << int(t);
        EXPECT_FALSE(errorOf(params(1, t)).isEmpty()) << int(t);
    }
    // The CId must be exactly 32 letters or digits: too short, one too long, and containing '-'
    // are all refused.
    for (const QString &cid : {QStringLiteral("short"), kCId + QLatin1Char('A'), QString(kCId).replace(5, 1, QLatin1Char('-'))}) {
        SignInReply::Params p = params(3);
        p.cid = cid;
        EXPECT_FALSE(errorOf(p).isEmpty()) << cid.toStdString();
    }
    // An empty CId draws a fresh one.
    SignInReply::Params p = params(3);
    p.cid.clear();
    const SignInReply::Built built = SignInReply::buildData(p);
    ASSERT_TRUE(built.data);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{32}$")).match(built.data->value(QStringLiteral("CId")).toString()).hasMatch());
    EXPECT_NE(built.data->value(QStringLiteral("CId")).toString(), kCId);

    // Upper-case names are accepted and an empty name means no tamper. An unknown name gives no
    // value at all, which the control route turns into an error.
    EXPECT_EQ(SignInReply::tamperFromName(QStringLiteral("SHORTCID")), Tamper::ShortCId);
    EXPECT_EQ(SignInReply::tamperFromName(QString()), Tamper::None);
    EXPECT_FALSE(SignInReply::tamperFromName(QStringLiteral("bogus")));
}

TEST(SignInReplyTest, RandomWordsAlwaysEncipher)
{
    // In 300 draws, each random word must be protected with a cipher and fit in 9 bits (below
    // 512). More than 40 distinct values show that the choices vary.
    QSet<qint64> seen;
    for (int i = 0; i < 300; ++i) {
        const qint64 word = SignInReply::randomCVersion();
        seen.insert(word);
        // The client's selection parser takes the word as a binary digit string.
        const TRVProtectedBlock::Selection s = TRVProtectedBlock::selectionFromBinary(QString::number(word, 2));
        ASSERT_TRUE(s.isProtected) << word;
        ASSERT_NE(s.cipher, TRVProtectedBlock::Cipher::None) << word;
        ASSERT_LT(word, 512) << "unused bits stay 0";
    }
    EXPECT_GT(seen.size(), 40) << "pieces, ends and ciphers vary";
}

// Builds a fresh state without a field key for each test and sends requests straight through the
// router.
class SignInControlTest : public ::testing::Test
{
protected:
    SignInControlTest()
        : state(ServiceContext{})
    {
        registerAllRoutes(router, state);
    }
    DevResponse post(const QString &path, QMap<QString, QString> fields)
    {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = path;
        r.fields = std::move(fields);
        return router.dispatch(r);
    }
    // Returns the service's session table, mapping each token to its user id.
    QJsonObject sessions()
    {
        DevRequest r;
        r.method = QStringLiteral("GET");
        r.path = QStringLiteral("/__control/sessions");
        return QJsonDocument::fromJson(router.dispatch(r).body).object().value(QStringLiteral("sessions")).toObject();
    }

    ServiceState state;
    Router router;
};

TEST_F(SignInControlTest, AnswersAFullReplyWithAFreshSession)
{
    const QString device = TRVUtil::uuidString();
    // The control route builds a full sign-in reply for the given word and device, and registers
    // its token as a session.
    const DevResponse r = post(QStringLiteral("/__control/signInReply"),
                               {{QStringLiteral("cversion"), QStringLiteral("179")}, {QStringLiteral("deviceUUID"), device}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.value(QStringLiteral("Code")), QJsonValue(0));
    EXPECT_EQ(body.value(QStringLiteral("Message")), QJsonValue(QStringLiteral("success")));
    const QJsonObject data = body.value(QStringLiteral("Data")).toObject();
    const QStringList keys = data.keys();
    // The reply's Data has exactly these three members; the record itself is inside "Options"
    // only.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              (QSet<QString>{QStringLiteral("Options"), QStringLiteral("CId"), QStringLiteral("CVersion")}));

    // The error pointer may be null.
    const std::optional<QJsonObject> result = decrypt(data, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value(QStringLiteral("CheckDeviceUUID")).toString(), device);
    EXPECT_EQ(result->value(QStringLiteral("CheckMobile")).toString(), kMobile);
    const QString token = result->value(QStringLiteral("Data")).toObject().value(QStringLiteral("Token")).toString();
    // The new token is 32 lowercase hex digits, and it is the only session, bound to the demo
    // user.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(token).hasMatch()) << token.toStdString();
    EXPECT_EQ(sessions(), (QJsonObject{{token, QString::fromLatin1(DemoData::kUserId)}}));

    // Without a word a random protected one is used; each reply has its own token.
    const DevResponse second = post(QStringLiteral("/__control/signInReply"), {});
    ASSERT_EQ(second.status, 200);
    const QJsonObject d2 = QJsonDocument::fromJson(second.body).object().value(QStringLiteral("Data")).toObject();
    EXPECT_TRUE(d2.contains(QStringLiteral("Options")));
    EXPECT_EQ(sessions().size(), 2);

    // Refused requests make no session; a reset forgets them all.
    for (const auto &fields : {QMap<QString, QString>{{QStringLiteral("cversion"), QStringLiteral("x3")}},
                               QMap<QString, QString>{{QStringLiteral("cversion"), QStringLiteral("-3")}},
                               QMap<QString, QString>{{QStringLiteral("tamper"), QStringLiteral("bogus")}},
                               QMap<QString, QString>{{QStringLiteral("cversion"), QStringLiteral("0")}, {QStringLiteral("tamper"), QStringLiteral("flip")}},
                               QMap<QString, QString>{{QStringLiteral("cid"), QStringLiteral("AAAA")}}}) {
        const DevResponse bad = post(QStringLiteral("/__control/signInReply"), fields);
        EXPECT_EQ(bad.status, 400);
        EXPECT_FALSE(QJsonDocument::fromJson(bad.body).object().value(QStringLiteral("error")).toString().isEmpty());
    }
    EXPECT_EQ(sessions().size(), 2);
    EXPECT_EQ(post(QStringLiteral("/__control/reset"), {}).status, 200);
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(SignInControlTest, SessionTableIsBounded)
{
    // Inserting kMaxSessions + 1 tokens keeps the count at kMaxSessions. The first token, "t0", is
    // dropped while the last one stays.
    for (int i = 0; i <= AuthData::kMaxSessions; ++i)
        SignInReply::rememberSession(state, QStringLiteral("t%1").arg(i), QStringLiteral("u"));
    const QJsonObject s = sessions();
    EXPECT_EQ(s.size(), AuthData::kMaxSessions);
    EXPECT_FALSE(s.contains(QStringLiteral("t0")));
    EXPECT_TRUE(s.contains(QStringLiteral("t%1").arg(AuthData::kMaxSessions)));
}

}  // namespace
