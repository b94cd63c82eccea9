// Must not compile: the account dialogs reaching up into settings.
#include "settings/TRVAboutUs.h"
