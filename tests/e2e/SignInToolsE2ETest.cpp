// The sign-in side tools against devservice: the network detection probes over real HTTPS (plain
// 2xx answers count, faulted ones do not), the public address, and the real-name dialog showing
// the service's QR picture.

#include "DevserviceFixture.h"
#include "ServiceAnswer.h"
#include "TestSupport.h"

#include "account/AuthenticationQRCodeView.h"
#include "platform/Bundle.h"
#include "settings/TRVNetworkDetectionService.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class SignInToolsE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TestSupport::useRealTime();  // the probes measure real requests
        readConfigInEnglish();
        control(QStringLiteral("fault"), {});
    }
    // Reads the service's per-path probe count from the "tools" control; a path never probed has
    // no entry, and toInt() on the missing value gives 0, so the difference taken below still
    // works.
    int hits(const QString &path)
    {
        return controlJson(QStringLiteral("tools"), {}, true).value(QStringLiteral("probeHits")).toObject().value(path).toInt();
    }
};

}  // namespace

TEST_F(SignInToolsE2E, ProbesMeasureFiveRequestsAndLeaveOutFailedOnes)
{
    const auto &probes = TRVNetworkDetectionService::probes();
    // Each pass tells the service to fail the first `faulted` checkhealth requests with 503. Only
    // answered requests should add hits: with 2 faulted, 5 - 2 = 3 hits are expected. When all 5
    // fail, the reported mean must be exactly 0.
    for (int faulted : {0, 2, 5}) {
        SCOPED_TRACE(faulted);
        const TRVNetworkDetectionService::Probe &probe = probes[1];  // "/checkhealth"
        // Hits are counted from this point, so requests made in earlier passes or tests do not
        // change the result.
        const int before = hits(QStringLiteral("/checkhealth"));
        if (faulted)
            control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("checkhealth")}, {QStringLiteral("kind"), QStringLiteral("error")},
                                              {QStringLiteral("status"), 503}, {QStringLiteral("count"), faulted}});
        // Starting at -1 lets spinUntil tell whether the callback has run, since a reported mean
        // is always at least 0.
        double mean = -1;
        TRVNetworkDetectionService::runProbe(probe, [&mean](double m) { mean = m; });
        ASSERT_TRUE(spinUntil([&] { return mean >= 0; }, 60000));
        EXPECT_EQ(hits(QStringLiteral("/checkhealth")) - before, 5 - faulted);
        if (faulted == 5)
            EXPECT_EQ(mean, 0.0);
        else
            EXPECT_GT(mean, 0.0);
    }
    // The CAPI probe posts; the IM probe asks the root.
    for (int i : {3, 4}) {
        // No faults are set for these two probes, so both must report a positive mean.
        double mean = -1;
        TRVNetworkDetectionService::runProbe(probes[i], [&mean](double m) { mean = m; });
        ASSERT_TRUE(spinUntil([&] { return mean >= 0; }, 60000));
        EXPECT_GT(mean, 0.0) << probes[i].tag;
    }
}

TEST_F(SignInToolsE2E, PublicAddressComesFromTheService)
{
    control(QStringLiteral("tools"), {{QStringLiteral("internetIp"), QStringLiteral("203.0.113.9")}});
    QString ip;
    bool done = false;
    TRVNetworkDetectionService::requestExtranetIP([&](const QString &v) { ip = v; done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 10000));
    EXPECT_EQ(ip, QStringLiteral("203.0.113.9"));
    // With a malformed answer, the callback gets an empty string rather than stale text. The reset
    // of `done` below makes the wait cover only this second request.
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("tools/getInternetIP")}, {QStringLiteral("kind"), QStringLiteral("malformed")}});
    done = false;
    TRVNetworkDetectionService::requestExtranetIP([&](const QString &v) { ip = v; done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 10000));
    EXPECT_EQ(ip, QString());  // the row then reads "--"
    control(QStringLiteral("tools"), {{QStringLiteral("internetIp"), QStringLiteral("127.0.0.1")}});
}

TEST_F(SignInToolsE2E, RealNameDialogShowsTheServicesCode)
{
    int connects = 0;
    AuthenticationQRCodeView::Services s;
    s.connectServer = [&connects] { ++connects; };
    s.logoutIM = [] {};
    AuthenticationQRCodeView::setServices(s);  // the QR and token requests go to devservice
    // The count is read before the dialog exists, so the expected `before + 1` shows that
    // constructing the dialog fetched exactly one code.
    const int before = controlJson(QStringLiteral("tools"), {}, true).value(QStringLiteral("verifyCodes")).toInt();
    auto *view = new AuthenticationQRCodeView;
    // Waits for both the picture and the single connectServer call, because they may finish in
    // either order.
    ASSERT_TRUE(spinUntil([&] { return view->authenticationImage()->pixmap() && connects == 1; }, 10000));
    EXPECT_FALSE(view->authenticationImage()->pixmap()->isNull());
    EXPECT_EQ(controlJson(QStringLiteral("tools"), {}, true).value(QStringLiteral("verifyCodes")).toInt(), before + 1);
    TestSupport::renderToPng(view, QStringLiteral("real-name-dialog-e2e"));
    delete view;
}
