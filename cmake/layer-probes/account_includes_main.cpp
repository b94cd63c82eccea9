// Must not compile: the account dialogs reaching up into the main window.
#include "main/TRVMainWindowPorts.h"
