// The service configuration: "config/getConfig" answers the server switches of ConfigData.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

void registerConfigRoutes(Router &router, ServiceState &state)
{
    router.api(QStringLiteral("config/getConfig"), [&state](const DevRequest &) {
        const QJsonObject switches = state.with([](ServiceData &d) { return d.config.switches; });
        return DevResponse::success(switches);
    });
}
