// Must compile: each layer sees the ones under it.
#include "core/TRVUtil.h"
#include "platform/Scheduler.h"
#include "platform/sdk/VexoSDK.h"
int trvLayerProbe() { return 0; }
