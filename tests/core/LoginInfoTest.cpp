// The sign-in request records: kinds, paths and bodies member by member.

#include "CryptoTestSupport.h"
#include "TestSupport.h"

#include "core/HttpSessionFacts.h"
#include "core/MD5.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace CryptoTest;

namespace {
// SetUp installs the service public key and a private key taken from the test key pair, so
// encrypted body fields can be read back through plain().
class LoginInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installServicePublicKey();
        installPrivateKeySetting(testKeyPair().privatePkcs8Pem);
    }
    // Collects member names into a set, so a body's shape can be compared regardless of order.
    static QSet<QString> keys(const QJsonObject &o)
    {
        QSet<QString> k;
        for (auto it = o.begin(); it != o.end(); ++it)
            k.insert(it.key());
        return k;
    }
    static QString plain(const QJsonValue &v) { return RsaManager::decryptString(v.toString()).value_or("<none>"); }
};
}  // namespace

TEST_F(LoginInfoTest, InitialWithMakesTheKindsAndNothingElse)
{
    struct Case
    {
        quint64 type;
        QString path;
    };
    // Kinds 0, 1 and 2 each map to their own path; kind 3 below is out of range and gives null.
    for (const Case &c : {Case{0, "auth/loginByPwd"}, Case{1, "auth/loginByVCode"}, Case{2, "auth/regAutoLoginEncode"}}) {
        auto info = TRVLoginInfo::initialWith(c.type);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->loginType, c.type);
        EXPECT_EQ(info->requestUrl(), c.path);
    }
    EXPECT_EQ(TRVLoginInfo::initialWith(3), nullptr);
}

TEST_F(LoginInfoTest, BodiesPerKind)
{
    // Members present in every login body, whatever the kind.
    const QSet<QString> common{"Device", "Lang", "OS", "Version", "DeviceUUID"};
    auto pwd = TRVLoginInfo::initialWith(0);
    pwd->account = "13800000001";
    pwd->access = "secret-pw";
    pwd->Vcode = "ab12";
    const QJsonObject a = pwd->requestInfo();
    // The password kind adds four members: mobile and Password are encrypted, VCode is plain text,
    // PwdLevel is 1.
    EXPECT_EQ(keys(a), (common + QSet<QString>{"mobile", "Password", "VCode", "PwdLevel"}));
    EXPECT_EQ(a.value("Device").toString(), "3");
    EXPECT_EQ(a.value("DeviceUUID").toString(), TRVUtil::uuidString());
    EXPECT_EQ(plain(a.value("mobile")), "13800000001");
    EXPECT_EQ(plain(a.value("Password")), "secret-pw");
    EXPECT_EQ(a.value("VCode").toString(), "ab12");
    EXPECT_EQ(a.value("PwdLevel").toInt(), 1);
    // Fresh RSA on every build: the cipher texts differ, the rest does not.
    const QJsonObject b = pwd->requestInfo();
    EXPECT_NE(a.value("mobile"), b.value("mobile"));
    EXPECT_NE(a.value("Password"), b.value("Password"));
    for (const QString &k : common)
        EXPECT_EQ(a.value(k), b.value(k)) << k.toStdString();

    auto sms = TRVLoginInfo::initialWith(1);
    sms->account = "13800000001";
    sms->access = "123456";
    const QJsonObject s = sms->requestInfo();
    // The code kind sends access as an encrypted VCode, unlike the plain VCode of the password
    // kind.
    EXPECT_EQ(keys(s), (common + QSet<QString>{"mobile", "VCode"}));
    EXPECT_EQ(plain(s.value("VCode")), "123456");
}

TEST_F(LoginInfoTest, RegistrationBodyAndTheIpOnceKnown)
{
    TRVRegisterInfo reg;
    reg.account = "13800000002";
    reg.access = "654321";
    // A fixed time string lets the test rebuild RID and Sign by hand; with it, RID is
    // "1765700000123_" followed by the device UUID.
    const QString t = "1765700000123";
    const QJsonObject body = reg.requestInfoAt(t);
    const QString uuid = TRVUtil::uuidString();
    // No IP member is present while the manager knows no IP.
    EXPECT_FALSE(body.contains("IP"));
    EXPECT_EQ(body.value("RID").toString(), t + "_" + uuid);
    // Sign is the MD5 of "account_access:time:RID".
    EXPECT_EQ(body.value("Sign").toString(), MD5::md5("13800000002_654321:" + t + ":" + t + "_" + uuid));
    EXPECT_EQ(plain(body.value("CipherText")), "13800000002_654321:" + t);

    // The IP is set on the shared manager and stays set for later tests; requestInfo without a
    // time then includes it.
    TRVLoginManager::sharedManager().setIp("203.0.113.9");
    EXPECT_EQ(reg.requestInfo().value("IP").toString(), "203.0.113.9");
}
