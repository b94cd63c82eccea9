// Must not compile: core reaching up into the UI kit.
#include "uikit/CTToast.h"
