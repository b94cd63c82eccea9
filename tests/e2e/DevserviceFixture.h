#pragma once
// Base of the e2e tests: points the client at the devservice that the CTest fixture started
// (TRV_E2E_DATA names its data folder). Without it (a test binary run by hand) the test is
// skipped. Subclasses call DevserviceFixture::SetUp() first and return when it skipped or failed.

#include "DemoAccount.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVSessionManager.h"
#include "core/TRVUserInfo.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "platform/Bundle.h"
#include "platform/TlsTrust.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QThread>
#include <QUrlQuery>
#include <QUuid>

#include <functional>

#include <memory>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

class DevserviceFixture : public ::testing::Test
{
protected:
    /// How long a wait on devservice (a reply, or what follows from one) may take in real time.
    static constexpr int kWaitMs = 15000;
    /// The client's request time-out: a reply held this long fails as a time-out.
    static constexpr qint64 kClientTimeoutMs = 30000;
    /// The message of devservice's injected error reply (Code -10002).
    static inline const QString kInjectedMessage = QStringLiteral("injected error");
    /// The token the tests' signed-in records carry (devservice takes any token it is shown).
    static inline const QString kToken = QStringLiteral("e2e-token");

    void SetUp() override
    {
        m_data = qEnvironmentVariable("TRV_E2E_DATA");
        if (m_data.isEmpty())
            GTEST_SKIP() << "TRV_E2E_DATA is not set: run through ctest, which starts devservice";
        m_info = m_data + QStringLiteral("/info.json");
        ASSERT_TRUE(QFileInfo::exists(m_info)) << "devservice wrote no " << m_info.toStdString();
        // Before the Bundle is first used in this test (singletons are reset between tests).
        qputenv("TALVORINE_INFO", QFile::encodeName(m_info));
        ASSERT_TRUE(Bundle::mainBundle().infoError().isEmpty()) << Bundle::mainBundle().infoError().toStdString();
        // Every test starts from devservice's start state: the one service outlives each test, and
        // a test before this one (in whatever order ctest ran them) may have left switches, faults,
        // accounts or its clock changed.
        resetService();
    }
    void TearDown() override { qunsetenv("TALVORINE_INFO"); }

    /// True when SetUp skipped the test or failed; the subclass's SetUp then stops.
    bool setUpStopped() const { return IsSkipped() || HasFatalFailure(); }

    /// Until `cond` holds or `ms` of real time have passed (devservice answers in real time),
    /// running the virtual tasks that are due at each turn.
    bool waitFor(const std::function<bool()> &cond, int ms = kWaitMs)
    {
        return spinUntil([&] {
            TestSupport::scheduler().runPending();
            return cond();
        }, ms);
    }
    /// Waits for `done` while replies come in; virtual time moves 1 ms per turn (about four times
    /// real time), enough for the SDK stand-in's steps, far below the client's time-outs.
    static bool settle(const std::function<bool()> &done, int realMs = kWaitMs)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > realMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TestSupport::scheduler().advance(1);
            QThread::usleep(200);
        }
        return true;
    }
    /// devservice's demo account as a signed-in user record (the SDK's e-mail, a test token);
    /// a case adds what else it needs before handing it to the login manager.
    static std::shared_ptr<TRVUserInfo> demoUser()
    {
        auto user = std::make_shared<TRVUserInfo>();
        user->UserId = Demo::kUserId;
        user->Email = Demo::kEmail;
        user->UserName = Demo::kUserName;
        user->setToken(kToken);
        return user;
    }
    /// The demo account's session as a start with a stored token restores it, before any reply
    /// of the service adds to it: its id, name and token, handed to the login manager.
    static void restoreDemoSession()
    {
        auto user = std::make_shared<TRVUserInfo>();
        user->UserId = Demo::kUserId;
        user->UserName = Demo::kUserName;
        user->setToken(kToken);
        TRVLoginManager::sharedManager().setUserInfo(user);
        TRVLoginManager::sharedManager().setHasToken(true);
    }
    static void advance(qint64 ms)
    {
        TestSupport::scheduler().advance(ms);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    /// No request to a path ending in `path` is still in flight.
    static bool requestsEnded(const QString &path)
    {
        for (const auto &task : TRVHttpTask::tasksInFlight())
            if (task->currentUrl().path().endsWith(path, Qt::CaseInsensitive))
                return false;
        return true;
    }
    /// Virtual time on in steps of 50 ms, the event loop turned at each (the network served in
    /// between).
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 50) {
            TestSupport::scheduler().advance(50);
            TestSupport::processEvents();
        }
    }

    /// The client in English (the texts the tests compare are the English ones), with devservice's
    /// configuration read.
    static void readConfigInEnglish()
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        TRVGetConfig::readConfig();
    }
    /// Gives this test a keychain service of its own, so that it reads back no record that an
    /// earlier test (or one in another process beside it) stored.
    static void useOwnKeychainService()
    {
        QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
        info.insert("KEYCHAIN_SERVICE", "trv-e2e-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        Bundle::mainBundle().setInfoForTesting(info);
    }

    /// The meeting SDK stand-in's meeting status (3: in a meeting).
    static unsigned int meetingStatus() { return VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(); }
    /// Signs the SDK stand-in in as the client does after its own sign-in: authorised, then the
    /// e-mail sign-in, half a second of virtual time after each. The SDK's answer to the sign-in
    /// (0: accepted).
    int sdkSignIn(const QString &email = Demo::kEmail)
    {
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        helper.authorizeSDK();
        run(500);
        const int refused = helper.sdkLoginWithEmail(email, QStringLiteral("im"), false);
        run(500);
        return refused;
    }

    /// Puts devservice back to its start state ("/__control/reset"). It reads the port and the CA
    /// from the data folder and talks on a network manager of its own, so none of the client's
    /// caches (configuration, TLS trust) is filled before the test sets them up.
    void resetService()
    {
        QFile portFile(m_data + QStringLiteral("/port"));
        ASSERT_TRUE(portFile.open(QIODevice::ReadOnly)) << "devservice wrote no port file in " << m_data.toStdString();
        const int port = portFile.readAll().trimmed().toInt();
        ASSERT_GT(port, 0);
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(m_data + QStringLiteral("/ca.pem"));
        ASSERT_FALSE(ca.isEmpty()) << "no devservice CA in " << m_data.toStdString();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(ca);
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/__control/reset").arg(port)));
        request.setSslConfiguration(ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.post(request, QByteArray());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(kWaitMs) && finished.isEmpty())
            reply->abort();
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        const QString error = reply->errorString();
        const bool ok = reply->error() == QNetworkReply::NoError && body.value(QStringLiteral("ok")) == QJsonValue(true);
        delete reply;
        ASSERT_TRUE(ok) << "devservice reset failed: " << error.toStdString();
    }

    /// A call of devservice's control API ("/__control/<path>"): POST with `fields` as a form, or
    /// GET; the reply's JSON object (empty after a recorded failure). It talks to devservice on a
    /// network manager of its own, outside the client's HTTP stack and the Scheduler, so it works in
    /// real and virtual time alike; needs the configuration read.
    QJsonObject controlJson(const QString &path, const QList<QPair<QString, QString>> &fields = {}, bool get = false)
    {
        if (!m_controlNam)
            m_controlNam = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(QUrl(API::domain() + QStringLiteral("/__control/") + path));
        request.setSslConfiguration(TlsTrust::clientConfiguration());
        QNetworkReply *reply = nullptr;
        if (get) {
            reply = m_controlNam->get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            QUrlQuery form;
            form.setQueryItems(fields);
            reply = m_controlNam->post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        }
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(kWaitMs) && finished.isEmpty())
            ADD_FAILURE() << "control " << path.toStdString() << ": no reply";
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }
    /// How many requests devservice answered with an injected fault of `key` (the fault's path in
    /// lower case, without the leading "/" and "api/"); counted when the request arrives, before
    /// a delay's pause, so it tells that a faulted request is out.
    int faultsServed(const QString &key)
    {
        return controlJson(QStringLiteral("fault"), {}, true).value(QStringLiteral("served")).toObject().value(key).toInt();
    }
    /// The same with the fields as a map; the reply as a variant map.
    QVariant control(const QString &path, const QVariantMap &fields, bool get = false)
    {
        QList<QPair<QString, QString>> pairs;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            pairs.append({it.key(), it.value().toString()});
        return controlJson(path, pairs, get).toVariantMap();
    }

    QString m_data;
    QString m_info;
    std::unique_ptr<QNetworkAccessManager> m_controlNam;
};
