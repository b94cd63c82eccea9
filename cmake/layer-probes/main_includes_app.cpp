// Must not compile: the main window reaching up into the start-up wiring.
#include "app/AppServices.h"
