#include "web/WebLook.h"

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QUrl>
#include <QWebPage>
#include <QWebSettings>

QByteArray WebLook::styleSheet()
{
    // The kit's thin bar: an 8 px lane, a #c1c4cc thumb (#9da1ab under the pointer) inset by one
    // pixel, rounded, at least 24 px long; no track, no arrows.
    return QByteArrayLiteral(
        "::-webkit-scrollbar{width:8px;height:8px;background-color:transparent;}"
        "::-webkit-scrollbar-track,::-webkit-scrollbar-track-piece,::-webkit-scrollbar-corner"
        "{background-color:transparent;}"
        "::-webkit-scrollbar-button{display:none;width:0;height:0;}"
        "::-webkit-scrollbar-thumb{background-color:#c1c4cc;border-radius:4px;border:1px solid transparent;"
        "background-clip:padding-box;min-height:24px;min-width:24px;}"
        "::-webkit-scrollbar-thumb:hover{background-color:#9da1ab;}");
}

void WebLook::apply(QWebPage *page)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!page)
        return;
    // A data address, so the sheet needs no file (the form the web settings take for inline CSS).
    static const QUrl sheet(QStringLiteral("data:text/css;charset=utf-8;base64,")
                            + QString::fromLatin1(styleSheet().toBase64()));
    page->settings()->setUserStyleSheetUrl(sheet);
}
