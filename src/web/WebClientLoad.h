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
// A redirect answering that load is part of it: the engine asks again, on a later turn, for the
// address the reply sends it to. The load taken is followed until its document comes into the
// frame; a question is one of its redirects only when a reply of the page's network, made for the
// main frame at the address the load has reached, is a redirect to exactly that address, and the
// address is on the origin the client loaded (scheme, host and port), at most kRedirects times.
// Any other main-frame question (a page's navigation, a redirect elsewhere) ends the following:
// it is not the client's load, and a later redirect is not either.
//
// Main thread only.

class QUrl;
class QWebFrame;
class QWebPage;

class WebClientLoad
{
public:
    /// Redirects of one load followed at most (a longer chain is refused at its next redirect).
    static constexpr int kRedirects = 10;

    /// Loads `address` in `page`'s main frame as the client's own load. A null page is ignored.
    static void load(QWebPage *page, const QUrl &address);
    /// True once, inside load(), for the main frame's navigation to the address loaded there, and
    /// then for each redirect of that load on the loaded origin (see above); false for every other
    /// navigation (another frame, another address, outside a load(), a page's own).
    static bool take(QWebPage *page, QWebFrame *frame, const QUrl &url);
};
