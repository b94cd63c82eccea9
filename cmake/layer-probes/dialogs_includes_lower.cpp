// Must compile: the meeting dialogs see the SDK bridge.
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/KQWindow.h"
int trvLayerProbe() { return 0; }
