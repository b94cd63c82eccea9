// The main view: tab switches the pages ask for (one reload a second), tab states, the
// messaging-offline indicator, the hub, observer lists joined once per path and registrations
// that survive hiding; the account and settings menus with their guards, click-outside, the
// update marker, the feedback alert; clearing custom virtual backgrounds.

#include "messaging/TRVIMManager.h"
#include "BridgeFixture.h"
#include "SdkStandIn.h"

#include "core/TRVProxy.h"
#include "login/TRVCustomHub.h"
#include "main/AppDelegate.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVPageKit.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVMainViewController.h"
#include "main/TRVMenuControllers.h"
#include "main/TRVWebViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/VirtualTime.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVAboutUs.h"
#include "settings/TRVUpdateFlow.h"
#include "core/TRVDevice.h"
#include "core/TRVConfigInfoModel.h"
#include "uikit/KQLabel.h"
#include "DesktopOpens.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/CTToast.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVPresentAnimator.h"
#include "UiFixtures.h"

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <utility>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

/// Counts the update checks of the menu; nothing answers them.
class CountingUpdateTransport final : public TRVUpdateTransport
{
public:
    explicit CountingUpdateTransport(QMap<QString, int> *calls) : m_calls(calls) {}
    void check(const QVariantMap &, Reply, Failed) override { ++(*m_calls)["update"]; }
    void download(const QUrl &, const QString &, qint64, Progress, Failed) override {}
    void cancelDownload() override {}

private:
    QMap<QString, int> *m_calls;
};

class MainViewTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        auto &nb = TRVMainNeighbours::shared();
        nb.onRestPwdClick = [this] { ++calls["resetPwd"]; };
        nb.onChangeNameClick = [this] { ++calls["rename"]; };
    }
    void TearDown() override
    {
        delete vc;
        BridgeFixture::TearDown();
    }
    TRVMainViewController *makeView(bool restored)
    {
        TRVLoginManager::sharedManager().setHasToken(restored);
        vc = new TRVMainViewController;
        vc->setAttribute(Qt::WA_DontShowOnScreen);
        vc->resize(900, 600);
        vc->show();
        TestSupport::processEvents();
        vc->updateFlow()->setTransport(std::make_shared<CountingUpdateTransport>(&calls));
        return vc;
    }
    void pageScript(QWidget *pageView, const QString &script, const QString &page)
    {
        auto *c = qobject_cast<TRVWebViewController *>(pageView);
        ASSERT_TRUE(c);
        c->webview()->page()->mainFrame()->setHtml(QStringLiteral("<script>%1</script>").arg(script),
                                                   QUrl(TRVPageAddress::pageUrl(page)));
        TestSupport::processEvents();
    }

    /// How often the main view is in the SDK bridge's meeting-status and live-stream lists and
    /// among the broadcast proxy's targets, with the counts of the messaging hooks.
    QMap<QString, int> memberships() const
    {
        auto count = [this](const std::vector<QObject *> &list) { return int(std::count(list.begin(), list.end(), vc)); };
        QMap<QString, int> m;
        TRVIMManager &im = TRVIMManager::sharedManager();
        if (im.msgDelegateGuard() == vc && vc)
            m["msgDelegate"] = 1;
        if (im.observerCount())
            m["messages"] = im.observerCount();
        TRVSDKHelper &bridge = TRVSDKHelper::sharedHelper();
        m["meetingStatus"] = count(bridge.metStuObservers());
        m["liveStream"] = count(bridge.liveObservers());
        m["proxy"] = count(TRVProxy::sharedInstance().targetArr());
        return m;
    }

    TRVMeetingController *meetingPage() const { return qobject_cast<TRVMeetingController *>(vc->meetVc()); }

    TRVMainViewController *vc = nullptr;
    QMap<QString, int> calls;
};

}  // namespace

TEST_F(MainViewTest, PageTabRequestsSwitchAtOnceAndReloadOnceASecond)
{
    makeView(true);
    pageScript(vc->scheVc(), QStringLiteral("var n=0; function updateSchedule(){n++}"), QStringLiteral("schedule"));
    // The meeting page loaded (no service here: a page left in failure would load again at its
    // next showing, whatever the tab requests' guard).
    pageScript(vc->meetVc(), QString(), QStringLiteral("meeting"));
    QSignalSpy meetingLoads(meetingPage()->webview()->page(), &QWebPage::loadStarted);

    vc->handNotifi(QStringLiteral("s"), 2);
    EXPECT_EQ(vc->currentIndex(), 2);
    vc->handNotifi(TRVPageAddress::pageUrl(QStringLiteral("meeting")), 0);
    EXPECT_EQ(vc->currentIndex(), 0);
    EXPECT_TRUE(vc->tabButton(0)->isChecked());
    EXPECT_EQ(qobject_cast<TRVWebViewController *>(vc->scheVc())->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("n")).toInt(), 1);
    EXPECT_EQ(meetingLoads.size(), 0);  // within the second: switched, not reloaded
    TestSupport::scheduler().advance(1000);
    EXPECT_FALSE(vc->isNotifi());
    vc->handNotifi(TRVPageAddress::pageUrl(QStringLiteral("meeting")), 0);
    EXPECT_EQ(meetingLoads.size(), 1);

    // The pages' own requests go the same way.
    TestSupport::scheduler().advance(1000);
    meetingPage()->JumpToSchedule(QStringLiteral("x"));
    EXPECT_EQ(vc->currentIndex(), 2);
}

TEST_F(MainViewTest, TabStates)
{
    makeView(true);
    struct Case { int index; int checked; };
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{4, -1}, Case{-1, -1}, Case{1, 1}}) {
        vc->updateButtonState(c.index);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vc->tabButton(i)->isChecked(), i == c.checked) << c.index << " tab " << i;
    }
}

TEST_F(MainViewTest, MessagingOfflineIndicatorAndHub)
{
    makeView(true);
    auto &center = NotificationCenter::defaultCenter();
    center.post(QStringLiteral("mainVcHideHub"));
    EXPECT_FALSE(vc->hasHub());
    center.post(QStringLiteral("TRVIMStatus"), nullptr, {{QStringLiteral("type"), 2}});
    EXPECT_TRUE(vc->imOffBtn()->isVisible());
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(vc->imOffBtn(), &enter);
    ASSERT_TRUE(vc->imOffView());
    EXPECT_TRUE(vc->imOffView()->isVisible());
    QCoreApplication::sendEvent(vc->imOffBtn(), &leave);
    EXPECT_FALSE(vc->imOffView()->isVisible());
    center.post(QStringLiteral("TRVIMStatus"), nullptr, {{QStringLiteral("type"), 1}});
    EXPECT_FALSE(vc->imOffBtn()->isVisible());

    // Registrations outlive hiding the window (its close button only hides it).
    int kickouts = 0;
    center.addObserver(QStringLiteral("Close_whenKickout"), [&](const Notification &) { ++kickouts; });
    vc->hide();
    EXPECT_EQ(kickouts, 1);
    vc->show();
    center.post(QStringLiteral("mainVcShowHub"));
    ASSERT_TRUE(vc->hasHub());
    EXPECT_TRUE(vc->hub()->isVisible());
    EXPECT_TRUE(qobject_cast<TRVCustomHub *>(vc->hub()));  // the sign-in kit's overlay
    EXPECT_EQ(vc->hub()->geometry(), vc->rect());
    center.post(QStringLiteral("mainVcHideHub"));
    EXPECT_FALSE(vc->hub()->isVisible());
}

TEST_F(MainViewTest, ObserverListsJoinedOncePerPath)
{
    makeView(false);  // interactive sign-in: the set-up joins
    EXPECT_EQ(memberships(), (QMap<QString, int>{{"meetingStatus", 1}, {"liveStream", 1}, {"msgDelegate", 1}, {"messages", 3}, {"proxy", 1}}));
    // The proxy reaches the view by name.
    EXPECT_TRUE(TRVProxy::answers(vc, TRVProxyMessage::stopMeeting));
    EXPECT_TRUE(TRVProxy::answers(vc, TRVProxyMessage::mrwRegistrationWindowShow));
    vc->initInfo();
    EXPECT_EQ(memberships().value("meetingStatus"), 1);
    delete vc;
    vc = nullptr;
    EXPECT_TRUE(TRVSDKHelper::sharedHelper().metStuObservers().empty());  // dropped with the view

    makeView(true);  // restored session: only after the SDK sign-in
    EXPECT_EQ(memberships().value("meetingStatus"), 0);
    EXPECT_EQ(memberships().value("proxy"), 1);
    vc->initInfo();
    vc->initInfo();
    EXPECT_EQ(memberships().value("meetingStatus"), 1);
    EXPECT_EQ(memberships().value("liveStream"), 1);
    EXPECT_EQ(memberships().value("msgDelegate"), 1);
}

TEST_F(MainViewTest, ManagementAddressOpensOnlyWhenHttps)
{
    makeView(true);
    // The address is fetched ahead; here it never arrives (no service), so set it as it would be.
    struct Case { const char *url; bool opens; };
    for (const Case c : {Case{"https://127.0.0.1:1/manage", true}, Case{"http://127.0.0.1/manage", false},
                         Case{"file:///etc/passwd", false}}) {
        opened.clear();
        vc->setManagebgUrl(QString::fromLatin1(c.url));
        vc->onBackgroundHandler();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
    }
}

TEST_F(MainViewTest, AccountMenuToggleAndGuards)
{
    makeView(true);
    TRVMainPopovers *p = vc->popovers();
    p->onIconClick(vc->iconView());
    ASSERT_TRUE(p->myPopover());
    EXPECT_TRUE(p->myPopover()->isVisible());
    p->onIconClick(vc->iconView());
    EXPECT_FALSE(p->myPopover() && p->myPopover()->isVisible());
    p->onIconClick(vc->iconView());
    ASSERT_TRUE(p->accountVc());
    TRVAccountInfoController *account = p->accountVc();
    // Sign-out presents its confirmation over the main view (account/TRVAccountInfoController).
    const auto logoutAlerts = [this] { return vc->findChildren<QWidget *>(QStringLiteral("logoutAlert")).size(); };
    account->choose(0);
    account->choose(0);
    EXPECT_EQ(logoutAlerts(), 1);
    account->choose(7);  // unknown: nothing, never a sign-out
    EXPECT_EQ(logoutAlerts(), 1);
    TestSupport::scheduler().advance(1000);
    account->choose(0);
    EXPECT_EQ(logoutAlerts(), 2);

    TestSupport::scheduler().advance(1000);
    m_user->IsPersonal = false;
    account->choose(3);
    EXPECT_EQ(calls.value("rename"), 0);
    account->choose(1);  // the rename did not set the guard
    EXPECT_EQ(calls.value("resetPwd"), 1);
}

TEST_F(MainViewTest, SettingsMenuGuardsBothButtonsForTwoSeconds)
{
    makeView(true);
    TRVMainPopovers *p = vc->popovers();
    p->onSettingClick(vc->settingButton());
    ASSERT_TRUE(p->settingVc());
    p->settingVc()->onClick(6, nullptr);
    QPointer<QWidget> detection = TRVSDKHelper::sharedHelper().detectionWC();  // the menu opens it directly
    EXPECT_TRUE(detection);
    delete detection.data();
    EXPECT_TRUE(p->isAltering());
    p->onIconClick(vc->iconView());
    EXPECT_FALSE(p->myPopover() && p->myPopover()->isVisible());  // blocked
    TestSupport::scheduler().advance(2000);
    EXPECT_FALSE(p->isAltering());

    p->onSettingClick(vc->settingButton());
    TRVSettingTabViewController *menu = p->settingVc();
    menu->onClick(7, nullptr);  // nothing selected, still guarded
    EXPECT_TRUE(p->isAltering());
    menu->onClick(1, nullptr);
    EXPECT_EQ(calls.value("update"), 0);
    TestSupport::scheduler().advance(2000);
    menu->onClick(1, nullptr);
    EXPECT_EQ(calls.value("update"), 1);
}

TEST_F(MainViewTest, MeetingSettingsOpenTheSDKsWindowWithItsComponents)
{
    SdkStandIn sdk;
    makeView(true);
    VexoSDKGeneralSetting *general = sdk.sdk.getSettingService()->getGeneralSetting();
    auto settingsWindows = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->inherits("VexoSDKUI::KQSettingWindow") && w->isVisible();
        return n;
    };
    for (bool virtualBackgrounds : {true, false}) {
        sdk.driver.setSupportVirtualBG(virtualBackgrounds);
        vc->popovers()->onSettingClick(vc->settingButton());
        ASSERT_TRUE(vc->popovers()->settingVc());
        vc->popovers()->settingVc()->onClick(0, nullptr);
        struct Case { int component; bool hidden; };
        for (const Case c : {Case{0, true}, Case{9, false}, Case{1, true}, Case{8, true}, Case{7, false}, Case{5, !virtualBackgrounds}})
            EXPECT_EQ(general->isSettingComponentHidden(c.component), c.hidden) << c.component << " " << virtualBackgrounds;
        EXPECT_EQ(settingsWindows(), 1);  // the SDK's own window, once
        EXPECT_FALSE(vc->popovers()->myPopover() && vc->popovers()->myPopover()->isVisible());
        TestSupport::scheduler().advance(TRVMainPopovers::kSettingsGuardMs);
    }
}

TEST_F(MainViewTest, UpdateMarkerAndClickOutside)
{
    makeView(true);
    TRVMainPopovers *p = vc->popovers();
    for (bool newVersion : {false, true}) {
        vc->updateFlow()->setBadges(newVersion);
        p->closePopover();
        p->onSettingClick(vc->settingButton());
        ASSERT_TRUE(p->settingVc());
        EXPECT_EQ(p->settingVc()->updateImage()->isVisibleTo(p->settingVc()), newVersion);
    }
    ASSERT_TRUE(p->myPopover()->isVisible());
    p->keyDown(vc->mapToGlobal(QPoint(400, 400)));
    EXPECT_FALSE(p->myPopover() && p->myPopover()->isVisible());
}

TEST_F(MainViewTest, FeedbackAlertClosesOnThePagesRequest)
{
    makeView(true);
    TRVMainPopovers *p = vc->popovers();
    p->onOption();
    ASSERT_TRUE(p->alertVc());
    QPointer<QWidget> alert = p->alertVc();
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);  // faded in over the main view
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->parentWidget(), vc);
    EXPECT_EQ(p->alertVc()->trvtitle(), qtTrId("Feedback"));
    p->onOption();  // one at a time
    EXPECT_EQ(p->alertVc(), alert.data());
    NotificationCenter::defaultCenter().post(QStringLiteral("closeFeedBack_Notification"), nullptr, {{QStringLiteral("text"), QStringLiteral("x")}});
    EXPECT_FALSE(p->alertVc());
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);  // faded out, then deleted
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alert);

    // Its close button clears it too, and a new one can open.
    p->onOption();
    ASSERT_TRUE(p->alertVc());
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
    alert = p->alertVc();
    p->alertVc()->onCloseClick(p->alertVc()->closeButton());
    EXPECT_FALSE(p->alertVc());
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alert);
    p->onOption();
    EXPECT_TRUE(p->alertVc());
}

TEST_F(MainViewTest, AboutBoxShowsVersionHotlineAndLinks)
{
    TRVAboutUs::registerNibView();
    Bundle::mainBundle().setLanguage("en");
    makeView(true);
    TRVMainPopovers *p = vc->popovers();
    p->onAboutUs();
    auto *alert = vc->findChild<TRVBaseAlertController *>(QStringLiteral("aboutUsAlert"));
    ASSERT_TRUE(alert);
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->trvtitle(), QStringLiteral("About"));
    auto *about = alert->findChild<TRVAboutUs *>();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->versionLabel()->text(), QStringLiteral("Version V") + TRVDevice::fetchVersion());
    EXPECT_EQ(about->hotlineLbl()->text(), qtTrId("CallUs"));
    EXPECT_TRUE(about->TelTextF()->text().contains(QStringLiteral("400-881-0000")));
    EXPECT_EQ(about->privacyLbl(), about->privacyLbl());  // built once

    // Layout: caption 30 from the left, numbers 4 to its right and centred on it, links above.
    EXPECT_EQ(about->hotlineLbl()->x(), 30);
    EXPECT_EQ(about->hotlineLbl()->geometry().bottom() + 1, TRVAboutUs::kHeight - 50);
    EXPECT_EQ(about->TelTextF()->x(), about->hotlineLbl()->geometry().right() + 1 + 4);
    EXPECT_EQ(about->privacyLbl()->x(), 28);
    EXPECT_EQ(about->privacyLbl()->geometry().bottom() + 1, about->TelTextF()->y() - 8);

    const QString base = TRVLoginManager::sharedManager().configInfoModel()->app;
    ASSERT_FALSE(base.isEmpty());
    EXPECT_EQ(TRVAboutUs::privacyAddress(), base + QStringLiteral("/agreement/privacy.html"));
    EXPECT_EQ(TRVAboutUs::termsAddress(), base + QStringLiteral("/agreement/terms.html"));
    EXPECT_TRUE(about->privacyLbl()->text().contains(TRVAboutUs::privacyAddress().toHtmlEscaped()));

    // Only web addresses open.
    TestSupport::DesktopOpens opens;
    EXPECT_TRUE(TRVAboutUs::openLink(TRVAboutUs::termsAddress()));
    for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "/agreement/terms.html", ""})
        EXPECT_FALSE(TRVAboutUs::openLink(QString::fromLatin1(refused))) << refused;
    ASSERT_EQ(opens.urls.size(), 1);
    EXPECT_EQ(opens.urls[0].toString(), TRVAboutUs::termsAddress());

    // The numbers are drawn in the theme blue.
    const QImage img = TestSupport::renderAndLoad(about, QStringLiteral("about_box"));
    ASSERT_FALSE(img.isNull());
    const QRect tel = about->TelTextF()->geometry();
    bool blue = false;
    for (int x = tel.left(); x <= tel.right() && !blue; ++x)
        for (int y = tel.top(); y <= tel.bottom() && !blue; ++y)
            blue = TestSupport::pixelIs(img, QPoint(x, y), QColor(0x03, 0x5B, 0xED), 60);
    EXPECT_TRUE(blue);
}

TEST(VirtualBackgrounds, OnlyTheThreeFoldersAndNoLinkFollowed)
{
    const QString base = TestSupport::homeDir() + QStringLiteral("/appsupport");
    const QString outside = TestSupport::homeDir() + QStringLiteral("/precious");
    QDir().mkpath(outside);
    QFile(outside + QStringLiteral("/keep.png")).open(QIODevice::WriteOnly);
    const QString narel = base + QStringLiteral("/NaRel/data/VirtualBkgnd_Custom");
    QDir().mkpath(narel);
    QFile(narel + QStringLiteral("/bg.png")).open(QIODevice::WriteOnly);
    QFile::link(outside, narel + QStringLiteral("/link"));  // a link inside: removed, not entered
    const QString other = base + QStringLiteral("/NaRel/data/Other");
    QDir().mkpath(other);
    // A linked folder on the way: skipped entirely.
    const QString hansData = base + QStringLiteral("/") + QStringLiteral("泰沃会议");
    QDir().mkpath(hansData);
    QFile::link(outside, hansData + QStringLiteral("/data"));

    TRVMainPopovers::clearVirtualBackground(base);
    EXPECT_FALSE(QFileInfo::exists(narel));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.png")));
    TRVMainPopovers::clearVirtualBackground(base + QStringLiteral("/missing"));  // nothing there: nothing happens
}

TEST_F(MainViewTest, QualityTimerToastsOncePerPoorTick)
{
    TestSupport::ButtonMainWindow mainWindow(QSize(600, 400), QStringLiteral("main"), TestSupport::ButtonMainWindow::Role::ApplicationMain);
    makeView(true);
    VexoSDKDriver driver;
    // In a meeting (the quality is the meeting's).
    VexoSDK &sdk = VexoSDK::sharedSDK();
    sdk.initSDK(false);
    ASSERT_EQ(sdk.getAuthService()->sdkAuth(QStringLiteral("DevAppKeyTalvorineStandIn00000000000"),
                                            QStringLiteral("DevAppSecretTalvorineStandIn00000000")), VexoSDKError_Success);
    TestSupport::scheduler().advance(1000);
    ASSERT_EQ(sdk.getAuthService()->login(QStringLiteral("ann@example.com"), QStringLiteral("im-token"), false), VexoSDKError_Success);
    TestSupport::scheduler().advance(1000);
    VexoSDKStartMeetingElements el;
    el.meetingNumber = 123456789;
    el.participantId = QStringLiteral("ann@example.com");
    ASSERT_EQ(sdk.getMeetingService()->startMeeting(el), VexoSDKError_Success);
    TestSupport::scheduler().advance(5000);
    ASSERT_EQ(sdk.getMeetingService()->getMeetingStatus(), VexoSDKMeetingStatus_InMeeting);
    auto toasts = [&] { return mainWindow.window.findChildren<CTToast *>().size(); };
    driver.setAllConnectionQuality(3);
    vc->getMeetingQuality();  // a tick at once
    EXPECT_EQ(toasts(), 0);
    EXPECT_TRUE(vc->isQualityTimerRunning());
    driver.setConnectionQuality(2, true, 1);
    driver.setConnectionQuality(1, false, 1);
    TestSupport::scheduler().advance(59999);
    EXPECT_EQ(toasts(), 0);
    TestSupport::scheduler().advance(1);
    EXPECT_EQ(toasts(), 1);  // two poor values, one toast
    vc->stopMeetingQuality();
    TestSupport::scheduler().advance(120000);
    EXPECT_LE(toasts(), 1);
    EXPECT_FALSE(vc->isQualityTimerRunning());
}

TEST_F(MainViewTest, LiveRelayAndTestStreamFromSettings)
{
    SdkStandIn sdk;
    makeView(true);
    vc->initInfo();
    QList<int> statuses;
    vc->popovers()->onLiveBlock([&](int s) { statuses << s; });
    vc->onLiveStreamStatusChange(2);
    EXPECT_EQ(statuses, QList<int>{2});
    statuses.clear();
    ASSERT_NO_FATAL_FAILURE(sdk.startAsHost());
    VexoSDKLiveStreamHelper *live = sdk.sdk.getMeetingService()->getLiveStreamHelper();

    vc->popovers()->startLive();  // no test stream configured: nothing starts
    TestSupport::scheduler().advance(2000);
    EXPECT_EQ(live->getLiveStreamStatus(), VexoSDKLiveStreamStatus_None);
    EXPECT_TRUE(statuses.isEmpty());
    QFile f(QStringLiteral(":/Info.json"));
    f.open(QIODevice::ReadOnly);
    QJsonObject info = QJsonDocument::fromJson(f.readAll()).object();
    info.insert(QStringLiteral("LIVE_TEST_STREAM_URL"), QStringLiteral("rtmp://stream.example/live"));
    info.insert(QStringLiteral("LIVE_TEST_STREAM_KEY"), QStringLiteral("key?sign=abc"));
    info.insert(QStringLiteral("LIVE_TEST_BROADCAST_URL"), QStringLiteral("https://watch.example/1"));
    Bundle::mainBundle().setInfoForTesting(info);
    // The stream starts on the SDK; its statuses come back through the bridge's list to the block.
    vc->popovers()->startLive();
    TestSupport::scheduler().advance(2000);
    EXPECT_EQ(live->getLiveStreamStatus(), VexoSDKLiveStreamStatus_InProgress);
    EXPECT_EQ(statuses, (QList<int>{VexoSDKLiveStreamStatus_Connecting, VexoSDKLiveStreamStatus_InProgress}));
    vc->popovers()->stopLive();
    TestSupport::scheduler().advance(0);
    EXPECT_EQ(live->getLiveStreamStatus(), VexoSDKLiveStreamStatus_Ended);
    EXPECT_EQ(statuses.value(2), int(VexoSDKLiveStreamStatus_Ended));
}

// Before the pages module is loaded the main window shows its frame, its tabs and a loading
// state; AppDelegate's hop after the first window loads the module and the pages take the place
// of the loading state. What asked for pages meanwhile (a link's check, the feedback page) waits
// and runs once.
TEST_F(MainViewTest, PagesArriveWhenTheModuleIsLoadedAfterTheFirstWindow)
{
    TRVPageModule &module = TRVPageModule::shared();
    module.unloadForTesting(false);
    makeView(false);  // interactive sign-in: its link check is due at once
    EXPECT_FALSE(vc->hasPages());
    EXPECT_FALSE(vc->meetVc());
    ASSERT_TRUE(vc->pagesState());
    EXPECT_TRUE(vc->pagesState()->isVisible());
    EXPECT_EQ(vc->pagesState()->text(), qtTrId("TR_Loading..."));
    EXPECT_TRUE(vc->loading()->isVisible());  // the link check waits for the pages

    // The frame works meanwhile: a tab chosen now is the one shown later.
    vc->tabButton(2)->click();
    EXPECT_EQ(vc->currentIndex(), 2);
    EXPECT_TRUE(vc->tabButton(2)->isChecked());
    // A page request cannot come yet; a stray one switches the tab and reloads nothing.
    vc->handNotifi(QStringLiteral("x"), 1);
    EXPECT_EQ(vc->currentIndex(), 1);
    vc->tabButton(2)->click();
    // The feedback page asked for twice: it opens once the module is there, once.
    vc->popovers()->onOption();
    vc->popovers()->onOption();
    EXPECT_FALSE(vc->popovers()->alertVc());

    // The start-up's hop after the first window (no window factory here: only the hop matters).
    AppDelegate::shared().applicationDidFinishLaunching();
    EXPECT_FALSE(vc->hasPages());  // not within the call: on the next turn
    TestSupport::scheduler().advance(0);
    ASSERT_TRUE(module.isReady());
    ASSERT_TRUE(vc->hasPages());
    EXPECT_FALSE(vc->pagesState());
    EXPECT_EQ(vc->currentIndex(), 2);
    EXPECT_TRUE(qobject_cast<TRVScheduleController *>(vc->scheVc()));
    EXPECT_TRUE(vc->scheVc()->isVisible());
    EXPECT_FALSE(vc->loading()->isVisible());  // the waiting link check ran
    ASSERT_TRUE(vc->popovers()->alertVc());
    QPointer<QWidget> alert = vc->popovers()->alertVc();
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
    EXPECT_EQ(vc->findChildren<TRVBaseAlertController *>().size(), 1);
    // The pages' own requests work from now on.
    meetingPage()->JumpToSchedule(QStringLiteral("x"));
    EXPECT_EQ(vc->currentIndex(), 2);
}

TEST_F(MainViewTest, AModuleThatCannotBeLoadedIsShownInTheWindow)
{
    TRVPageModule &module = TRVPageModule::shared();
    module.unloadForTesting(true);
    makeView(true);
    vc->popovers()->onOption();
    EXPECT_FALSE(module.load(QStringLiteral("/nonexistent/libtalvorine-pages.so")));
    EXPECT_FALSE(vc->hasPages());
    ASSERT_TRUE(vc->pagesState());
    EXPECT_EQ(vc->pagesState()->text(), qtTrId("The pages could not be loaded. Please reinstall the application."));
    EXPECT_FALSE(vc->loading()->isVisible());
    EXPECT_FALSE(vc->popovers()->alertVc());  // refused with a message, nothing half-made
    // The frame goes on working.
    vc->tabButton(3)->click();
    EXPECT_EQ(vc->currentIndex(), 3);
    vc->handNotifi(QStringLiteral("x"), 0);
    NotificationCenter::defaultCenter().post(QStringLiteral("updateUrl_error"));
    vc->popovers()->onOption();
    EXPECT_FALSE(vc->popovers()->alertVc());
}

// The contacts page takes no calls while hidden: it is built at its first showing, whichever way
// its tab is first shown, once, in its place among the tabs; the other pages are there from the
// start (they take the messaging commands' page calls while hidden).
TEST_F(MainViewTest, ContactsPageIsBuiltAtItsFirstShowingInItsPlace)
{
    struct Case
    {
        const char *name;
        bool beforeModule;  // the tab is chosen while the pages module is not loaded yet
        std::function<void(TRVMainViewController *)> show;
    };
    const Case cases[] = {
        {"tab click", false, [](TRVMainViewController *v) { v->tabButton(1)->click(); }},
        {"page request", false, [](TRVMainViewController *v) { v->handNotifi(TRVPageAddress::pageUrl(QStringLiteral("contact")), 1); }},
        {"tab chosen before the module", true, [](TRVMainViewController *v) { v->tabButton(1)->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRVPageModule &module = TRVPageModule::shared();
        if (c.beforeModule)
            module.unloadForTesting(false);
        makeView(true);
        if (!c.beforeModule) {
            ASSERT_TRUE(vc->hasPages());
            EXPECT_TRUE(vc->meetVc() && vc->scheVc() && vc->fileVc());
            EXPECT_FALSE(vc->commuVc()) << "built before it was shown";
            EXPECT_TRUE(vc->meetVc()->isVisible());
        }
        c.show(vc);
        if (c.beforeModule) {
            EXPECT_FALSE(vc->commuVc());
            ASSERT_TRUE(module.load());
            TestSupport::processEvents();
        }
        auto *contacts = qobject_cast<TRVCommuniController *>(vc->commuVc());
        ASSERT_TRUE(contacts);
        EXPECT_TRUE(contacts->isVisible());
        EXPECT_EQ(vc->currentIndex(), 1);
        EXPECT_TRUE(vc->tabButton(1)->isChecked());
        EXPECT_EQ(contacts->webview()->page()->mainFrame()->requestedUrl(), QUrl(TRVPageAddress::pageUrl(QStringLiteral("contact"))));
        EXPECT_FALSE(vc->findChild<QWidget *>(QStringLiteral("contactsStandIn"))) << "the stand-in stays";
        // Every tab still shows its own page, and the contacts page is built once.
        const std::pair<int, QWidget *> tabs[] = {{2, vc->scheVc()}, {3, vc->fileVc()}, {0, vc->meetVc()}, {1, contacts}};
        for (const auto &[index, page] : tabs) {
            vc->tabButton(index)->click();
            EXPECT_TRUE(page->isVisible()) << "tab " << index;
            EXPECT_EQ(vc->currentIndex(), index);
        }
        EXPECT_EQ(vc->commuVc(), contacts);
        EXPECT_EQ(vc->findChildren<TRVCommuniController *>().size(), 1);
        delete std::exchange(vc, nullptr);
        TestSupport::scheduler().advance(2000);  // the reload guard of the page requests
        TestSupport::processEvents();
    }
}
