// Must compile: settings see the account dialogs (the menu's sign-out is theirs), messaging and the SDK bridge.
#include "account/UserOnlineView.h"
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVNetworkDetectionWindowController.h"
int trvLayerProbe() { return 0; }
