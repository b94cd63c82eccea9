// Must not compile: the meeting SDK stand-in reaching up into core.
#include "core/TRVUtil.h"
