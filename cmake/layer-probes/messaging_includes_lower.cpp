// Must compile: messaging sees the SDK bridge (and subtitles, meeting dialogs).
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"
int trvLayerProbe() { return 0; }
