// Must not compile: the application layer reaching into the web layer of the pages module.
#include "web/WebNetwork.h"
