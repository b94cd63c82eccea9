// The session area of devservice through Router::dispatch: one-time values, tokens ending at
// sign-out, the free-plan time and privilege queries, account control and usage reports.

#include "DemoData.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"
#include "SignInReply.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh ServiceState built from an empty ServiceContext, with every route
// registered on its own Router, so nothing carries over between tests. The context has no field
// key, which is why encrypted sign-in fields can never be read here (see
// WrongPasswordWithoutReadableFields).
class SessionRoutesTest : public ::testing::Test
{
protected:
    SessionRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }
    // Builds a DevRequest and sends it through Router::dispatch. The whole response is kept in
    // `last` so tests can check the HTTP status. The body is returned parsed as a JSON object; a
    // body that is not a JSON object gives an empty object, so a missing "Code" reads as 0.
    QJsonObject call(const QString &method, const QString &path, QMap<QString, QString> fields = {}, QByteArray body = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        r.body = std::move(body);
        last = router.dispatch(r);
        return QJsonDocument::fromJson(last.body).object();
    }
    // Every service endpoint is a POST under "/api/", with its arguments passed as form fields.
    QJsonObject api(const QString &endpoint, QMap<QString, QString> fields = {})
    {
        return call("POST", "/api/" + endpoint, std::move(fields));
    }
    /// A live session of the demo account.
    QString session()
    {
        // Skips the sign-in endpoints and registers a new token for the demo account directly in
        // the state, so token endpoints can be tested on their own. Each call makes a different
        // token.
        const QString token = SignInReply::newToken();
        SignInReply::rememberSession(state, token, QString::fromLatin1(DemoData::kUserId));
        return token;
    }
    ServiceState state;
    Router router;
    DevResponse last;
};

}  // namespace

TEST_F(SessionRoutesTest, VakIsSingleUse)
{
    const QString vak = call("POST", "/__control/vak").value("vak").toString();
    ASSERT_FALSE(vak.isEmpty());
    // The first use of the value signs in with Code 0. Reusing the same value, or sending an empty
    // one, both answer 4005.
    EXPECT_EQ(api("auth/loginByVak", {{"VAK", vak}, {"DeviceUUID", "d"}}).value("Code").toInt(), 0);
    EXPECT_EQ(api("auth/loginByVak", {{"VAK", vak}}).value("Code").toInt(), 4005);
    EXPECT_EQ(api("auth/loginByVak", {{"VAK", ""}}).value("Code").toInt(), 4005);
    // Asking for a value for a number the service does not know gives an "error" member instead of
    // a value.
    EXPECT_EQ(call("POST", "/__control/vak", {{"mobile", "unknown"}}).value("error").toString(), "unknown account");
}

TEST_F(SessionRoutesTest, TokenQueriesAndSignOut)
{
    const QString token = session();
    // Control sets the account's remaining time and trial flag, and the time query then returns
    // the same 900.
    call("POST", "/__control/account", {{"CanUseTime", "900"}, {"IsTrial", "true"}});
    EXPECT_EQ(api("meeting/getCanUseTime", {{"Token", token}}).value("Data").toInt(), 900);
    EXPECT_TRUE(api("user/getPrivilege", {{"Token", token}}).value("Data").toObject().value("CmrSummary").toBool());
    // The silent sign-in and the refresh also need the account's signed fields (MainSessionRoutesTest):
    // a live token alone is refused.
    EXPECT_EQ(api("auth/refreshCToken", {{"Token", token}}).value("Code").toInt(), 4006);
    EXPECT_EQ(api("auth/loginByVToken", {{"Token", token}, {"DeviceUUID", "d"}}).value("Code").toInt(), 4006);

    // Signing out ends the token. Afterwards every token endpoint, including another sign-out,
    // answers 401, and the streamed endpoint name shows which one failed.
    EXPECT_EQ(api("user/offline", {{"Token", token}, {"mobile", "100001"}, {"Platform", "3"}}).value("Code").toInt(), 0);
    for (const char *endpoint : {"meeting/getCanUseTime", "user/getPrivilege", "auth/refreshCToken", "auth/loginByVToken",
                                 "user/offline"})
        EXPECT_EQ(api(endpoint, {{"Token", token}}).value("Code").toInt(), 401) << endpoint;
}

TEST_F(SessionRoutesTest, FaultsApplyToTheSessionEndpoints)
{
    // An "error" fault on one path makes the next call answer -10002. The following call answers
    // 0, so the fault is used up by a single request. A new session() each time rules out the
    // token as the cause.
    call("POST", "/__control/fault", {{"path", "user/getPrivilege"}, {"kind", "error"}});
    EXPECT_EQ(api("user/getPrivilege", {{"Token", session()}}).value("Code").toInt(), -10002);
    EXPECT_EQ(api("user/getPrivilege", {{"Token", session()}}).value("Code").toInt(), 0);
}

TEST_F(SessionRoutesTest, ProbeReportsAreKept)
{
    // The report is sent as a raw body, not as fields. Valid JSON is accepted with 200; non-JSON
    // gets 400 and is not stored, so exactly one report is listed afterwards.
    call("POST", "/probe/report", {}, R"({"eventCode":"10","eventType":"1"})");
    EXPECT_EQ(last.status, 200);
    call("POST", "/probe/report", {}, "not json");
    EXPECT_EQ(last.status, 400);
    const QJsonArray reports = call("GET", "/__control/probeReports").value("reports").toArray();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].toObject().value("eventCode").toString(), "10");
}

TEST_F(SessionRoutesTest, WrongPasswordWithoutReadableFields)
{
    // Fields that do not decrypt (no key in this context) never sign anyone in.
    EXPECT_EQ(api("auth/loginByPwd", {{"mobile", "x"}, {"Password", "y"}}).value("Code").toInt(), 4002);
    // The SMS-code sign-in fails with its own code, 4003, not the password sign-in's 4002.
    EXPECT_EQ(api("auth/loginByVCode", {{"mobile", "x"}, {"VCode", "y"}}).value("Code").toInt(), 4003);
    // The encoded auto sign-in is refused with 4006 when its cipher text cannot be read.
    EXPECT_EQ(api("auth/regAutoLoginEncode", {{"RID", "1_u"}, {"Sign", "s"}, {"CipherText", "c"}}).value("Code").toInt(), 4006);
}
