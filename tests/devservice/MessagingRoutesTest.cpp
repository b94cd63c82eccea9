// devservice's messaging endpoints: invitation answers kept one by one, message receipts and IPv6
// address reports, and the control view of them, through Router::dispatch.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class MessagingRoutesTest : public ::testing::Test
{
protected:
    MessagingRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }

    QJsonObject call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return QJsonDocument::fromJson(router.dispatch(r).body).object();
    }
    static int code(const QJsonObject &reply) { return reply.value(QStringLiteral("Code")).toInt(-1); }

    ServiceState state;
    Router router;
};

TEST_F(MessagingRoutesTest, AnswersReceiptsAndReportsAreKept)
{
    struct Row
    {
        const char *path;
        QMap<QString, QString> fields;
        int code;
    } rows[] = {
        {"/api/message/inviteAnswer", {{"Action", "1"}, {"MeetingNo", "123"}, {"MeetingId", "m-1"}, {"Token", "t"}, {"ReplyTo", "app"}}, 0},
        {"/api/message/inviteAnswer", {{"Action", "4"}, {"MeetingNo", "9"}, {"MeetingId", "m-2"}}, 0},
        {"/api/message/imReceipt", {{"MessageId", "id-1"}, {"Token", "t"}, {"ApiTicket", "a"}}, 0},
        {"/api/message/imReceipt", {{"MessageId", "id-2"}, {"Token", "t"}}, 4006},
        {"/api/message/imReceipt", {{"Token", "t"}, {"ApiTicket", "a"}}, 1001},
        {"/api/user/reportIPV6Addr", {{"Token", "t"}, {"IP", "2001:db8::1"}}, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(code(call(QStringLiteral("POST"), QString::fromLatin1(r.path), r.fields)), r.code) << r.path;
    const QJsonObject im = call(QStringLiteral("GET"), QStringLiteral("/__control/im"));
    const QJsonArray answers = im.value(QStringLiteral("answers")).toArray();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].toObject(), (QJsonObject{{"Action", "1"}, {"MeetingNo", "123"}, {"MeetingId", "m-1"}, {"ReplyTo", "app"}}));
    EXPECT_EQ(im.value(QStringLiteral("receipts")).toArray(), QJsonArray{"id-1"});
    EXPECT_EQ(im.value(QStringLiteral("ipv6Reports")).toArray(), QJsonArray{"2001:db8::1"});
}

}  // namespace

namespace {

class ImChannelTest : public MessagingRoutesTest
{
protected:
    QString signIn()
    {
        const QString password =
            QString::fromLatin1(QCryptographicHash::hash("10000177", QCryptographicHash::Md5).toHex()).left(20);
        const QJsonObject r = call(QStringLiteral("POST"), QStringLiteral("/im/login"),
                                   {{QStringLiteral("IMId"), QStringLiteral("13800000001")}, {QStringLiteral("imToken"), password}});
        EXPECT_EQ(code(r), 0);
        return r.value(QStringLiteral("Session")).toString();
    }
    QJsonArray poll(const QString &session)
    {
        return call(QStringLiteral("GET"), QStringLiteral("/im/poll"), {{QStringLiteral("Session"), session}})
            .value(QStringLiteral("Items"))
            .toArray();
    }
};

TEST_F(ImChannelTest, SignInPushPollAndRedeliveryUntilTheReceipt)
{
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/im/login"),
                        {{QStringLiteral("IMId"), QStringLiteral("13800000001")}, {QStringLiteral("imToken"), QStringLiteral("x")}})),
              4002);
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/im/login"), {{QStringLiteral("IMId"), QStringLiteral("139")}})), 404);
    const QString session = signIn();
    ASSERT_FALSE(session.isEmpty());

    EXPECT_TRUE(call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), {{QStringLiteral("message"), QStringLiteral("[1]")}})
                    .contains(QStringLiteral("error")));
    call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"),
         {{QStringLiteral("message"), QStringLiteral(R"({"Action":0,"Id":"inv-1","MeetingNo":"1"})")}, {QStringLiteral("sent"), QStringLiteral("stale")}});
    call(QStringLiteral("POST"), QStringLiteral("/__control/im/event"),
         {{QStringLiteral("callback"), QStringLiteral("onIMError")}, {QStringLiteral("reason"), QStringLiteral("16")}});
    QJsonArray items = poll(session);
    ASSERT_EQ(items.size(), 2);
    const QJsonObject message = QJsonDocument::fromJson(items[0].toObject().value(QStringLiteral("Text")).toString().toUtf8()).object();
    EXPECT_EQ(message.value(QStringLiteral("Id")).toString(), QStringLiteral("inv-1"));
    EXPECT_TRUE(message.contains(QStringLiteral("UTCSendTime")));
    EXPECT_EQ(items[1].toObject(), (QJsonObject{{"Kind", "event"}, {"Callback", "onIMError"}, {"Reason", "16"}}));

    // Not acknowledged: delivered again 10 s later (the service's clock); acknowledged: never.
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{QStringLiteral("advanceMs"), QStringLiteral("10000")}});
    items = poll(session);
    ASSERT_EQ(items.size(), 1);
    call(QStringLiteral("POST"), QStringLiteral("/api/message/imReceipt"),
         {{QStringLiteral("MessageId"), QStringLiteral("inv-1")}, {QStringLiteral("Token"), QStringLiteral("t")}, {QStringLiteral("ApiTicket"), QStringLiteral("a")}});
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{QStringLiteral("advanceMs"), QStringLiteral("10000")}});
    state.shutdown();  // an empty poll answers at once
    EXPECT_TRUE(poll(session).isEmpty());
    EXPECT_EQ(code(call(QStringLiteral("GET"), QStringLiteral("/im/poll"), {{QStringLiteral("Session"), QStringLiteral("nope")}})), 401);
}

}  // namespace
