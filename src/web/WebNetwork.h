#pragma once
// The web layer's side of the web views' network: a QWebPage is put on the core's shared manager
// (CustomHTTPProtocol::sharedDemux()), which carries the user's proxy and the client's TLS trust.

class QWebPage;

class WebNetwork
{
public:
    /// Loads of `page` go through the shared manager. Call before the page loads anything
    /// (main thread). A null page is ignored.
    static void attach(QWebPage *page);
};
