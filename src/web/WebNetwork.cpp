/*
 * Puts a web page's loads on the core's shared network manager, on the main thread only.
 */
#include "web/WebNetwork.h"

#include "core/CustomHTTPProtocol.h"
#include "platform/Scheduler.h"

#include <QWebPage>

void WebNetwork::attach(QWebPage *page)
{
    TRV_ASSERT_MAIN_THREAD();
    if (page)
        page->setNetworkAccessManager(CustomHTTPProtocol::sharedDemux());
}
