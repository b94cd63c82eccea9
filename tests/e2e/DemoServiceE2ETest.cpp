// devservice as scripts/run.sh starts it (its own process with --demo on a data folder kept
// between runs), not the CTest fixture's:
//  - the README's subtitle demo: the host's own meeting, Subtitles on the control page (the demo's
//    speakers start), End; the lines stop, and an invitation pushed afterwards rings;
//  - two starts on the same data folder: the second knows the first one's session; --fresh
//    (scripts/run.sh --fresh) forgets it.

#include "MessagingSession.h"

#include "core/TRVMeetingService.h"
#include "core/TRVMessageMeeting.h"
#include "dialogs/EndMeetingView.h"
#include "main/TRVWindowContoller.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebView>

#include <csignal>
#include "TestBuildPaths.h"

namespace {

/// One devservice process with scripts/run.sh's arguments (--demo, a data folder), on a free port.
class DemoService
{
public:
    explicit DemoService(const QString &data) : m_data(data) {}
    ~DemoService() { stop(); }

    /// Starts it (with `extra` arguments) and waits until it wrote its port; false otherwise.
    bool start(const QStringList &extra = {})
    {
        QFile::remove(m_data + QStringLiteral("/port"));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(QStringLiteral(TRV_BINARY_DIR "/devservice"),
                         QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_data, QStringLiteral("--demo")} + extra);
        if (!m_process->waitForStarted(10000))
            return false;
        return spinUntil([&] { return QFile::exists(m_data + QStringLiteral("/port")) || m_process->state() == QProcess::NotRunning; },
                         30000)
               && m_process->state() == QProcess::Running;
    }
    /// Stops it as Ctrl+C does and waits until it ended.
    void stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_output += QString::fromUtf8(m_process->readAll());
    }
    QString output()
    {
        if (m_process)
            m_output += QString::fromUtf8(m_process->readAll());
        return m_output;
    }

private:
    QString m_data;
    std::unique_ptr<QProcess> m_process;
    QString m_output;
};

/// The messaging session against a devservice of its own with --demo (the fixture's has none).
class SubtitleDemoE2E : public MessagingSession
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("TRV_E2E_DATA").isEmpty())
            GTEST_SKIP() << "TRV_E2E_DATA is not set: run through ctest";
        ASSERT_TRUE(dir.isValid());
        service = std::make_unique<DemoService>(dir.path());
        ASSERT_TRUE(service->start()) << service->output().toStdString();
        m_fixtureData = qgetenv("TRV_E2E_DATA");
        qputenv("TRV_E2E_DATA", QFile::encodeName(dir.path()));
        MessagingSession::SetUp();
        qputenv("TRV_E2E_DATA", m_fixtureData);
    }
    void TearDown() override
    {
        if (!m_fixtureData.isEmpty())
            MessagingSession::TearDown();
        if (service)
            service->stop();
    }
    /// The subtitle lines waiting for the demo account.
    int linesPending()
    {
        int n = 0;
        for (const QJsonValue &v : controlJson(QStringLiteral("im/state"), {}, true).value("pending").toObject().value(Demo::kMobile).toArray())
            n += v.toObject().value("Text").toString().contains(QStringLiteral("\"IsSubtitleInfo\":true"));
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<DemoService> service;
    QByteArray m_fixtureData;
};

// The README's demo: Start my meeting, Subtitles on (the demo's speakers talk), End. The meeting's
// lines stop, and an invitation pushed afterwards is queued and rings.
TEST_F(SubtitleDemoE2E, AfterTheSubtitleDemoEndsAnInvitationRings)
{
    if (setUpStopped())
        return;
    ASSERT_NO_FATAL_FAILURE(connectOnline());
    ASSERT_NO_FATAL_FAILURE(startAsHost(1));
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    ASSERT_TRUE(meeting);
    const QString meetingId = meeting->MeetingId();
    ASSERT_TRUE(waitFor([&] {
        run(50);
        return controlJson(QStringLiteral("meetings"), {}, true).value(QStringLiteral("subtitleMeeting")).toString() == meetingId;
    }));

    // Invite in the meeting's toolbar opens the control page; tick Subtitles.
    auto *controlWindow = new TRVWindowContoller;
    controlWindow->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TRVWindowContoller> window(controlWindow);
    controlWindow->controlShow();
    QWebView *page = controlWindow->webview();
    auto js = [&](const QString &script) { return page->page()->mainFrame()->evaluateJavaScript(script); };
    ASSERT_TRUE(waitFor([&] { return js(QStringLiteral("window.subtitleMeeting")).toString() == meetingId; }));
    js(QStringLiteral("document.getElementById('subtitles').click()"));
    ASSERT_TRUE(waitFor([&] { return js(QStringLiteral("controlLog.join(' ')")).toString().contains(QStringLiteral("meeting/subtitleSettings=0")); }))
        << "the service did not answer the switch; the page's log: " << js(QStringLiteral("controlLog.join(' ')")).toString().toStdString();
    // The demo's speakers: half an hour of lines queued, the first ones reach the meeting.
    EXPECT_GT(linesPending(), 1000);
    EXPECT_TRUE(waitFor([&] {
        run(20);
        return !meeting->subTitlesArr.isEmpty();
    }, 20000)) << "no demo line reached the meeting";

    // End (the host's End of the end-meeting window).
    if (window)
        window->close();
    vc->stopMeeting();  // what the meeting window's End asks
    KQWindow *endWindow = vc->endMeetingWin();
    ASSERT_TRUE(endWindow);
    auto *endView = endWindow->findChild<EndMeetingView *>();
    ASSERT_TRUE(endView);
    click(endView->endMeetingBtn());
    ASSERT_TRUE(waitFor([&] {
        run(100);
        return meetingStatus() != 3u;
    })) << "the meeting did not end";
    ASSERT_TRUE(waitFor([&] { return controlJson(QStringLiteral("meetings"), {}, true).value("ended").toArray().contains(meetingId); }));
    EXPECT_EQ(linesPending(), 0) << "the ended meeting's lines are still queued";

    // An invitation now: queued (not skipped behind the lines) and ringing.
    const QJsonObject invite = invitation(QStringLiteral("after-demo-"), 2);
    ASSERT_NO_FATAL_FAILURE(push(invite));
    EXPECT_TRUE(waitFor([&] { return ringing(); })) << "the invitation did not ring";
}

// Two scripts/run.sh starts on one data folder: the second restores the first one's session, the
// account as changed and the name given; "scripts/run.sh --fresh" (devservice --fresh) starts
// afresh.
TEST(DevserviceRestartE2E, TheSecondStartRestoresTheFirstOnesSession)
{
    if (qEnvironmentVariable("TRV_E2E_DATA").isEmpty())
        GTEST_SKIP() << "TRV_E2E_DATA is not set: run through ctest";
    TestSupport::useRealTime();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoService service(dir.path());
    // A request to the running service: the reply's JSON.
    auto call = [&](const QString &path, const QList<QPair<QString, QString>> &fields, bool get = false) {
        QFile portFile(dir.path() + QStringLiteral("/port"));
        EXPECT_TRUE(portFile.open(QIODevice::ReadOnly));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(dir.path() + QStringLiteral("/ca.pem")));
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(QString::fromLatin1(portFile.readAll().trimmed()), path)));
        request.setSslConfiguration(ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QUrlQuery form;
        form.setQueryItems(fields);
        QNetworkAccessManager nam;
        QNetworkReply *reply = get ? nam.get(request) : nam.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(15000) && finished.isEmpty())
            reply->abort();
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return body;
    };
    // The account's time left through the session (-1: the session is refused).
    auto timeLeft = [&](const QString &token) {
        const QJsonObject reply = call(QStringLiteral("/api/meeting/getCanUseTime"), {{QStringLiteral("Token"), token}});
        return reply.value("Code").toInt(-1) == 0 ? reply.value("Data").toInt(-1) : -1;
    };

    ASSERT_TRUE(service.start()) << service.output().toStdString();
    const QString vak = call(QStringLiteral("/__control/vak"), {}).value("vak").toString();
    ASSERT_FALSE(vak.isEmpty());
    ASSERT_EQ(call(QStringLiteral("/api/auth/loginByVak"), {{QStringLiteral("VAK"), vak}, {QStringLiteral("DeviceUUID"), QStringLiteral("e2e-device")}})
                  .value("Code").toInt(-1), 0);
    const QStringList tokens = call(QStringLiteral("/__control/sessions"), {}, true).value("sessions").toObject().keys();
    ASSERT_EQ(tokens.size(), 1);
    const QString token = tokens.first();
    EXPECT_EQ(timeLeft(token), 3600);
    call(QStringLiteral("/__control/account"), {{QStringLiteral("CanUseTime"), QStringLiteral("900")}});
    ASSERT_EQ(call(QStringLiteral("/api/user/changeName"), {{QStringLiteral("Name"), QStringLiteral("Renamed")}, {QStringLiteral("Token"), token}})
                  .value("Code").toInt(-1), 0);
    service.stop();

    ASSERT_TRUE(service.start()) << service.output().toStdString();
    EXPECT_EQ(timeLeft(token), 900) << service.output().toStdString();
    EXPECT_EQ(call(QStringLiteral("/__control/join"), {}, true).value("names").toObject().value(Demo::kUserId).toString(), QStringLiteral("Renamed"));
    EXPECT_TRUE(service.output().contains(QStringLiteral("saved state restored from"))) << service.output().toStdString();
    service.stop();

    ASSERT_TRUE(service.start({QStringLiteral("--fresh")})) << service.output().toStdString();
    EXPECT_EQ(timeLeft(token), -1);
    service.stop();
}

}  // namespace
