// Must not compile: the SDK bridge reaching up into the main window (the window switch is
// uikit/TRVAppWindows.h).
#include "main/AppDelegate.h"
