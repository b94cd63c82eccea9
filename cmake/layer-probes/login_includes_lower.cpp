// Must compile: the sign-in pages see settings (network detection, the settings page), the account
// dialogs, messaging and the SDK bridge.
#include "account/AuthenticationQRCodeView.h"
#include "login/TRVLoginPages.h"
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVNetworkDetectionWindowController.h"
int trvLayerProbe() { return 0; }
