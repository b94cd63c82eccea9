#include "Routes.h"

void registerAllRoutes(Router &router, ServiceState &state)
{
    registerControlRoutes(router, state);
    registerConfigRoutes(router, state);
    registerMeetingRoutes(router, state);
    registerAuthRoutes(router, state);
    registerSessionRoutes(router, state);
    registerBridgeRoutes(router, state);
    registerJoinRoutes(router, state);
    registerPageRoutes(router, state);
    registerInMeetingRoutes(router, state);
    registerToolRoutes(router, state);
}
