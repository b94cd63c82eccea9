// Usage tracking: the action tables, the ten fields of both events, the registry's fan-out and
// the probe back end's line and report.

#include "core/Tracking.h"

#include "platform/Bundle.h"
#include "platform/ProbeManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Logs "tag:code/type" for probe events and "tag:plain" for any other event. It does not own the
// list, which must outlive every call.
struct Recorder : TrackingProvider
{
    QString tag;
    QStringList *log;
    Recorder(QString t, QStringList *l) : tag(std::move(t)), log(l) {}
    void trackEvent(const TrackingEventType &e) override
    {
        // A dynamic_cast separates probe events, which carry a code and type, from plain ones.
        const auto *p = dynamic_cast<const ProbeTrackingEventType *>(&e);
        log->append(tag + ":" + (p ? p->eventCode() + "/" + p->eventType() : QStringLiteral("plain")));
    }
};

// A bare event with no probe fields, used to check the paths that ignore or label non-probe
// events.
struct PlainEvent : TrackingEventType
{
};

// Starts from the bundle's current info dictionary, or from an empty one, and overwrites the
// business code, environment and report URL. Tests that read these fields call it first, because
// other tests also change the bundle info.
void useInfo()
{
    QJsonObject info = Bundle::mainBundle().infoDictionary().isEmpty() ? QJsonObject()
                                                                       : QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
    info.insert("PROBE_BUSINESS_CODE", "TLV-DESKTOP-LINUX-CLIENT-01");
    info.insert("DIALUP_ENV", "dev");
    info.insert("PROBE_REPORT_URL", "");
    Bundle::mainBundle().setInfoForTesting(info);
}

}  // namespace

// Raw values 0 to 11 map to names, and 12 and -1 give no value. The sampled code entries, 0 to
// "10" and 11 to "21", are the index plus ten.
TEST(TrackingTest, NamesAndTables)
{
    EXPECT_EQ(trackingEventNameFromRaw(0), TrackingEventName::signInLatency);
    EXPECT_EQ(trackingEventNameFromRaw(11), TrackingEventName::myDepartmentLoad);
    EXPECT_FALSE(trackingEventNameFromRaw(12).has_value());
    EXPECT_FALSE(trackingEventNameFromRaw(-1).has_value());
    EXPECT_EQ(ProbeMap::code().value(0), "10");
    EXPECT_EQ(ProbeMap::code().value(11), "21");
    EXPECT_EQ(ProbeMap::name().value(0), QStringLiteral("登录时延"));
    EXPECT_EQ(ProbeMap::name().value(7), QStringLiteral("首页-待办日程加载时延"));
}

// Start events carry type "1" and finish events type "2". Status defaults to "1", and a failure
// passes "2" with an exception code and message. An out-of-range action (12 or -1) still builds an
// event, with an empty code and name.
TEST(TrackingTest, EventFieldsTable)
{
    useInfo();
    struct Case
    {
        std::shared_ptr<ProbeTrackingEventType> e;
        QString code, name, type, status, exCode, exMsg;
    };
    const QString user = "13800000001";
    const std::vector<Case> cases = {
        {std::make_shared<StartActionTrackingEvent>(0, user), "10", "登录时延", "1", "1", "", ""},
        {std::make_shared<FinishActionTrackingEvent>(0, user), "10", "登录时延", "2", "1", "", ""},
        {std::make_shared<FinishActionTrackingEvent>(3, user, "2", "4002", "wrong password"), "13", "加入会议", "2", "2", "4002",
         "wrong password"},
        {std::make_shared<FinishActionTrackingEvent>(0, user, "2", QString(), QString()), "10", "登录时延", "2", "2", "", ""},
        {std::make_shared<StartActionTrackingEvent>(12, user), "", "", "1", "1", "", ""},
        {std::make_shared<StartActionTrackingEvent>(-1, user), "", "", "1", "1", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString() + c.type.toStdString());
        EXPECT_EQ(c.e->businessCode(), "TLV-DESKTOP-LINUX-CLIENT-01");
        // The exact length, 27, shows that the code is neither trimmed nor padded.
        EXPECT_EQ(c.e->businessCode().size(), 27);
        EXPECT_EQ(c.e->clientId(), user);
        EXPECT_EQ(c.e->eventCode(), c.code);
        EXPECT_EQ(c.e->eventName(), c.name);
        EXPECT_EQ(c.e->eventType(), c.type);
        EXPECT_EQ(c.e->eventStatus(), c.status);
        EXPECT_EQ(c.e->exceptionCode(), c.exCode);
        // Even when a null QString is passed in, the exception fields must come back empty and not
        // null.
        EXPECT_FALSE(c.e->exceptionCode().isNull());
        EXPECT_EQ(c.e->exceptionMsg(), c.exMsg);
        EXPECT_FALSE(c.e->exceptionMsg().isNull());
    }
}

// eventValue has the form "yyyy-MM-dd HH:mm:ss:zzz" (23 characters). apiTime is expected to equal
// its first 19 characters when both are read at the same clock time.
TEST(TrackingTest, TimesAreReadWhenReported)
{
    useInfo();
    StartActionTrackingEvent e(0, "u");
    const QString v1 = e.eventValue();
    EXPECT_EQ(v1.size(), 23);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}$").match(v1).hasMatch()) << v1.toStdString();
    EXPECT_EQ(e.apiTime().size(), 19);
    EXPECT_EQ(e.apiTime(), v1.left(19));
    TestSupport::clock().advance(1500);
    // Moving the clock 1.5 s changes the value, so the time is read from the clock on each call.
    EXPECT_NE(e.eventValue(), v1);  // not a stored creation time
}

// TrackingRepo is process-wide. Each event goes to every registered provider in the order they
// were registered before the next event is handled. The registry's shared_ptr keeps the second
// recorder alive, though the test keeps no handle to it.
TEST(TrackingTest, RegistryFansOutInRegistrationOrder)
{
    QStringList log;
    StartActionTrackingEvent e(0, "u");
    TrackingRepo::shared().trackEvent(e);  // no provider: nothing happens
    EXPECT_TRUE(log.isEmpty());

    auto first = std::make_shared<Recorder>("first", &log);
    TrackingRepo::shared().registerWithTrackingProvider(first);
    TrackingRepo::shared().registerWithTrackingProvider(std::make_shared<Recorder>("second", &log));
    TrackingRepo::shared().trackEvent(e);
    TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(0, "u"));
    TrackingRepo::shared().trackEvent(PlainEvent());
    EXPECT_EQ(log, (QStringList{"first:10/1", "second:10/1", "first:10/2", "second:10/2", "first:plain", "second:plain"}));
}

// The provider builds its probe manager from the bundle info that useInfo set, so business code
// and environment come from there.
TEST(TrackingTest, ProbeProviderLineAndReport)
{
    useInfo();
    ProbeTrackingProvider provider;
    ASSERT_TRUE(provider.probeM());
    EXPECT_EQ(provider.probeM()->businessCode(), "TLV-DESKTOP-LINUX-CLIENT-01");
    EXPECT_EQ(provider.probeM()->env(), "dev");

    FinishActionTrackingEvent e(0, "13800000001", "2", "-1001", "timed out");
    // In the console line an 11-character client id shows only its last four characters after
    // seven asterisks. Fields are comma-separated key:value pairs, and the expected text has a
    // space before apiTime, as produced.
    const QString line = ProbeTrackingProvider::diagnosticLine(e);
    const QString expected = "businessCode:TLV-DESKTOP-LINUX-CLIENT-01,clientId:*******0001,eventCode:10,eventName:登录时延,"
                             "eventType:2,eventValue:" + e.eventValue() + ",eventStatus:2,exceptionCode:-1001,"
                             "exceptionMsg:timed out, apiTime:" + e.apiTime();
    EXPECT_EQ(line, expected);
    // An id shorter than the part that is kept is expected back unchanged.
    EXPECT_EQ(ProbeTrackingProvider::maskClientId("abc"), "abc");

    // Only probe events become reports, so two calls leave one report.
    provider.trackEvent(e);
    provider.trackEvent(PlainEvent());  // ignored
    const auto reports = provider.probeM()->reports();
    ASSERT_EQ(reports.size(), 1);
    // The measurement service gets the real id; only the console line is masked.
    EXPECT_EQ(reports[0].value("clientId").toString(), "13800000001");
    EXPECT_EQ(reports[0].value("exceptionCode").toString(), "-1001");
    EXPECT_EQ(reports[0].value("eventType").toString(), "2");
    EXPECT_EQ(reports[0].value("env").toString(), "dev");
}

TEST(TrackingTest, ProbeKeepsABoundedListAndPostsOnlyToHttps)
{
    // Sending kKeptReports + 5 reports with client ids 0, 1, 2 and so on must drop the five
    // oldest, so the first report kept has id "5".
    auto probe = ProbeManager::initializtionWithBusinessCode("b", "dev");
    for (int i = 0; i < ProbeManager::kKeptReports + 5; ++i)
        probe->shortProcessReportWithBusinessCode("b", QString::number(i), "10", "n", "1", "v", "1", "", "", "t");
    const auto reports = probe->reports();
    ASSERT_EQ(reports.size(), ProbeManager::kKeptReports);
    EXPECT_EQ(reports.first().value("clientId").toString(), "5");

    // Plain http report URLs are refused, so reportUrl gives an empty string. An https URL is
    // returned as given.
    QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
    info.insert("PROBE_REPORT_URL", "http://127.0.0.1:1/probe");
    Bundle::mainBundle().setInfoForTesting(info);
    EXPECT_EQ(ProbeManager::reportUrl(), "");
    info.insert("PROBE_REPORT_URL", "https://127.0.0.1:1/probe/report");
    Bundle::mainBundle().setInfoForTesting(info);
    EXPECT_EQ(ProbeManager::reportUrl(), "https://127.0.0.1:1/probe/report");
}
