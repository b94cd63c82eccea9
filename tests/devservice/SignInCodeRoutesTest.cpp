// The sign-in pages' code endpoints of devservice through Router::dispatch, with a field key and
// devservice's movable clock: one code a minute per number (3010), expiry and voiding after five
// wrong answers, the picture refresh and its 4011, the unseen-device 3041, "UpdatePwd" control.

#include "DemoData.h"
#include "FieldKey.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The demo account's number and password as QStrings. They are used both in clear (control calls,
// restPassword) and encrypted through rsa().
const QString kDemo = QString::fromLatin1(DemoData::kMobile);
const QString kPassword = QString::fromLatin1(DemoData::kPassword);

// Members are built in declaration order, so `dir` and `publicPem` exist before `state`'s
// initializer hands them to FieldKey::contextWithKey. That call fills `publicPem`, which rsa()
// then encrypts with. Moving `state` above them would pass unbuilt objects.
class SignInCodeRoutesTest : public ::testing::Test
{
protected:
    SignInCodeRoutesTest() : state(FieldKey::contextWithKey(dir, &publicPem)) { registerAllRoutes(router, state); }
    QJsonObject call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        last = router.dispatch(r);
        return QJsonDocument::fromJson(last.body).object();
    }
    // Returns -1 when the reply has no "Code" member, so an unparsable reply is never mistaken for
    // success (0).
    int code(const QString &endpoint, QMap<QString, QString> fields) { return call("POST", "/api/" + endpoint, std::move(fields)).value("Code").toInt(-1); }
    QString rsa(const QString &plain) { return FieldKey::encryptWithPublicKey(publicPem, plain.toUtf8()); }
    /// The pages' signed form for `mobile` (a Sign over `signedMobile` when given).
    QMap<QString, QString> signedForm(const QString &mobile, const QString &signedMobile = QString())
    {
        // `m_t` is incremented on every form, so each form has a new timestamp and RID. The first
        // form uses t = "1797000000001" and RID "1797000000001_dev-1". Sign is the MD5 hex of
        // "mobile:t:RID", and the encrypted mobile field is "mobile:t". Passing `signedMobile`
        // signs a different number than the one encrypted, which tests use to provoke 4001.
        const QString t = QString::number(++m_t);
        const QString rid = t + QStringLiteral("_dev-1");
        const QString sign = QString::fromLatin1(QCryptographicHash::hash(
            QStringLiteral("%1:%2:%3").arg(signedMobile.isNull() ? mobile : signedMobile, t, rid).toUtf8(), QCryptographicHash::Md5).toHex());
        return {{"mobile", rsa(mobile + ":" + t)}, {"RID", rid}, {"Sign", sign}, {"DeviceUUID", "dev-1"}};
    }
    // Reads the pending code for `mobile` from the control listing. The result is empty when that
    // number has no live code.
    QString pendingCode(const QString &mobile) { return call("GET", "/__control/codes").value("codes").toObject().value(mobile).toString(); }
    // Moves devservice's clock forward by `ms` and fails the test unless control replies ok. Every
    // expiry and spacing check in this file depends on this offset, not on wall time.
    void advance(qint64 ms) { ASSERT_EQ(call("POST", "/__control/clock", {{"advanceMs", QString::number(ms)}}).value("ok").toBool(), true); }
    // Unlike signedForm, this encrypts the bare number (no timestamp) and the code.
    int smsSignIn(const QString &mobile, const QString &smsCode, const QString &device = "dev-1")
    {
        return code("auth/loginByVCode", {{"mobile", rsa(mobile)}, {"VCode", rsa(smsCode)}, {"DeviceUUID", device}});
    }
    int passwordSignIn(const QString &password, const QString &device = "dev-1")
    {
        return code("auth/loginByPwd", {{"mobile", rsa(kDemo)}, {"Password", rsa(password)}, {"DeviceUUID", device}});
    }

    QTemporaryDir dir;
    QByteArray publicPem;
    ServiceState state;
    Router router;
    DevResponse last;
    qint64 m_t = 1797000000000;
};

// Always gives a six-digit value different from `right`, so it is a guaranteed wrong answer
// whatever code was drawn.
QString wrongCode(const QString &right) { return right == QLatin1String("111111") ? QStringLiteral("222222") : QStringLiteral("111111"); }

}  // namespace

TEST_F(SignInCodeRoutesTest, OneCodeAMinutePerNumberOnEveryCodeEndpoint)
{
    // The first request for a number is accepted, and the control listing then shows a
    // six-character code.
    EXPECT_EQ(code("user/sendLoginVCodeEncode", signedForm(kDemo)), 0);
    const QString first = pendingCode(kDemo);
    ASSERT_EQ(first.size(), 6);
    // Within the minute: 3010 from the sign-in page's and the reset page's requests; the code stays.
    advance(59 * 1000);
    // 59 s after the first send is still inside the minute. Both the sign-in and the
    // reset-password endpoints answer 3010, so they share one spacing per number.
    EXPECT_EQ(code("user/sendLoginVCodeEncode", signedForm(kDemo)), 3010);
    EXPECT_EQ(code("user/sendRestPwdVCodeEncode", signedForm(kDemo)), 3010);
    EXPECT_EQ(pendingCode(kDemo), first);
    // Another number is not held up; a bad signature is refused before the spacing counts.
    EXPECT_EQ(code("user/sendLoginVCodeEncode", signedForm("13900000009")), 0);
    // A Sign over another number gets 4001, and it does not restart the minute: one second later
    // (60 s in total) a correct request is accepted.
    EXPECT_EQ(code("user/sendLoginVCodeEncode", signedForm(kDemo, "13900000008")), 4001);
    advance(1000);
    EXPECT_EQ(code("user/sendLoginVCodeEncode", signedForm(kDemo)), 0);
    // The new code may by chance equal the old one. The replaced code is only checked when the two
    // differ.
    if (pendingCode(kDemo) != first) {
        EXPECT_EQ(smsSignIn(kDemo, first), 4003) << "the older code is replaced";
    }
    EXPECT_EQ(smsSignIn(kDemo, pendingCode(kDemo)), 0);
}

TEST_F(SignInCodeRoutesTest, CodesExpireAndTurnVoidAfterFiveMisses)
{
    // One scenario: how many wrong answers to give, how long to wait before the right one, and the
    // Code expected for it.
    struct Case
    {
        const char *name;
        int misses;
        qint64 waitMs;
        int expected;
    };
    // Five wrong answers void a code; four do not. Codes live five minutes: 299000 ms after
    // sending still works, 300001 ms is expired.
    const Case cases[] = {
        {"four misses, then right", 4, 0, 0},
        {"five misses void it", 5, 0, 4003},
        {"just before expiry", 0, 5 * 60 * 1000 - 1000, 0},
        {"expired", 0, 5 * 60 * 1000 + 1, 4003},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset state, and the assert on the send shows the minute spacing
        // from the previous case does not block it.
        call("POST", "/__control/reset");
        ASSERT_EQ(code("user/sendLoginVCodeEncode", signedForm(kDemo)), 0);
        const QString right = pendingCode(kDemo);
        for (int i = 0; i < c.misses; ++i)
            EXPECT_EQ(smsSignIn(kDemo, wrongCode(right)), 4003);
        advance(c.waitMs);
        // A void or expired code is no longer listed, so the listing is empty exactly when the
        // sign-in is expected to fail.
        EXPECT_EQ(pendingCode(kDemo).isEmpty(), c.expected != 0) << "the control lists only live codes";
        EXPECT_EQ(smsSignIn(kDemo, right), c.expected);
    }
    // The reset code follows the same rules.
    call("POST", "/__control/reset");
    ASSERT_EQ(code("user/sendRestPwdVCodeEncode", signedForm(kDemo)), 0);
    const QString right = pendingCode(kDemo);
    for (int i = 0; i < 5; ++i)
        code("user/restPassword", {{"mobile", kDemo}, {"VCode", wrongCode(right)}, {"NewPassword", "Fresh-Pass9"}});
    EXPECT_EQ(code("user/restPassword", {{"mobile", kDemo}, {"VCode", right}, {"NewPassword", "Fresh-Pass9"}}), 4003);
}

TEST_F(SignInCodeRoutesTest, PictureRefreshAndItsLimit)
{
    // Five picture refreshes in a row are allowed, each returning a BMP data URL.
    for (int i = 0; i < 5; ++i) {
        const QJsonObject reply = call("POST", "/api/auth/getLoginVCodeEncode", signedForm(kDemo));
        ASSERT_EQ(reply.value("Code").toInt(), 0) << i;
        EXPECT_TRUE(reply.value("Data").toString().startsWith("data:image/bmp;base64,"));
    }
    // The refreshed picture is the one the password sign-in checks.
    EXPECT_EQ(call("GET", "/__control/pictures").value("pictures").toObject().value(kDemo).toString().size(), 4);
    const QJsonObject sixth = call("POST", "/api/auth/getLoginVCodeEncode", signedForm(kDemo));
    EXPECT_EQ(sixth.value("Code").toInt(), 4011);
    EXPECT_FALSE(sixth.value("Message").toString().isEmpty()) << "the page shows the reply's message";
    // Even while refreshes are limited, a bad signature gets 4001, not 4011, so the signature is
    // checked first.
    EXPECT_EQ(code("auth/getLoginVCodeEncode", signedForm(kDemo, "13900000008")), 4001);
    // After a minute the limit has passed and a refresh is accepted again.
    advance(60 * 1000);
    EXPECT_EQ(code("auth/getLoginVCodeEncode", signedForm(kDemo)), 0);
    call("POST", "/__control/fault", {{"path", "auth/getLoginVCodeEncode"}, {"kind", "error"}});
    EXPECT_EQ(code("auth/getLoginVCodeEncode", signedForm(kDemo)), -10002);
}

TEST_F(SignInCodeRoutesTest, UnseenDeviceNeedsAnSmsCode)
{
    // Marked by control: a right password gets 3041, a wrong one still 4002.
    call("POST", "/__control/unseen", {{"mobile", kDemo}});
    EXPECT_EQ(passwordSignIn("wrong"), 4002);
    EXPECT_EQ(passwordSignIn(kPassword), 3041);
    // An SMS sign-in on the device makes it seen again.
    ASSERT_EQ(code("user/sendLoginVCodeEncode", signedForm(kDemo)), 0);
    EXPECT_EQ(smsSignIn(kDemo, pendingCode(kDemo)), 0);
    EXPECT_EQ(passwordSignIn(kPassword), 0);

    // One device only.
    call("POST", "/__control/unseen", {{"mobile", kDemo}, {"deviceUUID", "dev-2"}});
    EXPECT_EQ(passwordSignIn(kPassword, "dev-2"), 3041);
    EXPECT_EQ(passwordSignIn(kPassword, "dev-1"), 0);
    call("POST", "/__control/unseen", {{"mobile", kDemo}, {"deviceUUID", "dev-2"}, {"on", "false"}});
    EXPECT_EQ(passwordSignIn(kPassword, "dev-2"), 0);

    // By the clock: a device unused for more than 30 days.
    advance(30LL * 24 * 3600 * 1000 - 60 * 1000);
    EXPECT_EQ(passwordSignIn(kPassword, "dev-1"), 0);
    advance(30LL * 24 * 3600 * 1000 + 1);
    EXPECT_EQ(passwordSignIn(kPassword, "dev-1"), 3041);
    EXPECT_EQ(passwordSignIn(kPassword, "dev-new"), 0) << "a device never seen is not a long-unseen one";
    EXPECT_EQ(call("POST", "/__control/unseen", {}).value("error").toString(), "mobile is required");
}

TEST_F(SignInCodeRoutesTest, ClockControl)
{
    // Clock values are read through QVariant because JSON numbers arrive as doubles.
    const qint64 before = call("GET", "/__control/clock").value("nowMs").toVariant().toLongLong();
    advance(1000000);
    const QJsonObject moved = call("GET", "/__control/clock");
    EXPECT_EQ(moved.value("offsetMs").toVariant().toLongLong(), 1000000);
    EXPECT_GE(moved.value("nowMs").toVariant().toLongLong(), before + 1000000);
    // A negative, non-numeric, empty or too large advance is refused with HTTP 400.
    for (const char *bad : {"-1", "soon", "", "999999999999999"}) {
        call("POST", "/__control/clock", {{"advanceMs", bad}});
        EXPECT_EQ(last.status, 400) << bad;
    }
    // A reset sets the clock offset back to 0.
    call("POST", "/__control/reset");
    EXPECT_EQ(call("GET", "/__control/clock").value("offsetMs").toVariant().toLongLong(), 0);
}

TEST_F(SignInCodeRoutesTest, UpdatePwdIsSetByControlAndClearedByAReset)
{
    // The account control returns the account's flags in its reply. An empty post only reads them,
    // which is how the test sees that a successful password reset turned "UpdatePwd" off.
    EXPECT_TRUE(call("POST", "/__control/account", {{"UpdatePwd", "true"}}).value("UpdatePwd").toBool());
    ASSERT_EQ(code("user/sendRestPwdVCodeEncode", signedForm(kDemo)), 0);
    EXPECT_EQ(code("user/restPassword", {{"mobile", kDemo}, {"VCode", pendingCode(kDemo)}, {"NewPassword", "Fresh-Pass9"}}), 0);
    EXPECT_FALSE(call("POST", "/__control/account", {}).value("UpdatePwd").toBool());
}
