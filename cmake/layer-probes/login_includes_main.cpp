// Must not compile: the sign-in pages reaching up into the main window (the window switch is
// uikit/TRVAppWindows.h).
#include "main/AppDelegate.h"
