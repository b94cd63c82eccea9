// devservice's cloud-recording files and file page, without sockets: the suggested names of each
// kind, the streaming of each speed, faults, and the request counts.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Only builds the GET request and does not dispatch it. Fields become the request's fields, such
// as kind, size and speed.
DevRequest get(const QString &path, QMap<QString, QString> fields = {})
{
    DevRequest r;
    r.method = QStringLiteral("GET");
    r.path = path;
    r.fields = std::move(fields);
    return r;
}

// Returns the first Content-Disposition header value. It is empty when the header is absent, which
// is the value the "none" case expects.
QByteArray disposition(const DevResponse &r)
{
    for (const auto &h : r.headers)
        if (h.first == "Content-Disposition")
            return h.second;
    return {};
}

class FileRoutesTest : public ::testing::Test
{
protected:
    FileRoutesTest()
        : state([] { ServiceContext c; c.port = 4443; return c; }())
    {
        registerAllRoutes(router, state);
    }
    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(FileRoutesTest, EachKindSuggestsItsName)
{
    struct Case { const char *kind; QByteArray header; };
    // Every kind serves the same file but suggests a different name. dirs keeps "../../", none
    // sends no header, collide suggests "recording.mp4", and control puts control bytes into the
    // name. Each must arrive exactly as listed.
    const Case cases[] = {
        {"plain", "attachment; filename=\"test.mp4\""},
        {"dirs", "attachment; filename=\"../../test.mp4\""},
        {"none", {}},
        {"collide", "attachment; filename=\"recording.mp4\""},
        {"control", "attachment; filename=\"bad\x01name\x7f.mp4\""},
    };
    // size=1000 fixes the body length for every kind, and every kind answers 200.
    for (const Case &c : cases) {
        const DevResponse r = router.dispatch(get(QStringLiteral("/files/test.mp4"), {{QStringLiteral("kind"), QLatin1String(c.kind)},
                                                                                       {QStringLiteral("size"), QStringLiteral("1000")}}));
        EXPECT_EQ(r.status, 200) << c.kind;
        EXPECT_EQ(r.body.size(), 1000) << c.kind;
        EXPECT_EQ(disposition(r), c.header) << c.kind;
    }
}

TEST_F(FileRoutesTest, SpeedsStreamStallAndCut)
{
    // With no speed or size, the body is 1048576 bytes and is sent unchunked (chunkBytes 0).
    const DevResponse fast = router.dispatch(get(QStringLiteral("/files/test.mp4")));
    EXPECT_EQ(fast.body.size(), 1048576);
    EXPECT_EQ(fast.chunkBytes, 0);
    // slow sets a positive chunk size and delay, and cutAfterBytes -1, so the response is not cut.
    const DevResponse slow = router.dispatch(get(QStringLiteral("/files/test.mp4"), {{QStringLiteral("speed"), QStringLiteral("slow")}}));
    EXPECT_GT(slow.chunkBytes, 0);
    EXPECT_GT(slow.chunkDelayMs, 0);
    EXPECT_EQ(slow.cutAfterBytes, -1);
    // cut stops halfway through the body: a size of 4000 gives cutAfterBytes 2000 without a stall.
    // stall sets stallAfterCut.
    const DevResponse cut = router.dispatch(get(QStringLiteral("/files/test.mp4"), {{QStringLiteral("speed"), QStringLiteral("cut")},
                                                                                     {QStringLiteral("size"), QStringLiteral("4000")}}));
    EXPECT_EQ(cut.cutAfterBytes, 2000);
    EXPECT_FALSE(cut.stallAfterCut);
    const DevResponse stall = router.dispatch(get(QStringLiteral("/files/test.mp4"), {{QStringLiteral("speed"), QStringLiteral("stall")}}));
    EXPECT_TRUE(stall.stallAfterCut);
    // Sizes are bounded.
    EXPECT_EQ(router.dispatch(get(QStringLiteral("/files/test.mp4"), {{QStringLiteral("size"), QStringLiteral("999999999999")}})).body.size(),
              64 << 20);
    // A negative size gives an empty body. The oversized request above is clamped to 64 << 20 =
    // 67108864 bytes.
    EXPECT_EQ(router.dispatch(get(QStringLiteral("/files/test.mp4"), {{QStringLiteral("size"), QStringLiteral("-5")}})).body.size(), 0);
}

TEST_F(FileRoutesTest, FaultsApplyAndRequestsAreCounted)
{
    DevRequest fault;
    fault.method = QStringLiteral("POST");
    fault.path = QStringLiteral("/__control/fault");
    // A drop fault marks only the next response for this path with dropConnection. The request
    // after it is served normally.
    fault.fields = {{QStringLiteral("path"), QStringLiteral("files/test.mp4")}, {QStringLiteral("kind"), QStringLiteral("drop")}};
    ASSERT_EQ(router.dispatch(fault).status, 200);
    EXPECT_TRUE(router.dispatch(get(QStringLiteral("/files/test.mp4"))).dropConnection);
    EXPECT_FALSE(router.dispatch(get(QStringLiteral("/files/test.mp4"))).dropConnection);
    const QJsonObject c = QJsonDocument::fromJson(router.dispatch(get(QStringLiteral("/__control/files"))).body).object();
    // Both GETs count under "test.mp4", including the dropped one. The recordings list holds five
    // entries with absolute https links.
    EXPECT_EQ(c.value(QStringLiteral("requests")).toObject().value(QStringLiteral("test.mp4")).toInt(), 2);
    const QJsonArray recs = c.value(QStringLiteral("recordings")).toArray();
    ASSERT_EQ(recs.size(), 5);
    EXPECT_TRUE(recs[0].toObject().value(QStringLiteral("Path")).toString().startsWith(QStringLiteral("https://127.0.0.1:4443/files/")));
    // The file page carries them and downloads through app.
    const DevResponse page = router.dispatch(get(QStringLiteral("/h5/win/file")));
    EXPECT_TRUE(page.body.contains("app.DownloadCloudFiles"));
    EXPECT_TRUE(page.body.contains("rec-1001"));
}
