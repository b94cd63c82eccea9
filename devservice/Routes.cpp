#include "Routes.h"

void registerAllRoutes(Router &router, ServiceState &state)
{
    registerControlRoutes(router, state);
    registerConfigRoutes(router, state);
    registerMeetingRoutes(router, state);
    registerAuthRoutes(router, state);
    registerSessionRoutes(router, state);
    registerBridgeRoutes(router, state);
    // Before the pages: its "file" page is the one that takes the generic page's address.
    registerFileRoutes(router, state);
    registerJoinRoutes(router, state);
    registerPageRoutes(router, state);
    registerInMeetingRoutes(router, state);
    registerToolRoutes(router, state);
    registerUpdateRoutes(router, state);
    registerMessagingRoutes(router, state);
}
