// Must not compile: the SDK bridge reaching up into messaging.
#include "messaging/TRVIMManager.h"
