// Must compile: the main window sees every feature below it.
#include "account/AuthenticationQRCodeView.h"
#include "login/TRVLoginPages.h"
#include "main/TRVMainViewController.h"
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVAboutUs.h"
int trvLayerProbe() { return 0; }
