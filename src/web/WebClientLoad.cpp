#include "web/WebClientLoad.h"

#include "platform/Scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QVariant>
#include <QWebFrame>
#include <QWebPage>

namespace {
// The page's mark while the client's load() runs: the address it loads.
const char kMark[] = "trvClientLoad";
const char kFollowName[] = "trvClientLoadFollowed";

QUrl key(const QUrl &url) { return url.adjusted(QUrl::RemoveFragment); }

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && portOf(a) == portOf(b);
}

/// The client's load of a page's main frame, followed through its redirects until its document
/// comes into the frame (a child of the page, kept for its next load).
class Followed : public QObject
{
public:
    explicit Followed(QWebPage *page) : QObject(page), m_page(page)
    {
        setObjectName(QLatin1String(kFollowName));
        // The load's document is in the frame: no redirect of it can come any more.
        connect(page->mainFrame(), &QWebFrame::urlChanged, this, [this] { m_active = false; });
    }
    static Followed *of(QWebPage *page, bool make)
    {
        auto *f = dynamic_cast<Followed *>(page->findChild<QObject *>(QLatin1String(kFollowName), Qt::FindDirectChildrenOnly));
        return f || !make ? f : new Followed(page);
    }

    void start(const QUrl &address)
    {
        m_active = true;
        m_origin = address;
        m_reached = address;
        m_redirects = 0;
    }
    /// Whether `url` is where a redirect of the followed load sends it now (then the load is
    /// there); anything else ends the following.
    bool redirectedTo(const QUrl &url)
    {
        const bool followed = m_active && m_redirects < WebClientLoad::kRedirects && sameOrigin(url, m_origin) && answeredByRedirect(url);
        m_active = followed;
        if (followed) {
            m_reached = url;
            ++m_redirects;
        }
        return followed;
    }

private:
    /// A reply of the page's network for the main frame at the address the load reached, which
    /// redirects to `url` (the engine asks while it holds that reply).
    bool answeredByRedirect(const QUrl &url) const
    {
        QNetworkAccessManager *manager = m_page->networkAccessManager();
        if (!manager)
            return false;
        const auto replies = manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
        for (QNetworkReply *reply : replies) {
            if (reply->request().originatingObject() != m_page->mainFrame() || key(reply->url()) != m_reached)
                continue;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (status >= 300 && status <= 399 && target.isValid() && key(reply->url().resolved(target)) == url)
                return true;
        }
        return false;
    }

    QWebPage *m_page;  // the parent
    bool m_active = false;
    QUrl m_origin;   // the address the client loaded (its origin bounds the redirects)
    QUrl m_reached;  // where the load is now
    int m_redirects = 0;
};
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
    const QUrl asked = key(url);
    const QVariant mark = page->property(kMark);
    if (mark.isValid()) {
        page->setProperty(kMark, QVariant());  // the first main-frame question of the call takes it
        if (mark.toUrl() == asked) {
            Followed::of(page, true)->start(asked);
            return true;
        }
    }
    Followed *followed = Followed::of(page, false);
    return followed && followed->redirectedTo(asked);
}
