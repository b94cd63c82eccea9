#pragma once
// The client's look inside its web views: a user style sheet that every page of the client gets,
// giving its scroll bars the kit's thin form (8 px, a rounded grey thumb on no track, no arrow
// buttons; the same as TRVView::setTRVScrollBars for the native lists). A page's own scroll-bar
// styles win over it (author styles come after user styles), so only pages that say nothing get
// it. Applied where a page is set up, next to its network (WebNetwork::attach).

class QByteArray;
class QWebPage;

class WebLook
{
public:
    /// Gives `page` the client's user style sheet. Call before it loads (main thread). A null page
    /// is ignored.
    static void apply(QWebPage *page);
    /// The style sheet's text (CSS).
    static QByteArray styleSheet();
};
