#pragma once
// Base of the e2e tests: points the client at the devservice that the CTest fixture started
// (TRV_E2E_DATA names its data folder). Without it (a test binary run by hand) the test is
// skipped. Subclasses call DevserviceFixture::SetUp() first and return when it skipped or failed.

#include "TestSupport.h"

#include "core/Configuration.h"
#include "platform/Bundle.h"
#include "platform/TlsTrust.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

class DevserviceFixture : public ::testing::Test
{
protected:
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
    }
    void TearDown() override { qunsetenv("TALVORINE_INFO"); }

    /// True when SetUp skipped the test or failed; the subclass's SetUp then stops.
    bool setUpStopped() const { return IsSkipped() || HasFatalFailure(); }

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
        if (!finished.wait(15000) && finished.isEmpty())
            ADD_FAILURE() << "control " << path.toStdString() << ": no reply";
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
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
