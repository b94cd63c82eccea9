// The control window and the AI assistant against devservice's pages and the SDK stand-in: the
// control page lists the meeting's participants, its buttons act on them through the bridge and
// the participant events redraw it; the window closes at the meeting's end. The AI assistant's
// address comes from the service (each fault kind: nothing loads, nothing hangs), its file links
// land in Downloads under free names and its Close button dismisses it. Pictures of both.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/ToastSink.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVAIAssistantController.h"
#include "main/TRVBridgePage.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVPageAddress.h"
#include "main/TRVWindowContoller.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "sdkbridge/TRVSDKHelper.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

#include <gtest/gtest.h>

namespace {

class ControlPagesE2E : public DevserviceFixture
{
protected:
    std::unique_ptr<VexoSDKDriver> driverPtr;
    std::shared_ptr<TRVUserInfo> user = std::make_shared<TRVUserInfo>();

    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
        controlJson(QStringLiteral("reset"));
        user->UserId = Demo::kUserId;
        user->Email = Demo::kEmail;
        user->setToken(kToken);
        TRVLoginManager::sharedManager().setUserInfo(user);
        TRVBridgePage::setAlertPresenter([](const QString &) {});
        driverPtr = std::make_unique<VexoSDKDriver>();
        VexoSDK::sharedSDK().initSDK(false);
    }
    void TearDown() override
    {
        TRVSDKHelper::sharedHelper().setAIAssistantURL(QString());
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        DevserviceFixture::TearDown();
    }
    void startMeeting()
    {
        ASSERT_EQ(sdkSignIn(user->Email), 0);
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        TRVMessageMeeting m;
        m.Action = 1;
        m.setMeetingId(QStringLiteral("control-e2e"));
        m.setMeetingNo(QString::number(780000000u + QRandomGenerator::global()->bounded(1000000u)));
        helper.startMeetingWithInfo(m);
        run(1500);
        ASSERT_EQ(meetingStatus(), 3u);
    }
    static QVariant js(QWebView *v, const QString &s) { return v->page()->mainFrame()->evaluateJavaScript(s); }
    VexoSDKUserInfoPtr sdkUser(unsigned int id)
    {
        return VexoSDK::sharedSDK().getMeetingService()->getMeetingActionController()->getUserByUserID(id);
    }
};

/// Pixels of a PNG at widget coordinates.
struct Picture
{
    QImage img;
    qreal dpr = 1;
    Picture(const QString &path, int widgetWidth) : img(path) { dpr = img.isNull() ? 1 : qreal(img.width()) / widgetWidth; }
    QColor at(int x, int y) const { return QColor(img.pixel(int(x * dpr), int(y * dpr))); }
};

}  // namespace

TEST_F(ControlPagesE2E, TheControlPageListsTheMeetingAndActsOnItsParticipants)
{
    if (setUpStopped())
        return;
    startMeeting();
    if (HasFatalFailure())
        return;
    VexoSDKDriver &driver = *driverPtr;
    const unsigned int ann = driver.addParticipant(QStringLiteral("Ann"));
    const unsigned int room = driver.addParticipant(QStringLiteral("HD_Room 4"));
    run(300);

    auto *w = new TRVWindowContoller;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TRVWindowContoller> window(w);
    w->controlShow();
    QWebView *v = w->webview();
    ASSERT_TRUE(waitFor([&] { return js(v, QStringLiteral("window.participantCount")).toInt() == 3; }))
        << js(v, QStringLiteral("document.body && document.body.innerText")).toString().toStdString();
    EXPECT_TRUE(w->hasCopyButton());
    EXPECT_TRUE(js(v, QStringLiteral("document.getElementById('u-%1').innerText").arg(room)).toString().contains(QStringLiteral("Room 4@")));

    // A row's button, then the bar's.
    js(v, QStringLiteral("document.querySelector('#u-%1 .op-MuteAudio').click()").arg(ann));
    EXPECT_TRUE(sdkUser(ann)->isAudioMuted());
    js(v, QStringLiteral("document.querySelector('#u-%1 .op-SpotlightVideo').click()").arg(ann));
    EXPECT_TRUE(sdkUser(ann)->isSpotlighted());
    js(v, QStringLiteral("document.getElementById('unmuteAll').click()"));
    EXPECT_FALSE(sdkUser(ann)->isAudioMuted());
    js(v, QStringLiteral("document.getElementById('lock').click()"));
    EXPECT_TRUE(TRVSDKHelper::sharedHelper().isMeetingLocked());
    js(v, QStringLiteral("document.getElementById('unlock').click()"));
    EXPECT_FALSE(TRVSDKHelper::sharedHelper().isMeetingLocked());
    const QString log = js(v, QStringLiteral("controlLog.join('\\n')")).toString();
    EXPECT_TRUE(log.contains(QStringLiteral("MuteAudio(%1)=1").arg(ann))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("LockMeeting=1"))) << log.toStdString();

    // A participant joins: the page hears it a second later and draws them.
    driver.addParticipant(QStringLiteral("Bob"));
    run(1200);
    ASSERT_TRUE(waitFor([&] { return js(v, QStringLiteral("window.participantCount")).toInt() == 4; }));
    EXPECT_TRUE(js(v, QStringLiteral("controlLog.join(' ')")).toString().contains(QStringLiteral("\"Type\":1")));
    driver.addWaitingRoomUser(QStringLiteral("Wendy"));
    run(1200);
    ASSERT_TRUE(waitFor([&] { return js(v, QStringLiteral("window.waitingCount")).toInt() == 1; }));

    // Picture: the header (title, number, copy button) over the service's page.
    w->resize(TRVWindowContoller::kContentWidth, 520);
    TestSupport::processEvents();
    const QString path = TestSupport::renderToPng(w, QStringLiteral("control_window_e2e"));
    const Picture pic(path, w->width());
    ASSERT_FALSE(pic.img.isNull());
    EXPECT_EQ(pic.at(4, 30), QColor(Qt::white));
    EXPECT_EQ(pic.at(400, TRVWindowContoller::kHeaderHeight + 8), QColor(0x2f, 0x6b, 0xff));  // the page's own header
    int darkTitle = 0;
    for (int x = 250; x < 610; ++x)
        for (int y = 14; y < 40; ++y)
            darkTitle += pic.at(x, y).lightness() < 100;
    EXPECT_GT(darkTitle, 30);

    // The meeting ends: the window closes itself.
    ASSERT_TRUE(driver.endMeetingByHost());
    run(500);
    ASSERT_TRUE(waitFor([&] { return !window || !window->isVisible(); }, 5000));
}

TEST_F(ControlPagesE2E, TheAssistantComesFromTheServiceDownloadsItsFilesAndCloses)
{
    if (setUpStopped())
        return;
    const QDir downloads(Paths::downloadsDir());
    for (const QString &f : downloads.entryList(QDir::Files))
        QFile::remove(downloads.filePath(f));
    QWidget page;
    page.resize(760, 520);
    page.show();
    QPointer<TRVAIAssistantController> ai = new TRVAIAssistantController(&page);
    ASSERT_TRUE(waitFor([&] { return js(ai->webview(), QStringLiteral("window.pageInfo && pageInfo.hasApp")).toBool(); }));
    EXPECT_TRUE(ai->assistantUrl().endsWith(QStringLiteral("/ai/")));
    EXPECT_EQ(js(ai->webview(), QStringLiteral("pageInfo.names.join(',')")).toString(), QStringLiteral("AIClose"));
    const QUrl here = ai->webview()->page()->mainFrame()->url();

    // Two clicks on one link, a folder path, a link without a signature, a nameless link.
    for (const char *id : {"summary", "summary", "folder", "nosig", "noname"})
        js(ai->webview(), QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    const QStringList expected{QStringLiteral("Meeting summary (1).pdf"), QStringLiteral("Meeting summary.pdf"),
                               QStringLiteral("minutes.txt"), QStringLiteral("plain.txt")};
    ASSERT_TRUE(waitFor([&] { return downloads.entryList(QDir::Files, QDir::Name) == expected; }))
        << downloads.entryList(QDir::Files).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFileInfo(downloads.filePath(QStringLiteral("Meeting summary.pdf"))).size(), 2048);
    EXPECT_EQ(ai->webview()->page()->mainFrame()->url(), here);  // the page stayed
    // The completion toast comes 2 s after each download.
    const int before = ToastSink::shownMessages().count(QStringLiteral("Download completed"));
    run(TRVAIAssistantController::kCompletedToastDelayMs + 100);
    EXPECT_EQ(ToastSink::shownMessages().count(QStringLiteral("Download completed")) - before, 4);

    // Picture over its page.
    const QString path = TestSupport::renderToPng(&page, QStringLiteral("ai_assistant_e2e"));
    const Picture pic(path, page.width());
    ASSERT_FALSE(pic.img.isNull());
    EXPECT_EQ(pic.at(300, 10), QColor(0x2f, 0x6b, 0xff));  // the assistant's header at the top

    // Another page of the assistant's origin navigates; Close dismisses it.
    js(ai->webview(), QStringLiteral("document.getElementById('close').click()"));
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !ai;
    }, 5000));
}

TEST_F(ControlPagesE2E, EachFaultOfTheAddressRequestLeavesThePageEmptyWithoutAHang)
{
    if (setUpStopped())
        return;
    const QList<QPair<const char *, QList<QPair<QString, QString>>>> faults = {
        {"error status", {{QStringLiteral("kind"), QStringLiteral("error")}, {QStringLiteral("status"), QStringLiteral("503")}}},
        {"error reply", {{QStringLiteral("kind"), QStringLiteral("error")}, {QStringLiteral("status"), QStringLiteral("200")}}},
        {"malformed reply", {{QStringLiteral("kind"), QStringLiteral("malformed")}}},
        {"dropped connection", {{QStringLiteral("kind"), QStringLiteral("drop")}}},
        {"delay past the time-out", {{QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), QStringLiteral("30000")}}},
    };
    QWidget page;
    page.resize(600, 400);
    for (const auto &f : faults) {
        SCOPED_TRACE(f.first);
        auto fields = f.second;
        fields.append(qMakePair(QStringLiteral("path"), QStringLiteral("user/getAiAssistantUrl")));
        controlJson(QStringLiteral("fault"), fields);
        const int servedBefore = faultsServed(QStringLiteral("user/getaiassistanturl"));
        QPointer<TRVAIAssistantController> ai = new TRVAIAssistantController(&page);
        if (QLatin1String(f.first).startsWith(QLatin1String("delay"))) {
            // The request is out once devservice served its fault (virtual time stands still
            // meanwhile).
            ASSERT_TRUE(waitFor([&] { return faultsServed(QStringLiteral("user/getaiassistanturl")) > servedBefore; }, 20000));
            TestSupport::scheduler().advance(31000);
        }
        // The request ends (no task left in flight) and nothing was loaded.
        ASSERT_TRUE(waitFor([] { return TRVHttpTask::tasksInFlight().isEmpty(); }, 20000));
        EXPECT_TRUE(ai->assistantUrl().isEmpty());
        EXPECT_TRUE(ai->webview()->page()->mainFrame()->url().isEmpty());
        delete ai;
        controlJson(QStringLiteral("fault"));
    }
}
