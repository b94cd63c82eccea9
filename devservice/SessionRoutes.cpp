// The session area: accounts, the sign-in endpoints, SMS codes, one-time sign-in values (VAK),
// token checks, the privilege and free-plan time queries, sign-out, and the usage reports of the
// probe framework.
//
//   auth/loginByPwd          mobile, Password (RSA): 0 or 4002 (wrong account or password); the
//                            picture code after three wrong ones (4010, 3009); 3041 for a right
//                            password from a device unseen for 30 days (or marked unseen)
//   user/sendLoginVCodeEncode mobile (RSA, signed): draws a 6-digit code, written to the console;
//                            single use, valid 5 minutes, void after 5 wrong answers; one code a
//                            minute per number (every code endpoint), else 3010
//   auth/getLoginVCodeEncode the signed form: Data = a new picture of the password sign-in; more
//                            than 5 a minute per number: 4011
//   auth/loginByVCode        mobile, VCode (RSA): 0, or 4003 (wrong or expired code)
//   auth/regAutoLoginEncode  RID, Sign, CipherText: "Sign" must be the MD5 of
//                            "<account>_<code>:<t>:<RID>" with t and RID's own time equal; the code
//                            must be the account's SMS code; an unknown account is created
//   auth/loginByVak          VAK: a value issued by /__control/vak, single use; 4005 otherwise
//   auth/loginByVToken       "v-token" (or Token) of a live session, mobile (RSA) of that session's
//                            account, TS, Sign = MD5("<account><TS>"): a new sign-in reply;
//                            401 for no session, 4006 for a bad signature
//   auth/refreshCToken       the same fields: the session's user record again (same token, new
//                            contact token and expiry), protected like a sign-in reply
//   user/getPrivilege        Token: {"CmrSummary", "RealTimeTranscription", "AMiner"}
//   user/offline             Token (and mobile = UserId): ends the session
//   meeting/getCanUseTime    Token: Data = the account's remaining seconds
//   POST /probe/report       a usage report (JSON), kept for /__control/probeReports
//
//   webinar/guestToAudience  MeetingId, UserRole[Id], UserRole[UserRole]: counted
//
//   POST /__control/mainSession [vtokenCode] [refreshCode] [refreshMessage] [IsVip]
//                            [ContactExpires] [canUnMute]: reply codes of the silent sign-in and
//                            the refresh (0 = normal; e.g. 4011, 4005, 4006, 503), the flags of
//                            the replies; GET gives them with the webinar reports received
//   POST /__control/account  mobile (default the demo account) [password] [IsTrial] [CanUseTime]
//                            [KickingConfirm] [IDVerifyRequired]; creates the account if needed
//   POST /__control/vak      [mobile] -> {"vak": ...}
//   GET  /__control/codes    {"codes": {mobile: code}} of the pending SMS codes
//   POST /__control/unseen   mobile [deviceUUID] [on]: the number (on every device, or on one)
//                            counts as unseen for long: a right password answers 3041
//   POST /__control/clock    advanceMs: moves devservice's clock on; GET reads it
//   GET  /__control/probeReports {"reports": [...]}
//
// Every service endpoint here honours /__control/fault. Replies with a code other than 0 carry
// "Data" {"Left": n} only where said.

#include "DemoData.h"
#include "PictureCode.h"
#include "Router.h"
#include "Faults.h"
#include "Routes.h"
#include "ServiceState.h"
#include "SignInReply.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

QString deviceKey(const QString &mobile, const QString &device) { return mobile + QLatin1Char('/') + device; }

QString masked(const QString &mobile) { return mobile.size() <= 4 ? mobile : QString(mobile.size() - 4, QLatin1Char('*')) + mobile.right(4); }

bool truth(const QString &text) { return text == QLatin1String("true") || text == QLatin1String("1"); }

QString tokenOf(const DevRequest &r)
{
    const QString field = r.field(QStringLiteral("Token"));
    return field.isEmpty() ? r.header(QStringLiteral("v-token")) : field;
}

/// The sign-in reply for `account` (a fresh session, or `keepToken`'s again).
DevResponse signedIn(ServiceState &state, const SessionData::Account &account, const DevRequest &r,
                     const QString &keepToken = QString())
{
    const QString token = keepToken.isEmpty() ? SignInReply::newToken() : keepToken;
    QJsonObject record = SignInReply::demoUserRecord(token);
    if (account.userId != QLatin1String(DemoData::kUserId)) {
        record.insert(QStringLiteral("UserId"), account.userId);
        record.insert(QStringLiteral("Email"), QStringLiteral("user%1@example.com").arg(account.userId));
        record.insert(QStringLiteral("UserName"), account.userId == QLatin1String(DemoData::kPersonalUserId)
                                                      ? QString::fromLatin1(DemoData::kPersonalUserName)
                                                      : QStringLiteral("User ") + account.mobile.right(4));
        // The messaging password is derived from the user id, as the client derives it.
        record.insert(QStringLiteral("imToken"),
                      QString::fromLatin1(QCryptographicHash::hash((account.userId + QLatin1String(DemoData::kEnterpriseId)).toUtf8(),
                                                                   QCryptographicHash::Md5)
                                              .toHex()
                                              .left(20)));
    }
    record.insert(QStringLiteral("IsPersonal"), account.isPersonal);
    record.insert(QStringLiteral("IMId"), account.mobile);
    record.insert(QStringLiteral("IsTrial"), account.isTrial);
    record.insert(QStringLiteral("CanUseTime"), account.canUseTime);
    record.insert(QStringLiteral("KickingConfirm"), account.kickingConfirm);
    record.insert(QStringLiteral("IDVerifyRequired"), account.idVerifyRequired);
    record.insert(QStringLiteral("UpdatePwd"), account.updatePwd);
    const QString device = r.field(QStringLiteral("DeviceUUID"));
    state.with([&](ServiceData &d) {
        // This device is seen now: it signs in by password again until it is unused for long.
        d.session.unseen.remove(account.mobile);
        if (!device.isEmpty()) {
            d.session.unseen.remove(deviceKey(account.mobile, device));
            if (d.session.lastSeenMs.size() > 10000)
                d.session.lastSeenMs.clear();
            d.session.lastSeenMs.insert(deviceKey(account.mobile, device), d.nowMs());
        }
        record.insert(QStringLiteral("IsVip"), d.mainSession.isVip);
        const QString renamed = d.join.names.value(account.userId);  // "user/changeName"
        if (!renamed.isEmpty())
            record.insert(QStringLiteral("UserName"), renamed);
        if (d.mainSession.contactExpires != 0)
            record.insert(QStringLiteral("ContactExpires"), d.mainSession.contactExpires);
    });
    SignInReply::Params p;
    p.cversion = SignInReply::randomCVersion();
    p.record = record;
    p.mobile = account.mobile;
    p.deviceUUID = r.field(QStringLiteral("DeviceUUID"));
    const SignInReply::Built built = SignInReply::buildData(p);
    if (!built.data)
        return DevResponse::envelope(5000, built.error);
    if (keepToken.isEmpty())
        SignInReply::rememberSession(state, token, account.userId);
    return DevResponse::success(*built.data);
}

std::optional<SessionData::Account> accountOfToken(ServiceState &state, const QString &token)
{
    return state.with([&token](ServiceData &d) -> std::optional<SessionData::Account> {
        const auto it = d.auth.sessions.constFind(token);
        if (token.isEmpty() || it == d.auth.sessions.constEnd())
            return std::nullopt;
        for (const auto &a : d.session.accounts)
            if (a.userId == it.value())
                return a;
        return std::nullopt;
    });
}

DevResponse notSignedIn() { return DevResponse::envelope(401, QStringLiteral("The session has ended")); }

/// The signed fields of the silent sign-in and the refresh: "mobile" (RSA) must be the session's
/// account and "Sign" the MD5 of the account followed by "TS".
bool signedByAccount(const DevRequest &r, const std::optional<QString> &mobile, const SessionData::Account &account)
{
    if (!mobile || *mobile != account.mobile)
        return false;
    const QString ts = r.field(QStringLiteral("TS"));
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash((account.mobile + ts).toUtf8(), QCryptographicHash::Md5).toHex());
    return !ts.isEmpty() && r.field(QStringLiteral("Sign")).compare(expected, Qt::CaseInsensitive) == 0;
}

/// Takes the account's SMS code if `code` matches and has not expired (single use). A wrong
/// answer counts against the code; the fifth makes it void.
bool takeCode(ServiceState &state, const QString &mobile, const QString &code)
{
    return state.with([&](ServiceData &d) {
        const auto it = d.session.codes.find(mobile);
        if (it == d.session.codes.end())
            return false;
        if (it->expiresMs < d.nowMs()) {
            d.session.codes.erase(it);
            return false;
        }
        if (code.isEmpty() || it->code != code) {
            if (++it->misses >= SessionData::kMaxCodeMisses)
                d.session.codes.erase(it);
            return false;
        }
        d.session.codes.erase(it);
        return true;
    });
}

/// Draws a new SMS code for `mobile` (written to the console; single use, 5 minutes, replacing an
/// older one), unless a code went to the number less than 60 s ago: then 3010.
std::optional<DevResponse> issueCode(ServiceState &state, const QString &mobile)
{
    const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    const bool tooSoon = state.with([&](ServiceData &d) {
        const qint64 now = d.nowMs();
        const auto last = d.session.codeSentMs.constFind(mobile);
        if (last != d.session.codeSentMs.constEnd() && now - last.value() < SessionData::kCodeSpacingMs)
            return true;
        d.session.codeSentMs.insert(mobile, now);
        d.session.codes.insert(mobile, {code, now + SessionData::kCodeLifetimeMs, 0});
        return false;
    });
    if (tooSoon)
        return DevResponse::envelope(3010, QStringLiteral("Verification codes are requested too often, please try again later"));
    std::fprintf(stdout, "SMS code for %s: %s (5 minutes, single use)\n", qPrintable(masked(mobile)), qPrintable(code));
    std::fflush(stdout);
    return std::nullopt;
}

}  // namespace

void registerSessionRoutes(Router &router, ServiceState &state)
{
    const auto rsa = [&state](const DevRequest &r, const char *field) -> std::optional<QString> {
        if (!state.context().rsa)
            return std::nullopt;  // no field key in this run: nothing decrypts
        return state.context().rsa->decryptText(r.field(QString::fromLatin1(field)));
    };

    // Three wrong passwords in a row: 4010 with a picture ("VCodeImg"); from then on "VCode" must
    // carry its answer (any case, 300 s, once) or the reply is 3009 with a new picture. A right
    // password resets the count.
    router.api(QStringLiteral("auth/loginByPwd"), [&state, rsa](const DevRequest &r) {
        return withFault(state, r, [&] {
            const std::optional<QString> mobile = rsa(r, "mobile");
            const std::optional<QString> password = rsa(r, "Password");
            const QString key = mobile.value_or(QString());
            const auto newPicture = [&](ServiceData &d) {
                const QString answer = PictureCode::newAnswer();
                d.session.pictures.insert(key, {answer, d.nowMs() + SessionData::kPictureLifetimeMs});
                return QJsonObject{{QStringLiteral("VCodeImg"), PictureCode::pictureText(answer)}};
            };
            std::optional<DevResponse> refused = state.with([&](ServiceData &d) -> std::optional<DevResponse> {
                if (key.isEmpty() || d.session.wrongPasswords.value(key) < SessionData::kWrongPasswordsForPicture)
                    return std::nullopt;
                const SessionData::Picture pic = d.session.pictures.take(key);
                if (pic.expiresMs >= d.nowMs() && PictureCode::matches(pic.answer, r.field(QStringLiteral("VCode"))))
                    return std::nullopt;
                return DevResponse::envelope(3009, QStringLiteral("Incorrect picture code"), newPicture(d));
            });
            if (refused)
                return *refused;
            std::optional<DevResponse> wrong;
            const std::optional<SessionData::Account> account = state.with([&](ServiceData &d) -> std::optional<SessionData::Account> {
                const bool ok = mobile && password && d.session.accounts.contains(*mobile) &&
                                !d.session.accounts[*mobile].password.isEmpty() &&
                                d.session.accounts[*mobile].password == *password;
                if (!ok) {
                    if (key.isEmpty()) {
                        wrong = DevResponse::envelope(4002, QStringLiteral("Incorrect account or password"), QJsonObject{{QStringLiteral("Left"), 4}});
                        return std::nullopt;
                    }
                    const int n = ++d.session.wrongPasswords[key];
                    if (n == SessionData::kWrongPasswordsForPicture)
                        wrong = DevResponse::envelope(4010, QStringLiteral("Picture code required"), newPicture(d));
                    else if (n > SessionData::kWrongPasswordsForPicture)
                        wrong = DevResponse::envelope(4002, QStringLiteral("Incorrect account or password"), newPicture(d));
                    else
                        wrong = DevResponse::envelope(4002, QStringLiteral("Incorrect account or password"),
                                                      QJsonObject{{QStringLiteral("Left"), SessionData::kWrongPasswordsForPicture - n}});
                    return std::nullopt;
                }
                d.session.wrongPasswords.remove(key);
                d.session.pictures.remove(key);
                return d.session.accounts[*mobile];
            });
            if (!account)
                return *wrong;
            // A right password from a device unseen for long: the number must be proved by SMS.
            const QString device = r.field(QStringLiteral("DeviceUUID"));
            const bool unseen = state.with([&](ServiceData &d) {
                const QString k = deviceKey(*mobile, device);
                const auto seen = d.session.lastSeenMs.constFind(k);
                return d.session.unseen.contains(*mobile) || d.session.unseen.contains(k) ||
                       (seen != d.session.lastSeenMs.constEnd() && d.nowMs() - seen.value() > SessionData::kUnseenAfterMs);
            });
            if (unseen)
                return DevResponse::envelope(3041, QStringLiteral("This device has not signed in for a long time, please sign in with an SMS code"));
            return signedIn(state, *account, r);
        });
    });

    // The sign-in pages' form: "mobile" = RSA("<mobile>:<t>"), "RID" = "<t>_<device>" (field or
    // header), "Sign" = MD5("<mobile>:<t>:<RID>"). A bare RSA mobile (no time) is the older form of
    // the session tests and is taken as it is. Empty: not decryptable or a bad signature.
    const auto signedMobile = [rsa](const DevRequest &r) -> std::optional<QString> {
        const std::optional<QString> plain = rsa(r, "mobile");
        if (!plain || plain->isEmpty())
            return std::nullopt;
        const int colon = plain->lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return plain;
        const QString mobile = plain->left(colon);
        const QString t = plain->mid(colon + 1);
        const QString rid = r.field(QStringLiteral("RID"), r.header(QStringLiteral("RID")));
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(QStringLiteral("%1:%2:%3").arg(mobile, t, rid).toUtf8(), QCryptographicHash::Md5).toHex());
        if (t.isEmpty() || !rid.startsWith(t + QLatin1Char('_')) || r.field(QStringLiteral("Sign")) != expected)
            return std::nullopt;
        return mobile;
    };

    router.api(QStringLiteral("user/sendLoginVCodeEncode"), [&state, signedMobile](const DevRequest &r) {
        return withFault(state, r, [&] {
            const std::optional<QString> mobile = signedMobile(r);
            if (!mobile || mobile->isEmpty())
                return DevResponse::envelope(4001, QStringLiteral("Invalid mobile number"));
            if (std::optional<DevResponse> refused = issueCode(state, *mobile))
                return *refused;
            return DevResponse::success();
        });
    });

    // The password sign-in's picture refresh: the signed form; Data is a new picture (a data URL)
    // that replaces the pending one. More than 5 refreshes a minute for one number: 4011.
    router.api(QStringLiteral("auth/getLoginVCodeEncode"), [&state, signedMobile](const DevRequest &r) {
        return withFault(state, r, [&] {
            const std::optional<QString> mobile = signedMobile(r);
            if (!mobile || mobile->isEmpty())
                return DevResponse::envelope(4001, QStringLiteral("Invalid mobile number"));
            return state.with([&](ServiceData &d) {
                const qint64 now = d.nowMs();
                QList<qint64> &times = d.session.pictureRefreshes[*mobile];
                while (!times.isEmpty() && now - times.first() >= 60 * 1000)
                    times.removeFirst();
                if (times.size() >= SessionData::kPictureRefreshesPerMinute)
                    return DevResponse::envelope(4011, QStringLiteral("Picture codes are requested too often, please try again later"));
                times.append(now);
                const QString answer = PictureCode::newAnswer();
                d.session.pictures.insert(*mobile, {answer, now + SessionData::kPictureLifetimeMs});
                return DevResponse::success(PictureCode::pictureText(answer));
            });
        });
    });

    // The code dialogs' picture: "GIFBase64" (a picture, Base64) and "Key"; the answer stays here.
    router.api(QStringLiteral("user/getVCodeGif"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString answer = PictureCode::newAnswer();
            const QString key = QStringLiteral("g-") + QString::number(QRandomGenerator::global()->generate64(), 16);
            state.with([&](ServiceData &d) {
                if (d.session.graphicKeys.size() > 1000)
                    d.session.graphicKeys.clear();
                d.session.graphicKeys.insert(key, {answer, d.nowMs() + SessionData::kPictureLifetimeMs});
            });
            return DevResponse::success(QJsonObject{{QStringLiteral("GIFBase64"), QString::fromLatin1(PictureCode::picture(answer).toBase64())},
                                                    {QStringLiteral("Key"), key}});
        });
    });

    // The entrance check's code request (on the IP service): "GraphicKey"/"GraphicCode" must answer
    // a picture (any case, 300 s, once), else 3009; a barred number gets 3040; Data 2 for a known
    // number, 1 for a new one.
    const auto codeAfterPicture = [&state, signedMobile](const DevRequest &r, bool withData) {
        return withFault(state, r, [&] {
            const std::optional<QString> mobile = signedMobile(r);
            if (!mobile || mobile->isEmpty())
                return DevResponse::envelope(4001, QStringLiteral("Invalid mobile number"));
            const bool pictureOk = state.with([&](ServiceData &d) {
                const SessionData::Picture pic = d.session.graphicKeys.take(r.field(QStringLiteral("GraphicKey")));
                return pic.expiresMs >= d.nowMs() && PictureCode::matches(pic.answer, r.field(QStringLiteral("GraphicCode")));
            });
            if (!pictureOk)
                return DevResponse::envelope(3009, QStringLiteral("Incorrect picture code"));
            const int known = state.with([&](ServiceData &d) {
                if (d.session.barred.contains(*mobile))
                    return -1;
                return d.session.accounts.contains(*mobile) ? 2 : 1;
            });
            if (known < 0)
                return DevResponse::envelope(3040, QStringLiteral("This number may not register"));
            if (std::optional<DevResponse> refused = issueCode(state, *mobile))
                return *refused;
            return withData ? DevResponse::success(QJsonValue(known)) : DevResponse::success();
        });
    };
    router.post(QStringLiteral("/IPservice-Api/user/sendDynamicVCodeEncode"), [codeAfterPicture](const DevRequest &r) { return codeAfterPicture(r, true); });
    // The registration page's code request: the same checks, no Data.
    router.api(QStringLiteral("user/SendRegVCodeEncode"), [codeAfterPicture](const DevRequest &r) { return codeAfterPicture(r, false); });

    // Password reset: a code for a known number (4004 otherwise), then "user/restPassword" with
    // the code, the number and "NewPassword" (8-20 characters, three of: upper case, lower case,
    // digits, other): 4003 wrong or expired code, 3011 a password outside the rule.
    router.api(QStringLiteral("user/sendRestPwdVCodeEncode"), [&state, signedMobile](const DevRequest &r) {
        return withFault(state, r, [&] {
            const std::optional<QString> mobile = signedMobile(r);
            if (!mobile || mobile->isEmpty())
                return DevResponse::envelope(4001, QStringLiteral("Invalid mobile number"));
            if (!state.with([&](ServiceData &d) { return d.session.accounts.contains(*mobile); }))
                return DevResponse::envelope(4004, QStringLiteral("No such account"));
            if (std::optional<DevResponse> refused = issueCode(state, *mobile))
                return *refused;
            return DevResponse::success();
        });
    });
    router.api(QStringLiteral("user/restPassword"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString mobile = r.field(QStringLiteral("mobile"));
            const QString password = r.field(QStringLiteral("NewPassword"));
            int classes = 0;
            bool upper = false, lower = false, digit = false, other = false;
            for (const QChar c : password) {
                upper |= c.isUpper();
                lower |= c.isLower();
                digit |= c.isDigit();
                other |= !c.isLetterOrNumber();
            }
            classes = int(upper) + int(lower) + int(digit) + int(other);
            if (password.size() < 8 || password.size() > 20 || classes < 3)
                return DevResponse::envelope(3011, QStringLiteral("The password does not meet the rule"));
            if (!state.with([&](ServiceData &d) { return d.session.accounts.contains(mobile); }) ||
                !takeCode(state, mobile, r.field(QStringLiteral("VCode"))))
                return DevResponse::envelope(4003, QStringLiteral("Incorrect or expired verification code"));
            state.with([&](ServiceData &d) {
                d.session.accounts[mobile].password = password;
                d.session.accounts[mobile].updatePwd = false;
                d.session.wrongPasswords.remove(mobile);
            });
            return DevResponse::success();
        });
    });

    router.post(QStringLiteral("/__control/barred"), [&state](const DevRequest &r) {
        const QString mobile = r.field(QStringLiteral("mobile"));
        state.with([&](ServiceData &d) {
            if (truth(r.field(QStringLiteral("on"), QStringLiteral("true"))))
                d.session.barred.insert(mobile);
            else
                d.session.barred.remove(mobile);
        });
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });

    router.get(QStringLiteral("/__control/graphicCodes"), [&state](const DevRequest &) {
        const QJsonObject keys = state.with([](ServiceData &d) {
            QJsonObject o;
            for (auto it = d.session.graphicKeys.constBegin(); it != d.session.graphicKeys.constEnd(); ++it)
                o.insert(it.key(), it.value().answer);
            return o;
        });
        return DevResponse::json({{QStringLiteral("graphicCodes"), keys}});
    });

    router.api(QStringLiteral("auth/loginByVCode"), [&state, rsa](const DevRequest &r) {
        return withFault(state, r, [&] {
            const std::optional<QString> mobile = rsa(r, "mobile");
            const std::optional<QString> code = rsa(r, "VCode");
            if (!mobile || !code || !takeCode(state, *mobile, *code))
                return DevResponse::envelope(4003, QStringLiteral("Incorrect or expired verification code"));
            const std::optional<SessionData::Account> account = state.with([&](ServiceData &d) -> std::optional<SessionData::Account> {
                if (!d.session.accounts.contains(*mobile))
                    return std::nullopt;
                return d.session.accounts[*mobile];
            });
            if (!account)
                return DevResponse::envelope(4004, QStringLiteral("The account does not exist"));
            return signedIn(state, *account, r);
        });
    });

    router.api(QStringLiteral("auth/regAutoLoginEncode"), [&state, rsa](const DevRequest &r) {
        return withFault(state, r, [&] {
            const std::optional<QString> cipher = rsa(r, "CipherText");
            const QString rid = r.field(QStringLiteral("RID"));
            // CipherText: "<account>_<code>:<t>"; RID: "<t>_<device uuid>".
            const int colon = cipher ? cipher->lastIndexOf(QLatin1Char(':')) : -1;
            if (!cipher || colon < 0)
                return DevResponse::envelope(4006, QStringLiteral("Invalid request"));
            const QString s = cipher->left(colon);
            const QString t = cipher->mid(colon + 1);
            const QString expected = QString::fromLatin1(
                QCryptographicHash::hash(QStringLiteral("%1:%2:%3").arg(s, t, rid).toUtf8(), QCryptographicHash::Md5).toHex());
            if (!rid.startsWith(t + QLatin1Char('_')) || r.field(QStringLiteral("Sign")) != expected)
                return DevResponse::envelope(4006, QStringLiteral("Invalid signature"));
            const int underscore = s.indexOf(QLatin1Char('_'));
            const QString mobile = s.left(underscore);
            const QString code = underscore < 0 ? QString() : s.mid(underscore + 1);
            if (mobile.isEmpty() || !takeCode(state, mobile, code))
                return DevResponse::envelope(4003, QStringLiteral("Incorrect or expired verification code"));
            const SessionData::Account account = state.with([&](ServiceData &d) {
                if (!d.session.accounts.contains(mobile)) {
                    SessionData::Account a;
                    a.mobile = mobile;
                    a.userId = QString::number(d.session.nextUserId++);
                    d.session.accounts.insert(mobile, a);
                }
                return d.session.accounts[mobile];
            });
            return signedIn(state, account, r);
        });
    });

    router.api(QStringLiteral("auth/loginByVak"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString vak = r.field(QStringLiteral("VAK"));
            const std::optional<SessionData::Account> account = state.with([&](ServiceData &d) -> std::optional<SessionData::Account> {
                const QString mobile = d.session.vaks.take(vak);
                if (vak.isEmpty() || mobile.isEmpty() || !d.session.accounts.contains(mobile))
                    return std::nullopt;
                return d.session.accounts[mobile];
            });
            if (!account)
                return DevResponse::envelope(4005, QStringLiteral("The link has expired"));
            return signedIn(state, *account, r);
        });
    });

    router.api(QStringLiteral("auth/loginByVToken"), [&state, rsa](const DevRequest &r) {
        return withFault(state, r, [&] {
            const int code = state.with([](ServiceData &d) { return d.mainSession.vtokenCode; });
            if (code != 0)
                return DevResponse::envelope(code, QStringLiteral("Silent sign-in refused (control switch)"));
            const std::optional<SessionData::Account> account = accountOfToken(state, tokenOf(r));
            if (!account)
                return notSignedIn();
            if (!signedByAccount(r, rsa(r, "mobile"), *account))
                return DevResponse::envelope(4006, QStringLiteral("Invalid signature"));
            return signedIn(state, *account, r);
        });
    });

    router.api(QStringLiteral("auth/refreshCToken"), [&state, rsa](const DevRequest &r) {
        return withFault(state, r, [&] {
            const auto [code, message] = state.with([](ServiceData &d) {
                return std::make_pair(d.mainSession.refreshCode, d.mainSession.refreshMessage);
            });
            if (code != 0)
                return DevResponse::envelope(code, message.isEmpty() ? QStringLiteral("Refresh refused (control switch)") : message);
            const QString token = tokenOf(r);
            const std::optional<SessionData::Account> account = accountOfToken(state, token);
            if (!account)
                return notSignedIn();
            if (!signedByAccount(r, rsa(r, "mobile"), *account))
                return DevResponse::envelope(4006, QStringLiteral("Invalid signature"));
            return signedIn(state, *account, r, token);
        });
    });

    router.api(QStringLiteral("webinar/guestToAudience"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            if (!accountOfToken(state, tokenOf(r)))
                return notSignedIn();
            const QString meetingId = r.field(QStringLiteral("MeetingId"));
            const QString id = r.field(QStringLiteral("UserRole[Id]"));
            const QString role = r.field(QStringLiteral("UserRole[UserRole]"));
            if (meetingId.isEmpty() || id.isEmpty() || (role != QLatin1String("0") && role != QLatin1String("1")))
                return DevResponse::envelope(4001, QStringLiteral("Invalid request"));
            state.with([&](ServiceData &d) {
                ++d.mainSession.promotions;
                d.mainSession.lastPromotion = meetingId + QLatin1Char('/') + id + QLatin1Char('/') + role;
            });
            return DevResponse::success();
        });
    });

    router.api(QStringLiteral("user/getPrivilege"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            if (!accountOfToken(state, tokenOf(r)))
                return notSignedIn();
            return DevResponse::success(QJsonObject{{QStringLiteral("CmrSummary"), true},
                                                    {QStringLiteral("RealTimeTranscription"), true},
                                                    {QStringLiteral("AMiner"), false}});
        });
    });

    router.api(QStringLiteral("user/offline"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString token = tokenOf(r);
            const bool ended = state.with([&](ServiceData &d) {
                if (!d.auth.sessions.contains(token))
                    return false;
                d.auth.sessions.remove(token);
                d.auth.order.removeAll(token);
                return true;
            });
            return ended ? DevResponse::success() : notSignedIn();
        });
    });

    router.api(QStringLiteral("meeting/getCanUseTime"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const std::optional<SessionData::Account> account = accountOfToken(state, tokenOf(r));
            if (!account)
                return notSignedIn();
            return DevResponse::success(account->canUseTime);
        });
    });

    router.post(QStringLiteral("/probe/report"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QJsonDocument doc = QJsonDocument::fromJson(r.body);
            if (!doc.isObject())
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("not a JSON object")}}, 400);
            state.with([&](ServiceData &d) {
                d.session.probeReports.append(doc.object());
                while (d.session.probeReports.size() > SessionData::kMaxReports)
                    d.session.probeReports.removeFirst();
            });
            return DevResponse::json({{QStringLiteral("ok"), true}});
        });
    });

    // ---- control ----
    router.post(QStringLiteral("/__control/mainSession"), [&state](const DevRequest &r) {
        state.with([&](ServiceData &d) {
            MainSessionData &m = d.mainSession;
            if (r.hasField(QStringLiteral("vtokenCode")))
                m.vtokenCode = r.field(QStringLiteral("vtokenCode")).toInt();
            if (r.hasField(QStringLiteral("refreshCode")))
                m.refreshCode = r.field(QStringLiteral("refreshCode")).toInt();
            if (r.hasField(QStringLiteral("refreshMessage")))
                m.refreshMessage = r.field(QStringLiteral("refreshMessage")).left(200);
            if (r.hasField(QStringLiteral("IsVip")))
                m.isVip = truth(r.field(QStringLiteral("IsVip")));
            if (r.hasField(QStringLiteral("ContactExpires")))
                m.contactExpires = r.field(QStringLiteral("ContactExpires")).toLongLong();
            if (r.hasField(QStringLiteral("canUnMute")))
                m.canUnMute = truth(r.field(QStringLiteral("canUnMute")));
        });
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });
    router.get(QStringLiteral("/__control/mainSession"), [&state](const DevRequest &) {
        return state.with([](ServiceData &d) {
            const MainSessionData &m = d.mainSession;
            return DevResponse::json({{QStringLiteral("vtokenCode"), m.vtokenCode},
                                      {QStringLiteral("refreshCode"), m.refreshCode},
                                      {QStringLiteral("IsVip"), m.isVip},
                                      {QStringLiteral("ContactExpires"), m.contactExpires},
                                      {QStringLiteral("canUnMute"), m.canUnMute},
                                      {QStringLiteral("promotions"), m.promotions},
                                      {QStringLiteral("lastPromotion"), m.lastPromotion}});
        });
    });
    router.post(QStringLiteral("/__control/account"), [&state](const DevRequest &r) {
        const QString mobile = r.field(QStringLiteral("mobile"), QString::fromLatin1(DemoData::kMobile));
        const SessionData::Account a = state.with([&](ServiceData &d) {
            if (!d.session.accounts.contains(mobile)) {
                SessionData::Account fresh;
                fresh.mobile = mobile;
                fresh.userId = QString::number(d.session.nextUserId++);
                d.session.accounts.insert(mobile, fresh);
            }
            SessionData::Account &acc = d.session.accounts[mobile];
            if (r.hasField(QStringLiteral("password")))
                acc.password = r.field(QStringLiteral("password"));
            if (r.hasField(QStringLiteral("IsTrial")))
                acc.isTrial = truth(r.field(QStringLiteral("IsTrial")));
            if (r.hasField(QStringLiteral("CanUseTime")))
                acc.canUseTime = r.field(QStringLiteral("CanUseTime")).toLongLong();
            if (r.hasField(QStringLiteral("KickingConfirm")))
                acc.kickingConfirm = truth(r.field(QStringLiteral("KickingConfirm")));
            if (r.hasField(QStringLiteral("IDVerifyRequired")))
                acc.idVerifyRequired = truth(r.field(QStringLiteral("IDVerifyRequired")));
            if (r.hasField(QStringLiteral("UpdatePwd")))
                acc.updatePwd = truth(r.field(QStringLiteral("UpdatePwd")));
            return acc;
        });
        return DevResponse::json({{QStringLiteral("ok"), true},
                                  {QStringLiteral("mobile"), a.mobile},
                                  {QStringLiteral("UserId"), a.userId},
                                  {QStringLiteral("IsTrial"), a.isTrial},
                                  {QStringLiteral("CanUseTime"), a.canUseTime},
                                  {QStringLiteral("KickingConfirm"), a.kickingConfirm},
                                  {QStringLiteral("IDVerifyRequired"), a.idVerifyRequired},
                                  {QStringLiteral("UpdatePwd"), a.updatePwd}});
    });

    router.post(QStringLiteral("/__control/vak"), [&state](const DevRequest &r) {
        const QString mobile = r.field(QStringLiteral("mobile"), QString::fromLatin1(DemoData::kMobile));
        const QString vak = SignInReply::newToken();
        const bool known = state.with([&](ServiceData &d) {
            if (!d.session.accounts.contains(mobile))
                return false;
            d.session.vaks.insert(vak, mobile);
            return true;
        });
        if (!known)
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("unknown account")}}, 400);
        return DevResponse::json({{QStringLiteral("vak"), vak}});
    });

    router.get(QStringLiteral("/__control/pictures"), [&state](const DevRequest &) {
        const QJsonObject pictures = state.with([](ServiceData &d) {
            QJsonObject o;
            for (auto it = d.session.pictures.constBegin(); it != d.session.pictures.constEnd(); ++it)
                o.insert(it.key(), it.value().answer);
            return o;
        });
        return DevResponse::json({{QStringLiteral("pictures"), pictures}});
    });

    router.get(QStringLiteral("/__control/codes"), [&state](const DevRequest &) {
        const QJsonObject codes = state.with([](ServiceData &d) {
            QJsonObject o;
            for (auto it = d.session.codes.constBegin(); it != d.session.codes.constEnd(); ++it)
                if (it->expiresMs >= d.nowMs())
                    o.insert(it.key(), it->code);
            return o;
        });
        return DevResponse::json({{QStringLiteral("codes"), codes}});
    });

    router.post(QStringLiteral("/__control/unseen"), [&state](const DevRequest &r) {
        const QString mobile = r.field(QStringLiteral("mobile"));
        if (mobile.isEmpty())
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("mobile is required")}}, 400);
        const QString device = r.field(QStringLiteral("deviceUUID"));
        const QString key = device.isEmpty() ? mobile : deviceKey(mobile, device);
        state.with([&](ServiceData &d) {
            if (truth(r.field(QStringLiteral("on"), QStringLiteral("true"))))
                d.session.unseen.insert(key);
            else
                d.session.unseen.remove(key);
        });
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });

    // devservice's clock: "advanceMs" moves it on (0 to ten years); GET reads it.
    const auto clockReply = [](ServiceData &d) {
        return DevResponse::json({{QStringLiteral("ok"), true},
                                  {QStringLiteral("offsetMs"), d.clock.offsetMs},
                                  {QStringLiteral("nowMs"), d.nowMs()}});
    };
    router.post(QStringLiteral("/__control/clock"), [&state, clockReply](const DevRequest &r) {
        bool ok = false;
        const qint64 ms = r.field(QStringLiteral("advanceMs")).toLongLong(&ok);
        constexpr qint64 kTenYearsMs = 10LL * 366 * 24 * 3600 * 1000;
        if (!ok || ms < 0 || ms > kTenYearsMs)
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("advanceMs must be a whole number from 0 to ten years")}}, 400);
        return state.with([&](ServiceData &d) {
            d.clock.offsetMs = std::min(d.clock.offsetMs + ms, 10 * kTenYearsMs);
            return clockReply(d);
        });
    });
    router.get(QStringLiteral("/__control/clock"), [&state, clockReply](const DevRequest &) { return state.with(clockReply); });

    router.get(QStringLiteral("/__control/probeReports"), [&state](const DevRequest &) {
        const QJsonArray reports = state.with([](ServiceData &d) { return d.session.probeReports; });
        return DevResponse::json({{QStringLiteral("reports"), reports}});
    });
}
