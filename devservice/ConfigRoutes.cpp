// The service configuration: "config/getConfig" answers the server switches of ConfigData; it
// honours /__control/fault like every service endpoint.

#include "Faults.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

void registerConfigRoutes(Router &router, ServiceState &state)
{
    router.api(QStringLiteral("config/getConfig"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QJsonObject switches = state.with([](ServiceData &d) { return d.config.switches; });
            return DevResponse::success(switches);
        });
    });
}
