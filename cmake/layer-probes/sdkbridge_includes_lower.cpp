// Must compile: the SDK bridge, the lowest feature folder, sees the layers under the application.
#include "core/TRVLoginManager.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/TRVAppWindows.h"
int trvLayerProbe() { return 0; }
