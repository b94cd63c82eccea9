// The session manager's sign-in and sign-out in virtual time, with a scripted transport, a
// recording SDK port and a recording sign-in page.

#include "CryptoTestSupport.h"
#include "LogCapture.h"
#include "LoginSupport.h"
#include "ReplyCodes.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "core/TRVUtil.h"
#include "HeldKeychain.h"
#include "core/Tracking.h"

#include "platform/KeychainBackend.h"

#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

using namespace LoginTest;

namespace {

class LoginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CryptoTest::installServicePublicKey();
        transport.install(m());
        m().setSdkPort(sdk);
        m().setDelegate(&page);
        m().addLoginObserver(&page);
        TrackingRepo::shared().registerWithTrackingProvider(events);
        TRVLoginUiHooks::setKickingQuestion([this](const std::function<void()> &confirm) {
            ++questions;
            if (confirmQuestion)
                confirm();
        });
    }
    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }
    std::shared_ptr<TRVLoginInfo> info(quint64 type = 0, bool remember = false)
    {
        auto i = TRVLoginInfo::initialWith(type);
        i->account = "13800000001";
        i->access = type == 0 ? "pw-123456" : "123456";
        i->isRemember = remember;
        return i;
    }
    QString loginPath(quint64 type = 0) { return TRVLoginInfo::initialWith(type)->requestUrl(); }
    /// Signs in through the service reply; the SDK sign-in has been asked for.
    void signInToSdkStep(const QJsonObject &extra = {}, quint64 type = 0, bool remember = false)
    {
        m().loginWithInfo(info(type, remember));
        ASSERT_TRUE(transport.reply(loginPath(type), okReply(userRecord(extra))));
    }

    FakeTransport transport;
    std::shared_ptr<FakeSdk> sdk = std::make_shared<FakeSdk>();
    Page page;
    std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
    int questions = 0;
    bool confirmQuestion = true;
};

}  // namespace

TEST_F(LoginManagerTest, InitMeetingSdkSetsUpOnceAndAuthorisesEveryTime)
{
    m().initMeetingSDK();
    m().initMeetingSDK();
    EXPECT_EQ(sdk->setUps, 1);
    EXPECT_EQ(sdk->observerCalls, 2);
    EXPECT_EQ(sdk->authorisations, 2);
    m().onVexoSDKAuthReturn(0);
    m().onVexoSDKAuthReturn(2);
    EXPECT_EQ(page.auth, QList<int>{2});
}

TEST_F(LoginManagerTest, ReplyTable)
{
    struct Case
    {
        const char *name;
        bool transportFailure;
        QVariantMap reply;
        qint64 code;
        QString msg;
        bool hasData;
    };
    const QVariantMap badBlock{{"CVersion", 3}, {"CId", QString(32, 'a')}, {"Options", "bm90IGEgYmxvY2s="}};
    const std::vector<Case> cases = {
        {"service error", false, {{"Code", 4002}, {"Message", "wrong password"}, {"Data", QVariantMap{{"Left", 3}}}}, 4002,
         "wrong password", true},
        {"not decrypted", false, {{"Code", 0}, {"Message", "success"}, {"Data", badBlock}}, 0, "success", true},
        // No reply: the transport's text for the page (not a bare code).
        {"transport", true, {}, -1001, TRVMeetingService::networkErrorText(), false},
        // A reply without a whole-number Code, or with a negative one, is a failure, never a success.
        {"no Code", false, {{"Message", "no code"}, {"Data", QVariantMap{{"Left", 1}}}}, -1, "no code", true},
        {"Code not a number", false, {{"Code", "zero"}, {"Message", "text"}}, -1, "text", false},
        {"negative Code", false, {{"Code", -3}, {"Message", "negative"}}, -3, "negative", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page.results.clear();
        events->lines.clear();
        HostStorage::setHasLogined(true);
        TestSupport::scheduler().advance(600);
        m().loginWithInfo(info());
        if (c.transportFailure)
            ASSERT_TRUE(transport.fail("auth/loginByPwd", int(c.code)));
        else
            ASSERT_TRUE(transport.reply("auth/loginByPwd", c.reply));
        ASSERT_EQ(page.results.size(), 1u);
        EXPECT_EQ(page.results[0].type, 1);
        EXPECT_EQ(page.results[0].code, c.code);
        EXPECT_EQ(page.results[0].msg, c.msg);
        EXPECT_EQ(!page.results[0].data.isEmpty(), c.hasData);
        EXPECT_FALSE(HostStorage::hasLogined());
        EXPECT_EQ(m().userInfo(), nullptr);
        // One start and exactly one finish per attempt.
        EXPECT_EQ(events->lines, (QStringList{"1/1//13800000001", "2/2/" + QString::number(c.code) + "/13800000001"}));
        EXPECT_TRUE(sdk->logins.isEmpty());
    }
}

// Every shape of the reply's Code: only 0 goes on to the user record; a missing or unreadable one
// is a failure (RequestModel::kNoCode) with the service's text, or the transport's when it sent
// none; a real error code is that refusal.
TEST_F(LoginManagerTest, OnlyTheCodeZeroSignsIn)
{
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        if (row.kind == TestSupport::CodeRow::Success)
            continue;  // the success path has its own tests
        for (const bool said : {false, true}) {
            SCOPED_TRACE(row.trace() + (said ? ", with a Message" : ""));
            page.results.clear();
            TestSupport::scheduler().advance(600);
            m().loginWithInfo(info());
            ASSERT_TRUE(transport.reply("auth/loginByPwd", row.reply(said ? QJsonObject{{"Message", "Busy"}} : QJsonObject{})));
            ASSERT_EQ(page.results.size(), 1u);
            EXPECT_EQ(page.results[0].type, 1);
            const bool unreadable = row.kind == TestSupport::CodeRow::Unreadable;
            EXPECT_EQ(page.results[0].code, unreadable ? RequestModel::kNoCode : TestSupport::kRefusalCode);
            EXPECT_EQ(page.results[0].msg, said ? QStringLiteral("Busy") : unreadable ? TRVMeetingService::networkErrorText() : QString());
            EXPECT_EQ(m().userInfo(), nullptr);
            EXPECT_TRUE(sdk->logins.isEmpty());
        }
    }
}

TEST_F(LoginManagerTest, SuccessReachesTypeZeroThroughTheSdk)
{
    signInToSdkStep();
    ASSERT_TRUE(m().userInfo());
    EXPECT_EQ(sdk->logins, QStringList{"demo.user@example.com"});
    EXPECT_TRUE(page.results.empty());
    EXPECT_EQ(transport.count("user/getPrivilege"), 1);
    ASSERT_TRUE(transport.reply("user/getPrivilege",
                                {{"Code", 0}, {"Data", QVariantMap{{"CmrSummary", true}, {"AMiner", true}}}}));
    EXPECT_TRUE(m().userInfo()->CmrSummary);
    EXPECT_TRUE(m().userInfo()->AMiner);
    EXPECT_FALSE(m().userInfo()->RealTimeTranscription);

    m().onVexoSDKLogin(3, "processing");  // other statuses: nothing
    EXPECT_TRUE(page.results.empty());
    m().onVexoSDKLogin(1, "");
    ASSERT_EQ(page.types(), QList<qint64>{0});
    EXPECT_FALSE(page.results[0].hasModel);
    EXPECT_TRUE(m().isSDKLoginSuccess());
}

TEST_F(LoginManagerTest, SdkSignInStatusesReportTheirTypes)
{
    // 1 is the sign-in's success (type 0), 2 its failure (type 1); every other status reports nothing.
    struct Case
    {
        int status;
        QList<qint64> types;
        bool success;
    };
    for (const Case &c : {Case{1, {0}, true}, Case{2, {1}, false}, Case{0, {}, false}, Case{3, {}, false}}) {
        SCOPED_TRACE(c.status);
        TestSupport::scheduler().advance(600);
        signInToSdkStep();
        page.results.clear();
        m().onVexoSDKLogin(c.status, "reason");
        EXPECT_EQ(page.types(), c.types);
        if (!page.results.empty()) {
            EXPECT_FALSE(page.results[0].hasModel);
        }
        EXPECT_EQ(m().isSDKLoginSuccess(), c.success);
        m().setUserInfo(nullptr);
        m().onVexoSDKLogout();
    }
}

TEST_F(LoginManagerTest, GuardHalfASecond)
{
    m().loginWithInfo(info());
    TestSupport::scheduler().advance(300);
    m().loginWithInfo(info());
    EXPECT_EQ(transport.count("auth/loginByPwd"), 1);
    TestSupport::scheduler().advance(300);  // 0.6 s after the first
    m().loginWithInfo(info());
    EXPECT_EQ(transport.count("auth/loginByPwd"), 2);
}

TEST_F(LoginManagerTest, KickingConfirmTimesIdVerifyRequired)
{
    struct Case
    {
        bool confirm;
        bool verify;
        QList<qint64> types;
        bool sdkLogin;
        bool userKept;
    };
    const std::vector<Case> cases = {
        {false, false, {2}, false, false},
        {false, true, {2}, false, false},
        {true, false, {2}, true, true},
        {true, true, {3, 2}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("confirm %1 verify %2").arg(c.confirm).arg(c.verify).toStdString());
        page.results.clear();
        sdk->logins.clear();
        TestSupport::scheduler().advance(600);
        const int privilegeBefore = transport.count("user/getPrivilege");
        confirmQuestion = c.confirm;
        signInToSdkStep(QJsonObject{{"KickingConfirm", true}, {"IDVerifyRequired", c.verify}});
        EXPECT_EQ(page.types(), c.types);
        EXPECT_EQ(!sdk->logins.isEmpty(), c.sdkLogin);
        EXPECT_EQ(m().userInfo() != nullptr, c.userKept);
        // A declined take-over leaves no privilege query and no contacts-token notice.
        EXPECT_EQ(transport.count("user/getPrivilege") - privilegeBefore, c.userKept ? 1 : 0);
        EXPECT_EQ(m().hasPendingContactNotice(), c.userKept);
        if (c.types.first() == 3) {
            EXPECT_EQ(page.results[0].code, 0);
        }
    }
}

TEST_F(LoginManagerTest, AuthenticationLoginTwiceGivesOneSdkSignIn)
{
    signInToSdkStep(QJsonObject{{"IDVerifyRequired", true}});
    EXPECT_EQ(page.types(), QList<qint64>{3});
    EXPECT_TRUE(sdk->logins.isEmpty());
    NotificationCenter::defaultCenter().post(TRVLoginManager::kAuthenticationLogin);
    NotificationCenter::defaultCenter().post(TRVLoginManager::kAuthenticationLogin);
    EXPECT_EQ(sdk->logins.size(), 1);

    // A new attempt (or a sign-out) also ends a pending wait.
    TestSupport::scheduler().advance(600);
    signInToSdkStep(QJsonObject{{"IDVerifyRequired", true}});
    EXPECT_TRUE(m().isWaitingForAuthentication());
    TestSupport::scheduler().advance(600);
    m().loginWithInfo(info());
    EXPECT_FALSE(m().isWaitingForAuthentication());
    m().logoutAndClearLogin();
    NotificationCenter::defaultCenter().post(TRVLoginManager::kAuthenticationLogin);
    EXPECT_EQ(sdk->logins.size(), 1);
}

TEST_F(LoginManagerTest, ContactTokenNoticeOneShotAndCancelledBySignOut)
{
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(TRVLoginManager::kHandContactToken,
                                                    [&](const Notification &) { ++notices; });
    const qint64 now = TestSupport::clock().nowSeconds();
    signInToSdkStep(QJsonObject{{"ContactExpires", now - 10}});  // already past: at once
    TestSupport::scheduler().runPending();
    EXPECT_EQ(notices, 1);

    TestSupport::scheduler().advance(600);
    signInToSdkStep(QJsonObject{{"ContactExpires", now + 60}});
    TestSupport::scheduler().advance(30 * 1000);
    EXPECT_EQ(notices, 1);
    m().logoutKeepingLoginFlag();
    TestSupport::scheduler().advance(60 * 1000);
    EXPECT_EQ(notices, 1);
}

TEST_F(LoginManagerTest, CancelledAttemptIgnoresItsReplies)
{
    m().loginWithInfo(info());
    m().setIsCancleLogin(true);
    ASSERT_TRUE(transport.reply("auth/loginByPwd", okReply(userRecord())));
    EXPECT_TRUE(page.results.empty());
    EXPECT_EQ(m().userInfo(), nullptr);
}

TEST_F(LoginManagerTest, VakSignIn)
{
    m().loginWithVak("");
    EXPECT_TRUE(transport.sent.empty());
    m().loginWithVak("vak-1");
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].path, "auth/loginByVak");
    EXPECT_EQ(transport.sent[0].body.value("VAK").toString(), "vak-1");
    EXPECT_EQ(transport.sent[0].body.value("Device").toString(), "3");
    EXPECT_EQ(m().loginInfo(), nullptr);
    ASSERT_TRUE(transport.reply("auth/loginByVak", okReply(userRecord({{"KickingConfirm", true}, {"IDVerifyRequired", true}}))));
    // No question, no identity check, no notice, no privilege query: straight to the SDK.
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(sdk->logins.size(), 1);
    EXPECT_FALSE(m().hasPendingContactNotice());
    EXPECT_EQ(transport.count("user/getPrivilege"), 0);

    m().loginWithVak("vak-2");
    ASSERT_TRUE(transport.fail("auth/loginByVak", -1004));
    ASSERT_EQ(page.types(), QList<qint64>{1});
    EXPECT_EQ(page.results[0].code, -1004);
}

TEST_F(LoginManagerTest, SignOutsInStepOrder)
{
    struct Case
    {
        bool clearFlag;
        QString token;
    };
    for (const Case &c : {Case{true, "tok-1"}, Case{false, "tok-1"}, Case{true, ""}}) {
        SCOPED_TRACE(c.clearFlag);
        int imLogouts = 0;
        TRVLoginUiHooks::setLogoutIM([&] { ++imLogouts; });
        TestSupport::scheduler().advance(600);
        signInToSdkStep(QJsonObject{{"Token", c.token}});
        HostStorage::setHasLogined(true);
        const int offlineBefore = transport.count("user/offline");
        const int logoutsBefore = page.logouts;
        c.clearFlag ? m().logoutAndClearLogin() : m().logoutKeepingLoginFlag();
        TestSupport::scheduler().advance(999);
        EXPECT_EQ(sdk->logouts, 0);
        TestSupport::scheduler().advance(1);
        EXPECT_EQ(sdk->logouts, 1);
        EXPECT_EQ(imLogouts, 1);
        EXPECT_EQ(HostStorage::hasLogined(), !c.clearFlag);
        EXPECT_TRUE(m().userInfo());  // until the SDK reports the sign-out
        m().onVexoSDKLogout();
        EXPECT_EQ(imLogouts, 2);
        EXPECT_EQ(m().userInfo(), nullptr);
        EXPECT_EQ(page.logouts, logoutsBefore + 1);
        EXPECT_EQ(transport.count("user/offline") - offlineBefore, c.token.isEmpty() ? 0 : 1);
        if (!c.token.isEmpty()) {
            const auto &r = transport.sent.back();
            EXPECT_EQ(r.body.value("Platform").toInt(), 3);
            EXPECT_EQ(r.body.value("mobile").toString(), "100001");
            EXPECT_EQ(r.body.value("Token").toString(), c.token);
        }
        // A late SDK result after the sign-out reports nothing.
        page.results.clear();
        m().onVexoSDKLogin(1, "");
        EXPECT_TRUE(page.results.empty());
        sdk->logouts = 0;
    }
}

// ---- the sign-in does not wait for the keychain ----

// The main window comes as soon as the SDK reports the sign-in, while the keychain still holds
// the remembered password and the user record's key (a keyring prompt open); the record is
// written when the keychain answers, unless the session ended first or the keychain refused.
TEST_F(LoginManagerTest, TheSignInDoesNotWaitForTheKeychain)
{
    using Kind = KeychainBackend::Kind;
    struct Case
    {
        const char *name;
        bool signOutFirst;
        Keychain::Status keyWrite;
        bool archived;
        const char *logged;
    };
    const Case cases[] = {
        {"the keychain answers later", false, Keychain::Status::Ok, true, nullptr},
        {"signed out before it answers", true, Keychain::Status::Ok, false, "its session ended first"},
        {"the keychain refuses", false, Keychain::Status::Denied, false, "user record not stored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto log = LogCatcher::install();
        TRVLogs::setLogDebug(true);
        TestSupport::scheduler().advance(600);
        HeldKeychain keychain;
        HostStorage::removeArchiveObjForKey(TRVLoginManager::kStorageUserInfoKey);
        page.results.clear();
        signInToSdkStep({}, 0, true);
        const int answeredBefore = HeldKeychain::answered();
        m().onVexoSDKLogin(1, "");
        // The order: the sign-in reached the page and returned while no keychain job had been
        // answered (the blocking form waited on each job inside this call, and gave up on it).
        ASSERT_EQ(page.types(), QList<qint64>{0});
        EXPECT_EQ(HeldKeychain::answered(), answeredBefore);

        // Queued: the remembered password, then the read of the record key's password.
        std::vector<HeldKeychain::Job> jobs = keychain.waitFor(2);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].kind, Kind::Write);
        EXPECT_EQ(QByteArray::fromBase64(jobs[0].secret), QByteArray("pw-123456"));
        EXPECT_EQ(jobs[1].kind, Kind::Read);
        EXPECT_EQ(jobs[1].account, HostStorage::userRecordPasswordAccount());
        EXPECT_NE(HostStorage::unarchiveObjForKey(TRVLoginManager::kStorageUserInfoKey).userType(), QMetaType::QString);
        if (c.signOutFirst)
            m().setUserInfo(nullptr);
        jobs[0].finish({Keychain::Status::Ok, {}, {}});
        jobs[1].finish({Keychain::Status::NotFound, {}, QStringLiteral("none")});
        deliverAnswers();
        // None yet: a new key password is made and stored.
        jobs = keychain.waitFor(1);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].kind, Kind::Write);
        const QString keyPassword = QString::fromUtf8(jobs[0].secret);
        jobs[0].finish({c.keyWrite, {}, c.keyWrite == Keychain::Status::Ok ? QString() : QStringLiteral("denied")});
        deliverAnswers();

        const QVariant stored = HostStorage::unarchiveObjForKey(TRVLoginManager::kStorageUserInfoKey);
        EXPECT_EQ(stored.userType() == QMetaType::QString, c.archived);
        if (c.archived) {
            const auto json = HostStorage::unarchiveUserRecord(HostStorage::fetchAccount(), keyPassword);
            ASSERT_TRUE(json);
            EXPECT_TRUE(json->contains(QStringLiteral("\"100001\"")));
        }
        if (c.logged) {
            EXPECT_TRUE(log->contains(QString::fromLatin1(c.logged))) << log->all().toStdString();
        }
        EXPECT_FALSE(log->contains(QStringLiteral("pw-123456")));
        m().setUserInfo(nullptr);
    }
}

// The sign-in returns before it uses any keychain answer, even one that comes at once: the
// answers wait for the main thread's next turn (the blocking form used each inside the call: the
// record was written before the call returned).
TEST_F(LoginManagerTest, TheSignInUsesNoKeychainAnswerBeforeItReturns)
{
    TestSupport::scheduler().advance(600);
    HeldKeychain keychain(true);
    HostStorage::removeArchiveObjForKey(TRVLoginManager::kStorageUserInfoKey);
    auto archived = [] {
        return HostStorage::unarchiveObjForKey(TRVLoginManager::kStorageUserInfoKey).userType() == QMetaType::QString;
    };
    page.results.clear();
    signInToSdkStep({}, 0, true);
    const int before = HeldKeychain::answered();
    m().onVexoSDKLogin(1, "");
    ASSERT_EQ(page.types(), QList<qint64>{0});
    EXPECT_FALSE(archived());
    // The keychain thread answers the two queued jobs (the remembered password, the read of the
    // record key's password); the key's own write waits for the read's answer on the main thread.
    QElapsedTimer t;
    t.start();
    while (HeldKeychain::answered() - before < 2 && t.elapsed() < 5000)
        QThread::yieldCurrentThread();
    EXPECT_EQ(HeldKeychain::answered() - before, 2);
    EXPECT_FALSE(archived());
    // The write runs on the keychain thread after the read's answer was delivered: its answer
    // comes when that thread gets to it, which a loaded machine delays past a few turns.
    t.restart();
    while (!archived() && t.elapsed() < 5000) {
        deliverAnswers();
        QThread::yieldCurrentThread();
    }
    EXPECT_EQ(HeldKeychain::answered() - before, 3);
    EXPECT_TRUE(archived());
    m().setUserInfo(nullptr);
}

// ---- what a sign-in leaves on disk (needs the Secret Service) ----
namespace {
class LoginSaveTest : public LoginManagerTest
{
protected:
    void SetUp() override
    {
        LoginManagerTest::SetUp();
        const QString service = QStringLiteral("trv-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        CryptoTest::setInfo({{QStringLiteral("KEYCHAIN_SERVICE"), service}});
        const Keychain::Result probe = Keychain::readSync(service, QStringLiteral("probe"));
        ASSERT_EQ(probe.status, Keychain::Status::NotFound)
            << "no working Secret Service: run inside `dbus-run-session -- scripts/with-keyring.sh`";
    }
};
}  // namespace

TEST_F(LoginSaveTest, SaveTable)
{
    struct Case
    {
        const char *name;
        int kind;  // 0 password, 1 SMS, 9 VAK
        bool remember;
        int sdkStatus;
        QString account;      // remembered account afterwards
        bool pwdRemembered;
        bool autoLogin;
        bool archived;
    };
    const std::vector<Case> cases = {
        {"remember on", 0, true, 1, "13800000001", true, true, true},
        {"remember off", 0, false, 1, "", false, false, true},
        {"SMS keeps the remembered entries", 1, false, 1, "keep-acc", true, true, true},
        {"VAK keeps the remembered entries", 9, false, 1, "keep-acc", true, true, true},
        {"SDK status 2 saves nothing", 0, true, 2, "keep-acc", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostStorage::saveAccount("keep-acc");
        HostStorage::saveLoginPwd("keep-pw");
        HostStorage::setAutoLogin(true);
        HostStorage::setHasLogined(false);
        HostStorage::removeArchiveObjForKey(TRVLoginManager::kStorageUserInfoKey);
        TestSupport::scheduler().advance(600);
        if (c.kind == 9) {
            m().loginWithVak("vak");
            ASSERT_TRUE(transport.reply("auth/loginByVak", okReply(userRecord())));
        } else {
            signInToSdkStep({}, quint64(c.kind), c.remember);
        }
        // Nothing is stored before the SDK answers; the body build stored no password.
        EXPECT_FALSE(HostStorage::hasLogined());
        EXPECT_EQ(HostStorage::getLoginPwd().value_or(""), "keep-pw");
        m().onVexoSDKLogin(c.sdkStatus, "");
        CryptoTest::drainKeychain();
        EXPECT_EQ(HostStorage::fetchAccount(), c.account);
        EXPECT_EQ(HostStorage::getLoginPwd().has_value() && !HostStorage::getLoginPwd()->isEmpty(), c.pwdRemembered);
        EXPECT_EQ(HostStorage::isAutoLogin(), c.autoLogin);
        EXPECT_EQ(HostStorage::hasLogined(), c.archived);
        // Restored at the next launch with the key of the remembered account.
        m().setUserInfo(nullptr);
        EXPECT_EQ(m().restoreUserInfo(), c.archived);
        if (c.archived) {
            EXPECT_EQ(m().userInfo()->UserId, "100001");
            EXPECT_EQ(m().userInfo()->Token(), "tok-1");
            EXPECT_TRUE(HostStorage::getTermAndPolicy());
        }
    }
}
