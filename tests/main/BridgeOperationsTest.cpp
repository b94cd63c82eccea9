// The account, token, configuration, subtitle, tracking and utility operations as a page calls
// them, and the pure parsers of page input behind them.

#include "BridgeFixture.h"
#include "SdkStandIn.h"

#include "core/CloudRecord.h"
#include "core/HostStorage.h"
#include "core/TRVReqsLogManager.h"
#include "core/Tracking.h"
#include "main/TRVMainNeighbours.h"
#include "platform/NotificationCenter.h"
#include "platform/VirtualTime.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"
#include "uikit/CTToast.h"
#include "UiFixtures.h"

#include <QClipboard>
#include <QFile>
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
