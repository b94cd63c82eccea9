// Must compile: the messaging page's file sees the common engine code, the messaging folder and the
// folders before it, and the layers below.
#include "dialogs/EndMeetingView.h"
#include "messaging/TRVIMManager.h"
#include "messaging/TRVIMPage.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitleLines.h"
#include "uikit/CTToast.h"
#include "web/WebNetwork.h"
int trvLayerProbe() { return 0; }
