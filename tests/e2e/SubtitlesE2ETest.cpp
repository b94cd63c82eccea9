// Subtitles and transcription against devservice: a line stream's transcript exported by the
// transcription panel (written through the save dialog's path), and each fault of the export's
// request (error status, malformed reply, dropped connection, delay past the time-out, an error
// reply): a toast (the service's own for an error reply), no file, no hang. In a meeting of the
// SDK stand-in: the host role moving away takes the panel's bar with it, the owner's transcribed
// meeting ends with the end notice, and the host's subtitle switch on the control page shows the
// strip over the meeting view, which then shows the lines the service pushes (and none once the
// switch is off again).

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVMainViewController.h"
#include "main/TRVWindowContoller.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "subtitles/ZhuanxieEndView.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "core/TRVMessageMeeting.h"
#include "core/ToastSink.h"
#include "messaging/TRVIMManager.h"
#include "platform/TlsTrust.h"
#include "subtitles/SubtitleText.h"
#include "subtitles/SubtitlesListView.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKWindowHooks.h"
#include "subtitles/SubtitlesView.h"
#include "uikit/CTToast.h"
#include "uikit/TRVMainWindow.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QWebFrame>
#include <QWebView>

#include <gtest/gtest.h>

namespace {

class SubtitlesE2E : public DevserviceFixture
{
protected:
    QWidget mainWindow;
    std::shared_ptr<TRVMessageMeeting> meeting = std::make_shared<TRVMessageMeeting>();
    QStringList dialogs;
    QString chosen;

    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
        control(QStringLiteral("fault"), {});
        mainWindow.resize(800, 600);
        mainWindow.show();
        TRVMainWindow::setMainWindow(&mainWindow);
        meeting->setMeetingId(QStringLiteral("e2e-sub-1"));
        TRVSDKHelper::sharedHelper().setMeetingInfo(meeting);
        ZhuanXieView::saveDialog() = [this](QWidget *, const QString &name, std::function<void(const QString &)> done) {
            dialogs << name;
            done(chosen);
        };
    }
    void TearDown() override
    {
        ZhuanXieView::saveDialog() = nullptr;
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
        TRVMainWindow::setMainWindow(nullptr);
        DevserviceFixture::TearDown();
    }
    int toasts() const { return mainWindow.findChildren<CTToast *>().size(); }

    /// A call of the messaging channel itself (what the messaging page does), outside the client.
    QJsonObject channel(const QString &path, const QList<QPair<QString, QString>> &fields, bool get)
    {
        static QNetworkAccessManager nam;
        QUrl url(API::domain() + path);
        QUrlQuery form;
        form.setQueryItems(fields);
        if (get)
            url.setQuery(form);
        QNetworkRequest request(url);
        request.setSslConfiguration(TlsTrust::clientConfiguration());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = get ? nam.get(request) : nam.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(30000) && finished.isEmpty())
            ADD_FAILURE() << path.toStdString() << ": no reply";
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }
    /// A messaging-channel session of the demo account (its password as the client derives it).
    QString imSession()
    {
        const QString password =
            QString::fromLatin1(QCryptographicHash::hash("10000177", QCryptographicHash::Md5).toHex()).left(20);
        return channel(QStringLiteral("/im/login"), {{QStringLiteral("IMId"), Demo::kMobile}, {QStringLiteral("imToken"), password}},
                       false)
            .value(QStringLiteral("Session"))
            .toString();
    }
    /// What the messaging page does with the channel: polls `session` and hands each message to
    /// the intake until `wanted` messages that `counts` picks have come (or 20 s passed); other
    /// messages of the account may share the queue. Returns how many were counted.
    int deliver(const QString &session, int wanted, const std::function<bool(const QJsonObject &)> &counts)
    {
        int received = 0;
        QElapsedTimer clock;
        clock.start();
        while (received < wanted && clock.elapsed() < 20000) {
            const QJsonArray items = channel(QStringLiteral("/im/poll"), {{QStringLiteral("Session"), session}}, true)
                                         .value(QStringLiteral("Items"))
                                         .toArray();
            for (const QJsonValue &v : items) {
                if (v.toObject().value(QStringLiteral("Kind")).toString() != QLatin1String("message"))
                    continue;
                const QString text = v.toObject().value(QStringLiteral("Text")).toString();
                TRVIMManager::sharedManager().onIMReceiveMessages(text);
                received += counts(QJsonDocument::fromJson(text.toUtf8()).object());
            }
        }
        return received;
    }
    static bool isLine(const QJsonObject &o) { return o.value(QStringLiteral("IsSubtitleInfo")).toBool(); }
};

// Lines pushed at 50 a second reach the intake through the messaging channel and land in the
// strip and the panel's list in the order spoken.
TEST_F(SubtitlesE2E, LinesAtFiftyASecondReachTheStripAndThePanelInOrder)
{
    meeting->SubtitleAndSummary.OpenSubtitle = true;
    meeting->SubtitleAndSummary.OpenSummary = true;
    TRVIMManager &im = TRVIMManager::sharedManager();
    im.setMeetingSource([] { return 3u; }, [this] { return meeting; });
    SubtitlesView strip(QRect(0, 0, 800, 100), nullptr, nullptr);
    strip.show();
    ZhuanXieView panel;
    panel.fangdaHandler();

    const QString session = imSession();
    ASSERT_FALSE(session.isEmpty());
    constexpr int kLines = 99;  // 33 sentences of two partials and a final, Ann and Bob in turn
    control(QStringLiteral("im/push"), {{QStringLiteral("lines"), kLines}, {QStringLiteral("MeetingId"), QStringLiteral("e2e-sub-1")},
                                        {QStringLiteral("rate"), 50}, {QStringLiteral("numbered"), QStringLiteral("true")}});
    ASSERT_EQ(deliver(session, kLines, isLine), kLines);
    TestSupport::scheduler().advance(SubtitleFrameGate::kFrameMs);
    ASSERT_EQ(meeting->subTitlesArr.size(), kLines / 3);
    ASSERT_EQ(meeting->summaryArr.size(), kLines / 3);
    for (int i = 0; i < kLines / 3; ++i) {
        EXPECT_TRUE(meeting->subTitlesArr[i].Msg.startsWith(QStringLiteral("%1:2 ").arg(i))) << i;
        EXPECT_EQ(meeting->subTitlesArr[i].IsPGS, QStringLiteral("0"));
        EXPECT_EQ(meeting->subTitlesArr[i].UserName, i % 2 ? QStringLiteral("Bob") : QStringLiteral("Ann"));
    }
    EXPECT_EQ(strip.textView()->toPlainText(), meeting->subTitlesArr.last().Msg);
    EXPECT_EQ(panel.tableView()->rowCount(), kLines / 3);
    EXPECT_EQ(panel.smallView()->textView()->toPlainText(), meeting->summaryArr.last().Msg);
    EXPECT_TRUE(meeting->isZhuanxie);
    im.setMeetingSource({}, {});
}

TEST_F(SubtitlesE2E, ExportWritesTheTranscriptAndEveryFaultShowsAToast)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    chosen = dir.filePath(QStringLiteral("transcript.txt"));
    // Nine lines, three sentences: three finals make the transcript once they are delivered (the
    // transcript holds what was spoken so far, not the lines still waiting).
    control(QStringLiteral("im/push"), {{QStringLiteral("lines"), 9}, {QStringLiteral("MeetingId"), QStringLiteral("e2e-sub-1")},
                                        {QStringLiteral("rate"), 1000}, {QStringLiteral("numbered"), QStringLiteral("true")}});
    const QString session = imSession();
    ASSERT_FALSE(session.isEmpty());
    ASSERT_EQ(deliver(session, 9, isLine), 9);
    ZhuanXieView panel;
    panel.daochuHandler();
    ASSERT_TRUE(spinUntil([&] {
        TestSupport::scheduler().runPending();
        return QFile::exists(chosen);
    }, kWaitMs));
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("Ann: 0:2 ")));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("Bob: 1:2 ")));
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("Ann: 2:2 ")));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].endsWith(QLatin1String(".txt")));
    EXPECT_EQ(toasts(), 0);
    f.close();
    QFile::remove(chosen);

    for (const char *kind : {"error", "malformed", "drop", "delay"}) {
        SCOPED_TRACE(kind);
        dialogs.clear();
        qDeleteAll(mainWindow.findChildren<CTToast *>());
        control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("Summary/GetInMeetingSummary")},
                                          {QStringLiteral("kind"), QString::fromLatin1(kind)},
                                          {QStringLiteral("ms"), 3000},
                                          {QStringLiteral("status"), 503}});
        panel.daochuHandler();
        if (QByteArray(kind) == "delay") {
            TestSupport::processEvents();
            TestSupport::scheduler().advance(30000);  // past the request's time-out
        }
        EXPECT_TRUE(spinUntil([&] {
            TestSupport::scheduler().runPending();
            return toasts() > 0;
        }, kWaitMs));
        EXPECT_TRUE(dialogs.isEmpty());
        EXPECT_FALSE(QFile::exists(chosen));
    }

    // An error reply: the service's toast only (no second one from the panel), no file.
    control(QStringLiteral("fault"), {});
    qDeleteAll(mainWindow.findChildren<CTToast *>());
    const int shown = ToastSink::shownMessages().size();
    meeting->setMeetingId(QString());  // "MeetingId" "": devservice refuses with 1001
    panel.daochuHandler();
    EXPECT_TRUE(spinUntil([&] {
        TestSupport::scheduler().runPending();
        return ToastSink::shownMessages().size() > shown;
    }, kWaitMs));
    EXPECT_EQ(ToastSink::shownMessages().last(), QStringLiteral("MeetingId is required"));
    EXPECT_EQ(toasts(), 0);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(QFile::exists(chosen));
}

/// A meeting of the SDK stand-in, started by its owner (the signed-in user) as host, with the main
/// view watching its status.
class SubtitlesMeetingE2E : public SubtitlesE2E
{
protected:
    std::unique_ptr<VexoSDKDriver> driver;
    TRVMainViewController *vc = nullptr;

    void SetUp() override
    {
        SubtitlesE2E::SetUp();
        if (setUpStopped())
            return;
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
        TRVLoginManager::sharedManager().setUserInfo(demoUser());
        driver = std::make_unique<VexoSDKDriver>();
        VexoSDK::sharedSDK().initSDK(false);
        vc = new TRVMainViewController;
        vc->resize(900, 600);
        vc->show();
    }
    void TearDown() override
    {
        delete vc;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("zhuanxieEndWin"))
                delete w;
        SubtitlesE2E::TearDown();
    }
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 50) {
            TestSupport::scheduler().advance(50);
            TestSupport::processEvents();
        }
    }
    void startAsHost(bool transcription)
    {
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        if (!VexoSDK::sharedSDK().getAuthService()->isLoggedIn()) {
            ASSERT_EQ(sdkSignIn(), 0);
        }
        const quint32 n = QRandomGenerator::global()->bounded(10000000u);
        TRVMessageMeeting m;
        m.Action = 1;
        m.OwnerId = Demo::kUserId;
        m.setMeetingId(QStringLiteral("e2e-sub-meeting-%1").arg(n));
        m.setMeetingNo(QString::number(760000000u + n));
        m.SubtitleAndSummary.OpenSummary = transcription;
        helper.startMeetingWithInfo(m);
        ASSERT_TRUE(spinUntil([&] {
            run(100);
            return meetingStatus() == 3u;
        }, kWaitMs)) << "the meeting did not start";
        ASSERT_TRUE(TRVSDKHelper::myselfIsHost());
        ASSERT_TRUE(helper.meetingInfo());
        // A host who joins with the switches on closes them a second later; the service then tells
        // every messaging session of the account (Action 41). That close is let happen now, before
        // a test opens its own session, so that its switch-off is not delivered later at random.
        run(1100);
        ASSERT_TRUE(spinUntil([] {
            QCoreApplication::processEvents();
            return requestsEnded(QStringLiteral("closeSubtitleAndSummary"));
        }, kWaitMs));
    }
    QWidget *endNotice() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("zhuanxieEndWin") && w->isVisible())
                return w;
        return nullptr;
    }
};

// The host opens the control page (what the meeting window's Invite button opens) and switches
// subtitles on: the page tells the service, which pushes the switch (Action 41) on the messaging
// channel, and shows the strip over the SDK's meeting view; the lines the service then pushes reach
// the strip. Switched off, the next lines are not kept.
TEST_F(SubtitlesMeetingE2E, TheControlPagesSubtitleSwitchBringsPushedLinesToTheStrip)
{
    TRVSDKWindowHooks::install();  // as the start-up does: the SDK window's views are captured
    ASSERT_NO_FATAL_FAILURE(startAsHost(false));
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    const QString meetingId = meeting->MeetingId();
    // At status 3 the client asked for the meeting's subtitle group: the page's switches act on it.
    ASSERT_TRUE(spinUntil([&] {
        run(50);
        return controlJson(QStringLiteral("meetings"), {}, true).value(QStringLiteral("subtitleMeeting")).toString() == meetingId;
    }, kWaitMs));
    const QString session = imSession();
    ASSERT_FALSE(session.isEmpty());
    // Counted are the switches (Action 41) or the lines.
    enum Kind { Switch, Lines };
    auto deliver = [&](int messages, Kind kind) {
        return SubtitlesE2E::deliver(session, messages, [kind](const QJsonObject &o) {
            return kind == Lines ? isLine(o) : o.value(QStringLiteral("Action")).toInt() == 41;
        });
    };

    auto *controlWindow = new TRVWindowContoller;
    controlWindow->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TRVWindowContoller> window(controlWindow);
    controlWindow->controlShow();
    QWebView *page = controlWindow->webview();
    auto js = [&](const QString &script) { return page->page()->mainFrame()->evaluateJavaScript(script); };
    ASSERT_TRUE(waitFor([&] { return js(QStringLiteral("window.subtitleMeeting")).toString() == meetingId; }))
        << js(QStringLiteral("document.body && document.body.innerText")).toString().toStdString();
    EXPECT_FALSE(js(QStringLiteral("document.getElementById('subtitles').checked")).toBool());

    js(QStringLiteral("document.getElementById('subtitles').click()"));
    QWidget *meetingView = TRVSDKHelper::sharedHelper().confMainView();
    ASSERT_NE(meetingView, nullptr);
    SubtitlesView *strip = nullptr;
    ASSERT_TRUE(waitFor([&] {
        strip = meetingView->findChild<SubtitlesView *>();
        return strip && strip->isVisible();
    })) << js(QStringLiteral("controlLog.join(' ')")).toString().toStdString();
    EXPECT_TRUE(js(QStringLiteral("controlLog.join(' ')")).toString().contains(QStringLiteral("meeting/subtitleSettings=0")));
    ASSERT_EQ(deliver(1, Switch), 1);
    EXPECT_TRUE(meeting->SubtitleAndSummary.OpenSubtitle);
    EXPECT_FALSE(meeting->SubtitleAndSummary.OpenSummary);

    // Nine lines, three sentences (Ann, Bob, Ann): the strip shows the last one.
    control(QStringLiteral("im/push"), {{QStringLiteral("lines"), 9}, {QStringLiteral("MeetingId"), meetingId}, {QStringLiteral("rate"), 1000},
                                        {QStringLiteral("numbered"), QStringLiteral("true")}});
    ASSERT_EQ(deliver(9, Lines), 9);
    run(SubtitleFrameGate::kFrameMs + 50);
    ASSERT_EQ(meeting->subTitlesArr.size(), 3);
    EXPECT_TRUE(meeting->subTitlesArr.last().Msg.startsWith(QLatin1String("2:2 ")));
    EXPECT_EQ(strip->textView()->toPlainText(), meeting->subTitlesArr.last().Msg);
    EXPECT_EQ(strip->userNameLbl()->text(), SubtitleText::nameLine(meeting->subTitlesArr.last()));
    EXPECT_TRUE(strip->userNameLbl()->text().startsWith(QLatin1String("Ann ")));
    EXPECT_TRUE(meeting->summaryArr.isEmpty());

    // Off again: the service pushes it and later lines are not kept.
    js(QStringLiteral("document.getElementById('subtitles').click()"));
    ASSERT_TRUE(waitFor([&] { return js(QStringLiteral("controlLog.join(' ')")).toString().count(QStringLiteral("meeting/subtitleSettings=0")) == 2; }));
    ASSERT_EQ(deliver(1, Switch), 1);
    EXPECT_FALSE(meeting->SubtitleAndSummary.OpenSubtitle);
    control(QStringLiteral("im/push"), {{QStringLiteral("lines"), 3}, {QStringLiteral("MeetingId"), meetingId}, {QStringLiteral("rate"), 1000}});
    ASSERT_EQ(deliver(3, Lines), 3);
    run(SubtitleFrameGate::kFrameMs + 50);
    EXPECT_EQ(meeting->subTitlesArr.size(), 3);

    if (window)
        window->close();
    driver->endMeetingByHost();
    run(500);
}

// The host role moves to another participant: the panel's bar goes and its list reaches down to 15
// above the bottom.
TEST_F(SubtitlesMeetingE2E, AHostChangeMovesTheBar)
{
    ASSERT_NO_FATAL_FAILURE(startAsHost(true));
    ZhuanXieView *panel = new ZhuanXieView;
    KQWindow window(panel);
    window.setFixedSize(ZhuanXieView::kWidth, ZhuanXieView::kHeight);
    window.runNormal();
    panel->fangdaHandler();
    EXPECT_FALSE(panel->bottomView()->isHidden());
    EXPECT_EQ(panel->tableView()->geometry().bottom() + 1, ZhuanXieView::kLargeHeight - 57);

    ASSERT_TRUE(driver->takeHost(driver->addParticipant(QStringLiteral("Bob"))));
    ASSERT_TRUE(spinUntil([&] {
        run(100);
        return !TRVSDKHelper::myselfIsHost();
    }, kWaitMs));
    EXPECT_TRUE(panel->bottomView()->isHidden());
    EXPECT_EQ(panel->tableView()->geometry().bottom() + 1, ZhuanXieView::kLargeHeight - 15);
    driver->endMeetingByHost();
    run(500);
}

// The owner's meeting ends: the end notice shows when it was transcribed (a transcription line came
// through the messaging channel), not otherwise.
TEST_F(SubtitlesMeetingE2E, TheOwnersTranscribedMeetingEndsWithTheNotice)
{
    for (bool transcribed : {true, false}) {
        SCOPED_TRACE(transcribed ? "transcribed" : "not transcribed");
        ASSERT_NO_FATAL_FAILURE(startAsHost(transcribed));
        const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
        if (transcribed) {
            const QString session = imSession();
            ASSERT_FALSE(session.isEmpty());
            control(QStringLiteral("im/push"), {{QStringLiteral("lines"), 3}, {QStringLiteral("MeetingId"), meeting->MeetingId()},
                                                {QStringLiteral("rate"), 1000}});
            ASSERT_EQ(deliver(session, 3, isLine), 3);
        }
        EXPECT_EQ(meeting->isZhuanxie, transcribed);
        EXPECT_EQ(endNotice(), nullptr);
        ASSERT_TRUE(driver->endMeetingByHost());
        run(500);
        QWidget *notice = endNotice();
        EXPECT_EQ(notice != nullptr, transcribed);
        if (notice) {
            auto *view = qobject_cast<ZhuanxieEndView *>(static_cast<KQWindow *>(notice)->alertContentView());
            ASSERT_NE(view, nullptr);
            view->closeWindow();
            TestSupport::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(endNotice(), nullptr);
        }
        run(3000);  // the record's clean-up after the end
    }
}

}  // namespace
