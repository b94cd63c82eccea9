#pragma once
// Every area of devservice registers its endpoints here. To add an area: write
// <Area>Routes.cpp with a register<Area>Routes(Router &, ServiceState &), declare it below and
// call it from registerAllRoutes() (Routes.cpp). Its data goes into ServiceData (ServiceState.h).

class Router;
class ServiceState;

void registerControlRoutes(Router &router, ServiceState &state);
void registerConfigRoutes(Router &router, ServiceState &state);
void registerMeetingRoutes(Router &router, ServiceState &state);
void registerAuthRoutes(Router &router, ServiceState &state);
void registerSessionRoutes(Router &router, ServiceState &state);
void registerBridgeRoutes(Router &router, ServiceState &state);
void registerJoinRoutes(Router &router, ServiceState &state);
void registerPageRoutes(Router &router, ServiceState &state);
void registerInMeetingRoutes(Router &router, ServiceState &state);
void registerToolRoutes(Router &router, ServiceState &state);
void registerUpdateRoutes(Router &router, ServiceState &state);
void registerMessagingRoutes(Router &router, ServiceState &state);
void registerFileRoutes(Router &router, ServiceState &state);

/// All areas, in one place.
void registerAllRoutes(Router &router, ServiceState &state);
