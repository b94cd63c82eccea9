// End-to-end checks against the devservice started by the CTest fixture "devservice"
// (scripts/devservice-fixture.sh); TRV_E2E_DATA names its data folder.

#include "DevserviceFixture.h"
#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/TRVGetConfig.h"
#include "platform/Bundle.h"
#include "platform/TlsTrust.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The outcome of one raw request as finish() collects it; `finished` false means no finished
// signal came within kWaitMs and the reply was aborted.
struct HttpResult
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // Stays 0 when the reply carries no HTTP status, as after a failed TLS handshake.
    int status = 0;
    QByteArray body;
    // Filled from the reply's sslErrors signal; a refused certificate under VerifyPeer leaves
    // entries here.
    QList<QSslError> sslErrors;

    // A body that is not a JSON object gives an empty object, so later value() lookups compare
    // against an undefined value.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Sends raw requests on a network manager of its own, outside the client's HTTP stack, so each
// check sees the TLS outcome and the reply exactly as devservice sent them.
class DevserviceTest : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        // Runs after the fixture's set-up because these tests wait on replies in real time through
        // QSignalSpy, with no virtual-time steps.
        TestSupport::useRealTime();
    }

    /// The service API address as the client forms it.
    static QUrl apiUrl(const QString &endpoint) { return QUrl(API::base() + QLatin1Char('/') + endpoint); }
    // The control API sits under the domain root rather than under API::base(), for example the
    // domain followed by "/__control/reset".
    static QUrl controlUrl(const QString &path) { return QUrl(API::domain() + QStringLiteral("/__control/") + path); }

    /// A form-encoded POST with the client's request headers; `ssl` empty = Qt's defaults.
    HttpResult post(const QUrl &url, const QList<QPair<QString, QString>> &fields, const std::optional<QSslConfiguration> &ssl)
    {
        QNetworkRequest request(url);
        // With std::nullopt the request keeps Qt's default TLS configuration, which lacks
        // devservice's CA; the refusal test relies on this.
        if (ssl)
            request.setSslConfiguration(*ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("User-Agent", "Narel/1.0.0 (Linux;test)");
        request.setRawHeader("AppId", "93550772");
        request.setRawHeader("Lang", "en-US");
        request.setRawHeader("RID", "1700000000000_e2e");
        QUrlQuery form;
        form.setQueryItems(fields);
        // An empty field list posts an empty body.
        return finish(m_manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    }

    // Blocks for up to kWaitMs, then copies out everything the checks need before the reply is
    // released.
    HttpResult finish(QNetworkReply *reply)
    {
        HttpResult result;
        // Connected before the wait so that errors raised during the handshake are recorded;
        // `result` outlives the wait it is filled in.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&result](const QList<QSslError> &errors) { result.sslErrors += errors; });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // wait() returns false on time-out; the count also accepts a finished signal the spy has
        // already recorded.
        result.finished = finished.wait(kWaitMs) || finished.count() > 0;
        // Aborting ends a reply still in flight, so the error and body read next belong to a
        // finished request.
        if (!result.finished)
            reply->abort();
        result.error = reply->error();
        result.errorText = reply->errorString();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        reply->deleteLater();
        return result;
    }

    QNetworkAccessManager m_manager;
};

TEST_F(DevserviceTest, GetConfigOverVerifiedHttps)
{
    // The client's configuration comes from devservice's info file, key included.
    const TRVConfigInfoModel config = TRVGetConfig::returnModel();
    // The configuration points the client at the local devservice, not at a remote host.
    EXPECT_TRUE(config.capi.startsWith(QLatin1String("https://127.0.0.1:"))) << config.capi.toStdString();
    EXPECT_TRUE(config.envKey1.startsWith(QLatin1String("-----BEGIN PUBLIC KEY-----")));
    EXPECT_TRUE(TRVGetConfig::isUsablePublicKey(config.envKey1));
    // Without devservice's CA among the extra certificates, verification below could not succeed.
    ASSERT_FALSE(TlsTrust::extraCaCertificates().isEmpty()) << TlsTrust::extraCaError().toStdString();

    const QSslConfiguration ssl = TlsTrust::clientConfiguration();
    ASSERT_EQ(ssl.peerVerifyMode(), QSslSocket::VerifyPeer);
    const HttpResult r = post(apiUrl(QStringLiteral("config/getConfig")), {{QStringLiteral("Lang"), QStringLiteral("en-US")}}, ssl);
    ASSERT_TRUE(r.finished) << "no reply within " << kWaitMs << " ms";
    ASSERT_EQ(r.error, QNetworkReply::NoError) << r.errorText.toStdString();
    // No SSL errors together with VerifyPeer shows the certificate chain was verified against the
    // loaded CA.
    EXPECT_TRUE(r.sslErrors.isEmpty());
    EXPECT_EQ(r.status, 200);
    const QJsonObject body = r.json();
    EXPECT_EQ(body.value(QStringLiteral("Code")), QJsonValue(0)) << r.body.toStdString();
    const QJsonObject data = body.value(QStringLiteral("Data")).toObject();
    for (const char *key : {"WebIM", "EnableTrace", "TraceInterval", "FraudDetect", "EnableReportIp"})
        EXPECT_TRUE(data.contains(QLatin1String(key))) << key;
}

// Checks that verification is really enforced: a request that lacks devservice's CA must fail the
// handshake and get no body.
TEST_F(DevserviceTest, WithoutItsCaTheServiceIsRefused)
{
    const HttpResult r = post(apiUrl(QStringLiteral("config/getConfig")), {}, std::nullopt);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.error, QNetworkReply::SslHandshakeFailedError) << r.errorText.toStdString();
    EXPECT_FALSE(r.sslErrors.isEmpty());
    EXPECT_TRUE(r.body.isEmpty());

    // The same holds when the client's own trust has no extra CA.
    Bundle::mainBundle().setInfoForTesting(QJsonObject{});
    // With the info dictionary emptied, the client's configuration carries no extra CA and is
    // refused in the same way.
    const HttpResult r2 = post(apiUrl(QStringLiteral("config/getConfig")), {}, TlsTrust::clientConfiguration());
    EXPECT_EQ(r2.error, QNetworkReply::SslHandshakeFailedError) << r2.errorText.toStdString();
}

TEST_F(DevserviceTest, ControlResetRestoresTheStartState)
{
    const QSslConfiguration ssl = TlsTrust::clientConfiguration();
    // Reads the FraudDetect switch from a fresh configuration reply each time it is called.
    auto fraudDetect = [&] {
        const HttpResult r = post(apiUrl(QStringLiteral("config/getConfig")), {}, ssl);
        EXPECT_EQ(r.error, QNetworkReply::NoError) << r.errorText.toStdString();
        return r.json().value(QStringLiteral("Data")).toObject().value(QStringLiteral("FraudDetect"));
    };
    const QJsonValue start = fraudDetect();
    ASSERT_TRUE(start.isDouble());

    // The control API overrides the switch, and the next configuration reply must carry the new
    // value, 3.
    const HttpResult set = post(controlUrl(QStringLiteral("config")), {{QStringLiteral("FraudDetect"), QStringLiteral("3")}}, ssl);
    ASSERT_EQ(set.status, 200) << set.errorText.toStdString();
    EXPECT_EQ(fraudDetect(), QJsonValue(3));

    const HttpResult reset = post(controlUrl(QStringLiteral("reset")), {}, ssl);
    ASSERT_EQ(reset.status, 200) << reset.errorText.toStdString();
    EXPECT_EQ(reset.json().value(QStringLiteral("ok")), QJsonValue(true));
    // After the reset the switch is back to the value read before the change.
    EXPECT_EQ(fraudDetect(), start);
}

// A test that leaves the shared service changed (switches taken out of the configuration reply, a
// fault pending) does not reach the next one: the fixture's set-up puts the service back first.
// (Before, the configuration reply of a test that ran after such a test lacked "WebIM".)
TEST_F(DevserviceTest, WhatATestLeavesChangedIsBackAtTheStartForTheNext)
{
    const QSslConfiguration ssl = TlsTrust::clientConfiguration();
    // Empty values take these switches out of the configuration reply.
    const HttpResult clear = post(controlUrl(QStringLiteral("config")),
                                  {{QStringLiteral("WebIM"), QString()}, {QStringLiteral("EnableReportIp"), QString()}}, ssl);
    ASSERT_EQ(clear.status, 200) << clear.errorText.toStdString();
    // Leaves an error fault pending on the configuration endpoint.
    const HttpResult fault = post(controlUrl(QStringLiteral("fault")),
                                  {{QStringLiteral("path"), QStringLiteral("config/getConfig")}, {QStringLiteral("kind"), QStringLiteral("error")}}, ssl);
    ASSERT_EQ(fault.status, 200) << fault.errorText.toStdString();

    resetService();  // what the next test's set-up does
    // An ASSERT inside resetService() returns only from that helper, so its fatal failure is
    // checked here.
    ASSERT_FALSE(HasFatalFailure());
    const HttpResult r = post(apiUrl(QStringLiteral("config/getConfig")), {}, ssl);
    ASSERT_EQ(r.error, QNetworkReply::NoError) << r.errorText.toStdString();
    // Code 0 shows that the reset also cleared the pending fault.
    EXPECT_EQ(r.json().value(QStringLiteral("Code")), QJsonValue(0)) << r.body.toStdString();
    const QJsonObject data = r.json().value(QStringLiteral("Data")).toObject();
    for (const char *key : {"WebIM", "EnableReportIp"})
        EXPECT_TRUE(data.contains(QLatin1String(key))) << key;
}

}  // namespace
