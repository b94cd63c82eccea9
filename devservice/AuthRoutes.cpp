// The sign-in area. The sign-in endpoints answer with SignInReply; for tests and development the
// control API can produce the same reply for the demo account, spoiled on purpose when asked:
//
//   POST /__control/signInReply  [cversion=<word; default a random protected one>]
//                                [mobile=<CheckMobile; default the demo mobile; "-" leaves it out>]
//                                [deviceUUID=<CheckDeviceUUID; default none>]
//                                [cid=<32 letters and digits; default random>]
//                                [tamper=none|flip|truncate|shortCId|mobile|device|notObject]
//                                -> {"Code":0,"Message":"success","Data":{...}} with a fresh session
//   GET  /__control/sessions     {"sessions": {token: UserId, ...}} of the tokens issued so far

#include "DemoData.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"
#include "SignInReply.h"

namespace {

DevResponse badRequest(const QString &message)
{
    return DevResponse::json({{QStringLiteral("error"), message}}, 400);
}

}  // namespace

void registerAuthRoutes(Router &router, ServiceState &state)
{
    router.post(QStringLiteral("/__control/signInReply"), [&state](const DevRequest &r) {
        SignInReply::Params params;
        const QString word = r.field(QStringLiteral("cversion")).trimmed();
        if (word.isEmpty()) {
            params.cversion = SignInReply::randomCVersion();
        } else {
            bool ok = false;
            params.cversion = word.toLongLong(&ok);
            if (!ok || params.cversion < 0)
                return badRequest(QStringLiteral("cversion must be a whole number of at least 0"));
        }
        const std::optional<SignInReply::Tamper> tamper = SignInReply::tamperFromName(r.field(QStringLiteral("tamper")));
        if (!tamper)
            return badRequest(QStringLiteral("tamper must be none, flip, truncate, shortCId, mobile, device or notObject"));
        params.tamper = *tamper;
        params.mobile = r.field(QStringLiteral("mobile"), QString::fromLatin1(DemoData::kMobile));
        if (params.mobile == QLatin1String("-"))
            params.mobile.clear();
        params.deviceUUID = r.field(QStringLiteral("deviceUUID"));
        params.cid = r.field(QStringLiteral("cid"));
        const QString token = SignInReply::newToken();
        params.record = SignInReply::demoUserRecord(token);
        const SignInReply::Built built = SignInReply::buildData(params);
        if (!built.data)
            return badRequest(built.error);
        SignInReply::rememberSession(state, token, QString::fromLatin1(DemoData::kUserId));
        return DevResponse::success(*built.data);
    });

    router.get(QStringLiteral("/__control/sessions"), [&state](const DevRequest &) {
        const QJsonObject sessions = state.with([](ServiceData &d) {
            QJsonObject o;
            for (auto it = d.auth.sessions.constBegin(); it != d.auth.sessions.constEnd(); ++it)
                o.insert(it.key(), it.value());
            return o;
        });
        return DevResponse::json({{QStringLiteral("sessions"), sessions}});
    });
}
