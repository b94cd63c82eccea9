// Subtitles and transcription against devservice: a line stream's transcript exported by the
// transcription panel (written through the save dialog's path), and each fault of the export's
// request (error status, malformed reply, dropped connection, delay past the time-out, an error
// reply): a toast (the service's own for an error reply), no file, no hang.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/TRVGetConfig.h"
#include "core/TRVMessageMeeting.h"
#include "core/ToastSink.h"
#include "messaging/TRVIMManager.h"
#include "platform/TlsTrust.h"
#include "subtitles/SubtitleText.h"
#include "subtitles/SubtitlesListView.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitlesView.h"
#include "uikit/CTToast.h"
#include "uikit/TRVMainWindow.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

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
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        TRVGetConfig::readConfig();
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

    const QString password =
        QString::fromLatin1(QCryptographicHash::hash("10000177", QCryptographicHash::Md5).toHex()).left(20);
    const QString session = channel(QStringLiteral("/im/login"), {{QStringLiteral("IMId"), QStringLiteral("13800000001")},
                                                                  {QStringLiteral("imToken"), password}}, false)
                                .value(QStringLiteral("Session")).toString();
    ASSERT_FALSE(session.isEmpty());
    constexpr int kLines = 99;  // 33 sentences of two partials and a final, Ann and Bob in turn
    control(QStringLiteral("im/push"), {{QStringLiteral("lines"), kLines}, {QStringLiteral("MeetingId"), QStringLiteral("e2e-sub-1")},
                                        {QStringLiteral("rate"), 50}});
    int received = 0;
    QElapsedTimer clock;
    clock.start();
    while (received < kLines && clock.elapsed() < 20000) {
        const QJsonArray items = channel(QStringLiteral("/im/poll"), {{QStringLiteral("Session"), session}}, true)
                                     .value(QStringLiteral("Items")).toArray();
        for (const QJsonValue &v : items) {
            if (v.toObject().value(QStringLiteral("Kind")).toString() != QLatin1String("message"))
                continue;
            im.onIMReceiveMessages(v.toObject().value(QStringLiteral("Text")).toString());
            ++received;
        }
    }
    ASSERT_EQ(received, kLines);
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
    // Nine lines, three sentences: three finals make the transcript.
    control(QStringLiteral("im/push"), {{QStringLiteral("lines"), 9}, {QStringLiteral("MeetingId"), QStringLiteral("e2e-sub-1")},
                                        {QStringLiteral("rate"), 1000}, {QStringLiteral("IMId"), QStringLiteral("e2e-nobody")}});
    ZhuanXieView panel;
    panel.daochuHandler();
    ASSERT_TRUE(spinUntil([&] {
        TestSupport::scheduler().runPending();
        return QFile::exists(chosen);
    }));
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
        }));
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
    }));
    EXPECT_EQ(ToastSink::shownMessages().last(), QStringLiteral("MeetingId is required"));
    EXPECT_EQ(toasts(), 0);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(QFile::exists(chosen));
}

}  // namespace
