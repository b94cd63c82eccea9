// Must not compile: the meeting dialogs reaching up into messaging.
#include "messaging/TRVIMManager.h"
