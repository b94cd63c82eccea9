// Must compile: the web layer sees the UI kit and core.
#include "core/TRVUtil.h"
#include "uikit/CTToast.h"
#include "web/WebNetwork.h"
int trvLayerProbe() { return 0; }
