// The one redaction rule of the client and devservice: which names are secret (in a request and
// in a reply), and every form it applies to (form bodies, JSON at any depth, JSON inside text,
// query strings, addresses, headers). Then the client's own request and reply log lines.

#include "FakeHttpServer.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "core/HttpSessionFacts.h"
#include "core/LogRedaction.h"
#include "core/TRVUtil.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Ctx = LogRedaction::Context;

TEST(LogRedactionRule, NamesTable)
{
    struct Row { const char *name; bool inRequest; bool inReply; };
    const Row rows[] = {
        // contains pwd, passwd, password, token, ticket, secret
        {"Password", true, true},       {"NewPassword", true, true},   {"OldPassword", true, true},
        {"newPwd", true, true},         {"passwd", true, true},        {"Pwd", true, true},
        {"Token", true, true},          {"ContactToken", true, true},  {"imToken", true, true},
        {"v-token", true, true},        {"access_token", true, true},  {"ApiTicket", true, true},
        {"appSecret", true, true},      {"client_secret", true, true},
        // the protected sign-in block
        {"Options", true, true},        {"CId", true, true},           {"CVersion", true, true},
        // verification codes: a bare "Code" only in a request
        {"Code", true, false},          {"code", true, false},         {"SmsCode", true, true},
        {"sms_code", true, true},       {"VCode", true, true},         {"verifyCode", true, true},
        {"verify-code", true, true},    {"captcha", true, true},
        // other credentials and headers
        {"Sign", true, true},           {"CipherText", true, true},    {"VAK", true, true},
        {"mobile", true, true},         {"Authorization", true, true}, {"Proxy-Authorization", true, true},
        {"Cookie", true, true},         {"Set-Cookie", true, true},
        // live-stream push addresses and keys, SDK signatures, passcodes, API keys
        {"StreamKey", true, true},      {"stream_key", true, true},    {"PushUrl", true, true},
        {"pushURL", true, true},        {"UserSig", true, true},       {"Passcode", true, true},
        {"MeetingPasscode", true, true}, {"Signature", true, true},    {"x-api-key", true, true},
        {"X-Api-Key", true, true},      {"apiKey", true, true},
        // nested form names count by each member
        {"List[0][Token]", true, true}, {"user[SmsCode]", true, true}, {"List[0][Code]", true, false},
        // not secret
        {"MeetingId", false, false},    {"Lang", false, false},        {"UserName", false, false},
        {"QrCode", false, false},       {"CountryCode", false, false}, {"Message", false, false},
        {"Data", false, false},         {"RID", false, false},         {"DeviceUUID", false, false},
        {"StreamName", false, false},   {"PullUrl", false, false},     {"UserId", false, false},
        {"x-api-version", false, false},
    };
    for (const Row &r : rows) {
        const QString n = QString::fromLatin1(r.name);
        EXPECT_EQ(LogRedaction::isSecretKey(n, Ctx::Request), r.inRequest) << r.name << " in a request";
        EXPECT_EQ(LogRedaction::isSecretKey(n, Ctx::Reply), r.inReply) << r.name << " in a reply";
    }
}

TEST(LogRedactionRule, EveryFormHidesTheValues)
{
    // JSON at any depth, and JSON held in a text value.
    const QVariantMap body{
        {QStringLiteral("MeetingId"), QStringLiteral("m1")},
        {QStringLiteral("Data"),
         QVariantMap{{QStringLiteral("List"),
                      QVariantList{QVariantMap{{QStringLiteral("ApiTicket"), QStringLiteral("S1")},
                                               {QStringLiteral("Name"), QStringLiteral("keep1")}}}}}},
        {QStringLiteral("payload"), QStringLiteral(R"({"inner":{"NewPassword":"S2","x":"keep2"}})")},
        {QStringLiteral("Token"), QVariantMap{{QStringLiteral("whole"), QStringLiteral("S3")}}},
        {QStringLiteral("back"), QStringLiteral("https://h.example/cb?access_token=S4&page=keep3")},
    };
    const QString text = LogRedaction::describe(body);
    for (const char *secret : {"S1", "S2", "S3", "S4"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << " in " << text.toStdString();
    for (const char *kept : {"m1", "keep1", "keep2", "keep3"})
        EXPECT_TRUE(text.contains(QLatin1String(kept))) << kept << " missing in " << text.toStdString();

    // Replies keep their result code; requests hide a code.
    const QVariantMap reply{{QStringLiteral("Code"), 4006}, {QStringLiteral("Message"), QStringLiteral("m")}};
    EXPECT_TRUE(LogRedaction::describe(reply, Ctx::Reply).contains(QLatin1String("4006")));
    EXPECT_FALSE(LogRedaction::describe(reply, Ctx::Request).contains(QLatin1String("4006")));

    // Form bodies and query strings, percent-encoded names included.
    EXPECT_EQ(LogRedaction::describeQuery(QStringLiteral("a=1&SmsCode=123456&b=2")),
              QStringLiteral("a=1&SmsCode=<redacted>&b=2"));
    EXPECT_EQ(LogRedaction::describeQuery(QStringLiteral("List%5B0%5D%5BToken%5D=t&x=y")),
              QStringLiteral("List%5B0%5D%5BToken%5D=<redacted>&x=y"));
    EXPECT_EQ(LogRedaction::describeQuery(QStringLiteral("plain text, no form")), QStringLiteral("plain text, no form"));

    // Addresses: query, fragment and the password of the user info.
    EXPECT_EQ(LogRedaction::describeUrl(QStringLiteral("https://u:pw@api.example:8443/p/q?access_token=t1&n=1#token=t2")),
              QStringLiteral("https://<redacted>@api.example:8443/p/q?access_token=<redacted>&n=1#token=<redacted>"));
    EXPECT_EQ(LogRedaction::describeUrl(QStringLiteral("https://api.example/user/getOption")),
              QStringLiteral("https://api.example/user/getOption"));

    // Headers.
    const QString headers = LogRedaction::describeHeaders(
        {{"v-token", "T5"}, {"Proxy-Authorization", "Basic T6"}, {"Lang", "en-US"}});
    EXPECT_FALSE(headers.contains(QLatin1String("T5")));
    EXPECT_FALSE(headers.contains(QLatin1String("T6")));
    EXPECT_TRUE(headers.contains(QLatin1String("Lang: en-US")));
}

TEST(LogRedactionRule, FreeTextAddressesAndNestedAddressesHideTheirSecrets)
{
    // Each row: the text, the secret that must go, a part that must stay.
    struct Row { const char *text; const char *secret; const char *kept; };
    const Row rows[] = {
        // an address's user info (user name and password), alone and in free text
        {"https://user:PW1@host.example/x", "PW1", "host.example/x"},
        {"open https://user:PW2@host.example/x now", "PW2", "now"},
        {"https://USER3@host.example/x", "USER3", "host.example/x"},
        // "name=value" in free text
        {"page said token=TK3 and more", "TK3", "and more"},
        {"retry with pwd=PW4, ok", "PW4", "ok"},
        {"%54oken=TK5&n=1", "TK5", "n=1"},
        // an address inside a query value, plain and percent-encoded (twice)
        {"https://a.example/r?next=https://b.example/?token=TK6", "TK6", "b.example"},
        {"https://a.example/r?next=https%3A%2F%2Fb.example%2F%3Ftoken%3DTK7&x=keep", "TK7", "x=keep"},
        {"https://a.example/r?next=https%253A%252F%252Fb.example%252F%253FUserSig%253DSG8", "SG8", "a.example"},
        {"https://a.example/r?next=https%3A%2F%2Fu%3APW9%40b.example%2F", "PW9", "a.example"},
        // the new names in a reply and a form
        {R"({"Code":0,"Data":{"PushUrl":"rtmp://live.example/app/SK10","StreamKey":"SK11"}})", "SK1", "\"Code\":0"},
        {"UserSig=SG12&Passcode=PC13&Signature=SG14", "1", "UserSig="},
    };
    for (const Row &r : rows) {
        const QString out = LogRedaction::describeText(QString::fromLatin1(r.text), Ctx::Reply);
        EXPECT_FALSE(out.contains(QLatin1String(r.secret))) << r.text << " -> " << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(r.kept))) << r.text << " -> " << out.toStdString();
    }
    // Text without secrets stays exactly as it was.
    for (const char *plain : {"plain words, nothing else", "a=1&b=2", "https://a.example/p?q=1#f", "x = 1"})
        EXPECT_EQ(LogRedaction::describeText(QString::fromLatin1(plain)), QString::fromLatin1(plain));
    // Nesting is followed only so deep: a value encoded ten times is left as it is (no blow-up).
    QString deep = QStringLiteral("https://b.example/?n=1");
    for (int i = 0; i < 10; ++i)
        deep = QStringLiteral("https://a.example/?next=") + QString::fromLatin1(QUrl::toPercentEncoding(deep));
    EXPECT_FALSE(LogRedaction::describeText(deep).isEmpty());
}

// The client's request and reply lines: a password-change body with every spelling the service
// uses, an address with a token, and a sign-in reply with its protected block.
TEST(LogRedactionRule, RequestAndReplyLogLinesCarryNoSecret)
{
    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    FakeHttpServer server;
    server.route(QStringLiteral("/api/user/changePwd"),
                 FakeReply::json(R"({"Code":0,"Message":"ok","Data":{"Options":"OPT-SECRET","CId":"CID-SECRET",)"
                                 R"("CVersion":179,"Token":"TOK-SECRET","Nested":{"ContactToken":"CT-SECRET"},"Name":"shown"}})"));
    HttpSessionFacts::setApiBaseOverride(server.baseUrl() + QStringLiteral("/api"));
    bool done = false;
    TRVUtil::postInfo({{QStringLiteral("OldPassword"), QStringLiteral("OLD-SECRET")},
                       {QStringLiteral("NewPassword"), QStringLiteral("NEW-SECRET")},
                       {QStringLiteral("newPwd"), QStringLiteral("NEWPWD-SECRET")},
                       {QStringLiteral("passwd"), QStringLiteral("PASSWD-SECRET")},
                       {QStringLiteral("SmsCode"), QStringLiteral("SMS-SECRET")},
                       {QStringLiteral("Code"), QStringLiteral("CODE-SECRET")},
                       {QStringLiteral("MeetingId"), QStringLiteral("shown-too")}},
                      QStringLiteral("user/changePwd?access_token=URL-SECRET"),
                      [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { done = true; },
                      [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    const QString all = log->all();
    EXPECT_FALSE(all.contains(QLatin1String("SECRET"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("shown-too")));
    EXPECT_TRUE(all.contains(QLatin1String("\"Name\":\"shown\"")));
    EXPECT_TRUE(all.contains(QLatin1String("\"Code\":0")));  // the reply's code stays readable
}

// Every shape a secret takes in free text: the name rule hides the value whatever is around it.
TEST(LogRedactionRule, FreeTextShapesTable)
{
    struct Row { const char *text; const char *secret; const char *expected; };
    const Row rows[] = {
        // "name: value" and "name:value"
        {"page says token: TK1 ok", "TK1", "page says token: <redacted> ok"},
        {"token:TK2", "TK2", "token:<redacted>"},
        {"ContactToken : 'TK3' then", "TK3", "ContactToken : '<redacted>' then"},
        // the word after an authorization scheme
        {"auth Bearer TK4", "TK4", "auth Bearer <redacted>"},
        {"Authorization: Basic TK5==", "TK5", "Authorization: <redacted>"},
        {"proxy said bearer\tTK6, retry", "TK6", "proxy said bearer\t<redacted>, retry"},
        // JSON pairs inside free text, also cut short
        {"sent {\"Token\":\"TK7\",\"n\":1} to the page", "TK7", "sent {\"Token\":\"<redacted>\",\"n\":1} to the page"},
        {"cut {\"a\":1, \"password\" : \"TK8", "TK8", "cut {\"a\":1, \"password\" : \"<redacted>"},
        {"{\"Data\":{\"v-token\":\"TK9\"}", "TK9", "{\"Data\":{\"v-token\":\"<redacted>\"}"},
        // a name/value object, in either order, whole and inside text
        {"h {\"name\":\"token\",\"value\":\"TK10\"} x", "TK10", "h {\"name\":\"token\",\"value\":\"<redacted>\"} x"},
        {"{\"value\":\"TK11\",\"key\":\"ContactToken\"}", "TK11", "{\"key\":\"ContactToken\",\"value\":\"<redacted>\"}"},
        // a pair list
        {"pair [\"token\",\"TK12\"] y", "TK12", "pair [\"token\",\"<redacted>\"] y"},
        {"[\"SmsCode\", 482915]", "482915", "[\"SmsCode\",\"<redacted>\"]"},
        // user names in addresses
        {"open https://TK13@h.example/p now", "TK13", "open https://<redacted>@h.example/p now"},
        {"ftp://u:TK14@h.example", "TK14", "ftp://<redacted>@h.example"},
        // names written with zero-width or fullwidth characters
        {"to\u200Bken=TK15 a", "TK15", "to\u200Bken=<redacted> a"},
        {"\u200Bpass\u200Dword: TK16", "TK16", "\u200Bpass\u200Dword: <redacted>"},
        {"\uFF54\uFF4F\uFF4B\uFF45\uFF4E: TK17 b", "TK17", "\uFF54\uFF4F\uFF4B\uFF45\uFF4E: <redacted> b"},
        {"\uFF54oken\uFF1DTK18 c", "TK18", "\uFF54oken\uFF1D<redacted> c"},
        {"{\"\uFF34oken\":\"TK19\"}", "TK19", "{\"\uFF34oken\":\"<redacted>\"}"},
        // the value on the next line, a scheme with a colon, a percent-encoded pair
        {"token:\nTK20 next", "TK20", "token:\n<redacted> next"},
        {"ContactToken:\r\n  TK21", "TK21", "ContactToken:\r\n  <redacted>"},
        {"said BEARER: TK22 then", "TK22", "said BEARER: <redacted> then"},
        {"bearer:TK23", "TK23", "bearer:<redacted>"},
        {"sent token%3DTK24 ok", "TK24", "sent token%3D<redacted> ok"},
        {"token%3dTK25", "TK25", "token%3D<redacted>"},
        {"a=1&pwd%3DTK26", "TK26", "a=1&pwd%3D<redacted>"},
        {"see ticket%3ATK27 x", "TK27", "see ticket:<redacted> x"},
        {"[\"token\",\n \"TK28\"]", "TK28", "[\"token\",\"<redacted>\"]"},
    };
    for (const Row &r : rows) {
        const QString out = LogRedaction::describeText(QString::fromUtf8(r.text), Ctx::Reply);
        EXPECT_FALSE(out.contains(QString::fromUtf8(r.secret))) << r.text << " -> " << out.toStdString();
        EXPECT_EQ(out, QString::fromUtf8(r.expected)) << r.text;
    }
    // Text that only looks alike keeps every word.
    for (const char *plain : {"at 10:30:15 the call ended", "key: F5 pressed", "https://h.example:8443/p", "name: Alice",
                              "[\"MeetingId\",\"77\"]", "{\"name\":\"Lang\",\"value\":\"en\"}", "the bearer",
                              "at 10%3A30 ok", "a%3Db c", "bearer-less words"})
        EXPECT_EQ(LogRedaction::describeText(QString::fromLatin1(plain), Ctx::Reply), QString::fromLatin1(plain));
}

// The session's own values, hidden wherever they stand: as given, percent-encoded, JSON-escaped;
// a short one only as a whole word; one under the minimum not at all.
TEST(LogRedactionRule, KnownValuesTable)
{
    const LogRedaction::Values values({QStringLiteral("tok/EN+long-value=="), QStringLiteral("482915"),
                                       QStringLiteral("12345"), QString(),
                                       QStringLiteral("\U00010400\U00010401-LONG-SECRET-VALUE")});
    struct Row { const char *text; const char *expected; };
    const Row rows[] = {
        {"bare tok/EN+long-value== here", "bare <redacted> here"},
        {"glued xtok/EN+long-value==y", "glued x<redacted>y"},
        {"a?t=tok%2FEN%2Blong-value%3D%3D", "a?t=<redacted>"},
        {"{\"m\":\"tok\\/EN+long-value==\"}", "{\"m\":\"<redacted>\"}"},
        {"code 482915.", "code <redacted>."},
        {"id 94829151 stays", "id 94829151 stays"},      // a short value inside a longer number
        {"five 12345 stays", "five 12345 stays"},        // under the minimum length
        {"twice 482915 482915", "twice <redacted> <redacted>"},
        // any letter case (a hex token written in capitals, an encoder's lower-case escapes)
        {"upper TOK/EN+LONG-VALUE== there", "upper <redacted> there"},
        {"a?t=tok%2fen%2blong-value%3d%3d", "a?t=<redacted>"},
        // letters outside the first plane fold too, and what stands after them keeps its place
        {"d \U00010428\U00010429-long-secret-value! e", "d <redacted>! e"},
        {"\u00C4rger tok/EN+long-value== \U00010400", "\u00C4rger <redacted> \U00010400"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(values.redact(QString::fromUtf8(r.text)), QString::fromUtf8(r.expected)) << r.text;
    EXPECT_TRUE(LogRedaction::Values({QStringLiteral("12345"), QString()}).isEmpty());

    // A hex token in capitals, as a page may write it.
    const LogRedaction::Values token({QStringLiteral("b9f0c1e2d3a4f5e6b7c8d9e0f1a2b3c4d5e6f7a8")});
    EXPECT_EQ(token.redact(QStringLiteral("t=B9F0C1E2D3A4F5E6B7C8D9E0F1A2B3C4D5E6F7A8;")), QStringLiteral("t=<redacted>;"));

    // A value that a cut ends: its start is hidden too (a short one only where a word starts).
    struct CutRow { const char *text; int keep; const char *expected; };
    const CutRow cuts[] = {
        {"bare tok/EN+long-value== here", 12, "bare <redacted>\u2026[cut: 29 characters in all]"},
        {"bare tok/EN+long-value== here", 6, "bare <redacted>\u2026[cut: 29 characters in all]"},
        {"bare TOK/EN+long-value== here", 9, "bare <redacted>\u2026[cut: 29 characters in all]"},
        {"code 482915 sent", 8, "code <redacted>\u2026[cut: 16 characters in all]"},
        {"id 9482915 sent", 7, "id 9482\u2026[cut: 15 characters in all]"},       // not where a word starts
        {"bare tok/EN+long-value== here", 5, "bare \u2026[cut: 29 characters in all]"},  // cut before it
        {"bare tok/EN+long-value== here", 25, "bare <redacted> \u2026[cut: 29 characters in all]"},
    };
    for (const CutRow &c : cuts)
        EXPECT_EQ(values.redact(LogRedaction::cut(QString::fromLatin1(c.text), c.keep)), QString::fromUtf8(c.expected))
            << c.text << " cut at " << c.keep;
}

// The one bound: a text at the bound is kept as it is; a longer one is cut there (a surrogate pair
// stays whole) and marked.
TEST(LogRedactionRule, TheBoundCutsAndMarks)
{
    EXPECT_EQ(LogRedaction::cut(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
    EXPECT_EQ(LogRedaction::cut(QStringLiteral("abcdefg"), 6), QStringLiteral("abcdef\u2026[cut: 7 characters in all]"));
    const QString pair = QStringLiteral("ab\U0001F600cd");  // a, b, a surrogate pair, c, d
    EXPECT_EQ(LogRedaction::cut(pair, 3), QStringLiteral("ab\u2026[cut: 6 characters in all]"));
    EXPECT_EQ(LogRedaction::cut(pair, 4), QStringLiteral("ab\U0001F600\u2026[cut: 6 characters in all]"));
}

// Each shape that made the rule read a text to its end once per bracket or separator, at 1 MB:
// the rule reads the first kMaxTextLength characters, hides what it hid before, and marks the cut;
// a value that runs into the cut is hidden. The bench (LogRedactionBench) shows the cost.
TEST(LogRedactionRule, LongTextsAreCutBeforeTheRuleReadsThem)
{
    constexpr int kMegabyte = 1 << 20;
    const int bound = LogRedaction::kMaxTextLength;
    auto repeated = [](const QString &unit, int size) {
        QString s;
        s.reserve(size + unit.size());
        while (s.size() < size)
            s += unit;
        s.truncate(size);
        return s;
    };
    const QString mark = QStringLiteral("\u2026[cut: %1 characters in all]").arg(kMegabyte);
    struct Row
    {
        const char *what;
        QString text;
        QString expected;
    };
    const QString objects = repeated(QStringLiteral(R"({"name":"token","value": )"), kMegabyte);
    const QString brackets = repeated(QStringLiteral("[{"), kMegabyte);
    const QString words = repeated(QStringLiteral("the meeting started on time "), kMegabyte);
    const Row rows[] = {
        {"pair lists never closed", repeated(QStringLiteral(R"(["token", [)"), kMegabyte),
         QStringLiteral(R"(["token", <redacted>)") + mark},
        // each object is still open at the cut: the "value" of its secret name is hidden
        {"name/value objects never closed", objects, QStringLiteral(R"({"name":"token","value": <redacted>)") + mark},
        {"secret names chained", repeated(QStringLiteral("token="), kMegabyte), QStringLiteral("token=<redacted>") + mark},
        {"a credential header without a line end", repeated(QStringLiteral("Cookie: a "), kMegabyte),
         QStringLiteral("Cookie: <redacted>") + mark},
        {"open brackets", brackets, brackets.left(bound) + mark},
        {"one value past the bound", QStringLiteral("token: ") + repeated(QStringLiteral("x"), kMegabyte - 7),
         QStringLiteral("token: <redacted>") + mark},
        // JSON that the cut ends is read as JSON (made whole at the cut)
        {"one quoted value past the bound", QStringLiteral(R"({"Token":")") + repeated(QStringLiteral("y"), kMegabyte - 10),
         QStringLiteral(R"({"Token":"<redacted>"})") + mark},
        {"a value that runs into the cut", repeated(QStringLiteral("w "), bound - 8) + QStringLiteral("pwd=") +
                                               repeated(QStringLiteral("z"), kMegabyte - bound + 4),
         repeated(QStringLiteral("w "), bound - 8) + QStringLiteral("pwd=<redacted>") + mark},
        {"plain words", words, words.left(bound) + mark},
    };
    for (const Row &r : rows) {
        ASSERT_EQ(r.text.size(), kMegabyte) << r.what;
        for (const auto context : {Ctx::Request, Ctx::Reply})
            EXPECT_EQ(LogRedaction::describeText(r.text, context), r.expected) << r.what;
    }
    // A reply's text value is cut the same way.
    const QVariantMap reply{{QStringLiteral("Code"), 0}, {QStringLiteral("Data"), rows[0].text}};
    EXPECT_EQ(LogRedaction::describe(reply, Ctx::Reply),
              QStringLiteral(R"({"Code":0,"Data":"[\"token\", <redacted>)") + mark + QStringLiteral("\"}"));

    // Under the bound, an unquoted run far longer than any name after "name:" ("name:name:...")
    // is read as naming a secret: its object's value is hidden.
    const QString run = repeated(QStringLiteral("name:"), 30000);
    ASSERT_LT(run.size() + 20, bound);
    EXPECT_EQ(LogRedaction::describeText(QStringLiteral("{name:") + run + QStringLiteral("x, value: S1}"), Ctx::Reply),
              QStringLiteral("{name:") + run + QStringLiteral("x, value: <redacted>}"));
}

// Every shape the rule hides, in a short text and in one over the bound with the cut at several
// places inside the secret and just after it: what is still open at the cut and could hold a
// secret is hidden whichever way round its members come, and a long text keeps every protection a
// short one has (JSON inside a JSON string, "\u"-escaped names, escaped pairs in free text).
TEST(LogRedactionRule, EveryShapeIsHiddenShortAndAcrossTheCut)
{
    const QString secret = QStringLiteral("S3CRETq7Xz9Kp");
    // No piece of four characters or more of the secret is left (a cut may keep only its start).
    const auto leaked = [&](const QString &out) {
        for (int k = 0; k + 4 <= secret.size(); ++k)
            if (out.contains(secret.midRef(k, 4)))
                return true;
        return false;
    };
    // "%P" is where the padding goes (words in free text, a run inside a JSON string), "%S" the
    // secret.
    struct Row
    {
        const char *shape;
        bool padWords;
    };
    const Row rows[] = {
        // free text
        {"%P token: %S and more", true},
        {"%P token=%S and more", true},
        {"%P auth Bearer %S next", true},
        {"%P Authorization: Basic %S\nnext", true},
        {"%P sent {\"name\":\"password\",\"value\":\"%S\"} and more after it", true},
        {"%P sent {\"value\":\"%S\",\"name\":\"password\"} and more after it", true},
        {"%P sent {\"key\":\"ContactToken\", \"val\": %S} and more", true},
        {"%P sent {\"name\":\"password\",\"value\":{\"a\":\"%S\"}} and more", true},
        {"%P pair [\"ticket\",\"%S\"] more", true},
        {"%P sent {\"Token\":\"%S\",\"n\":1} on", true},
        {"%P open https://u:%S@h.example/x now", true},
        {"%P open https://%S@h.example/x now", true},
        {"%P sent token%3D%S ok", true},
        // free text after an unclosed "{" and a quote: JSON-like, but as the cut leaves it a
        // member name (still open, or closed just before the cut)
        {"{\"%P token: %S and more", true},
        {"{\"%P token: %S and more\": 1", true},
        {"{\"%P open https://u:%S@h.example/x now", true},
        // escaped pairs and names in free text, and JSON inside a JSON string
        {"%P said {\\\"pwd\\\":\\\"%S\\\"} then", true},
        {"%P said \\\"\\u0074oken\\\": \\\"%S\\\" then", true},
        {"%P \\u0074oken=%S then", true},
        {"[nested pad=10] %P {\"Level\":\"info\",\"Message\":\"{\\\"name\\\":\\\"password\\\",\\\"value\\\":\\\"%S\\\"}\"}",
         true},
        {"%P {\"Message\":\"{\\\"Data\\\":\\\"{\\\\\\\"ApiTicket\\\\\\\":\\\\\\\"%S\\\\\\\"}\\\"}\"}", true},
        // JSON texts (a page's writeLogs argument, a reply's text value)
        {"{\"Level\":\"info\",\"Tag\":\"1\",\"Message\":\"%P{\\\"name\\\":\\\"password\\\",\\\"value\\\":\\\"%S\\\"} and more\"}",
         false},
        {"{\"pad\":\"%P\",\"name\":\"password\",\"value\":\"%S\",\"more\":1}", false},
        {"{\"pad\":\"%P\",\"value\":\"%S\",\"name\":\"password\"}", false},
        {"{\"pad\":\"%P\",\"List\":[{\"value\":\"%S\",\"key\":\"pwd\"},2]}", false},
        {"{\"pad\":\"%P\",\"List\":[[\"ticket\",\"%S\"]]}", false},
        {"{\"pad\":\"%P\",\"\\u0074oken\":\"%S\",\"x\":1}", false},
        {"{\"pad\":\"%P\",\"Data\":\"{\\\"ApiTicket\\\":\\\"%S\\\"}\"}", false},
        {"{\"pad\":\"%P\",\"Data\":\"{\\\"name\\\":\\\"\\\\u0074oken\\\",\\\"value\\\":\\\"%S\\\"}\"}", false},
        {"{\"pad\":\"%P\",\"url\":\"https://u:%S@h.example/\"}", false},
        {"{\"pad\":\"%P\",\"note\":\"sent token: %S to it\"}", false},
        {"[{\"pad\":\"%P\"},{\"name\":\"pwd\",\"value\":\"%S\"}]", false},
    };
    const int bound = LogRedaction::kMaxTextLength;
    for (const Row &r : rows) {
        const QString shape = QString::fromUtf8(r.shape);
        const auto make = [&](int padLength) {
            QString pad;
            if (r.padWords)
                pad = QString(qMax(0, padLength - 1), QLatin1Char('w')) + QLatin1Char(' ');
            else
                pad = QString(padLength, QLatin1Char('w'));
            if (padLength == 0)
                pad.clear();
            QString text = shape;
            text.replace(QLatin1String("%P"), pad);
            text.replace(QLatin1String("%S"), secret);
            return text;
        };
        // Short.
        for (const auto context : {Ctx::Request, Ctx::Reply}) {
            const QString out = LogRedaction::describeText(make(1), context);
            EXPECT_FALSE(leaked(out)) << r.shape << " -> " << out.toStdString();
        }
        // Over the bound: the cut `d` characters after the secret's start.
        const int before = make(0).indexOf(secret);
        for (const int d : {4, 7, int(secret.size()) - 1, int(secret.size()), int(secret.size()) + 1,
                            int(secret.size()) + 2, int(secret.size()) + 5, int(secret.size()) + 12}) {
            const QString text = make(bound - before - d) + QString(bound, QLatin1Char('z'));
            ASSERT_EQ(text.indexOf(secret), bound - d) << r.shape;
            const QString out = LogRedaction::describeText(text, Ctx::Reply);
            EXPECT_FALSE(leaked(out)) << r.shape << " cut " << d << " characters into the secret -> "
                                      << out.right(300).toStdString();
            EXPECT_TRUE(out.endsWith(QStringLiteral("\u2026[cut: %1 characters in all]").arg(text.size())))
                << r.shape << " cut at " << d;
            // The rest of the text before the secret is still there.
            EXPECT_TRUE(out.contains(QString(200, QLatin1Char('w')))) << r.shape << " cut at " << d;
        }
    }
    // A text value of a reply, over the bound, holding JSON with the secret at the cut.
    const QString nested = QStringLiteral(R"({"Notes":[{"name":"password","value":")") + secret;
    const QVariantMap reply{{QStringLiteral("Code"), 0},
                            {QStringLiteral("Data"), QString(bound - nested.size(), QLatin1Char('w')) + QLatin1Char(' ') + nested +
                                                         QStringLiteral(R"("}]})")}};
    EXPECT_FALSE(leaked(LogRedaction::describe(reply, Ctx::Reply))) << LogRedaction::describe(reply, Ctx::Reply).right(200).toStdString();

    // The name's own object stays readable when its name names no secret; a JSON text cut short
    // reads as JSON (the value under a secret name is hidden whole, the rest stays).
    const QString open = QString(bound - 40, QLatin1Char('w')) +
                         QStringLiteral(R"( {"name":"Lang","value":"en-US-and-some-more-text"})");
    EXPECT_TRUE(LogRedaction::describeText(open).contains(QLatin1String(R"({"name":"Lang","value":"en-US-and-some)")));
    const QString json = QStringLiteral(R"({"a":"https://meet.example","Token":")") + QString(bound, QLatin1Char('t')) +
                         QStringLiteral("\"}");
    EXPECT_EQ(LogRedaction::describeText(json),
              QStringLiteral(R"({"Token":"<redacted>","a":"https://meet.example"})") +
                  QStringLiteral("\u2026[cut: %1 characters in all]").arg(json.size()));
    // An address the cut ends inside its authority loses it; one the cut does not end keeps it.
    const QString address = QString(bound - 20, QLatin1Char('w')) + QStringLiteral(" https://meet.example and on");
    EXPECT_EQ(LogRedaction::describeText(address),
              address.left(bound - 11) + QStringLiteral("<redacted>\u2026[cut: %1 characters in all]").arg(address.size()));
    EXPECT_EQ(LogRedaction::describeText(address.left(bound)), address.left(bound));
}

// What a caller bounds itself it passes to the rule, which cuts and marks it the same way.
TEST(LogRedactionRule, ACallersOwnBoundIsTheRulesCut)
{
    const QString text = QStringLiteral(R"({"pad":"wwwwwwwwww","List":[{"value":"S3CRETq7Xz9Kp","name":"password"}]})");
    const int at = text.indexOf(QLatin1String("pass"));
    const QString out = LogRedaction::describeText(text, Ctx::Request, at + 2);
    EXPECT_FALSE(out.contains(QLatin1String("S3CRET"))) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("\u2026[cut: %1 characters in all]").arg(text.size()))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("wwwwwwwwww"))) << out.toStdString();
    EXPECT_EQ(LogRedaction::describeText(text, Ctx::Request, text.size()).contains(QLatin1String("S3CRET")), false);
    EXPECT_EQ(LogRedaction::describeText(QStringLiteral("plain words"), Ctx::Request, 5),
              QStringLiteral("plain\u2026[cut: 11 characters in all]"));
}

// Every line of the one logging path is bounded (a session's value that the cut ends is hidden
// all the same), its values are found in any letter case, and the bidirectional controls it
// quotes are written out.
TEST(LogRedactionRule, TheLoggingPathBoundsEachLineAndShowsItsControls)
{
    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    const QString token = QStringLiteral("b9f0c1e2d3a4f5e6b7c8d9e0f1a2b3c4d5e6f7a8");
    TRVLogs::setSessionSecret(TRVLogs::Secret::SessionToken, token);
    const int bound = TRVLogs::kMaxMessageLength;
    const QString filler(bound - 20, QLatin1Char('w'));
    // 17 characters of the token stand before the bound.
    TRVLogs::logLevelInfo(filler + QStringLiteral(" t=") + token + QStringLiteral(" end"), TRVLogs::TagPage);
    TRVLogs::logLevelInfo(QStringLiteral("upper ") + token.toUpper(), TRVLogs::TagPage);
    const QChar rlo(0x202E), lri(0x2066);
    TRVLogs::logLevelError(QStringLiteral("name ") + rlo + QStringLiteral("gpj.exe and ") + lri + QStringLiteral("x"),
                           TRVLogs::TagPage);
    const QStringList lines = log->lines();
    ASSERT_EQ(lines.size(), 3) << log->all().left(2000).toStdString();
    EXPECT_TRUE(lines[0].endsWith(filler + QStringLiteral(" t=<redacted>\u2026[cut: %1 characters in all]").arg(bound + 27)))
        << lines[0].right(200).toStdString();
    EXPECT_FALSE(lines[0].contains(token.left(4)));
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("|upper <redacted>"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QLatin1String("|name <U+202E>gpj.exe and <U+2066>x"))) << lines[2].toStdString();
}

// Every line of the one logging path is cleaned of the values registered when it was logged (also
// when the rolling file logger's writer thread makes its text later), and only while they are.
TEST(LogRedactionRule, TheLoggingPathHidesTheSessionsValues)
{
    auto log = LogCatcher::install();
    RollingFileLogger::Options options;
    options.directory = TestSupport::homeDir() + QStringLiteral("/redaction-logs");
    auto file = std::make_shared<RollingFileLogger>(options);
    LogHub::addLogger(file);
    TRVLogs::setLogDebug(true);
    TRVLogs::setSessionSecret(TRVLogs::Secret::SessionToken, QStringLiteral("SessionTok-0001"));
    TRVLogs::setSessionSecret(TRVLogs::Secret::SmsCode, QStringLiteral("482915"));
    TRVLogs::logLevelInfo(QStringLiteral("toast SessionTok-0001 and code 482915"), TRVLogs::TagPage);
    TRVLogs::logLevelError(QStringLiteral("error with SessionTok-0001"), TRVLogs::TagError);
    TRVLogs::setSessionSecret(TRVLogs::Secret::SessionToken, QStringLiteral("SessionTok-0002"));  // a refresh
    TRVLogs::logLevelInfo(QStringLiteral("new SessionTok-0002"), TRVLogs::TagPage);
    TRVLogs::clearSessionSecrets();  // sign-out
    TRVLogs::logLevelInfo(QStringLiteral("after SessionTok-0002"), TRVLogs::TagPage);
    file->flush();
    QString written;
    for (const QString &path : file->logFiles()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        written += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(written.contains(QLatin1String("toast <redacted> and code <redacted>"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QLatin1String("SessionTok-0001")));
    EXPECT_FALSE(written.contains(QLatin1String("new SessionTok-0002")));
    const QString all = log->all();
    EXPECT_TRUE(all.contains(QLatin1String("toast <redacted> and code <redacted>"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("error with <redacted>")));
    EXPECT_TRUE(all.contains(QLatin1String("new <redacted>")));
    EXPECT_TRUE(all.contains(QLatin1String("after SessionTok-0002")));  // no longer the session's
    EXPECT_FALSE(all.contains(QLatin1String("SessionTok-0001")));
}

}  // namespace

namespace {

// A JSON text whose "pad" member is sized so that the rule's cut falls `into` characters into
// the value `secret` of member `name` (the members before it as given, `after` closing it).
QString jsonCutInto(const QString &before, const QString &name, const QString &secret, int into, const QString &after)
{
    const QString head = before + QStringLiteral("\"pad\":\"");
    const QString tail = QStringLiteral("\",\"") + name + QStringLiteral("\":\"");
    const int pad = LogRedaction::kMaxTextLength - head.size() - tail.size() - into;
    return head + QString(pad, QLatin1Char('w')) + tail + secret + after;
}

/// Whether `text` holds any `span` characters in a row of `secret`, in any letter case.
bool holdsPartOf(const QString &text, const QString &secret, int span = 6)
{
    for (int i = 0; i + span <= secret.size(); ++i)
        if (text.contains(secret.midRef(i, span), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

// A cut can end a registered value anywhere in a text the rule then rewrites (JSON made whole,
// compact, keys sorted; values hidden by name), which moves its start away from the cut mark:
// every shape, for every kind of the session's values, with the cut 8, 20 and 31 characters into
// the value, through the logging path. None of the value is written.
TEST(LogRedactionRule, AKnownValuesStartAtTheRulesCutIsHiddenWhereverTheRewritePutsIt)
{
    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    struct Shape
    {
        const char *name;
        std::function<QString(const QString &secret, int into)> text;
    } shapes[] = {
        {"JSON, the value's member last",
         [](const QString &v, int into) {
             return jsonCutInto(QStringLiteral("{\"password\":\"p\","), QStringLiteral("t"), v, into,
                                QStringLiteral("\",\"more\":1}"));
         }},
        {"JSON, the value's member sorted first",
         [](const QString &v, int into) {
             return jsonCutInto(QStringLiteral("{\"token\":\"p\",\"z\":2,"), QStringLiteral("a"), v, into,
                                QStringLiteral("\"}"));
         }},
        {"JSON, the value in a list",
         [](const QString &v, int into) {
             const QString head = QStringLiteral("[\"pwd\",\"p\",\"");
             return head + QString(LogRedaction::kMaxTextLength - head.size() - 3 - into, QLatin1Char('w')) +
                    QStringLiteral("\",\"") + v + QStringLiteral("\",1]");
         }},
        {"JSON, the value in a name the cut ended",
         [](const QString &v, int into) {
             const QString head = QStringLiteral("{\"password\":\"p\",\"");
             return head + QString(LogRedaction::kMaxTextLength - head.size() - 1 - into, QLatin1Char('w')) +
                    QLatin1Char(' ') + v + QStringLiteral("\":1}");
         }},
        {"JSON inside a JSON string",
         [](const QString &v, int into) {
             const QString head = QStringLiteral("{\"Data\":\"{\\\"token\\\":\\\"p\\\",\\\"pad\\\":\\\"");
             const QString mid = QStringLiteral("\\\",\\\"k\\\":\\\"");
             return head + QString(LogRedaction::kMaxTextLength - head.size() - mid.size() - into, QLatin1Char('w')) +
                    mid + v + QStringLiteral("\\\"}\"}");
         }},
        {"free text with a secret rewritten before the value",
         [](const QString &v, int into) {
             const QString head = QStringLiteral("sent token=abcdefgh ");
             return head + QString(LogRedaction::kMaxTextLength - head.size() - 1 - into, QLatin1Char('w')) +
                    QLatin1Char(' ') + v + QStringLiteral(" after");
         }},
        {"an address whose query the value is in",
         [](const QString &v, int into) {
             const QString head = QStringLiteral("https://h.example/p?pwd=x&q=");
             return head + QString(LogRedaction::kMaxTextLength - head.size() - 3 - into, QLatin1Char('w')) +
                    QStringLiteral("&k=") + v + QStringLiteral("&z=1");
         }},
    };
    struct Value
    {
        TRVLogs::Secret kind;
        const char *value;
    } values[] = {
        {TRVLogs::Secret::SessionToken, "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
        {TRVLogs::Secret::MeetingPassword, "Meeting-Pass-4471-Kite-Orbit-95"},
        {TRVLogs::Secret::ContactToken, "CT9z8y7x6w5v4u3t2s1r0q9p8o7n6m5l"},
    };
    for (const Value &value : values) {
        const QString secret = QString::fromLatin1(value.value);
        TRVLogs::setSessionSecret(value.kind, secret);
        for (const Shape &shape : shapes) {
            for (const int into : {8, 20, 31}) {
                SCOPED_TRACE(std::string(shape.name) + ", " + value.value + ", cut " + std::to_string(into) + " in");
                const QString text = shape.text(secret, into);
                ASSERT_TRUE(LogRedaction::cut(text, LogRedaction::kMaxTextLength).contains(secret.left(into) + QStringLiteral("\u2026[cut")));
                log->clear();
                TRVLogs::logLevelInfo(LogRedaction::describeText(text), TRVLogs::TagPage);
                const QString line = log->all();
                EXPECT_TRUE(line.contains(QStringLiteral("[cut: %1 characters in all]").arg(text.size()))) << line.right(300).toStdString();
                EXPECT_FALSE(holdsPartOf(line, secret)) << line.right(300).toStdString();
            }
        }
        TRVLogs::setSessionSecret(value.kind, QString());
    }
    // Without values in force nothing is hidden by value: the rule alone keeps the text.
    const QString plain = shapes[0].text(QStringLiteral("not-a-registered-value-0123456"), 20);
    EXPECT_TRUE(LogRedaction::describeText(plain).contains(QStringLiteral("not-a-registered-val")));
}

// JSON held in JSON strings is read as many levels deep as free text holding the same text: a
// password six levels down is hidden in both.
TEST(LogRedactionRule, WholeJsonIsReadAsDeepAsFreeText)
{
    QString nested = QStringLiteral("{\"pwd\":\"hunter22\"}");
    for (int depth = 1; depth <= 6; ++depth) {
        nested = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("a"), nested}}).toJson(QJsonDocument::Compact));
        SCOPED_TRACE("depth " + std::to_string(depth));
        const QString json = LogRedaction::describeText(nested);
        const QString free = LogRedaction::describeText(QStringLiteral("got ") + nested);
        EXPECT_FALSE(free.contains(QLatin1String("hunter22"))) << free.toStdString();
        EXPECT_FALSE(json.contains(QLatin1String("hunter22"))) << json.toStdString();
        EXPECT_FALSE(LogRedaction::describe(QVariantMap{{QStringLiteral("m"), nested}}).contains(QLatin1String("hunter22")));
    }
}

// In a JSON text that a cut ended, member names are read by the rule too; two that it writes the
// same stay two members.
TEST(LogRedactionRule, NamesTheRuleWritesTheSameStayTwoMembers)
{
    // Both names lose their address's user info and read "see https://<redacted>@h.example/".
    const QString head = QStringLiteral("{\"see https://u:pw-aaaa@h.example/\":\"first\","
                                        "\"see https://u:pw-bbbb@h.example/\":\"second\",\"pad\":\"");
    const QString text = head + QString(LogRedaction::kMaxTextLength, QLatin1Char('w')) + QStringLiteral("\"}");
    const QString out = LogRedaction::describeText(text);
    EXPECT_FALSE(out.contains(QLatin1String("aaaa")) || out.contains(QLatin1String("bbbb"))) << out.right(200).toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("\"see https://<redacted>@h.example/\":\"first\""))) << out.right(200).toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("\"see https://<redacted>@h.example/ (2)\":\"second\""))) << out.right(200).toStdString();
    // A name that already reads like the second one's new name is kept as well.
    const QString clash = QStringLiteral("{\"see https://<redacted>@h.example/ (2)\":\"third\",") + head.mid(1) +
                          QString(LogRedaction::kMaxTextLength, QLatin1Char('w')) + QStringLiteral("\"}");
    const QString outClash = LogRedaction::describeText(clash);
    for (const char *v : {"\"first\"", "\"second\"", "\"third\""})
        EXPECT_TRUE(outClash.contains(QLatin1String(v))) << v << outClash.right(300).toStdString();
}
