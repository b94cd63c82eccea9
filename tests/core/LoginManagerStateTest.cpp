/*
 * Tests the shared login manager: one instance even when two threads reach it first at the same
 * moment, living on the main thread, starting signed out with every flag and count at zero.
 * Further tests check that the configuration is set once by the reader, that delegate and
 * observers are held weakly (dropped when their object is destroyed), that session values are
 * stored, and that an instant-meeting wait runs its callback only once. All tests share the one
 * instance within the process. The signed-out and configuration tests expect that no earlier test
 * has set those values.
 */
#include "CryptoTestSupport.h"
#include "TestSupport.h"

#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Being a QObject gives the manager an object whose destruction it can watch. It records the last
// login callback; a null result is stored as code -99.
class PageDelegate : public QObject, public TRVLoginDelegate
{
public:
    void onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel) override
    {
        lastType = type;
        lastCode = msgModel ? msgModel->code : -99;
    }
    void onLogoutSuccess() override { ++logouts; }
    qint64 lastType = -1;
    qint64 lastCode = -1;
    int logouts = 0;
};

// Has no QObject side, so its lifetime cannot be watched unless an owner is passed.
class PlainDelegate : public TRVLoginDelegate
{
};

}  // namespace

TEST(LoginManagerStateTest, OneInstanceAlsoUnderConcurrentFirstUse)
{
    // Atomic slots, because the two threads write them at the same time as they race to first use.
    std::atomic<TRVLoginManager *> seen[2] = {nullptr, nullptr};
    std::thread a([&] { seen[0] = &TRVLoginManager::sharedManager(); });
    std::thread b([&] { seen[1] = &TRVLoginManager::sharedManager(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0].load(), seen[1].load());
    EXPECT_EQ(seen[0].load(), &TRVLoginManager::sharedManager());
    // created on a worker thread, the session object still lives on the main thread
    EXPECT_EQ(TRVLoginManager::sharedManager().thread(), QCoreApplication::instance()->thread());
}

TEST(LoginManagerStateTest, StartsSignedOutWithFlagsClear)
{
    const TRVLoginManager &m = TRVLoginManager::sharedManager();
    EXPECT_EQ(m.userInfo(), nullptr);
    EXPECT_EQ(m.loginInfo(), nullptr);
    EXPECT_EQ(m.updateModel(), nullptr);
    EXPECT_EQ(m.cloudRecordModel(), nullptr);
    EXPECT_EQ(m.delegate(), nullptr);
    EXPECT_EQ(m.instanceGroup(), nullptr);
    EXPECT_EQ(m.observers().size(), 0u);
    for (bool flag : {m.allowLogin(), m.hasToken(), m.isSDKLoginSuccess(), m.isShare(), m.isCancleLogin(),
                      m.OpenVideoWatermark(), m.EnableReportIp(), m.isOverseas(), m.AuthorizeAMiner(),
                      m.leaveCurrentView()})
        EXPECT_FALSE(flag);
    for (qint64 n : {m.VexoId(), m.appStartTime(), m.FraudDetect(), qint64(m.notVipTimer())})
        EXPECT_EQ(n, 0);
    EXPECT_TRUE(m.ip().isEmpty());
    EXPECT_TRUE(m.webIM().isEmpty());
}

TEST(LoginManagerStateTest, ConfigurationIsInstalledOnceByTheReader)
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    // Expects no configuration before installing the service public key, which makes the reader
    // set one.
    EXPECT_EQ(m.configInfoModel(), nullptr);
    CryptoTest::installServicePublicKey();
    const TRVConfigInfoModel *installed = m.configInfoModel();
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(installed->capi.startsWith(QStringLiteral("https://")));
    // a second install leaves the first record (and every pointer to it) in place
    TRVGetConfig::readConfig();
    EXPECT_EQ(m.configInfoModel(), installed);
}

TEST(LoginManagerStateTest, DelegateIsHeldWeakly)
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    auto *page = new PageDelegate;
    // Kept because PageDelegate is itself a QObject.
    m.setDelegate(page);
    ASSERT_EQ(m.delegate(), page);
    const TRVLoginCallbackInfo result = TRVLoginCallbackInfo::initWithCode(-1, QStringLiteral("network"));
    m.delegate()->onLoginReturn(1, &result);
    EXPECT_EQ(page->lastType, 1);
    EXPECT_EQ(page->lastCode, -1);
    // Deleting the page clears the delegate without a call to setDelegate.
    delete page;
    EXPECT_EQ(m.delegate(), nullptr);

    // a delegate with no object to watch is not kept (it could not be dropped when it goes away)
    PlainDelegate plain;
    m.setDelegate(&plain);
    EXPECT_EQ(m.delegate(), nullptr);
    QObject owner;
    // The owner supplies the lifetime to watch, so the plain delegate is kept until the owner goes
    // away.
    m.setDelegate(&plain, &owner);
    EXPECT_EQ(m.delegate(), &plain);
}

TEST(LoginManagerStateTest, ObserversAreHeldWeaklyAndOnce)
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    PageDelegate kept;
    auto *gone = new PageDelegate;
    // Adding returns true only the first time, so the duplicate at the next line is refused.
    EXPECT_TRUE(m.addLoginObserver(&kept));
    EXPECT_FALSE(m.addLoginObserver(&kept));
    EXPECT_TRUE(m.addLoginObserver(gone));
    delete gone;
    int calls = 0;
    // The deleted observer is skipped, so only kept is called.
    m.observers().forEach([&](TRVLoginDelegate *o) {
        o->onLogoutSuccess();
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kept.logouts, 1);
    // Removing kept empties the set, since gone was dropped when it was deleted.
    m.removeLoginObserver(&kept);
    EXPECT_EQ(m.observers().size(), 0u);
}

TEST(LoginManagerStateTest, SessionValuesAreKept)
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    auto user = std::make_shared<TRVUserInfo>();
    user->UserId = QStringLiteral("1001");
    m.setUserInfo(user);
    auto info = std::make_shared<TRVLoginInfo>();
    info->account = QStringLiteral("13800000000");
    m.setLoginInfo(info);
    m.setCloudRecordModel(std::make_shared<CloudRecord>());
    m.setUpdateModel(std::make_shared<TRVUpdateInfoModel>());
    m.setVexoId(4242);
    m.setIsShare(true);
    EXPECT_EQ(m.userInfo()->UserId, QStringLiteral("1001"));
    EXPECT_EQ(m.loginInfo()->account, QStringLiteral("13800000000"));
    // A default-built login record has no kind set by initialWith, so its path is empty.
    EXPECT_TRUE(m.loginInfo()->requestUrl().isEmpty());
    EXPECT_NE(m.cloudRecordModel(), nullptr);
    EXPECT_NE(m.updateModel(), nullptr);
    EXPECT_EQ(m.VexoId(), 4242);
    EXPECT_TRUE(m.isShare());
    m.setUserInfo(nullptr);  // sign-out
    EXPECT_EQ(m.userInfo(), nullptr);
}

TEST(LoginManagerStateTest, InstantMeetingWaitIsReleasedOnce)
{
    int runs = 0;
    // Wait starting at 1000 ms; its callback counts how often it runs.
    auto wait = std::make_shared<TRVJoinWait>(1000, [&] { ++runs; });
    TRVLoginManager::sharedManager().setInstanceGroup(wait);
    // The first release, reached through the manager, returns true and runs the callback; the
    // direct second release returns false and does not run it again.
    EXPECT_TRUE(TRVLoginManager::sharedManager().instanceGroup()->release());
    EXPECT_FALSE(wait->release());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(wait->released());
    EXPECT_EQ(wait->startMs(), 1000);
}
