// The network detection tool: latency bands and formatting, one probe's five sequential requests
// and its mean over the successful ones (virtual time), the window's pages and button through a
// run, one window at a time, and pictures of its start and result pages.

#include "settings/TRVNetworkDetectionService.h"
#include "settings/TRVNetworkDetectionWindowController.h"

#include "core/HttpSessionFacts.h"
#include "core/TRVLoginManager.h"
#include "core/TRVLoginPresenter.h"
#include "core/TRVUtilHttp.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTBaseButton.h"

#include "FakeHttpServer.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QLabel>

#include <algorithm>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;
using Band = TRVNetworkDetectionItemView::Band;

namespace {

struct Pending
{
    QByteArray method;
    QUrl url;
    std::function<void(bool)> done;
};

class Detection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        TRVNetworkDetectionService::setSend([this](const QByteArray &method, const QUrl &url, std::function<void(bool)> done) {
            sent.push_back({method, url, done});
            pending.push_back({method, url, std::move(done)});
        });
        TRVNetworkDetectionService::setFetchIp([this](std::function<void(const QString &)> done) { ipAnswers.push_back(std::move(done)); });
    }
    /// Answers every pending request after `ms` of virtual time, ok unless `fail` says so.
    void answerAll(qint64 ms, const std::function<bool(const Pending &)> &fail = {})
    {
        TestSupport::scheduler().advance(ms);
        auto now = std::move(pending);
        pending.clear();
        for (auto &p : now)
            p.done(!(fail && fail(p)));
    }
    std::vector<Pending> pending;
    std::vector<Pending> sent;
    std::vector<std::function<void(const QString &)>> ipAnswers;
};

}  // namespace

TEST(DetectionBands, LeadingNumberDecidesTheBand)
{
    struct Case { const char *text; Band band; };
    for (const Case &c : {Case{"0ms", Band::Red}, Case{"1ms", Band::Green}, Case{"100ms", Band::Green}, Case{"101ms", Band::Orange},
                          Case{"998ms", Band::Orange}, Case{"999ms", Band::Red}, Case{"12345ms", Band::Red}, Case{"", Band::Red},
                          Case{"abc", Band::Red}, Case{"-5ms", Band::Red}, Case{"38", Band::Green},
                          Case{"99999999999999999999999ms", Band::Red}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TRVNetworkDetectionItemView::band(QString::fromLatin1(c.text)), c.band);
    }
    struct Fmt { double ms; const char *text; };
    for (const Fmt &f : {Fmt{0.4, "0ms"}, Fmt{38.2, "38ms"}, Fmt{100.4, "100ms"}, Fmt{998.4, "998ms"}, Fmt{998.6, "999ms"}}) {
        SCOPED_TRACE(f.ms);
        EXPECT_EQ(TRVNetworkDetectionService::formatDelay(f.ms), QString::fromLatin1(f.text));
    }
}

TEST(DetectionRows, ValuesShowByTheDisplayRule)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    TRVNetworkDetectionItemView row;
    row.setValueStr(QString());
    EXPECT_EQ(row.valueTf()->text(), QStringLiteral("--"));
    row.setValueStr(QStringLiteral("10.0.0.2"));
    EXPECT_EQ(row.valueTf()->text(), QStringLiteral("10.0.0.2"));
    row.setIsDelay(true);
    struct Case { const char *value; const char *shown; quint32 colour; };
    for (const Case &c : {Case{"100ms", "100ms", 0x8EC220}, Case{"101ms", "101ms", 0xF4941A}, Case{"998ms", "998ms", 0xF4941A},
                          Case{"999ms", "Timeout", 0xE82D2D}, Case{"", "Timeout", 0xE82D2D}}) {
        SCOPED_TRACE(c.value);
        row.setValueStr(QString::fromLatin1(c.value));
        EXPECT_EQ(row.valueStr(), QString::fromLatin1(c.value));
        EXPECT_EQ(row.valueTf()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(row.valueTf()->palette().color(QPalette::WindowText), QColor(QRgb(c.colour)));
    }
}

TEST_F(Detection, AProbeSendsFiveRequestsOneAfterTheOtherAndAveragesTheSuccessfulOnes)
{
    const auto &probes = TRVNetworkDetectionService::probes();
    ASSERT_EQ(probes.size(), 5);
    struct Case { const char *name; int probe; std::vector<std::pair<qint64, bool>> answers; double mean; };
    const Case cases[] = {
        {"all succeed", 0, {{10, true}, {20, true}, {30, true}, {40, true}, {50, true}}, 30.0},
        {"failures are left out", 4, {{10, true}, {999, false}, {30, true}, {10000, false}, {50, true}}, 30.0},
        {"all fail", 3, {{10, false}, {10, false}, {10, false}, {10, false}, {10, false}}, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pending.clear();
        sent.clear();
        double mean = -1;
        TRVNetworkDetectionService::runProbe(probes[c.probe], [&mean](double m) { mean = m; });
        for (const auto &a : c.answers) {
            ASSERT_EQ(pending.size(), 1u);  // the next request starts only after this one ended
            EXPECT_EQ(pending[0].method, QByteArray(c.probe == 4 ? "POST" : "GET"));  // CAPI posts
            EXPECT_EQ(pending[0].url, TRVNetworkDetectionService::probeUrl(probes[c.probe]));
            answerAll(a.first, [&a](const Pending &) { return !a.second; });
        }
        EXPECT_TRUE(pending.empty());
        EXPECT_DOUBLE_EQ(mean, c.mean);
    }
    Bundle::mainBundle().setInfoForTesting(QJsonObject{{QStringLiteral("NETDETECT_IM_HOST"), QStringLiteral("im.example:8443")},
                                                       {QStringLiteral("NETDETECT_H5_HOST"), QStringLiteral("web.example")}});
    EXPECT_EQ(TRVNetworkDetectionService::probeUrl(probes[3]).toString(), QStringLiteral("https://im.example:8443/"));
    EXPECT_EQ(TRVNetworkDetectionService::probeUrl(probes[2]).toString(), QStringLiteral("https://web.example/app/h5-api/delay"));
}

TEST_F(Detection, OneWindowAtATimeHeldByTheBridge)
{
    EXPECT_TRUE(TRVNetworkDetectionWindowController::open());
    QPointer<QWidget> first = TRVSDKHelper::sharedHelper().detectionWC();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(first->minimumSize(), first->maximumSize());
    EXPECT_EQ(first->size(), QSize(498, 416));
    first->lower();
    EXPECT_FALSE(TRVNetworkDetectionWindowController::open());  // nothing, also when behind others
    EXPECT_EQ(TRVSDKHelper::sharedHelper().detectionWC(), first.data());

    auto *wc = qobject_cast<TRVNetworkDetectionWindowController *>(first.data());
    ASSERT_TRUE(wc);
    wc->onCloseClick();
    TestSupport::processEvents();
    EXPECT_FALSE(first);
    EXPECT_EQ(TRVSDKHelper::sharedHelper().detectionWC(), nullptr);
    EXPECT_TRUE(TRVNetworkDetectionWindowController::open());  // a new one, at its start page
    auto *again = qobject_cast<TRVNetworkDetectionWindowController *>(TRVSDKHelper::sharedHelper().detectionWC());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->startView()->isVisibleTo(again));
    again->onCloseClick();
}

TEST_F(Detection, ARunGoesThroughThePagesAndFillsTheResults)
{
    TRVReachabilityMonitor::setSource([] { return false; });
    TRVReachabilityMonitor::shared().checkNow();
    auto *wc = new TRVNetworkDetectionWindowController;
    QPointer<TRVNetworkDetectionWindowController> alive(wc);
    wc->show();
    EXPECT_EQ(wc->detectionType(), 0u);
    const QImage start = renderAndLoad(wc, QStringLiteral("network-detection-start"));
    EXPECT_TRUE(pixelIs(start, wc->detectBtn()->geometry().topLeft() + QPoint(20, 8), QColor(0x035BED), 12));

    wc->onDetectClick();
    EXPECT_FALSE(wc->detectBtn()->isVisibleTo(wc));
    EXPECT_FALSE(wc->startView()->isVisibleTo(wc));
    EXPECT_TRUE(wc->detectingView()->isVisibleTo(wc));
    EXPECT_EQ(pending.size(), 5u);  // the five probes run side by side
    EXPECT_EQ(wc->finishView()->workNameView()->valueTf()->text(), QStringLiteral("--"));  // not reachable
    const QImage detecting = renderAndLoad(wc, QStringLiteral("network-detection-detecting"));
    EXPECT_FALSE(detecting.isNull());

    // No network: every request fails; the rows read "Timeout", the WAN address "--".
    for (int round = 0; round < 5; ++round) {
        EXPECT_TRUE(wc->detectingView()->isVisibleTo(wc));
        answerAll(10, [](const Pending &) { return true; });
    }
    EXPECT_EQ(wc->detectionType(), 2u);
    EXPECT_TRUE(wc->finishView()->isVisibleTo(wc));
    EXPECT_FALSE(wc->detectingView()->isVisibleTo(wc));
    EXPECT_TRUE(wc->detectBtn()->isVisibleTo(wc));
    EXPECT_EQ(wc->detectBtn()->defaultTitle(), QStringLiteral("Detect again"));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(wc->finishView()->probeView(i)->valueStr(), QStringLiteral("0ms"));
        EXPECT_EQ(wc->finishView()->probeView(i)->valueTf()->text(), QStringLiteral("Timeout"));
    }
    ASSERT_EQ(ipAnswers.size(), 1u);
    ipAnswers[0](QString());
    EXPECT_EQ(wc->finishView()->extranetIPView()->valueTf()->text(), QStringLiteral("--"));

    // Detect again, reachable by wire: the result page hides at once (not the start page). Each
    // request takes its probe's time on the virtual clock; H5 fails throughout.
    TRVReachabilityMonitor::setSource([] { return true; });
    TRVReachabilityMonitor::shared().checkNow();
    ipAnswers.clear();
    wc->onDetectClick();
    EXPECT_FALSE(wc->finishView()->isVisibleTo(wc));
    EXPECT_FALSE(wc->startView()->isVisibleTo(wc));
    EXPECT_TRUE(wc->detectingView()->isVisibleTo(wc));
    const QString name = wc->finishView()->workNameView()->valueTf()->text();
    EXPECT_TRUE(name == QStringLiteral("Wired connection") || !name.isEmpty());
    auto delayOf = [](const QUrl &u) -> qint64 {
        const QString p = u.path();
        return p == QLatin1String("/access/rest/v200/token") ? 38
               : p == QLatin1String("/checkhealth")          ? 150
               : p == QLatin1String("/")                     ? 100
               : p == QLatin1String("/app/h5-api/delay")     ? 5
                                                             : 999;
    };
    // Answer the outstanding requests as they come due, until none is left.
    std::vector<std::pair<qint64, Pending>> due;
    qint64 now = 0;
    auto collect = [&] {
        for (auto &p : pending)
            due.push_back({now + delayOf(p.url), p});
        pending.clear();
    };
    collect();
    while (!due.empty()) {
        auto next = std::min_element(due.begin(), due.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        const auto item = *next;
        due.erase(next);
        TestSupport::scheduler().advance(item.first - now);
        now = item.first;
        item.second.done(item.second.url.path() != QLatin1String("/app/h5-api/delay"));
        collect();
    }
    EXPECT_EQ(wc->detectionType(), 2u);
    const struct { int probe; const char *value; const char *shown; } rows[] = {
        {0, "38ms", "38ms"}, {1, "150ms", "150ms"}, {2, "0ms", "Timeout"}, {3, "100ms", "100ms"}, {4, "999ms", "Timeout"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.probe);
        EXPECT_EQ(wc->finishView()->probeView(r.probe)->valueStr(), QString::fromLatin1(r.value));
        EXPECT_EQ(wc->finishView()->probeView(r.probe)->valueTf()->text(), QString::fromLatin1(r.shown));
    }
    // The public address arriving after the result page still fills its row.
    ASSERT_EQ(ipAnswers.size(), 1u);
    ipAnswers[0](QStringLiteral("203.0.113.7"));
    EXPECT_EQ(wc->finishView()->extranetIPView()->valueTf()->text(), QStringLiteral("203.0.113.7"));

    const QImage result = renderAndLoad(wc, QStringLiteral("network-detection-result"));
    auto hasColour = [&](TRVNetworkDetectionItemView *row, const QColor &colour) {
        const QRect area(row->valueTf()->mapTo(wc, QPoint(0, 0)), row->valueTf()->size());
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (pixelIs(result, QPoint(x, y), colour, 30))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(wc->finishView()->probeView(0), QColor(0x8EC220)));
    EXPECT_TRUE(hasColour(wc->finishView()->probeView(1), QColor(0xF4941A)));
    // The red row lies below the fold of the scrolling page: its own picture.
    TRVNetworkDetectionItemView *h5 = wc->finishView()->probeView(2);
    const QImage red = renderAndLoad(h5, QStringLiteral("network-detection-timeout-row"));
    bool sawRed = false;
    for (int x = h5->valueTf()->x(); x < h5->width() && !sawRed; ++x)
        for (int y = 0; y < h5->height() && !sawRed; ++y)
            sawRed = pixelIs(red, QPoint(x, y), QColor(0xE82D2D), 30);
    EXPECT_TRUE(sawRed);
    wc->close();
    TestSupport::processEvents();
    EXPECT_FALSE(alive);
    TRVReachabilityMonitor::setSource(nullptr);
}

TEST_F(Detection, ClosingDuringARunLetsTheRunEndWithoutWritingAnywhere)
{
    auto *wc = new TRVNetworkDetectionWindowController;
    wc->show();
    wc->onDetectClick();
    ASSERT_EQ(pending.size(), 5u);
    wc->close();
    TestSupport::processEvents();
    for (int round = 0; round < 5; ++round)
        answerAll(10);
    ASSERT_EQ(ipAnswers.size(), 1u);
    ipAnswers[0](QStringLiteral("203.0.113.7"));
    EXPECT_TRUE(pending.empty());
}

// The result list's scroll bar shows its thumb where the list is: at the top of the list the
// top of the bar is the dark part, at the end the bottom is. (The platform style drew a light
// thumb on a darker track, which read the other way round.)
TEST_F(Detection, TheResultListsScrollBarShowsItsThumbWhereTheListIs)
{
    auto *wc = new TRVNetworkDetectionWindowController;
    QPointer<TRVNetworkDetectionWindowController> alive(wc);
    wc->show();
    wc->startView()->hide();
    wc->finishView()->show();
    TestSupport::processEvents();
    QScrollArea *area = wc->finishView()->scrollArea();
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 0);
    /// The mean grey of the bar's top and bottom quarters.
    const auto quarters = [&] {
        // As on screen: the bar over the window's white.
        const QImage img = wc->grab(QRect(bar->mapTo(wc, QPoint(0, 0)), bar->size())).toImage();
        const auto mean = [&](int y0, int y1) {
            qint64 sum = 0, n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < img.width(); ++x, ++n)
                    sum += qGray(img.pixel(x, y));
            return n ? double(sum) / n : 0.0;
        };
        return std::make_pair(mean(0, img.height() / 4), mean(img.height() * 3 / 4, img.height()));
    };
    struct Row
    {
        const char *name;
        bool atTop;
    };
    for (const Row &r : {Row{"at the top", true}, Row{"at the end", false}}) {
        SCOPED_TRACE(r.name);
        bar->setValue(r.atTop ? bar->minimum() : bar->maximum());
        TestSupport::processEvents();
        const auto q = quarters();
        const double thumb = r.atTop ? q.first : q.second;
        const double track = r.atTop ? q.second : q.first;
        EXPECT_LT(thumb + 20, track) << "thumb " << thumb << ", track " << track;
    }
    renderAndLoad(wc, QStringLiteral("network-detection-result-list"));
    wc->onCloseClick();
}

// The result list stays in its area: at scale 1 and 2 and wherever it is scrolled, a clear band
// separates it from the "Detect again" button (the list ran to the button's edge and read as
// running under it), its scroll bar ends above the button, and the button takes clicks.
TEST_F(Detection, TheResultListEndsAboveTheButtonAtScaleOneAndTwo)
{
    auto *wc = new TRVNetworkDetectionWindowController;
    QPointer<TRVNetworkDetectionWindowController> alive(wc);
    wc->show();
    wc->onDetectClick();
    for (int round = 0; round < 5; ++round)
        answerAll(10, [](const Pending &) { return true; });
    ASSERT_EQ(wc->detectionType(), 2u);
    TestSupport::processEvents();
    CTBaseButton *button = wc->detectBtn();
    const QRect buttonRect = button->geometry();
    QScrollArea *area = wc->finishView()->scrollArea();
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);  // the list scrolls
    const QRect areaRect(area->mapTo(wc, QPoint(0, 0)), area->size());
    EXPECT_LE(areaRect.bottom() + 1, buttonRect.top() - 12);
    EXPECT_LE(bar->mapTo(wc, QPoint(0, bar->height())).y(), buttonRect.top() - 12);
    EXPECT_EQ(wc->childAt(buttonRect.center()), button);

    struct Row
    {
        const char *name;
        qreal scale;
        double position;  // 0 top, 1 end
    };
    const Row rows[] = {
        {"scale 1, top", 1, 0}, {"scale 1, middle", 1, 0.5}, {"scale 1, end", 1, 1},
        {"scale 2, top", 2, 0}, {"scale 2, middle", 2, 0.5}, {"scale 2, end", 2, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        bar->setValue(bar->minimum() + int((bar->maximum() - bar->minimum()) * r.position));
        TestSupport::processEvents();
        QImage img(wc->size() * r.scale, QImage::Format_ARGB32);
        img.setDevicePixelRatio(r.scale);
        img.fill(Qt::black);
        wc->render(&img);
        if (r.position == 0)
            img.save(TestSupport::outputDir() + QStringLiteral("/network-detection-list-above-button-%1x.png").arg(r.scale));
        // The band of 12 points above the button is the window's white from edge to edge (inside
        // the window's own border and shadow, 4 points at each side).
        int ink = 0;
        for (int y = int((buttonRect.top() - 12) * r.scale); y < int(buttonRect.top() * r.scale); ++y)
            for (int x = int(4 * r.scale); x < img.width() - int(4 * r.scale); ++x)
                if (!pixelIs(img, QPoint(x, y), Qt::white, 8))
                    ++ink;
        EXPECT_EQ(ink, 0);
        // The button is drawn whole: theme blue inside its edges.
        EXPECT_TRUE(pixelIs(img, ((buttonRect.topLeft() + QPoint(20, 8)) * r.scale), QColor(0x035BED), 12));
        EXPECT_TRUE(pixelIs(img, ((buttonRect.bottomRight() - QPoint(20, 8)) * r.scale), QColor(0x035BED), 12));
    }
    // And it answers: a click starts the next run.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(wc->detectingView()->isVisibleTo(wc));
    wc->onCloseClick();
}

// The probes measure the network; they do not speak as the client: none of its header fields
// (User-Agent, AppId, Lang, RID), and the session token not even to an API origin.
TEST(DetectionProbe, ARequestCarriesNoneOfTheClientsHeaderFields)
{
    FakeHttpServer server;
    server.route(QStringLiteral("/checkhealth"), FakeReply::json(R"({"Code":0})"));
    UserDefaults::standard().setString(QStringLiteral("UserAgent"), QStringLiteral("TalvorineClient/1.0"));
    auto user = std::make_shared<TRVUserInfo>();
    user->setToken(QStringLiteral("session-token-1"));
    TRVLoginManager::sharedManager().setUserInfo(user);
    HttpSessionFacts::refresh();
    HttpSessionFacts::setApiBaseOverride(server.baseUrl());  // the probe's host is an API origin
    // The client's own client sends them here (the set-up is one where they would go).
    bool clientDone = false;
    const std::shared_ptr<TRVSessionManager> client = TRVUtilHttp::shortSessionManager();
    client->GET(
        QUrl(server.baseUrl() + QStringLiteral("/checkhealth")),
        [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { clientDone = true; },
        [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { clientDone = true; });
    ASSERT_TRUE(spinUntil([&] { return clientDone; }));
    ASSERT_EQ(server.requests().size(), 1);
    ASSERT_EQ(server.requests().first().headers.value("v-token"), QByteArray("session-token-1"));
    int answers = 0;
    bool ok = false;
    TRVNetworkDetectionService::sendProbeRequest("GET", QUrl(server.baseUrl() + QStringLiteral("/checkhealth")), [&](bool r) {
        ok = r;
        ++answers;
    });
    ASSERT_TRUE(spinUntil([&] { return answers == 1; }));
    EXPECT_TRUE(ok);
    HttpSessionFacts::setApiBaseOverride({});
    ASSERT_EQ(server.requests().size(), 2);
    const QMap<QByteArray, QByteArray> h = server.requests().last().headers;
    for (const char *name : {"appid", "lang", "rid", "v-token"})
        EXPECT_FALSE(h.contains(name)) << name << ": " << h.value(name).toStdString();
    EXPECT_NE(h.value("user-agent"), QByteArray("TalvorineClient/1.0"));
}

// The Wi-Fi name comes from a tool that may take up to 2 s: the click that starts a run does not
// wait for it; its row fills when the answer comes (real worker threads and a real tool here).
TEST_F(Detection, TheWiFiNameIsReadOnAWorkerAndFillsItsRowWhenItComes)
{
    TestSupport::useRealTime();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile tool(bin.filePath(QStringLiteral("iwgetid")));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\nsleep 1\necho TestNet\n");
    tool.close();
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    TRVReachabilityMonitor::setSource([] { return true; });
    TRVReachabilityMonitor::shared().checkNow();
    auto *wc = new TRVNetworkDetectionWindowController;
    QPointer<TRVNetworkDetectionWindowController> alive(wc);
    wc->show();
    QElapsedTimer clicked;
    clicked.start();
    wc->onDetectClick();
    EXPECT_LT(clicked.elapsed(), 800);  // the tool sleeps 1 s
    EXPECT_NE(wc->finishView()->workNameView()->valueTf()->text(), QStringLiteral("TestNet"));
    EXPECT_TRUE(spinUntil([&] { return wc->finishView()->workNameView()->valueTf()->text() == QStringLiteral("TestNet"); }, 10000))
        << wc->finishView()->workNameView()->valueTf()->text().toStdString();
    delete alive.data();
}
