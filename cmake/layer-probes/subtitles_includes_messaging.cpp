// Must not compile: subtitles reaching up into messaging (messaging feeds them).
#include "messaging/TRVIMManager.h"
