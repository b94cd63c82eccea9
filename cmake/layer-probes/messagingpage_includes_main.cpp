// Must not compile: the messaging page's file (a page file of the messaging folder, built with the
// pages) reaching up into main/.
#include "messaging/TRVIMPage.h"
#include "main/TRVPageKit.h"
