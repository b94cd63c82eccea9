/*
 * Tests the Router alone and with every service route registered. A bare Router checks dispatch by
 * method and path: a wrong method gives 405, an unknown path 404, and a throwing handler 500. It
 * also checks the success envelope and that Router::logLine redacts credential fields and keeps
 * each entry on one line. ServiceRoutesTest builds a fresh ServiceState on port 4443 with all
 * routes per test, then checks getConfig's switches and that /__control/config changes them until
 * /__control/reset restores the starting set.
 */
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a DevRequest with no headers and hands it straight to Router::dispatch, so no socket is
// involved.
DevRequest request(const QString &method, const QString &path, QMap<QString, QString> fields = {})
{
    DevRequest r;
    r.method = method;
    r.path = path;
    r.fields = std::move(fields);
    return r;
}

// An invalid or non-object body parses to an empty QJsonObject, so checks on it fail on missing
// keys instead of crashing.
QJsonObject bodyOf(const DevResponse &r) { return QJsonDocument::fromJson(r.body).object(); }

TEST(RouterTest, DispatchesByMethodAndPath)
{
    Router router;
    // get() paths match exactly and only for GET: "/__control/X" gives 404 and POST gives 405 in
    // the cases below.
    router.get(QStringLiteral("/__control/x"), [](const DevRequest &) { return DevResponse::json({{QStringLiteral("x"), 1}}); });
    // api() names are served under "/api/" for POST only and match without regard to case, so
    // "/api/user/getimtoken" reaches this handler while "/User/GetImToken" without the prefix
    // gives 404.
    router.api(QStringLiteral("User/GetImToken"), [](const DevRequest &r) { return DevResponse::success(r.field(QStringLiteral("a"))); });
    // A handler that throws must turn into a 500 reply rather than escape dispatch.
    router.api(QStringLiteral("boom"), [](const DevRequest &) -> DevResponse { throw std::runtime_error("broken"); });

    struct Case
    {
        const char *method;
        const char *path;
        int status;
    };
    const Case cases[] = {
        {"GET", "/__control/x", 200},      {"POST", "/__control/x", 405},  {"GET", "/__control/X", 404},
        {"POST", "/api/User/GetImToken", 200}, {"POST", "/api/user/getimtoken", 200}, {"GET", "/api/user/getimtoken", 405},
        {"POST", "/User/GetImToken", 404}, {"POST", "/api/boom", 500},     {"POST", "/api/", 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        EXPECT_EQ(router.dispatch(request(QLatin1String(c.method), QLatin1String(c.path))).status, c.status);
    }
    // Mixed-case path plus field a=b: the handler's value comes back as Data inside the envelope
    // {Code 0, Message "success"}.
    const DevResponse ok = router.dispatch(request(QStringLiteral("POST"), QStringLiteral("/api/user/getImToken"), {{QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_EQ(bodyOf(ok), (QJsonObject{{QStringLiteral("Code"), 0}, {QStringLiteral("Message"), QStringLiteral("success")}, {QStringLiteral("Data"), QStringLiteral("b")}}));
    EXPECT_TRUE(ok.contentType.startsWith("application/json"));
}

TEST(RouterTest, LogLinesNeverCarrySecretValues)
{
    // Credential-like names in varied spelling and case, each with a value containing SECRET; Lang
    // is an ordinary field, and MeetingId carries a newline to test line forging.
    const QMap<QString, QString> fields{
        {QStringLiteral("Token"), QStringLiteral("tok-SECRET1")},     {QStringLiteral("Password"), QStringLiteral("SECRET2")},
        {QStringLiteral("VCode"), QStringLiteral("SECRET3")},         {QStringLiteral("mobile"), QStringLiteral("SECRET4")},
        {QStringLiteral("Mobile"), QStringLiteral("SECRET5")},        {QStringLiteral("Sign"), QStringLiteral("SECRET6")},
        {QStringLiteral("CipherText"), QStringLiteral("SECRET7")},    {QStringLiteral("VAK"), QStringLiteral("SECRET8")},
        {QStringLiteral("ContactToken"), QStringLiteral("SECRET9")},  {QStringLiteral("imToken"), QStringLiteral("SECRETa")},
        {QStringLiteral("ApiTicket"), QStringLiteral("SECRETb")},     {QStringLiteral("RefreshToken"), QStringLiteral("SECRETc")},
        {QStringLiteral("v-token"), QStringLiteral("SECRETd")},       {QStringLiteral("Lang"), QStringLiteral("en-US")},
        {QStringLiteral("MeetingId"), QStringLiteral("line1\nline2")},
    };
    DevRequest r = request(QStringLiteral("POST"), QStringLiteral("/api/auth/loginByPwd"), fields);
    DevResponse resp;
    resp.status = 200;
    // 1.25 ms printed to one decimal may round either way, which is why both "1.2ms" and "1.3ms"
    // are accepted below.
    const QString line = Router::logLine(r, resp, 1.25);
    EXPECT_FALSE(line.contains(QLatin1String("SECRET"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("POST /api/auth/loginByPwd 200 1.2ms")) || line.contains(QLatin1String("POST /api/auth/loginByPwd 200 1.3ms")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("Lang=en-US")));
    // A redacted field keeps its name and shows "<redacted>" in place of the value.
    EXPECT_TRUE(line.contains(QLatin1String("Token=<redacted>")));
    EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << "a field cannot start a forged log line";
}

class ServiceRoutesTest : public ::testing::Test
{
protected:
    // Each test gets its own state on port 4443, the port that getConfig's WebIM address carries.
    ServiceRoutesTest()
        : state(makeContext())
    {
        registerAllRoutes(router, state);
    }
    static ServiceContext makeContext()
    {
        ServiceContext c;
        c.port = 4443;
        return c;
    }
    // Fails the test unless the reply is 200 with Code 0; toInt(-1) makes a missing Code fail
    // rather than read as 0. Returns only the Data object.
    QJsonObject getConfigData()
    {
        const DevResponse r = router.dispatch(request(QStringLiteral("POST"), QStringLiteral("/api/config/getConfig")));
        EXPECT_EQ(r.status, 200);
        const QJsonObject body = bodyOf(r);
        EXPECT_EQ(body.value(QStringLiteral("Code")).toInt(-1), 0);
        return body.value(QStringLiteral("Data")).toObject();
    }

    ServiceState state;
    Router router;
};

TEST_F(ServiceRoutesTest, GetConfigAnswersTheServerSwitches)
{
    const QJsonObject data = getConfigData();
    EXPECT_EQ(data.value(QStringLiteral("WebIM")).toString(), QStringLiteral("https://127.0.0.1:4443/im/"));
    // Only the types of these switches are fixed here, not their values, so the defaults can
    // change without breaking the test.
    EXPECT_TRUE(data.value(QStringLiteral("EnableTrace")).isBool());
    EXPECT_TRUE(data.value(QStringLiteral("TraceInterval")).isDouble());
    EXPECT_TRUE(data.value(QStringLiteral("FraudDetect")).isDouble());
    EXPECT_TRUE(data.value(QStringLiteral("EnableReportIp")).isBool());
}

TEST_F(ServiceRoutesTest, ControlApiChangesSwitchesAndResetRestoresThem)
{
    EXPECT_EQ(bodyOf(router.dispatch(request(QStringLiteral("GET"), QStringLiteral("/__control/health")))),
              (QJsonObject{{QStringLiteral("ok"), true}}));
    const QJsonObject start = getConfigData();

    // Control values arrive as text and are converted: "false" becomes a JSON bool and "3" a
    // number. An empty WebIM removes that key, and an unknown key such as Extra is added as a
    // string.
    const DevResponse set = router.dispatch(request(QStringLiteral("POST"), QStringLiteral("/__control/config"),
                                                    {{QStringLiteral("EnableTrace"), QStringLiteral("false")},
                                                     {QStringLiteral("FraudDetect"), QStringLiteral("3")},
                                                     {QStringLiteral("WebIM"), QString()},
                                                     {QStringLiteral("Extra"), QStringLiteral("text")}}));
    EXPECT_EQ(set.status, 200);
    QJsonObject changed = getConfigData();
    EXPECT_EQ(changed.value(QStringLiteral("EnableTrace")), QJsonValue(false));
    EXPECT_EQ(changed.value(QStringLiteral("FraudDetect")), QJsonValue(3));
    EXPECT_FALSE(changed.contains(QStringLiteral("WebIM")));
    EXPECT_EQ(changed.value(QStringLiteral("Extra")), QJsonValue(QStringLiteral("text")));

    EXPECT_EQ(router.dispatch(request(QStringLiteral("POST"), QStringLiteral("/__control/reset"))).status, 200);
    // Reset must bring back exactly the starting config, not merely undo the last change.
    EXPECT_EQ(getConfigData(), start);
    // with() returns the lambda's result; one reset call counts once.
    EXPECT_EQ(state.with([](ServiceData &d) { return d.resets; }), 1u);
}

}  // namespace
