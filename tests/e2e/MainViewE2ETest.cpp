// The main view against devservice: the meeting page with its bridge, the management address
// fetched and opened, the IP report's 3042 signing out; pictures of the main window on the
// meeting page, both menus and the feedback alert.

#include "../core/LoginSupport.h"
#include "DesktopOpens.h"
#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVBridgePage.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVMainViewController.h"
#include "settings/TRVUpdateFlow.h"
#include "main/TRVMenuControllers.h"
#include "main/TRVPageAddress.h"
#include "main/TRVWebViewController.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebView>

#include "platform/TlsTrust.h"

namespace {

class MainViewE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TestSupport::useRealTime();
        TRVGetConfig::readConfig();
        control(QStringLiteral("/__control/reset"));
        restoreDemoSession();
        // The session signs out through its SDK port: a double that counts.
        TRVLoginManager::sharedManager().setSdkPort(sdkPort);
        desktop = std::make_unique<TestSupport::DesktopOpens>();
        TRVBridgePage::setAlertPresenter([](const QString &) {});
    }
    void TearDown() override
    {
        if (!setUpStopped())
            control(QStringLiteral("/__control/reset"));
        delete vc;
        desktop.reset();
        DevserviceFixture::TearDown();
    }
    /// POSTs a control request to devservice (form fields).
    void control(const QString &path, const QUrlQuery &fields = QUrlQuery())
    {
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(TRVPageAddress::pageBase()).resolved(QUrl(path)));
        TlsTrust::apply(req);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply *reply = nam.post(req, fields.toString(QUrl::FullyEncoded).toUtf8());
        spinUntil([&] { return reply->isFinished(); }, 10000);
        reply->deleteLater();
    }
    void makeView()
    {
        vc = new TRVMainViewController;
        vc->resize(1000, 660);
        vc->show();
    }
    bool meetingPageReady()
    {
        return spinUntil([&] {
            return qobject_cast<TRVWebViewController *>(vc->meetVc())->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.pageInfo && pageInfo.hasApp")).toBool();
        }, 15000);
    }

    TRVMainViewController *vc = nullptr;
    std::unique_ptr<TestSupport::DesktopOpens> desktop;
    std::shared_ptr<LoginTest::FakeSdk> sdkPort = std::make_shared<LoginTest::FakeSdk>();
};

}  // namespace

TEST_F(MainViewE2E, MeetingPageAndPictures)
{
    if (setUpStopped())
        return;
    makeView();
    ASSERT_TRUE(meetingPageReady());
    spinUntil([] { return false; }, 1200);  // the loading picture goes after a second
    const QImage main(TestSupport::renderToPng(vc, QStringLiteral("main_window_meeting")));
    ASSERT_FALSE(main.isNull());
    // Top bar white, the page's blue header below it.
    EXPECT_EQ(main.pixelColor(500, 20), QColor(Qt::white));
    EXPECT_EQ(main.pixelColor(500, 70), QColor(0x2f, 0x6b, 0xff));

    TRVMainPopovers *p = vc->popovers();
    p->onIconClick(vc->iconView());
    ASSERT_TRUE(p->myPopover());
    const QImage account(TestSupport::renderToPng(p->myPopover(), QStringLiteral("account_popover")));
    EXPECT_EQ(account.pixelColor(2, 2), QColor(Qt::white));
    p->closePopover();
    vc->updateFlow()->setBadges(true);
    p->onSettingClick(vc->settingButton());
    ASSERT_TRUE(p->settingVc());
    const QImage settings(TestSupport::renderToPng(p->myPopover(), QStringLiteral("settings_popover")));
    EXPECT_EQ(settings.pixelColor(2, 2), QColor(Qt::white));
    const QPoint marker = p->settingVc()->updateImage()->mapTo(p->myPopover(), QPoint(4, 4));
    EXPECT_EQ(settings.pixelColor(marker), QColor(0xf0, 0x41, 0x34));
    p->closePopover();

    p->onOption();
    ASSERT_TRUE(p->alertVc());
    auto *web = p->alertVc()->findChild<QWebView *>();
    ASSERT_TRUE(web);
    ASSERT_TRUE(spinUntil([&] { return web->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.pageInfo && pageInfo.hasApp")).toBool(); }, 15000));
    ASSERT_TRUE(spinUntil([&] { return p->alertVc()->isVisible(); }, 5000));  // faded in over the main view
    const QImage feedback(TestSupport::renderToPng(p->alertVc(), QStringLiteral("feedback_alert")));
    ASSERT_FALSE(feedback.isNull());
    // The alert's white panel with the page's blue header inside it.
    EXPECT_EQ(feedback.pixelColor(web->mapTo(p->alertVc(), QPoint(20, -20))), QColor(Qt::white));
    EXPECT_EQ(feedback.pixelColor(web->mapTo(p->alertVc(), QPoint(20, 20))), QColor(0x2f, 0x6b, 0xff));
    // The page closes itself through its bridge.
    web->page()->mainFrame()->evaluateJavaScript(QStringLiteral("app.closeFeedBack('done')"));
    EXPECT_FALSE(p->alertVc());
}

TEST_F(MainViewE2E, ManagementAddressIsFetchedThenKept)
{
    if (setUpStopped())
        return;
    makeView();
    ASSERT_TRUE(spinUntil([&] { return !vc->managebgUrl().isEmpty(); }, 15000));  // fetched ahead
    EXPECT_TRUE(vc->managebgUrl().endsWith(QLatin1String("/h5/win/create_live")));
    vc->setManagebgUrl(QString());
    vc->onBackgroundHandler();  // pressed before it arrived: requested, then opened
    ASSERT_TRUE(spinUntil([&] { return desktop->urls.size() == 1; }, 15000));
    vc->onBackgroundHandler();  // kept: opened without a request
    EXPECT_EQ(desktop->urls.size(), 2);
    EXPECT_EQ(desktop->urls.value(1), QUrl(vc->managebgUrl()));
}

TEST_F(MainViewE2E, IpReportCode3042SignsOutKeepingTheFlag)
{
    if (setUpStopped())
        return;
    control(QStringLiteral("/__control/config"), QUrlQuery(QStringLiteral("EnableReportIp=true")));
    control(QStringLiteral("/__control/ipReport"), QUrlQuery(QStringLiteral("code=3042")));
    HostStorage::setHasLogined(true);
    makeView();
    // The session's sign-out (1 s later) signs the SDK out and keeps the signed-in flag.
    ASSERT_TRUE(spinUntil([&] { return sdkPort->logouts == 1; }, 15000));
    EXPECT_TRUE(HostStorage::hasLogined());
    EXPECT_TRUE(TRVLoginManager::sharedManager().EnableReportIp());
    EXPECT_FALSE(HostStorage::fetchLoginError().isEmpty());
}
