// Must not compile: settings reaching up into the sign-in pages (they open settings, not the other way).
#include "login/TRVLoginPages.h"
