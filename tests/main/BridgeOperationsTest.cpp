// The account, token, configuration, subtitle, tracking and utility operations as a page calls
// them, and the pure parsers of page input behind them.

#include "BridgeFixture.h"
#include "SdkStandIn.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"

#include "core/CloudRecord.h"
#include "core/HostStorage.h"
#include "core/LogRedaction.h"
#include "core/TRVReqsLogManager.h"
#include "core/Tracking.h"
#include "main/TRVMainNeighbours.h"
#include "platform/NotificationCenter.h"
#include "platform/VirtualTime.h"
#include "platform/FileLogger.h"
#include "platform/Paths.h"
#include "platform/TRVLogs.h"
#include "uikit/CTToast.h"
#include "UiFixtures.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Posted
{
    QStringList names;
    QList<QVariantMap> infos;
    void watch(const QStringList &list)
    {
        for (const QString &n : list)
            NotificationCenter::defaultCenter().addObserver(n, [this](const Notification &note) {
                names << note.name;
                infos << note.userInfo;
            });
    }
};

QJsonObject obj(const QVariant &v) { return QJsonDocument::fromJson(v.toString().toUtf8()).object(); }

}  // namespace

class BridgeOperationsTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        make();
        show(QString());
    }
};

TEST_F(BridgeOperationsTest, AccountGetters)
{
    m_user->MeetingCapability = 0;
    EXPECT_EQ(js(QStringLiteral("app.getMeetingCapability()")).toInt(), 1);
    m_user->MeetingCapability = 2;
    EXPECT_EQ(js(QStringLiteral("app.getMeetingCapability('x')")).toInt(), 3);

    EXPECT_EQ(js(QStringLiteral("app.getGroups()")).toString(), QStringLiteral("null"));
    m_user->Groups = QJsonArray{QJsonObject{{QStringLiteral("Id"), 1}}};
    EXPECT_EQ(js(QStringLiteral("JSON.parse(app.getGroups()).length")).toInt(), 1);

    m_user->HaveContacts = QStringLiteral("1");
    m_user->ShowContacts = QStringLiteral("0");
    EXPECT_EQ(js(QStringLiteral("app.isHaveContacts() === 1 && app.isShowContacts() === 0")).toBool(), true);
    EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1"));
    const QJsonObject client = obj(js(QStringLiteral("app.GetClientInfo()")));
    EXPECT_EQ(client.value(QStringLiteral("Device")).toInt(), 3);
    EXPECT_TRUE(client.contains(QStringLiteral("AppVersion")) && client.contains(QStringLiteral("OSVersion")));

    m_user->AMiner = true;
    const QJsonObject priv = obj(js(QStringLiteral("app.GetUserPrivilege()")));
    EXPECT_TRUE(priv.value(QStringLiteral("IsAMiner")).isBool() && priv.value(QStringLiteral("IsAMiner")).toBool());
    EXPECT_TRUE(priv.value(QStringLiteral("IsCmrSummary")).isBool() && !priv.value(QStringLiteral("IsCmrSummary")).toBool());

    // Nobody signed in: every getter gives its empty value.
    TRVLoginManager::sharedManager().setUserInfo(nullptr);
    EXPECT_EQ(js(QStringLiteral("app.getMeetingCapability()")).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("app.GetToken() + app.getTicket() + app.GetMobileNo()")).toString(), QString());
    EXPECT_EQ(js(QStringLiteral("app.IsTrial()")).toInt(), 0);
}

TEST_F(BridgeOperationsTest, TicketAndUserRecordCarryTraceSwitchesButNoMessagingSecret)
{
    auto &reqs = TRVReqsLogManager::sharedManager();
    reqs.setIsOpenLog(false);
    EXPECT_FALSE(obj(js(QStringLiteral("app.getTicket()"))).value(QStringLiteral("enableTraceKey")).toBool());
    reqs.setIsOpenLog(true);
    reqs.setTraceInterval(3000);
    const QJsonObject t = obj(js(QStringLiteral("app.getTicket()")));
    EXPECT_TRUE(t.value(QStringLiteral("enableTraceKey")).toBool());
    EXPECT_EQ(t.value(QStringLiteral("traceIntervalKey")).toInt(), 3000);
    EXPECT_EQ(t.value(QStringLiteral("UserId")).toString(), QStringLiteral("100001"));
    const QJsonObject u = obj(js(QStringLiteral("app.getUserInfo()")));
    EXPECT_TRUE(u.value(QStringLiteral("enableTraceKey")).toBool());
    EXPECT_FALSE(t.contains(QStringLiteral("imToken")));
    EXPECT_FALSE(u.contains(QStringLiteral("imToken")));
}

TEST_F(BridgeOperationsTest, ContactTokenUntilItsExpiry)
{
    Posted posted;
    posted.watch({QStringLiteral("handContactToken")});
    const qint64 now = Clock::instance().nowSeconds();
    m_user->ContactToken = QStringLiteral("ct");
    m_user->ContactExpires = now + 1;
    EXPECT_EQ(js(QStringLiteral("app.GetContactToken()")).toString(), QStringLiteral("ct"));
    EXPECT_TRUE(posted.names.isEmpty());
    m_user->ContactExpires = now;  // exactly at expiry
    EXPECT_EQ(js(QStringLiteral("app.GetContactToken()")).toString(), QString());
    EXPECT_EQ(posted.names, QStringList{QStringLiteral("handContactToken")});
}

TEST_F(BridgeOperationsTest, RequestErrorPostsOnlyForSessionCodes)
{
    Posted posted;
    posted.watch({QStringLiteral("NSNotificationCenter_token")});
    js(QStringLiteral("app.RequestError(4006, '')"));
    ASSERT_EQ(posted.infos.size(), 1);
    EXPECT_EQ(posted.infos[0].value(QStringLiteral("Code")).toLongLong(), 4006);
    EXPECT_EQ(posted.infos[0].value(QStringLiteral("msg")).toString(), QString());
    js(QStringLiteral("app.RequestError('10331', 'gone')"));
    ASSERT_EQ(posted.infos.size(), 2);
    EXPECT_EQ(posted.infos[1].value(QStringLiteral("msg")).toString(), QStringLiteral("gone"));
    js(QStringLiteral("app.RequestError(4007, 'x'); app.RequestError('abc'); app.RequestError(); app.RequestError({}, [])"));
    EXPECT_EQ(posted.infos.size(), 2);
}

TEST_F(BridgeOperationsTest, CloudRecordAccessAndUserAgentAndConfig)
{
    EXPECT_EQ(js(QStringLiteral("app.getCloudRecordAccess()")).toInt(), 0);
    auto c = std::make_shared<CloudRecord>();
    c->CloseCMRTemporary = true;
    TRVLoginManager::sharedManager().setCloudRecordModel(c);
    EXPECT_EQ(js(QStringLiteral("app.getCloudRecordAccess()")).toInt(), 1);

    auto *page = m_helper->page();
    const QString before = page->customUserAgent();
    EXPECT_EQ(js(QStringLiteral("app.setUserAgent('')")).toString(), QString());
    EXPECT_EQ(page->customUserAgent(), before);
    js(QStringLiteral("app.setUserAgent('PageUA/1')"));
    EXPECT_EQ(page->customUserAgent(), QStringLiteral("PageUA/1"));
    EXPECT_EQ(js(QStringLiteral("navigator.userAgent")).toString(), QStringLiteral("PageUA/1"));

    EXPECT_TRUE(QJsonDocument::fromJson(js(QStringLiteral("app.encryptionConfig()")).toString().toUtf8()).isObject());
    EXPECT_EQ(QByteArray::fromBase64(js(QStringLiteral("app.rsaCodecHandler('x')")).toString().toLatin1()).size(), 128);
    EXPECT_EQ(QByteArray::fromBase64(js(QStringLiteral("app.getRSAStringHandler('x')")).toString().toLatin1()).size(), 128);
    EXPECT_EQ(js(QStringLiteral("app.getRSAStringHandler(5) + app.rsaCodecHandler()")).toString(), QString());
}

TEST_F(BridgeOperationsTest, SubtitleSettingsChanges)
{
    Posted posted;
    posted.watch({QStringLiteral("openSubtitlesHandler"), QStringLiteral("openSummaryHandler"),
                  QStringLiteral("subtitlesPositionHandler"), QStringLiteral("subtitlesConfigHandler"),
                  QStringLiteral("showSubtitlesHandler")});
    SdkStandIn sdk;
    ASSERT_NO_FATAL_FAILURE(sdk.startAsHost());
    ASSERT_TRUE(TRVSDKHelper::myselfIsHost());
    // Nothing stored yet: the page is answered the preferences' defaults (all seven keys).
    const QJsonObject fresh = obj(js(QStringLiteral("app.getSubtitlesConfig()")));
    EXPECT_EQ(fresh.size(), 7);
    EXPECT_TRUE(fresh.value(QStringLiteral("isShowSubtitles")).toBool());
    EXPECT_EQ(fresh.value(QStringLiteral("fontSize")).toDouble(), 14.0);
    EXPECT_EQ(fresh.value(QStringLiteral("textColor")).toString(), QStringLiteral("#ffffff"));
    EXPECT_EQ(fresh.value(QStringLiteral("position")).toInt(), 101);
    EXPECT_FALSE(fresh.value(QStringLiteral("isPop")).toBool());
    SubtitlesStateModel stored;
    stored.isPop = true;
    stored.position = 1;
    stored.textColor = QStringLiteral("#fff");
    stored.fontSize = 14;
    stored.save();

    const QString on = QStringLiteral("app.onSubtitlesConfigChange(JSON.stringify({isOpenSubtitles:true,isOpenSummary:false,position:1,textColor:'#fff',fontSize:14,isPop:false}))");
    js(on);
    EXPECT_EQ(posted.names, QStringList{QStringLiteral("openSubtitlesHandler")});
    EXPECT_TRUE(posted.infos[0].value(QStringLiteral("object")).toBool());
    EXPECT_FALSE(SubtitlesStateModel::get().isOpenSubtitles);  // nothing saved

    // The host turns summaries on: the bridge's meeting record follows.
    posted.names.clear();
    js(QStringLiteral("app.onSubtitlesConfigChange(JSON.stringify({isOpenSubtitles:false,isOpenSummary:true,position:1,textColor:'#fff',fontSize:14}))"));
    EXPECT_EQ(posted.names, QStringList{QStringLiteral("openSummaryHandler")});
    ASSERT_TRUE(sdk.helper.meetingInfo());
    EXPECT_TRUE(sdk.helper.meetingInfo()->SubtitleAndSummary.OpenSummary);
    sdk.helper.meetingInfo()->SubtitleAndSummary.OpenSummary = false;

    // Someone else takes the host role: the same change by a participant moves nothing ("none").
    ASSERT_TRUE(sdk.driver.takeHost(sdk.driver.addParticipant(QStringLiteral("Bob"))));
    TestSupport::scheduler().advance(1000);
    ASSERT_FALSE(TRVSDKHelper::myselfIsHost());
    posted.names.clear();
    js(on);
    EXPECT_TRUE(posted.names.isEmpty());

    js(QStringLiteral("app.onSubtitlesConfigChange(JSON.stringify({position:2,textColor:'#fff',fontSize:14,isPop:false}))"));
    EXPECT_EQ(posted.names, (QStringList{QStringLiteral("showSubtitlesHandler"), QStringLiteral("subtitlesPositionHandler")}));
    EXPECT_EQ(SubtitlesStateModel::get().position, 2);
    EXPECT_TRUE(SubtitlesStateModel::get().isPop);  // the page cannot change it

    js(QStringLiteral("app.onSubtitlesConfigChange('not json')"));
    EXPECT_EQ(SubtitlesStateModel::get().position, 2);

    // The page's font size is bounded to the sizes the settings panel offers (12, 14, 16).
    const struct { const char *size; double stored; } sizes[] = {
        {"400", 16}, {"16", 16}, {"15.5", 16}, {"12", 12}, {"-3", 12}, {"0", 12}, {"99", 16}};
    for (const auto &f : sizes) {
        SCOPED_TRACE(f.size);
        SubtitlesStateModel before = SubtitlesStateModel::get();
        before.fontSize = f.stored == 16 ? 12 : 16;  // a change each time
        before.save();
        js(QStringLiteral("app.onSubtitlesConfigChange(JSON.stringify({position:2,textColor:'#fff',fontSize:%1,isPop:false}))")
               .arg(QLatin1String(f.size)));
        EXPECT_EQ(SubtitlesStateModel::get().fontSize, f.stored);
    }

    sdk.helper.meetingInfo()->SubtitleAndSummary.OpenSubtitle = true;
    const QJsonObject cfg = obj(js(QStringLiteral("app.getSubtitlesConfig()")));
    EXPECT_TRUE(cfg.value(QStringLiteral("isOpenSubtitles")).toBool());
    EXPECT_TRUE(SubtitlesStateModel::get().isOpenSubtitles);
}

TEST_F(BridgeOperationsTest, TrackingEventsFromPageReports)
{
    struct Ev { bool start; qint64 action; QString status; QString user; };
    struct Recorder : TrackingProvider
    {
        QList<Ev> events;
        void trackEvent(const TrackingEventType &e) override
        {
            if (const auto *a = dynamic_cast<const ActionTrackingEventBase *>(&e))
                events << Ev{a->eventType() == QLatin1String("1"), a->name(), a->eventStatus(), a->userId()};
        }
    };
    auto recorder = std::make_shared<Recorder>();
    TrackingRepo::shared().registerWithTrackingProvider(recorder);
    const QList<Ev> &events = recorder->events;
    js(QStringLiteral("app.shortProcessReportHandler(JSON.stringify({eventCode:12,eventType:1}))"));
    js(QStringLiteral("app.shortProcessReportHandler(JSON.stringify({eventCode:'19',eventType:2,eventStatus:'ok'}))"));
    js(QStringLiteral("app.shortProcessReportHandler(JSON.stringify({eventCode:14}))"));
    js(QStringLiteral("app.shortProcessReportHandler('garbage')"));
    ASSERT_EQ(events.size(), 4);
    EXPECT_TRUE(events[0].start);
    EXPECT_EQ(events[0].action, 2);
    EXPECT_EQ(events[0].user, QStringLiteral("13800000001"));  // the user's messaging id
    EXPECT_FALSE(events[1].start);
    EXPECT_EQ(events[1].action, 9);
    EXPECT_EQ(events[1].status, QStringLiteral("ok"));
    EXPECT_EQ(events[2].action, 14);
    EXPECT_EQ(events[3].action, 0);
}

TEST_F(BridgeOperationsTest, StoreClipboardToastAndNotifications)
{
    js(QStringLiteral("app.storeData('abc')"));
    EXPECT_EQ(HostStorage::getHostJSStoreData(), QStringLiteral("abc"));
    EXPECT_EQ(js(QStringLiteral("app.getData()")).toString(), QStringLiteral("abc"));

    QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
    EXPECT_EQ(js(QStringLiteral("app.copyText('')")).toInt(), 0);
    EXPECT_EQ(js(QStringLiteral("app.copyText(5)")).toInt(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
    EXPECT_EQ(js(QStringLiteral("app.copyText('copied')")).toInt(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));

    Posted posted;
    posted.watch({QStringLiteral("closeFeedBack_Notification"), QStringLiteral("turnOnTimerHandler"),
                  QStringLiteral("pushAIAssistantController"), QStringLiteral("ShowRealTimeSubtitles"),
                  QStringLiteral("ShowRealTimeTranscription")});
    js(QStringLiteral("app.closeFeedBack('bye'); app.turnOnTimer(); app.GetAIAssistantURL(); app.ShowRealTimeSubtitles(); app.ShowRealTimeTranscription()"));
    EXPECT_EQ(posted.names, (QStringList{QStringLiteral("closeFeedBack_Notification"), QStringLiteral("turnOnTimerHandler"),
                                         QStringLiteral("pushAIAssistantController"), QStringLiteral("ShowRealTimeSubtitles"),
                                         QStringLiteral("ShowRealTimeTranscription")}));
    EXPECT_EQ(posted.infos[0].value(QStringLiteral("text")).toString(), QStringLiteral("bye"));
}

TEST_F(BridgeOperationsTest, OnlyWebAddressesOpenInTheBrowser)
{
    js(QStringLiteral("app.OpenUrl('/etc/passwd'); app.OpenUrl('-a Calculator'); app.OpenUrl('file:///etc/passwd');"
                      "app.OpenUrl('javascript:alert(1)'); app.OpenUrl(); app.OpenLocalBrowser('{\"url\":\"smb://x/y\"}');"
                      "app.OpenLocalBrowser('nope')"));
    EXPECT_TRUE(opened.isEmpty());
    js(QStringLiteral("app.OpenUrl('https://example.com/a?b=1'); app.OpenLocalBrowser(JSON.stringify({url:'http://example.org/'}))"));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a?b=1")), QUrl(QStringLiteral("http://example.org/"))}));
}

TEST(BridgeParsers, DownloadParsKeepsTheLastNameComponent)
{
    struct Case { const char *in; const char *url; const char *file; };
    const Case cases[] = {
        {"https://h/x?a=1&filename=report", "https://h/x?a=1", "report.xls"},
        {"https://h/x&filename=a&filename=b", "https://h/x", "b.xls"},
        {"https://h/x&filename=..%2F..%2Fetc%2Fpasswd", "https://h/x", "passwd.xls"},
        {"https://h/x&filename=..\\..\\evil", "https://h/x", "evil.xls"},
        {"https://h/x&filename=%2E%2E", "https://h/x", "export.xls"},
        {"https://h/exports/sheet", "https://h/exports/sheet", "sheet.xls"},
        {"https://h/x&filename=", "https://h/x", "export.xls"},
        {"https://h/x&filename=%E4%B8%AD%E6%96%87", "https://h/x", "中文.xls"},
    };
    for (const Case &c : cases) {
        const auto r = TRVBridgeArguments::parseDownloadPars(QString::fromUtf8(c.in));
        EXPECT_EQ(r.url, QString::fromUtf8(c.url)) << c.in;
        EXPECT_EQ(r.fileName, QString::fromUtf8(c.file)) << c.in;
    }
}

TEST(BridgeParsers, ArgumentsAndEventCodes)
{
    bool ok = false;
    EXPECT_EQ(TRVBridgeArguments::integerOf(QVariant(QStringLiteral(" 4006 ")), &ok), 4006);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TRVBridgeArguments::integerOf(QVariant(QStringLiteral("x")), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TRVBridgeArguments::integerOf(QVariant(1e300), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TRVBridgeArguments::textOf(QVariant(12.0)), QStringLiteral("12"));
    EXPECT_EQ(TRVBridgeArguments::textOf(QVariant(QVariantMap())), QString());
    const qint64 map[][2] = {{12, 2}, {17, 7}, {21, 11}, {16, 16}, {22, 22}, {0, 0}};
    for (const auto &m : map)
        EXPECT_EQ(TRVBridgeArguments::trackedAction(m[0]), m[1]);
}

TEST(BridgeParsers, FreeFileNameNeverReplaces)
{
    const QString dir = TestSupport::homeDir();
    QFile(dir + QStringLiteral("/a.xls")).open(QIODevice::WriteOnly);
    EXPECT_EQ(TRVBridgeArguments::freeFileName(dir, QStringLiteral("b.xls")), dir + QStringLiteral("/b.xls"));
    EXPECT_EQ(TRVBridgeArguments::freeFileName(dir, QStringLiteral("a.xls")), dir + QStringLiteral("/a (1).xls"));
}

namespace {
struct Lines : AbstractLogger
{
    QStringList lines;
    void write(qint64, const QString &line) override { lines << line; }
};
}  // namespace

TEST_F(BridgeOperationsTest, PageLogLinesAndToast)
{
    auto lines = std::make_shared<Lines>();
    LogHub::addLogger(lines);
    TRVLogs::setLogDebug(true);
    js(QStringLiteral("app.writeLogs(JSON.stringify({Level:'error',Tag:16384,Message:'page broke'}))"));
    js(QStringLiteral("app.writeLogs(JSON.stringify({Level:'info',Message:'two entries'}))"));
    js(QStringLiteral("app.writeLogs('not json'); app.writeLogs()"));
    ASSERT_EQ(lines->lines.size(), 4) << lines->lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines->lines[0].contains(QLatin1String("|ERROR|")) && lines->lines[0].endsWith(QLatin1String("H5page broke")));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(lines->lines[i].contains(QString::fromUtf8("H5:日志信息错误---->"))) << i;

    // Console forwarders go to the console only, never to the log.
    lines->lines.clear();
    js(QStringLiteral("app.log_('a'); app.warn_('b'); app.error_(); app.info_(5)"));
    EXPECT_TRUE(lines->lines.isEmpty());

    // The toast comes two seconds later, over the main window.
    TestSupport::ButtonMainWindow mainWindow(QSize(600, 400), QStringLiteral("main"), TestSupport::ButtonMainWindow::Role::ApplicationMain);
    js(QStringLiteral("app.appToast('hello')"));
    TestSupport::scheduler().advance(1999);
    EXPECT_TRUE(mainWindow.window.findChildren<CTToast *>().isEmpty());
    TestSupport::scheduler().advance(1);
    EXPECT_EQ(mainWindow.window.findChildren<CTToast *>().size(), 1);
}

TEST_F(BridgeOperationsTest, WhatPagesPassIsLoggedThroughTheRedactionRule)
{
    // Each row: a page call whose argument carries a secret, and the secret.
    struct Row
    {
        const char *call;
        const char *secret;
    } rows[] = {
        {"app.OpenLocalBrowser(JSON.stringify({url:'https://h.example/p?token=TK1'}))", "TK1"},
        {"app.OpenLocalBrowser(JSON.stringify({url:'https://u:PW2@h.example/p'}))", "PW2"},
        {"app.appToast('copied: token=TK3')", "TK3"},
        {"app.appToast('see https://h.example/j?pwd=PW4')", "PW4"},
        {"app.writeLogs(JSON.stringify({Level:'info',Tag:1,Message:'ticket=TI5 sent'}))", "TI5"},
        {"app.writeLogs('{\"Token\":\"TK6\"}')", "TK6"},
        {"app.shortProcessReportHandler(JSON.stringify({Token:'TK7',type:1}))", "TK7"},
        {"app.MeetingStatusChange('StreamKey=SK8')", "SK8"},
        {"app.onSubtitlesConfigChange(JSON.stringify({UserSig:'SG9'}))", "SG9"},
        // over the rule's bound, the cut right after the secret, before the object's "}"
        {"app.writeLogs(JSON.stringify({Level:'info',Tag:'1',Message:'w'.repeat(32726)+"
         "'{\"name\":\"password\",\"value\":\"hunter2-PW10ab\"} and more after it'}))",
         "PW10ab"},
        // JSON inside a JSON string, in a message over the bound
        {"app.writeLogs(JSON.stringify({Level:'info',Tag:1,Message:JSON.stringify({Data:JSON.stringify({ApiTicket:'TI11'}),"
         "pad:'w'.repeat(40000)})}))",
         "TI11"},
        // over the bridge's own bound for an argument, the cut inside the name after the value
        {"app.shortProcessReportHandler(JSON.stringify({pad:'w'.repeat(4043),List:[{value:'VS-9f8e7d6c12',name:'password'}]}))",
         "VS-9f8e"},
    };
    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    for (const Row &r : rows) {
        js(QString::fromLatin1(r.call));
        TestSupport::scheduler().advance(3000);
        EXPECT_FALSE(log->all().contains(QLatin1String(r.secret))) << r.call << "\n" << log->all().toStdString();
    }
    EXPECT_TRUE(log->contains(QStringLiteral("<redacted>")));
}

// A page's log text over the rule's bound whose cut falls inside the session token: the rule
// rewrites the cut JSON (compact, keys sorted, brackets closed), and none of the token reaches the
// written line, whichever member the token is in.
TEST_F(BridgeOperationsTest, APagesLogTextCutInsideTheSessionTokenKeepsNoneOfIt)
{
    const QString token = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
    TRVLogs::setSessionSecret(TRVLogs::Secret::SessionToken, token);
    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    // The Message's members before the token's value (as JSON.stringify writes them), and after.
    const struct
    {
        const char *before;  // the members before "pad", a script's object text
        const char *name;    // the token's member
        const char *json;    // what JSON.stringify writes before the pad's text
    } shapes[] = {{"password:'p',", "t", "{\"password\":\"p\",\"pad\":\""}, {"z:'p',", "a", "{\"z\":\"p\",\"pad\":\""}};
    for (const auto &shape : shapes) {
        for (const int into : {8, 20, 31}) {
            SCOPED_TRACE(std::string(shape.name) + ", the cut " + std::to_string(into) + " characters in");
            const int between = 6 + int(qstrlen(shape.name));  // ","t":"
            const int pad = LogRedaction::kMaxTextLength - int(qstrlen(shape.json)) - between - into;
            log->clear();
            js(QStringLiteral("app.writeLogs(JSON.stringify({Level:'info',Tag:1,Message:JSON.stringify({%1pad:'w'.repeat(%2),%3:'%4',more:1})}))")
                   .arg(QLatin1String(shape.before), QString::number(pad), QLatin1String(shape.name), token));
            TestSupport::scheduler().advance(100);
            const QString written = log->all();
            ASSERT_TRUE(written.contains(QLatin1String("[cut: "))) << written.right(300).toStdString();
            for (int i = 0; i + 6 <= token.size(); ++i)
                ASSERT_FALSE(written.contains(token.midRef(i, 6), Qt::CaseInsensitive)) << written.right(300).toStdString();
        }
    }
}

// What a page writes to its console reaches standard error (the desktop's journal) cleaned as a
// log line is: secrets by name and the session's values are hidden.
TEST_F(BridgeOperationsTest, APagesConsoleLinesAreCleanedAsLogLinesAre)
{
    const QString token = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
    TRVLogs::setSessionSecret(TRVLogs::Secret::SessionToken, token);
    TestSupport::StderrCapture err;
    js(QStringLiteral("app.log_('token=%1 password: hunter2'); app.warn_('seen %1 twice'); "
                      "app.error_('{\"pwd\":\"hunter3\"}'); app.info_('plain words')").arg(token));
    const QString out = err.finish();
    for (const char *secret : {"a1b2c3d4", "hunter2", "hunter3"})
        EXPECT_FALSE(out.contains(QLatin1String(secret))) << secret << "\n" << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("console.log:token=<redacted> password: <redacted>"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("console.warn:seen <redacted> twice"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("console.info:plain words"))) << out.toStdString();
}

// A toast's text is never logged, only its length. The text here is one that neither the name
// rule nor the session's values would hide, so only logging the length keeps it out of the log.
TEST_F(BridgeOperationsTest, AToastsTextIsNeverLoggedOnlyItsLength)
{
    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    TestSupport::ButtonMainWindow mainWindow(QSize(600, 400), QStringLiteral("main"), TestSupport::ButtonMainWindow::Role::ApplicationMain);
    const QString text = QStringLiteral("Saved as report-7Q2.pdf in Downloads");
    ASSERT_EQ(LogRedaction::describeText(text), text);
    js(QStringLiteral("app.appToast('%1')").arg(text));
    TestSupport::scheduler().advance(3000);
    EXPECT_EQ(mainWindow.window.findChildren<CTToast *>().size(), 1);
    EXPECT_FALSE(log->all().contains(QLatin1String("report-7Q2"))) << log->all().toStdString();
    EXPECT_TRUE(log->contains(QStringLiteral("appToast"))) << log->all().toStdString();
    EXPECT_TRUE(log->contains(QStringLiteral("%1 characters").arg(text.size())));
}

TEST(BridgeParsers, ExportFileKeepsItsBoundAndNeverFollowsOrReplaces)
{
    const QString dir = TestSupport::homeDir() + QStringLiteral("/exports");
    QDir().mkpath(dir);
    struct Case
    {
        const char *name;
        QList<int> chunks;
        bool ok;
    } cases[] = {
        {"at the bound", {10}, true},
        {"at the bound in pieces", {4, 6}, true},
        {"one past the bound", {11}, false},
        {"one past the bound in pieces", {4, 6, 1}, false},
        {"empty", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExportFile f;
        ASSERT_TRUE(f.open(dir, QString::fromLatin1(c.name) + QStringLiteral(".xls"), 10));
        const QString path = f.path();
        EXPECT_EQ(path, dir + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".xls"));
        bool ok = true;
        for (int n : c.chunks)
            ok = ok && f.write(QByteArray(n, 'x'));
        ok = ok && f.finish();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(QFileInfo::exists(path), c.ok);
    }
    // Names that are not one plain component never make a path.
    for (const char *bad : {":res.xls", ".hidden.xls", "a/b.xls", "", "..", "a\nb.xls"})
        EXPECT_EQ(TRVBridgeArguments::freeFileName(dir, QString::fromLatin1(bad)), QString()) << bad;
    // A dangling link counts as taken, and is neither followed nor replaced.
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/../outside.xls"), dir + QStringLiteral("/dangling.xls")));
    ExportFile f;
    ASSERT_TRUE(f.open(dir, QStringLiteral("dangling.xls"), 10));
    EXPECT_EQ(f.path(), dir + QStringLiteral("/dangling (1).xls"));
    EXPECT_TRUE(f.write("x") && f.finish());
    EXPECT_FALSE(QFileInfo::exists(TestSupport::homeDir() + QStringLiteral("/outside.xls")));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/dangling.xls")).isSymLink());
    // A folder that is a link to elsewhere: the file's resolved folder is the resolved folder.
    ExportFile g;
    EXPECT_FALSE(g.open(dir + QStringLiteral("/missing"), QStringLiteral("a.xls"), 10));
}

TEST_F(BridgeOperationsTest, ExportsAreNewFilesInDownloadsFromA2xxReplyWithinTheBound)
{
    FakeHttpServer server;
    const QString dl = Paths::downloadsDir();
    ASSERT_FALSE(dl.isEmpty());
    QDir().mkpath(dl);
    ASSERT_TRUE(QFile::link(dl + QStringLiteral("/../planted.xls"), dl + QStringLiteral("/dangling.xls")));
    server.route(QStringLiteral("/sheet"), FakeReply::html("sheet-body"));
    FakeReply moved = FakeReply::html("not-a-sheet", 302);
    moved.headers << qMakePair(QByteArray("Location"), QByteArray("/sheet"));
    server.route(QStringLiteral("/moved"), moved);
    server.route(QStringLiteral("/missing"), FakeReply::html("error page", 404));
    FakeReply big = FakeReply::html(QByteArray(int(TRVJSOCHelper::kMaxExportBytes + 1), 'x'));
    big.withoutLength = true;  // only the running count can stop it
    server.route(QStringLiteral("/big"), big);
    FakeReply bigWithLength = FakeReply::html(QByteArray(int(TRVJSOCHelper::kMaxExportBytes + 1), 'x'));
    server.route(QStringLiteral("/bigl"), bigWithLength);

    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    struct Case
    {
        const char *name;
        const char *argument;  // after the server's address
        const char *saved;     // the file in Downloads, or "" for none
    } cases[] = {
        {"a resource-path name lands in Downloads", "/sheet&filename=%3Ares", "res.xls"},
        {"a dangling link is taken, not followed", "/sheet&filename=dangling", "dangling (1).xls"},
        {"a redirect's body is not an export", "/moved&filename=moved", ""},
        {"an error page is not an export", "/missing&filename=missing", ""},
        {"one byte past the bound, no length", "/big&filename=big", ""},
        {"one byte past the bound, with its length", "/bigl&filename=bigl", ""},
    };
    int requests = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = QDir(dl).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        const int shown = opened.size();
        const int refusals = log->lines().filter(QStringLiteral("downloadPars: not saved")).size();
        js(QStringLiteral("app.downloadPars('%1%2')").arg(server.baseUrl(), QLatin1String(c.argument)));
        ASSERT_TRUE(server.waitForRequests(++requests, 10000));
        // 64 MiB pass through the test's own event loop: on a loaded machine that took over 20 s.
        ASSERT_TRUE(spinUntil([&] {
            return opened.size() > shown || log->lines().filter(QStringLiteral("downloadPars: not saved")).size() > refusals;
        }, 90000));
        QStringList added = QDir(dl).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &b : before)
            added.removeAll(b);
        if (*c.saved) {
            EXPECT_EQ(added, QStringList{QString::fromLatin1(c.saved)});
            QFile f(dl + QLatin1Char('/') + QLatin1String(c.saved));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("sheet-body"));
            EXPECT_EQ(desktop.paths().value(shown), QDir(dl).canonicalPath());
        } else {
            EXPECT_EQ(added, QStringList());
            EXPECT_EQ(opened.size(), shown);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dl + QStringLiteral("/../planted.xls")));
    // A host that is not the service's never gets the session token.
    for (const FakeRequest &r : server.requests())
        EXPECT_FALSE(r.headers.contains("v-token")) << r.path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral(":res.xls"))));
}

TEST(BridgeParsers, ExportNamesAtTheirLengthBound)
{
    // 200 characters are kept, the 201st is cut; a name of multi-byte characters stays within one
    // path component (255 bytes) with room for " (n)".
    struct Case
    {
        const char *name;
        QString given;
        QString kept;
    } cases[] = {
        {"200 characters", QString(200, QLatin1Char('a')), QString(200, QLatin1Char('a'))},
        {"201 characters", QString(201, QLatin1Char('a')), QString(200, QLatin1Char('a'))},
        {"80 three-byte characters", QString(80, QChar(0x4e2d)), QString(80, QChar(0x4e2d))},
        {"81 three-byte characters", QString(81, QChar(0x4e2d)), QString(80, QChar(0x4e2d))},
        {"a leading colon", QStringLiteral(":report"), QStringLiteral("report")},
        {"a DEL character", QStringLiteral("a\x7f" "b"), QStringLiteral("a_b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = TRVBridgeArguments::parseDownloadPars(
            QStringLiteral("https://h/x&filename=") + QString::fromLatin1(QUrl::toPercentEncoding(c.given)));
        EXPECT_EQ(r.fileName, c.kept + QStringLiteral(".xls"));
        EXPECT_TRUE(TRVBridgeArguments::isPlainFileName(r.fileName));
        EXPECT_TRUE(TRVBridgeArguments::isPlainFileName(
            QStringLiteral("%1 (9999).xls").arg(r.fileName.left(r.fileName.size() - 4))));
    }
}
