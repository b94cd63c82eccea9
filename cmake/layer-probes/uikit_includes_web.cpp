// Must not compile: the UI kit reaching up into the web layer.
#include "web/WebNetwork.h"
