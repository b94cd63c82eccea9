#include "core/CoreStartup.h"

#include "core/CustomHTTPProtocol.h"
#include "core/TRVClientProxy.h"
#include "core/TRVSessionManager.h"
#include "platform/Scheduler.h"

void CoreStartup::installServices()
{
    CustomHTTPProtocol::start();
    TRVClientProxy::applyStored();
    // The unfinished download files of a killed run, on a worker (a folder listing and a lock
    // try per file: nothing the first window waits for).
    Scheduler::instance().background([] { TRVSessionManager::removeStaleDownloads(); });
}
