// Must not compile: core reaching up into the web layer.
#include "web/WebNetwork.h"
