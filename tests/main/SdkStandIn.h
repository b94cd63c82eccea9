#pragma once
// The real SDK bridge on the SDK stand-in, for the main view's tests: a meeting started as its
// host (the bridge's own start path, its HTTP requests kept pending), and the driver to play the
// other participants.

#include "FakePoster.h"
#include "TestSupport.h"

#include "core/TRVMessageMeeting.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "sdkbridge/TRVSDKHelper.h"

#include <gtest/gtest.h>

struct SdkStandIn
{
    VexoSDK &sdk = VexoSDK::sharedSDK();
    VexoSDKDriver driver;
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    TestSupport::FakePoster http;

    SdkStandIn()
    {
        sdk.initSDK(false);
        helper.setPoster([this](const QString &path, const QVariantMap &body, TRVSDKHelper::PostSuccess ok,
                                TRVSDKHelper::PostFailure fail) { http.post(path, body, std::move(ok), std::move(fail)); });
    }
    ~SdkStandIn() { helper.setPoster({}); }

    /// Authorises, signs in and starts a meeting as its host (status 3).
    void startAsHost()
    {
        helper.authorizeSDK();
        TestSupport::scheduler().advance(1000);
        ASSERT_EQ(helper.sdkLoginWithEmail(QStringLiteral("demo.user@example.com"), QStringLiteral("im"), false), 0);
        TestSupport::scheduler().advance(1000);
        TRVMessageMeeting m;
        m.Action = 1;
        m.setMeetingId(QStringLiteral("m-1"));
        m.setMeetingNo(QStringLiteral("123456789"));
        helper.startMeetingWithInfo(m);
        TestSupport::scheduler().advance(5000);
        ASSERT_EQ(sdk.getMeetingService()->getMeetingStatus(), 3u);
    }
};
