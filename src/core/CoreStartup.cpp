#include "core/CoreStartup.h"

#include "core/CustomHTTPProtocol.h"
#include "core/TRVClientProxy.h"
#include "core/ToastSink.h"
#include "uikit/CTToast.h"

void CoreStartup::installServices()
{
    ToastSink::setHandler([](const QString &message) { CTToast::toast(message); });
    CustomHTTPProtocol::start();
    TRVClientProxy::applyStored();
}
