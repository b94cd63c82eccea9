// The user's proxy on the client's own channels: applying it reaches the web views' network and
// the meeting SDK (whether or not the computer-wide proxy can change), switching it off takes it
// back from both, the SDK's credential requests are answered from the stored record, and start-up
// applies the stored proxy.

#include "TestSupport.h"

#include "core/CoreStartup.h"
#include "core/CustomHTTPProtocol.h"
#include "core/HostStorage.h"
#include "core/TRVClientProxy.h"
#include "core/TRVNetworkService.h"
#include "core/TRVUtil.h"
#include "core/ToastSink.h"
#include "platform/Keychain.h"
#include "platform/SystemProxy.h"
#include "platform/UserDefaults.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"

#include <gtest/gtest.h>

namespace {
// Reads the proxy settings the SDK's network service holds right now, so the tests can see what
// the client pushed to it.
VexoSDKProxySettings sdkProxy()
{
    return VexoSDK::sharedSDK().getNetworkService()->getProxySettings();
}

bool keychainAvailable()
{
    // Reading a probe entry gives NotFound when the keychain works and holds no such entry; any
    // other status is taken to mean the keychain cannot be used.
    return Keychain::readSync(TRVUtil::keychainService(), QStringLiteral("probe")).status == Keychain::Status::NotFound;
}
}  // namespace

// Each test runs twice, once with the fake computer-wide proxy reporting support and once without;
// the fake is installed in SetUp and removed in TearDown so later tests do not see it.
struct ClientProxyApplied : ::testing::TestWithParam<bool>
{
    std::shared_ptr<FakeSystemProxy> sys = std::make_shared<FakeSystemProxy>();
    void SetUp() override
    {
        sys->supported = GetParam();
        SystemProxy::setInstance(sys);
    }
    void TearDown() override { SystemProxy::setInstance(nullptr); }
};

TEST_P(ClientProxyApplied, ReachesTheWebViewsAndTheSdkAndLeavesBothWhenSwitchedOff)
{
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("pw"));
    // The result only says whether the computer-wide proxy could change; in both cases the lines
    // below expect the SDK and the web views to have been set.
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(p), GetParam() ? TRVNetworkService::kSuccess : TRVNetworkService::kNotSupported);

    // The SDK receives host and port joined as host:port, with automatic detection off.
    EXPECT_EQ(sdkProxy().proxy, QStringLiteral("proxy.lan:3128"));
    EXPECT_FALSE(sdkProxy().autoDetect);
    const QNetworkProxy web = CustomHTTPProtocol::sharedDemux()->proxy();
    EXPECT_EQ(web.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(web.hostName(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(web.port(), 3128);
    // The user name reaches the web views' proxy; the password is not checked here.
    EXPECT_EQ(web.user(), QStringLiteral("bob"));

    // Switching off empties the SDK's proxy and sets the web views back to NoProxy.
    TRVNetworkService::offWebproxy();
    EXPECT_TRUE(sdkProxy().proxy.isEmpty());
    EXPECT_EQ(CustomHTTPProtocol::sharedDemux()->proxy().type(), QNetworkProxy::NoProxy);

    // A record without a usable proxy changes nothing anywhere.
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("x"), {}, {})),
              TRVNetworkService::kInvalidRecord);
    // The port "x" makes the record invalid, so the SDK proxy stays empty and the configured web
    // proxy stays NoProxy.
    EXPECT_TRUE(sdkProxy().proxy.isEmpty());
    EXPECT_EQ(CustomHTTPProtocol::proxyConfig().type(), QNetworkProxy::NoProxy);
}
INSTANTIATE_TEST_SUITE_P(SystemProxySupportedOrNot, ClientProxyApplied, ::testing::Bool());

TEST(ClientProxyTest, SdkCredentialRequestsAreAnsweredFromTheStoredRecord)
{
    // The fake SDK driver is told the proxy needs credentials, so setting a proxy makes it ask for
    // them.
    VexoSDKDriver driver;
    driver.setProxyRequiresAuth(true);

    // Nothing stored: the request is cancelled, not answered with empty credentials.
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("s3cret"));
    EXPECT_TRUE(TRVClientProxy::setVexoProxy(p));
    // Advancing the test scheduler lets the SDK's credential request be delivered and answered.
    TestSupport::scheduler().advance(1000);
    EXPECT_TRUE(driver.lastProxyUser().isEmpty());

    // An empty server leaves the SDK as it is.
    EXPECT_TRUE(TRVClientProxy::setVexoProxy(TRVProxyInfo()));
    EXPECT_EQ(sdkProxy().proxy, QStringLiteral("proxy.lan:3128"));

    // The stored-record part needs a working keychain; without one the test ends here as skipped,
    // after the parts that need none.
    if (!keychainAvailable())
        GTEST_SKIP() << "no unlocked Secret Service (run inside scripts/with-keyring.sh)";
    // archive() stores the record, so the next credential request is answered with its user name
    // and password.
    ASSERT_TRUE(p.archive());
    EXPECT_TRUE(TRVClientProxy::setVexoProxy(p));
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(driver.lastProxyUser(), QStringLiteral("bob"));
    EXPECT_EQ(driver.lastProxyPassword(), QStringLiteral("s3cret"));
    // Deletes the stored record so that later tests start with nothing stored.
    TRVUtil::deletKeychainItem(QStringLiteral("storageProxy"));
}

TEST(CoreStartupTest, AppliesTheStoredProxy)
{
    // Start-up applies the stored record only when UseProxy is true, as the next test shows by
    // leaving it unset.
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    HostStorage::archiveObj(TRVProxyInfo(QStringLiteral("proxy.lan"), QStringLiteral("8080"), {}, {}).archiveMap(),
                            QStringLiteral("storageProxy"));
    // Drops any record already loaded in memory, so start-up reads the one just stored.
    TRVProxyInfo::forgetLoadedRecord();

    CoreStartup::installServices();
    EXPECT_TRUE(CustomHTTPProtocol::isStarted());
    EXPECT_EQ(CustomHTTPProtocol::sharedDemux()->proxy().hostName(), QStringLiteral("proxy.lan"));
    // The record's port reaches the SDK in the host:port form.
    EXPECT_EQ(sdkProxy().proxy, QStringLiteral("proxy.lan:8080"));
}

TEST(CoreStartupTest, WithoutUseProxyEverythingGoesDirect)
{
    HostStorage::archiveObj(TRVProxyInfo(QStringLiteral("proxy.lan"), QStringLiteral("8080"), {}, {}).archiveMap(),
                            QStringLiteral("storageProxy"));
    CoreStartup::installServices();
    EXPECT_EQ(CustomHTTPProtocol::sharedDemux()->proxy().type(), QNetworkProxy::NoProxy);
    EXPECT_TRUE(sdkProxy().proxy.isEmpty());
}
