#include "web/WebClientLoad.h"

#include "platform/Scheduler.h"

#include <QUrl>
#include <QVariant>
#include <QWebFrame>
#include <QWebPage>

namespace {
// The page's mark while the client's load() runs: the address it loads.
const char kMark[] = "trvClientLoad";

QUrl key(const QUrl &url) { return url.adjusted(QUrl::RemoveFragment); }
}  // namespace

void WebClientLoad::load(QWebPage *page, const QUrl &address)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!page)
        return;
    page->setProperty(kMark, key(address));
    page->mainFrame()->load(address);
    page->setProperty(kMark, QVariant());  // taken by the navigation question, or never asked
}

bool WebClientLoad::take(QWebPage *page, QWebFrame *frame, const QUrl &url)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!page || !frame || frame != page->mainFrame())
        return false;
    const QVariant mark = page->property(kMark);
    if (!mark.isValid())
        return false;
    page->setProperty(kMark, QVariant());  // the first main-frame question of the call takes it
    return mark.toUrl() == key(url);
}
