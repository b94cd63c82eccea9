// Sign-in and sign-out end to end: the session manager over verified HTTPS against devservice,
// with the SDK stand-in behind the default SDK port. Real time (the SDK and the service answer
// within a second); no test waits longer than it must.

#include "../core/LoginSupport.h"
#include "DevserviceFixture.h"
#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/HostStorage.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtilHttp.h"
#include "core/Tracking.h"

#include "platform/Keychain.h"
#include "platform/TlsTrust.h"
#include "platform/sdk/VexoSDK.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class SessionE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TestSupport::useRealTime();
        useOwnKeychainService();
        TRVGetConfig::readConfig();
        ASSERT_EQ(controlJson("reset").value("ok"), QJsonValue(true));
        m().setDelegate(&page);
        m().addLoginObserver(&page);
        m().initMeetingSDK();
        ASSERT_TRUE(QTest::qWaitFor([] { return VexoSDK::sharedSDK().getAuthService()->isAuthorized(); }, kWaitMs));
    }
    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }


    /// Waits until the page has `n` results.
    bool waitForResults(int n) { return QTest::qWaitFor([&] { return page.types().size() >= n; }, kWaitMs); }

    std::shared_ptr<TRVLoginInfo> info(quint64 type, const QString &account, const QString &access, bool remember = false)
    {
        auto i = TRVLoginInfo::initialWith(type);
        i->account = account;
        i->access = access;
        i->isRemember = remember;
        return i;
    }

    /// Asks for an SMS code the way the sign-in page does and reads it from devservice.
    QString smsCode(const QString &mobile)
    {
        bool done = false;
        TRVUtilHttp::postInfo(QVariantMap{{"mobile", TRVLoginInfo::rsaOrEmpty(mobile)}}, "user/sendLoginVCodeEncode",
                              [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { done = true; },
                              [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        return controlJson("codes", {}, true).value("codes").toObject().value(mobile).toString();
    }

    bool keychainWorks()
    {
        return Keychain::readSync(Bundle::mainBundle().infoValue("KEYCHAIN_SERVICE").toString(), "probe").status ==
               Keychain::Status::NotFound;
    }

    /// The stored session as the next launch reads it. `before` is the stored record as it was
    /// before this sign-in.
    void expectRestored(const QString &token, const QVariant &before)
    {
        if (!keychainWorks()) {
            ADD_FAILURE() << "no Secret Service: run inside `dbus-run-session -- scripts/with-keyring.sh`";
            return;
        }
        // The sign-in queues its keychain steps and writes the record when they answer; until
        // then the store still holds the previous case's record. Restoring ends the running
        // session, and a record whose session has ended is not written: so wait for this
        // sign-in's record first, and restore once.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QVariant stored = HostStorage::unarchiveObjForKey(storageUserInfoKey);
                return stored.userType() == QMetaType::QString && stored != before;
            },
            kWaitMs));
        m().setUserInfo(nullptr);
        ASSERT_TRUE(m().restoreUserInfo());
        EXPECT_EQ(m().userInfo()->Token(), token);
    }

    LoginTest::Page page;
};

}  // namespace

TEST_F(SessionE2E, EachSignInKindReachesTypeZeroAndIsRestored)
{
    struct Case
    {
        const char *name;
        std::function<void()> start;
    };
    const QString newcomer = "1390000" + QString::number(QDateTime::currentMSecsSinceEpoch() % 10000).rightJustified(4, '0');
    const std::vector<Case> cases = {
        {"password", [&] { m().loginWithInfo(info(0, Demo::kMobile, Demo::kPassword, true)); }},
        {"SMS code", [&] { m().loginWithInfo(info(1, Demo::kMobile, smsCode(Demo::kMobile))); }},
        {"registration", [&] { m().loginWithInfo(info(2, newcomer, smsCode(newcomer))); }},
        {"VAK", [&] { m().loginWithVak(controlJson("vak").value("vak").toString()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page.results.clear();
        QTest::qWait(600);  // past the previous attempt's guard
        const QVariant before = HostStorage::unarchiveObjForKey(storageUserInfoKey);
        c.start();
        ASSERT_TRUE(waitForResults(1));
        EXPECT_EQ(page.types(), QList<qint64>{0}) << "code " << page.codes().value(0);
        ASSERT_TRUE(m().userInfo());
        const QString token = m().userInfo()->Token();
        EXPECT_EQ(controlJson("sessions", {}, true).value("sessions").toObject().contains(token), true);
        EXPECT_TRUE(HostStorage::hasLogined());
        expectRestored(token, before);
    }
    // The remembered account stays the password sign-in's: later kinds did not overwrite it.
    EXPECT_EQ(HostStorage::fetchAccount(), Demo::kMobile);
}

TEST_F(SessionE2E, WrongPasswordAndTrackingPair)
{
    TrackingRepo::shared().registerWithTrackingProvider(std::make_shared<ProbeTrackingProvider>());
    m().loginWithInfo(this->info(0, Demo::kMobile, "not-the-password"));
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(page.types(), QList<qint64>{1});
    EXPECT_EQ(page.codes(), QList<qint64>{4002});
    EXPECT_EQ(m().userInfo(), nullptr);
    // Both events of the attempt reach the measurement service.
    QJsonArray pair;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pair = QJsonArray();
            for (const QJsonValue &v : controlJson("probeReports", {}, true).value("reports").toArray())
                if (v.toObject().value("clientId").toString() == Demo::kMobile && v.toObject().value("eventCode").toString() == "10")
                    pair.append(v);
            return pair.size() >= 2;
        },
        kWaitMs));
    EXPECT_EQ(pair.size(), 2);
    EXPECT_EQ(pair[0].toObject().value("eventType").toString(), "1");
    EXPECT_EQ(pair[1].toObject().value("eventType").toString(), "2");
    EXPECT_EQ(pair[1].toObject().value("eventStatus").toString(), "2");
    EXPECT_EQ(pair[1].toObject().value("exceptionCode").toString(), "4002");
}

TEST_F(SessionE2E, EveryFaultOnThePasswordSignInGivesTypeOne)
{
    for (const char *kind : {"error", "malformed", "drop"}) {
        SCOPED_TRACE(kind);
        page.results.clear();
        QTest::qWait(600);
        // A connection dropped before any reply byte may be one Qt had kept alive from the last
        // request, and Qt then sends the request again on a new one (up to twice): the fault
        // holds for three requests, so the sign-in sees it however the connection was reused.
        controlJson("fault", {{"path", "auth/loginByPwd"}, {"kind", kind}, {"count", "3"}});
        m().loginWithInfo(info(0, Demo::kMobile, Demo::kPassword));
        ASSERT_TRUE(waitForResults(1)) << "no result: the sign-in hangs";
        EXPECT_EQ(page.types(), QList<qint64>{1});
        EXPECT_EQ(m().userInfo(), nullptr);
    }
    // A slow reply still ends in a result.
    page.results.clear();
    QTest::qWait(600);
    controlJson("fault", {{"path", "auth/loginByPwd"}, {"kind", "delay"}, {"ms", "1500"}});
    m().loginWithInfo(info(0, Demo::kMobile, Demo::kPassword));
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(page.types(), QList<qint64>{0});
}

TEST_F(SessionE2E, SignOutEndsTheToken)
{
    m().loginWithInfo(info(0, Demo::kMobile, Demo::kPassword));
    ASSERT_TRUE(waitForResults(1));
    ASSERT_EQ(page.types(), QList<qint64>{0});
    const QString token = m().userInfo()->Token();
    ASSERT_TRUE(controlJson("sessions", {}, true).value("sessions").toObject().contains(token));

    m().logoutAndClearLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.logouts == 1; }, kWaitMs));
    EXPECT_EQ(m().userInfo(), nullptr);
    EXPECT_FALSE(HostStorage::hasLogined());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controlJson("sessions", {}, true).value("sessions").toObject().contains(token); }, kWaitMs));
    EXPECT_FALSE(VexoSDK::sharedSDK().getAuthService()->isLoggedIn());
}

TEST_F(SessionE2E, FreePlanTimeIsFetchedAtSignIn)
{
    controlJson("account", {{"IsTrial", "true"}, {"CanUseTime", "777"}});
    m().loginWithInfo(info(0, Demo::kMobile, Demo::kPassword));
    ASSERT_TRUE(waitForResults(1));
    ASSERT_EQ(page.types(), QList<qint64>{0});
    ASSERT_TRUE(m().userInfo()->IsTrial);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m().userInfo() && m().userInfo()->CanUseTime == 777; }, kWaitMs));
}
