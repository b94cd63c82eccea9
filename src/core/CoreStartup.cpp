#include "core/CoreStartup.h"

#include "core/CustomHTTPProtocol.h"
#include "core/TRVClientProxy.h"

void CoreStartup::installServices()
{
    CustomHTTPProtocol::start();
    TRVClientProxy::applyStored();
}
