// devservice's tool endpoints through Router::dispatch: the public address, the latency probes
// (plain 2xx answers, counted, faults by address path) and the real-name QR code (a new picture
// per request that the client's picture reader decodes).

#include "InfoFile.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include "core/TRVPictureText.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Each test builds its own ServiceState and Router and registers every route in the constructor,
// so probe hits, served faults and verify codes from one test never reach another.
class ToolRoutesTest : public ::testing::Test
{
protected:
    // registerAllRoutes runs in the body, after both members exist; state is declared before
    // router, so it is built first and destroyed last.
    ToolRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }

    // Builds a request from only a method, a path and form fields and passes it straight to
    // Router::dispatch, so no socket is involved; fields is taken by value and moved in.
    DevResponse call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return router.dispatch(r);
    }
    // A body that is not a JSON object parses to an empty QJsonObject, so later value() lookups
    // return defaults instead of failing.
    QJsonObject json(const DevResponse &r) { return QJsonDocument::fromJson(r.body).object(); }

    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(ToolRoutesTest, InternetIpFollowsTheControlSetting)
{
    // Before any control setting, the reported address is the loopback 127.0.0.1.
    EXPECT_EQ(json(call(QStringLiteral("POST"), QStringLiteral("/api/tools/getInternetIP"))).value(QStringLiteral("Data")).toString(),
              QStringLiteral("127.0.0.1"));
    // The internetIp field of the control route replaces the reported address; the status of this
    // control reply is not checked.
    call(QStringLiteral("POST"), QStringLiteral("/__control/tools"), {{QStringLiteral("internetIp"), QStringLiteral("203.0.113.7")}});
    const QJsonObject r = json(call(QStringLiteral("POST"), QStringLiteral("/api/tools/getInternetIP")));
    // toInt(-1) makes a missing Code fail the check instead of reading as 0.
    EXPECT_EQ(r.value(QStringLiteral("Code")).toInt(-1), 0);
    EXPECT_EQ(r.value(QStringLiteral("Data")).toString(), QStringLiteral("203.0.113.7"));
}

TEST_F(ToolRoutesTest, ProbesAnswerPlainlyAreCountedAndTakeFaults)
{
    // Each pair is a method and a path; every probe, the root included, must answer 200 with the
    // literal body "ok".
    const std::pair<const char *, const char *> probes[] = {
        {"GET", "/access/rest/v200/token"}, {"GET", "/checkhealth"}, {"GET", "/app/h5-api/delay"}, {"GET", "/"},
        {"POST", "/v20/config/getConfig"},
    };
    for (const auto &p : probes) {
        SCOPED_TRACE(p.second);
        const DevResponse r = call(QLatin1String(p.first), QLatin1String(p.second));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, QByteArray("ok"));
    }
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/v20/config/getConfig")).status, 405);  // the CAPI probe posts
    // probeHits is keyed by the full request path with its leading slash; each of these paths was
    // probed once in the loop above.
    const QJsonObject hits = json(call(QStringLiteral("GET"), QStringLiteral("/__control/tools"))).value(QStringLiteral("probeHits")).toObject();
    EXPECT_EQ(hits.value(QStringLiteral("/checkhealth")).toInt(), 1);
    EXPECT_EQ(hits.value(QStringLiteral("/")).toInt(), 1);

    // The fault path is given without the leading slash; no count is sent, and the next two
    // requests show the fault answers one request and is then spent.
    call(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
         {{QStringLiteral("path"), QStringLiteral("checkhealth")}, {QStringLiteral("kind"), QStringLiteral("error")},
          {QStringLiteral("status"), QStringLiteral("503")}});
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/checkhealth")).status, 503);
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/checkhealth")).status, 200);
}

TEST_F(ToolRoutesTest, TheRootTakesFaultsOfItsOwnAndServedFaultsAreCounted)
{
    // The helper posts a fault for a path and kind, with the count as text defaulting to "1", and
    // returns only the status of the control reply.
    const auto fault = [this](const char *path, const char *kind, const char *count = "1") {
        return call(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
                    {{QStringLiteral("path"), QLatin1String(path)}, {QStringLiteral("kind"), QLatin1String(kind)},
                     {QStringLiteral("count"), QLatin1String(count)}})
            .status;
    };
    // served maps each fault path to how many requests that fault actually answered.
    const auto served = [this] {
        return json(call(QStringLiteral("GET"), QStringLiteral("/__control/fault"))).value(QStringLiteral("served")).toObject();
    };
    // "/" faults the root only (an empty path would clear every fault).
    ASSERT_EQ(fault("/", "portal", "2"), 200);
    ASSERT_EQ(fault("checkhealth", "drop"), 200);
    // With the portal fault on "/", the root answers 200 with an HTML page instead of "ok".
    const DevResponse portal = call(QStringLiteral("GET"), QStringLiteral("/"));
    EXPECT_EQ(portal.status, 200);
    EXPECT_TRUE(portal.body.startsWith("<html>"));
    // A drop fault marks the response to drop the connection instead of answering.
    EXPECT_TRUE(call(QStringLiteral("GET"), QStringLiteral("/checkhealth")).dropConnection);
    // The token probe has no fault of its own, so the root's fault does not reach other paths.
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/access/rest/v200/token")).body, QByteArray("ok"));
    EXPECT_EQ(served().value(QStringLiteral("/")).toInt(), 1);
    EXPECT_EQ(served().value(QStringLiteral("checkhealth")).toInt(), 1);
    // A path whose request was answered normally gets no entry in served.
    EXPECT_FALSE(served().contains(QStringLiteral("access/rest/v200/token")));
    // The record counts a delayed request when it arrives; a reset forgets it.
    ASSERT_EQ(fault("tools/getInternetIP", "delay"), 200);
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/tools/getInternetIP")).status, 200);
    // The fault was set as "tools/getInternetIP", but served records it under the lower-case key.
    EXPECT_EQ(served().value(QStringLiteral("tools/getinternetip")).toInt(), 1);
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/reset")).status, 200);
    EXPECT_TRUE(served().isEmpty());
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/")).body, QByteArray("ok"));  // the second portal went too
}

TEST_F(ToolRoutesTest, RealNameCodeIsANewPictureEachTime)
{
    const QJsonObject a = json(call(QStringLiteral("POST"), QStringLiteral("/api/user/GetIdVerifyQrCode")));
    const QJsonObject b = json(call(QStringLiteral("POST"), QStringLiteral("/api/user/GetIdVerifyQrCode")));
    const QString first = a.value(QStringLiteral("Data")).toString();
    // The code arrives as a data URL holding a base64 BMP.
    ASSERT_TRUE(first.startsWith(QStringLiteral("data:image/bmp;base64,")));
    EXPECT_NE(first, b.value(QStringLiteral("Data")).toString());
    // TRVPictureText::decode reads the data URL back into a QImage, the same way the client reads
    // it.
    const QImage picture = TRVPictureText::decode(first);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), picture.height());
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));                   // quiet zone
    EXPECT_EQ(picture.pixelColor(4 * 6 + 2, 4 * 6 + 2), QColor(Qt::black));  // a finder square
    // verifyCodes counts both requests made above.
    EXPECT_EQ(json(call(QStringLiteral("GET"), QStringLiteral("/__control/tools"))).value(QStringLiteral("verifyCodes")).toInt(), 2);
}

// No fixture is used here: DevInfo::infoFor is called directly with port 4443 and a CA path.
TEST(ToolInfoTest, ProbeHostsPointAtTheService)
{
    const QJsonObject info = DevInfo::infoFor(4443, QStringLiteral("/tmp/ca.pem"), "pem");
    for (const char *key : {"NETDETECT_ACCOUNT_HOST", "NETDETECT_LAUNCHER_HOST", "NETDETECT_H5_HOST", "NETDETECT_IM_HOST", "NETDETECT_CAPI_HOST"})
        EXPECT_EQ(info.value(QLatin1String(key)).toString(), QStringLiteral("127.0.0.1:4443")) << key;
}
