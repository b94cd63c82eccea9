// Must compile: the account dialogs see messaging (the real-name dialog connects it) and the SDK bridge.
#include "account/AuthenticationQRCodeView.h"
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"
int trvLayerProbe() { return 0; }
