// Must not compile: the application layer reaching into the pages module (it uses TRVPageKit.h).
#include "main/TRVJSOCHelper.h"
