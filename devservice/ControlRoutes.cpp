// The control API for tests and the demo, under /__control/:
//   GET  /__control/health  {"ok":true} once the service answers
//   POST /__control/reset   every area back to its start values
//   POST /__control/config  sets server switches of "config/getConfig": each form field is one
//                           switch ("true"/"false" -> boolean, integers -> number, else text);
//                           an empty value removes the switch

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

namespace {
QJsonValue switchValue(const QString &text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool isNumber = false;
    const qlonglong n = text.toLongLong(&isNumber);
    if (isNumber)
        return n;
    return text;
}
}  // namespace

void registerControlRoutes(Router &router, ServiceState &state)
{
    router.get(QStringLiteral("/__control/health"), [](const DevRequest &) {
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });

    router.post(QStringLiteral("/__control/reset"), [&state](const DevRequest &) {
        state.reset();
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });

    router.post(QStringLiteral("/__control/config"), [&state](const DevRequest &request) {
        const QJsonObject switches = state.with([&request](ServiceData &d) {
            for (auto it = request.fields.begin(); it != request.fields.end(); ++it) {
                if (it.value().isEmpty())
                    d.config.switches.remove(it.key());
                else
                    d.config.switches.insert(it.key(), switchValue(it.value()));
            }
            return d.config.switches;
        });
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("switches"), switches}});
    });
}
