// devservice's web pages and their control endpoints, without sockets.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Builds a DevRequest by hand so routes run through Router::dispatch without sockets; fields and
// headers default to empty and are moved in.
DevRequest req(const QString &method, const QString &path, QMap<QString, QString> fields = {},
               QMap<QString, QString> headers = {})
{
    DevRequest r;
    r.method = method;
    r.path = path;
    r.fields = std::move(fields);
    r.headers = std::move(headers);
    return r;
}

// Each test gets a fresh ServiceState and a Router with every route registered, so faults, probes,
// exports and the subtitle meeting set in one test never reach the next.
class PageRoutesTest : public ::testing::Test
{
protected:
    PageRoutesTest()
        : state([] { ServiceContext c; c.port = 4443; return c; }())
    {
        registerAllRoutes(router, state);
    }
    // A body that is not a JSON object parses to an empty QJsonObject, so value() lookups on it
    // give undefined values instead of failing.
    QJsonObject json(const DevRequest &r) { return QJsonDocument::fromJson(router.dispatch(r).body).object(); }

    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(PageRoutesTest, EveryPageNameHasAPageThatUsesApp)
{
    // The names include one with a suffix ("order.html") and one with a trailing slash ("v293/"),
    // so each must be routed exactly as written; the name is streamed into any failure.
    for (const char *n : {"meeting", "contact", "schedule", "file", "control", "voiceControl", "create_live",
                          "feedback", "merrow", "order.html", "probe", "framing", "child", "v293/"}) {
        const DevResponse r = router.dispatch(req(QStringLiteral("GET"), QStringLiteral("/h5/win/") + QLatin1String(n)));
        EXPECT_EQ(r.status, 200) << n;
        EXPECT_TRUE(r.contentType.startsWith("text/html")) << n;
        EXPECT_TRUE(r.body.contains("window.app")) << n;
    }
    // The page under /h5/notes/ is checked for status only, not for window.app.
    EXPECT_EQ(router.dispatch(req(QStringLiteral("GET"), QStringLiteral("/h5/notes/question.html"))).status, 200);
    const DevResponse framing = router.dispatch(req(QStringLiteral("GET"), QStringLiteral("/h5/win/framing")));
    // The framing page embeds the foreign page's absolute address, built from localhost and the
    // fixture's port.
    EXPECT_TRUE(framing.body.contains("https://localhost:4443/foreign/page.html"));
}

TEST_F(PageRoutesTest, RedirectLeadsToTheForeignPage)
{
    const DevResponse r = router.dispatch(req(QStringLiteral("GET"), QStringLiteral("/h5/redirect")));
    EXPECT_EQ(r.status, 302);
    // ASSERT rather than EXPECT, so headers[0] below is never read from an empty list.
    ASSERT_EQ(r.headers.size(), 1);
    EXPECT_EQ(r.headers[0].first, QByteArray("Location"));
    EXPECT_EQ(r.headers[0].second, QByteArray("https://localhost:4443/foreign/page.html"));
}

TEST_F(PageRoutesTest, ProbeReportsAreKeptPerPageAndResetForgetsThem)
{
    // The results field is itself a JSON string; the GET answer nests it as an object under the
    // page name, so {"GetToken":"string"} posted for "meeting" reads back as meeting.GetToken ==
    // "string".
    json(req(QStringLiteral("POST"), QStringLiteral("/__control/probe"),
             {{QStringLiteral("page"), QStringLiteral("meeting")}, {QStringLiteral("results"), QStringLiteral("{\"GetToken\":\"string\"}")}}));
    EXPECT_EQ(json(req(QStringLiteral("GET"), QStringLiteral("/__control/probe"))).value(QStringLiteral("meeting")).toObject().value(QStringLiteral("GetToken")).toString(),
              QStringLiteral("string"));
    router.dispatch(req(QStringLiteral("POST"), QStringLiteral("/__control/reset")));
    // After reset no page has a report, so the GET answers an empty object.
    EXPECT_TRUE(json(req(QStringLiteral("GET"), QStringLiteral("/__control/probe"))).isEmpty());
}

TEST_F(PageRoutesTest, ExportsRecordWhetherASessionTokenCame)
{
    // Registers "tok" as a known session; with() passes back the lambda's return value, which is
    // unused here.
    state.with([](ServiceData &d) { d.auth.sessions.insert(QStringLiteral("tok"), QStringLiteral("1")); return 0; });
    const QString path = QStringLiteral("/h5/export/sheet");
    // Three exports in order, with a known session token, an unknown token and no token, recorded
    // in that order as "session", "other" and "absent".
    EXPECT_EQ(router.dispatch(req(QStringLiteral("GET"), path, {}, {{QStringLiteral("v-token"), QStringLiteral("tok")}})).status, 200);
    router.dispatch(req(QStringLiteral("GET"), path, {}, {{QStringLiteral("v-token"), QStringLiteral("zzz")}}));
    router.dispatch(req(QStringLiteral("GET"), path));
    const QJsonArray e = json(req(QStringLiteral("GET"), QStringLiteral("/__control/exports"))).value(QStringLiteral("exports")).toArray();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].toObject().value(QStringLiteral("vToken")).toString(), QStringLiteral("session"));
    EXPECT_EQ(e[1].toObject().value(QStringLiteral("vToken")).toString(), QStringLiteral("other"));
    EXPECT_EQ(e[2].toObject().value(QStringLiteral("vToken")).toString(), QStringLiteral("absent"));
    // Only the category is kept: the raw token must not appear as the end of any JSON string in
    // the export list.
    EXPECT_FALSE(QJsonDocument(e).toJson().contains("tok\""));
}

TEST_F(PageRoutesTest, IpReportCodeSwitchAndLiveAddress)
{
    // The code set through the control endpoint becomes /User/ReportIp's Code until it is set
    // again.
    router.dispatch(req(QStringLiteral("POST"), QStringLiteral("/__control/ipReport"), {{QStringLiteral("code"), QStringLiteral("3042")}}));
    EXPECT_EQ(json(req(QStringLiteral("POST"), QStringLiteral("/User/ReportIp"))).value(QStringLiteral("Code")).toInt(), 3042);
    router.dispatch(req(QStringLiteral("POST"), QStringLiteral("/__control/ipReport"), {{QStringLiteral("code"), QStringLiteral("0")}}));
    // toInt(-1) makes a missing Code fail instead of reading as 0, the value set just before.
    EXPECT_EQ(json(req(QStringLiteral("POST"), QStringLiteral("/User/ReportIp"))).value(QStringLiteral("Code")).toInt(-1), 0);
    const QJsonObject live = json(req(QStringLiteral("POST"), QStringLiteral("/api/auth/getToLiveUrl")));
    EXPECT_EQ(live.value(QStringLiteral("Data")).toObject().value(QStringLiteral("Url")).toString(),
              QStringLiteral("https://127.0.0.1:4443/h5/win/create_live"));
}

// The control page's subtitle switches act on the meeting the client named with
// "meeting/subtitleGroup"; the id is written into the page as a JS string that cannot end the
// script; only the "control" page has them.
TEST_F(PageRoutesTest, TheControlPageSwitchesActOnTheMeetingOfTheSubtitleGroup)
{
    auto page = [&](const char *name) {
        return QString::fromUtf8(router.dispatch(req(QStringLiteral("GET"), QStringLiteral("/h5/win/") + QLatin1String(name))).body);
    };
    // Before any subtitleGroup call the control page carries an empty JS string.
    EXPECT_TRUE(page("control").contains(QStringLiteral("window.subtitleMeeting=\"\";")));
    struct Row { const char *id; const char *literal; } rows[] = {
        {"m-demo", "\"m-demo\""},
        {"x\"</script><script>alert(1)//", "\"x\\\"\\u003c/script>\\u003cscript>alert(1)//\""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        // toInt(-1) makes a missing Code fail rather than pass as 0.
        EXPECT_EQ(json(req(QStringLiteral("POST"), QStringLiteral("/api/meeting/subtitleGroup"), {{QStringLiteral("MeetingId"), QString::fromUtf8(r.id)}}))
                      .value(QStringLiteral("Code")).toInt(-1),
                  0);
        const QString control = page("control");
        EXPECT_TRUE(control.contains(QStringLiteral("window.subtitleMeeting=%1;").arg(QString::fromUtf8(r.literal)))) << control.toStdString();
        // One "</script>", the page's own, shows the id added no closing tag.
        EXPECT_EQ(control.count(QStringLiteral("</script>")), 1);
        // The subtitle and transcription switches and the settings calls they make must all be
        // present on the control page.
        for (const char *id : {"id=\"subtitles\"", "id=\"transcription\"", "meeting/subtitleSettings", "meeting/summarySettings",
                               "ShowRealTimeSubtitles", "ShowRealTimeTranscription", "onSubtitlesConfigChange"})
            EXPECT_TRUE(control.contains(QLatin1String(id))) << id;
    }
    // The switches belong to the control page alone; other pages must lack the subtitles element.
    for (const char *other : {"voiceControl", "create_live"})
        EXPECT_FALSE(page(other).contains(QStringLiteral("id=\"subtitles\""))) << other;
    // The control API reports the last meeting named, as the raw id rather than its escaped
    // literal.
    EXPECT_EQ(json(req(QStringLiteral("GET"), QStringLiteral("/__control/meetings"))).value(QStringLiteral("subtitleMeeting")).toString(),
              QString::fromUtf8(rows[1].id));
}

// /__control/fault reaches every page of /h5/win/ like any endpoint: the faulted load gets the
// fault's answer, the next one the page.
TEST_F(PageRoutesTest, FaultsReachEveryPage)
{
    // The same page names as the first test, including "order.html" and "v293/".
    for (const char *n : {"meeting", "contact", "schedule", "file", "control", "voiceControl", "create_live", "feedback", "merrow",
                          "order.html", "probe", "framing", "child", "v293/"}) {
        SCOPED_TRACE(n);
        const QString path = QStringLiteral("/h5/win/") + QLatin1String(n);
        // A fault is set for one path at a time; its status of 503 answers exactly one load, and
        // the next load gets the page with 200.
        router.dispatch(req(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
                            {{QStringLiteral("path"), path}, {QStringLiteral("kind"), QStringLiteral("error")}, {QStringLiteral("status"), QStringLiteral("503")}}));
        EXPECT_EQ(router.dispatch(req(QStringLiteral("GET"), path)).status, 503);
        EXPECT_EQ(router.dispatch(req(QStringLiteral("GET"), path)).status, 200);
    }
}

// A page's reply that never ends (stall: the status, the whole body's length and half the body,
// then silence) or never starts (hang: held back past any client's time-out); both once, then the
// page again.
TEST_F(PageRoutesTest, StallAndHangFaultsHoldAPagesReply)
{
    const QString path = QStringLiteral("/h5/win/contact");
    const DevResponse plain = router.dispatch(req(QStringLiteral("GET"), path));
    // The page must be long enough that cutting it in half leaves real content on both sides.
    ASSERT_GT(plain.body.size(), 100);
    for (const char *kind : {"stall", "hang"}) {
        SCOPED_TRACE(kind);
        const DevResponse set = router.dispatch(req(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
                                                    {{QStringLiteral("path"), path}, {QStringLiteral("kind"), QLatin1String(kind)}}));
        ASSERT_EQ(set.status, 200) << set.body.toStdString();
        const DevResponse faulted = router.dispatch(req(QStringLiteral("GET"), path));
        EXPECT_EQ(faulted.status, 200);
        // The whole body stays in the response; the cut is applied only when it is sent, according
        // to cutAfterBytes.
        EXPECT_EQ(faulted.body, plain.body);  // the length announced is the whole page's
        if (QLatin1String(kind) == QLatin1String("stall")) {
            // Half the body, rounded down: a 1001-byte page is cut after 500 bytes.
            EXPECT_EQ(faulted.cutAfterBytes, plain.body.size() / 2);
            EXPECT_TRUE(faulted.stallAfterCut);
            EXPECT_EQ(faulted.delayMs, 0);
        } else {
            EXPECT_EQ(faulted.cutAfterBytes, -1);
            // The hang holds no cut but a delay of at least 600000 ms (10 minutes).
            EXPECT_GE(faulted.delayMs, 10LL * 60 * 1000);
        }
        // The fault was used up by one load, so this reply has neither cut nor delay.
        const DevResponse next = router.dispatch(req(QStringLiteral("GET"), path));
        EXPECT_EQ(next.cutAfterBytes, -1);
        EXPECT_EQ(next.delayMs, 0);
    }
    // A kind the fault endpoint does not know is refused with 400.
    EXPECT_EQ(router.dispatch(req(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
                                  {{QStringLiteral("path"), path}, {QStringLiteral("kind"), QStringLiteral("sulk")}}))
                  .status,
              400);
}

// Each page in the language the client asks for ("Lang"; the page asks app.getLang() again),
// with a heading of its own kind and its texts in both languages; none puts text into the DOM
// through innerHTML.
TEST_F(PageRoutesTest, PagesSpeakTheClientsLanguage)
{
    // Each row holds a page with its English and Chinese titles, and both must show up as its
    // <title> in the matching language.
    struct Row { const char *page; const char *en; const char *zh; } rows[] = {
        {"meeting", "Meetings", "会议"},          {"contact", "Contacts", "通讯录"},
        {"schedule", "Schedule a meeting", "预约会议"}, {"file", "Cloud recordings", "云录制"},
        {"feedback", "Feedback", "意见反馈"},      {"order.html", "Orders", "订单"},
        {"control", "Meeting control", "会议控制"}, {"create_live", "Live stream", "直播"},
        {"merrow", "Cloud drive", "云盘"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.page);
        const QString path = QStringLiteral("/h5/win/") + QLatin1String(r.page);
        // The language is passed as the lang header, once as en-US and once as zh-CN.
        const QString en = QString::fromUtf8(router.dispatch(req(QStringLiteral("GET"), path, {}, {{"lang", "en-US"}})).body);
        const QString zh = QString::fromUtf8(router.dispatch(req(QStringLiteral("GET"), path, {}, {{"lang", "zh-CN"}})).body);
        // A failure prints the first 300 characters of the page, enough to see its head.
        EXPECT_TRUE(en.contains(QStringLiteral("<title>%1</title>").arg(QString::fromUtf8(r.en)))) << en.left(300).toStdString();
        EXPECT_TRUE(zh.contains(QStringLiteral("<title>%1</title>").arg(QString::fromUtf8(r.zh)))) << zh.left(300).toStdString();
        EXPECT_TRUE(en.contains(QString::fromUtf8(r.zh)));  // both languages ride along for app.getLang()
        EXPECT_TRUE(en.contains(QStringLiteral("app.getLang()")));
        // Pages must set text without innerHTML, so the strings are never parsed as markup.
        EXPECT_FALSE(en.contains(QStringLiteral("innerHTML")));
        EXPECT_TRUE(en.contains(QStringLiteral("font-family:'Noto Sans','DejaVu Sans'")));
        EXPECT_FALSE(en.contains(QStringLiteral("signed in (")));  // no debug card
    }
    // The feedback page sends the text itself, with the session's token, then closes.
    const QString feedback = QString::fromUtf8(router.dispatch(req(QStringLiteral("GET"), QStringLiteral("/h5/win/feedback"))).body);
    // The opinion endpoint, the token call, the close call and the content and send elements must
    // all be in the page.
    for (const char *part : {"/api/feedback/opinion", "app.GetToken()", "app.closeFeedBack(", "id=\"content\"", "id=\"send\""})
        EXPECT_TRUE(feedback.contains(QLatin1String(part))) << part;
}
