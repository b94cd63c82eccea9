#pragma once
// The client's own loads of a web view's main frame, told apart from a page's navigations.
//
// A page's main-frame navigation is held to the bridge origins (TRVBridgePage); an address the
// client itself puts in a view (the cloud-drive window's mini-app page, a failed page loaded
// again) is not a page's navigation and may be on any origin. WebClientLoad::load is the one way
// the client loads a main frame: it marks the page for the length of the call, and the engine asks
// its navigation question inside that call; the navigation guard takes the mark (once, for that
// address only, in the main frame) and lets the load through. Nothing a page does can set the mark:
// it lives only inside the client's call, and the first main-frame question of the call takes it,
// so a `beforeunload` handler's navigation that the same call runs finds none.
//
// Main thread only.

class QUrl;
class QWebFrame;
class QWebPage;

class WebClientLoad
{
public:
    /// Loads `address` in `page`'s main frame as the client's own load. A null page is ignored.
    static void load(QWebPage *page, const QUrl &address);
    /// True once, inside load(), for the main frame's navigation to the address loaded there;
    /// false for every other navigation (another frame, another address, outside a load()).
    static bool take(QWebPage *page, QWebFrame *frame, const QUrl &url);
};
