// What devservice keeps across runs (its data folder's state.json): sessions, changed passwords
// and names come back in the next run; a reset saves the clean state; a damaged file starts the
// service empty and is set aside. And the demo's second, personal account.

#include "TestSupport.h"

#include "DemoData.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"
#include "SignInReply.h"

#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// One run of devservice on a data folder: its state and routes.
struct DevserviceRun
{
    explicit DevserviceRun(const QString &dir)
        : state([&] {
            ServiceContext c;
            c.dataDir = dir;
            c.persist = true;
            return c;
        }())
    {
        registerAllRoutes(router, state);
    }
    QJsonObject call(const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = path;
        r.fields = std::move(fields);
        return QJsonDocument::fromJson(router.dispatch(r).body).object();
    }
    int code(const QString &endpoint, QMap<QString, QString> fields)
    {
        return call(QStringLiteral("/api/") + endpoint, std::move(fields)).value(QStringLiteral("Code")).toInt(-1);
    }
    ServiceState state;
    Router router;
};

class ServiceStateSaveTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return ServiceState::statePath(dir.path()); }
};

TEST_F(ServiceStateSaveTest, SessionsPasswordsAndNamesComeBackInTheNextRun)
{
    const QString token = SignInReply::newToken();
    {
        DevserviceRun first(dir.path());
        EXPECT_TRUE(first.state.loadReport().contains(QStringLiteral("starting empty")));
        SignInReply::rememberSession(first.state, token, QString::fromLatin1(DemoData::kUserId));
        first.call(QStringLiteral("/__control/account"), {{"mobile", DemoData::kMobile}, {"password", "Changed-99"}});
        ASSERT_EQ(first.code(QStringLiteral("user/changeName"), {{"Name", "Renamed"}, {"Token", token}}), 0);
        EXPECT_TRUE(QFile::exists(path()));
        EXPECT_EQ(QFile(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
    DevserviceRun second(dir.path());
    EXPECT_TRUE(second.state.loadReport().contains(QStringLiteral("restored"))) << second.state.loadReport().toStdString();
    EXPECT_EQ(second.code(QStringLiteral("meeting/getCanUseTime"), {{"Token", token}}), 0);  // the session lives on
    second.state.with([&](ServiceData &d) {
        EXPECT_EQ(d.session.accounts.value(QString::fromLatin1(DemoData::kMobile)).password, QStringLiteral("Changed-99"));
        EXPECT_EQ(d.join.names.value(QString::fromLatin1(DemoData::kUserId)), QStringLiteral("Renamed"));
        EXPECT_TRUE(d.session.accounts.contains(QString::fromLatin1(DemoData::kPersonalMobile)));
        return 0;
    });
    // The sign-out ends it for the runs after, too.
    EXPECT_EQ(second.code(QStringLiteral("user/offline"), {{"Token", token}}), 0);
    DevserviceRun third(dir.path());
    EXPECT_EQ(third.code(QStringLiteral("meeting/getCanUseTime"), {{"Token", token}}), 401);
}

TEST_F(ServiceStateSaveTest, AResetSavesTheCleanState)
{
    const QString token = SignInReply::newToken();
    {
        DevserviceRun first(dir.path());
        SignInReply::rememberSession(first.state, token, QString::fromLatin1(DemoData::kUserId));
        first.call(QStringLiteral("/__control/account"), {{"password", "Changed-99"}});
        first.call(QStringLiteral("/__control/reset"));
    }
    DevserviceRun second(dir.path());
    EXPECT_EQ(second.code(QStringLiteral("meeting/getCanUseTime"), {{"Token", token}}), 401);
    second.state.with([](ServiceData &d) {
        EXPECT_EQ(d.session.accounts.value(QString::fromLatin1(DemoData::kMobile)).password, QString::fromLatin1(DemoData::kPassword));
        return 0;
    });
}

TEST_F(ServiceStateSaveTest, ADamagedFileStartsEmptyAndIsSetAside)
{
    const QByteArray damaged[] = {
        "{\"format\":\"devservice-state-1\",\"sessions\":[[\"t\"",                 // cut short
        "[1,2]",                                                                   // not an object
        "{\"format\":\"other\"}",                                                  // unknown format
        "{\"format\":\"devservice-state-1\",\"sessions\":[[\"t\",5]]}",            // a session without a user
        "{\"format\":\"devservice-state-1\",\"accounts\":[{\"mobile\":\"1\"}]}",  // an account without its fields
    };
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        DevserviceRun run(dir.path());
        EXPECT_TRUE(run.state.loadReport().contains(QStringLiteral("unreadable"))) << run.state.loadReport().toStdString();
        EXPECT_FALSE(QFile::exists(path()));
        QFile aside(path() + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        run.state.with([](ServiceData &d) {
            EXPECT_TRUE(d.auth.sessions.isEmpty());
            EXPECT_EQ(d.session.accounts.size(), 2);
            return 0;
        });
        // The next change writes a sound file.
        SignInReply::rememberSession(run.state, SignInReply::newToken(), QString::fromLatin1(DemoData::kUserId));
        QString error;
        QFile saved(path());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(SavedData::fromJson(saved.readAll(), &error).has_value()) << error.toStdString();
    }
}

// The second demo account is personal ("IsPersonal": rename and the cloud-recording binding);
// the first is not. Each record carries its own messaging password.
TEST(DemoAccountsTest, TheSecondDemoAccountIsPersonal)
{
    ServiceState state{ServiceContext{}};
    Router router;
    registerAllRoutes(router, state);
    auto post = [&](const QString &path, QMap<QString, QString> fields) {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = path;
        r.fields = std::move(fields);
        return QJsonDocument::fromJson(router.dispatch(r).body).object();
    };
    struct Row { const char *mobile; bool personal; const char *userId; } rows[] = {
        {DemoData::kMobile, false, DemoData::kUserId},
        {DemoData::kPersonalMobile, true, DemoData::kPersonalUserId},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mobile);
        const QString vak = post(QStringLiteral("/__control/vak"), {{"mobile", row.mobile}}).value("vak").toString();
        ASSERT_FALSE(vak.isEmpty());
        const QJsonObject reply = post(QStringLiteral("/api/auth/loginByVak"), {{"VAK", vak}, {"DeviceUUID", TRVUtil::uuidString()}});
        ASSERT_EQ(reply.value("Code").toInt(-1), 0);
        TRVUserInfo::DecryptError error{};
        const std::optional<QJsonObject> record =
            TRVUserInfo::decryptRequestInfo(QJsonObject{}, reply.value("Data").toObject(), QString::fromLatin1(row.mobile), &error);
        ASSERT_TRUE(record);
        const std::optional<TRVUserInfo> user = TRVUserInfo::fromJSON(record->value(QStringLiteral("Data")));
        ASSERT_TRUE(user);
        EXPECT_EQ(user->IsPersonal, row.personal);
        EXPECT_EQ(user->UserId, QString::fromLatin1(row.userId));
        const QString imToken = QString::fromLatin1(
            QCryptographicHash::hash((QString::fromLatin1(row.userId) + DemoData::kEnterpriseId).toUtf8(), QCryptographicHash::Md5).toHex().left(20));
        EXPECT_EQ(user->imToken(), imToken);
    }
}

// What the console says of the demo accounts at a start: the demo password while the account
// has it; once it was changed (and the next start restored the change from state.json) that it
// was changed, never the new password; the name a rename gave.
TEST_F(ServiceStateSaveTest, TheConsoleSaysWhatIsTrueOfTheDemoAccountsPasswords)
{
    struct Row
    {
        const char *what;
        const char *mobile;        ///< the account changed ("" none)
        const char *newPassword;   ///< its new password ("" unchanged)
        const char *newName;       ///< its new name ("" unchanged)
        bool demoShown;            ///< "Demo-1234" on the first account's line
        bool personalShown;        ///< "Demo-5678" on the second account's line
        const char *personalName;
    } rows[] = {
        {"nothing changed", "", "", "", true, true, "Demo Personal"},
        {"the first one's password", DemoData::kMobile, "Chosen-Pass-77", "", false, true, "Demo Personal"},
        {"the second one's password", DemoData::kPersonalMobile, "Chosen-Pass-77", "", true, false, "Demo Personal"},
        {"the same password again", DemoData::kPersonalMobile, DemoData::kPersonalPassword, "", true, true, "Demo Personal"},
        {"the second one's name", DemoData::kPersonalMobile, "", "Pat Lin", true, true, "Pat Lin"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        {
            DevserviceRun first(folder.path());
            if (*row.newPassword)
                first.call(QStringLiteral("/__control/account"), {{"mobile", row.mobile}, {"password", row.newPassword}});
            if (*row.newName) {
                const QString vak = first.call(QStringLiteral("/__control/vak"), {{"mobile", row.mobile}}).value("vak").toString();
                const QJsonObject reply = first.call(QStringLiteral("/api/auth/loginByVak"), {{"VAK", vak}});
                ASSERT_EQ(reply.value("Code").toInt(-1), 0);
                const QString token = first.state.with([](ServiceData &d) { return d.auth.order.last(); });
                ASSERT_EQ(first.code(QStringLiteral("user/changeName"), {{"Name", row.newName}, {"Token", token}}), 0);
            }
        }
        DevserviceRun next(folder.path());  // the next start, from state.json
        const QStringList lines = next.state.with([](ServiceData &d) { return demoAccountLines(d); });
        ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QLatin1String("demo account: 13800000001"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QLatin1String("demo account: 13800000002"))) << lines[1].toStdString();
        EXPECT_EQ(lines[0].contains(QLatin1String(DemoData::kPassword)), row.demoShown) << lines[0].toStdString();
        EXPECT_EQ(lines[1].contains(QLatin1String(DemoData::kPersonalPassword)), row.personalShown) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QLatin1String(row.personalName))) << lines[1].toStdString();
        for (const QString &line : lines) {
            EXPECT_FALSE(line.contains(QLatin1String("Chosen-Pass-77"))) << line.toStdString();
            // A changed password is said to be changed.
            EXPECT_EQ(line.contains(QLatin1String("password was changed")), !line.contains(QLatin1String("/ password "))) << line.toStdString();
        }
    }
}

// "Start my meeting" on the meetings page starts the signed-in user's own meeting room: the page
// asks the service for it with the session's token, and each account gets its own, owned by its
// UserId (the client then starts it as its host). Without a session there is none.
TEST(DemoAccountsTest, EachAccountsStartMyMeetingIsItsOwn)
{
    ServiceState state{ServiceContext{}};
    Router router;
    registerAllRoutes(router, state);
    auto post = [&](const QString &path, QMap<QString, QString> fields, QMap<QString, QString> headers = {}) {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = path;
        r.fields = std::move(fields);
        r.headers = std::move(headers);
        return QJsonDocument::fromJson(router.dispatch(r).body).object();
    };
    post(QStringLiteral("/__control/account"), {{"mobile", "13900000009"}});  // a registered account (UserId 200001)
    auto tokenOf = [&](const char *mobile) {
        const QString vak = post(QStringLiteral("/__control/vak"), {{"mobile", mobile}}).value("vak").toString();
        EXPECT_EQ(post(QStringLiteral("/api/auth/loginByVak"), {{"VAK", vak}}).value("Code").toInt(-1), 0);
        return state.with([](ServiceData &d) { return d.auth.order.last(); });
    };
    struct Row { const char *mobile; bool header; const char *id; const char *number; const char *owner; } rows[] = {
        {DemoData::kMobile, false, "m-demo", "123456789", DemoData::kUserId},
        {DemoData::kPersonalMobile, false, "m-100002", "300100002", DemoData::kPersonalUserId},
        {DemoData::kPersonalMobile, true, "m-100002", "300100002", DemoData::kPersonalUserId},
        {"13900000009", false, "m-200001", "300200001", "200001"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.mobile) + (row.header ? " (v-token)" : " (Token)"));
        const QString token = tokenOf(row.mobile);
        const QJsonObject reply = row.header ? post(QStringLiteral("/api/meeting/myMeeting"), {}, {{"v-token", token}})
                                             : post(QStringLiteral("/api/meeting/myMeeting"), {{"Token", token}});
        ASSERT_EQ(reply.value("Code").toInt(-1), 0);
        EXPECT_EQ(reply.value("Data").toObject(),
                  (QJsonObject{{"Id", row.id}, {"MeetingNo", row.number}, {"OwnerId", row.owner}}));
    }
    for (const QMap<QString, QString> &fields : {QMap<QString, QString>{}, QMap<QString, QString>{{"Token", "not-a-session"}}})
        EXPECT_EQ(post(QStringLiteral("/api/meeting/myMeeting"), fields).value("Code").toInt(-1), 4005);

    // The page takes the meeting from that answer: no account's id is written into it.
    DevRequest page;
    page.method = QStringLiteral("GET");
    page.path = QStringLiteral("/h5/win/meeting");
    const QString html = QString::fromUtf8(router.dispatch(page).body);
    for (const char *part : {"/api/meeting/myMeeting", "app.GetToken()", "app.JoinMeeting(", "OwnerId:myMeeting.OwnerId"})
        EXPECT_TRUE(html.contains(QLatin1String(part))) << part;
    for (const char *id : {DemoData::kUserId, DemoData::kPersonalUserId, "m-demo"})
        EXPECT_FALSE(html.contains(QLatin1String(id))) << id;
}

}  // namespace
