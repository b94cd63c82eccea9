// The control API for tests and the demo, under /__control/:
//   GET  /__control/health  {"ok":true} once the service answers
//   POST /__control/reset   every area back to its start values
//   POST /__control/config  sets server switches of "config/getConfig": each form field is one
//                           switch ("true"/"false" -> boolean, integers -> number, else text);
//                           an empty value removes the switch. A switch that holds a boolean or
//                           a number (now or at start) keeps its type: a value of another type
//                           is refused with 400 and no switch changes.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <optional>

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

/// The value `text` gives a switch whose current (or start) value is `typed`; nothing when the
/// text does not fit that switch's type.
std::optional<QJsonValue> typedSwitchValue(const QJsonValue &typed, const QString &text)
{
    const QJsonValue v = switchValue(text);
    if (typed.isBool() && !v.isBool())
        return std::nullopt;
    if (typed.isDouble() && !v.isDouble())
        return std::nullopt;
    return v;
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
        QString refused;
        const QJsonObject switches = state.with([&request, &refused, &state](ServiceData &d) {
            const QJsonObject start = ServiceData::initial(state.context()).config.switches;
            QJsonObject next = d.config.switches;
            for (auto it = request.fields.begin(); it != request.fields.end(); ++it) {
                if (it.value().isEmpty()) {
                    next.remove(it.key());
                    continue;
                }
                const QJsonValue typed = d.config.switches.contains(it.key()) ? d.config.switches.value(it.key())
                                                                              : start.value(it.key());
                const std::optional<QJsonValue> v = typedSwitchValue(typed, it.value());
                if (!v) {
                    refused = QStringLiteral("switch %1 takes %2").arg(it.key(), typed.isBool() ? QStringLiteral("true or false")
                                                                                               : QStringLiteral("a whole number"));
                    return d.config.switches;
                }
                next.insert(it.key(), *v);
            }
            d.config.switches = next;
            return next;
        });
        if (!refused.isEmpty())
            return DevResponse::json({{QStringLiteral("error"), refused}}, 400);
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("switches"), switches}});
    });
}
