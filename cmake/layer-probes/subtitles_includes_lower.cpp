// Must compile: subtitles see the SDK bridge (and the meeting dialogs).
#include "sdkbridge/TRVSDKHelper.h"
int trvLayerProbe() { return 0; }
