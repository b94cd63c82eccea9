// Must compile: the pages (the module) see the application layer, the UI kit and core.
#include "core/TRVUtil.h"
#include "main/TRVMainViewController.h"
#include "main/TRVPageKit.h"
#include "main/TRVWebViewController.h"
#include "uikit/CTToast.h"
#include "web/WebNetwork.h"
int trvLayerProbe() { return 0; }
