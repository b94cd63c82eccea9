#pragma once
// Base of the e2e tests: points the client at the devservice that the CTest fixture started
// (TRV_E2E_DATA names its data folder). Without it (a test binary run by hand) the test is
// skipped. Subclasses call DevserviceFixture::SetUp() first and return when it skipped or failed.

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/TRVGetConfig.h"
#include "core/TRVSessionManager.h"
#include "platform/Bundle.h"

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

    /// A call of devservice's control API ("/__control/<path>"), POST with `fields` or GET; its
    /// reply, or an invalid value after a recorded failure. Works in real and virtual time (due
    /// virtual tasks run while it waits); needs the configuration read.
    QVariant control(const QString &path, const QVariantMap &fields, bool get = false)
    {
        const QUrl url(TRVGetConfig::returnModel().domain + QStringLiteral("/__control/") + path);
        auto m = TRVSessionManager::create();
        bool done = false;
        QVariant out;
        auto ok = [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &r) { done = true; out = r; };
        auto bad = [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
            done = true;
            ADD_FAILURE() << "control " << path.toStdString() << ": " << e.description.toStdString();
        };
        if (get)
            m->GET(url, ok, bad);
        else
            m->POST(url, fields, ok, bad);
        EXPECT_TRUE(spinUntil(
            [&] {
                TestSupport::scheduler().runPending();
                return done;
            },
            10000));
        return out;
    }

    QString m_data;
    QString m_info;
};
