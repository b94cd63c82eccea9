// devservice's main-window session endpoints through Router::dispatch: the silent sign-in and the
// refresh check the session's signed fields and answer the protected record, the control switches
// of their reply codes and flags, the unmute answer and the webinar promotion reports.

#include "DemoData.h"
#include "FieldKey.h"
#include "OpenSslPtr.h"
#include "Pki.h"
#include "FileUtil.h"
#include "Router.h"
#include "Routes.h"
#include "RsaFields.h"
#include "ServiceState.h"
#include "SignInReply.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

namespace {

using FieldKey::contextWithKey;
using FieldKey::encryptWithPublicKey;

class MainSessionRoutesTest : public ::testing::Test
{
protected:
    // dir and publicPem are declared before state, so they exist when state's initializer runs;
    // contextWithKey gets publicPem by pointer and leaves there the public key that signedFields
    // encrypts the account with.
    MainSessionRoutesTest() : state(contextWithKey(dir, &publicPem)) { registerAllRoutes(router, state); }
    // Unlike the other files' helpers, call returns only the parsed body, so status codes are read
    // from the reply's "Code".
    QJsonObject call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return QJsonDocument::fromJson(router.dispatch(r).body).object();
    }
    QJsonObject api(const QString &endpoint, QMap<QString, QString> fields) { return call("POST", "/api/" + endpoint, std::move(fields)); }
    // Registers a new token as the session of DemoData::kUserId and returns it.
    QString session()
    {
        const QString token = SignInReply::newToken();
        SignInReply::rememberSession(state, token, QString::fromLatin1(DemoData::kUserId));
        return token;
    }
    /// The signed fields as the client sends them, for `account` (and a Sign over `signedAccount`).
    QMap<QString, QString> signedFields(const QString &token, const QString &account, const QString &signedAccount)
    {
        // The timestamp is fixed; Sign is the MD5 hex of signedAccount followed by ts, so for
        // account A the hashed text is A + "1797000000", and passing a different signedAccount
        // makes the Sign cover another account than the encrypted mobile.
        const QString ts = QStringLiteral("1797000000");
        return {{"Token", token},
                {"mobile", encryptWithPublicKey(publicPem, account.toUtf8())},
                {"TS", ts},
                {"DeviceUUID", "dev-1"},
                {"Device", "3"},
                {"Sign", QString::fromLatin1(QCryptographicHash::hash((signedAccount + ts).toUtf8(), QCryptographicHash::Md5).toHex())}};
    }
    // Reads the session table under state.with, used to see whether a token survived the calls.
    bool live(const QString &token) { return state.with([&](ServiceData &d) { return d.auth.sessions.contains(token); }); }

    QTemporaryDir dir;
    QByteArray publicPem;
    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(MainSessionRoutesTest, SignedFieldsDecide)
{
    const QString demo = QString::fromLatin1(DemoData::kMobile);
    const QString token = session();
    struct Case
    {
        const char *name;
        QMap<QString, QString> fields;
        int code;
    };
    // Traced for both endpoints: the session's own account signed over itself gives 0, another
    // encrypted account 4006, a Sign over another account 4006, and an unknown token 401.
    const Case cases[] = {
        {"signed by the session's account", signedFields(token, demo, demo), 0},
        {"another account", signedFields(token, "13900000000", "13900000000"), 4006},
        {"sign over another account", signedFields(token, demo, "13900000000"), 4006},
        {"no session", signedFields("nope", demo, demo), 401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is sent to both the silent sign-in and the refresh endpoint, which must agree;
        // a 0 reply must also carry Data.CVersion.
        for (const char *endpoint : {"auth/loginByVToken", "auth/refreshCToken"}) {
            const QJsonObject reply = api(endpoint, c.fields);
            EXPECT_EQ(reply.value("Code").toInt(), c.code) << endpoint;
            if (c.code == 0) {
                EXPECT_TRUE(reply.value("Data").toObject().contains("CVersion")) << endpoint;  // protected like a sign-in
            }
        }
    }
    // The token is still a session after every case, including the refused ones.
    EXPECT_TRUE(live(token));
}

TEST_F(MainSessionRoutesTest, ControlSwitchesSetCodesAndFlags)
{
    const QString demo = QString::fromLatin1(DemoData::kMobile);
    const QString token = session();
    // The control switches override the reply codes of both endpoints, and the refresh reply also
    // carries the given Message.
    call("POST", "/__control/mainSession", {{"vtokenCode", "4011"}, {"refreshCode", "503"}, {"refreshMessage", "maintenance"}});
    EXPECT_EQ(api("auth/loginByVToken", signedFields(token, demo, demo)).value("Code").toInt(), 4011);
    const QJsonObject refresh = api("auth/refreshCToken", signedFields(token, demo, demo));
    EXPECT_EQ(refresh.value("Code").toInt(), 503);
    EXPECT_EQ(refresh.value("Message").toString(), QStringLiteral("maintenance"));
    // Setting both codes back to 0 restores normal replies; IsVip and ContactExpires are read back
    // from the control view, and canUnMute=false makes canUnMuteAudio answer Data false.
    call("POST", "/__control/mainSession", {{"vtokenCode", "0"}, {"refreshCode", "0"}, {"IsVip", "true"}, {"ContactExpires", "12345"},
                                            {"canUnMute", "false"}});
    // This local shadows the fixture's state member for the rest of the test.
    const QJsonObject state = call("GET", "/__control/mainSession");
    EXPECT_TRUE(state.value("IsVip").toBool());
    EXPECT_EQ(state.value("ContactExpires").toInt(), 12345);
    EXPECT_EQ(api("auth/loginByVToken", signedFields(token, demo, demo)).value("Code").toInt(), 0);
    EXPECT_FALSE(api("message/canUnMuteAudio", {{"Token", token}, {"Id", "M-1"}}).value("Data").toBool());
    // The reset returns IsVip to false.
    call("POST", "/__control/reset");
    EXPECT_FALSE(call("GET", "/__control/mainSession").value("IsVip").toBool());
}

TEST_F(MainSessionRoutesTest, WebinarPromotionReportsAreCheckedAndCounted)
{
    const QString token = session();
    // Role 1 is accepted, role 7 refused with 4001 and an unknown token gets 401; only the
    // accepted report is counted, and lastPromotion joins MeetingId, UserRole[Id] and
    // UserRole[UserRole] with "/", giving "M-1/u/1".
    EXPECT_EQ(api("webinar/guestToAudience", {{"Token", token}, {"MeetingId", "M-1"}, {"UserRole[Id]", "u"}, {"UserRole[UserRole]", "1"}})
                  .value("Code").toInt(), 0);
    EXPECT_EQ(api("webinar/guestToAudience", {{"Token", token}, {"MeetingId", "M-1"}, {"UserRole[Id]", "u"}, {"UserRole[UserRole]", "7"}})
                  .value("Code").toInt(), 4001);
    EXPECT_EQ(api("webinar/guestToAudience", {{"Token", "nope"}, {"MeetingId", "M-1"}}).value("Code").toInt(), 401);
    const QJsonObject s = call("GET", "/__control/mainSession");
    EXPECT_EQ(s.value("promotions").toInt(), 1);
    EXPECT_EQ(s.value("lastPromotion").toString(), QStringLiteral("M-1/u/1"));
}
