#include "web/PageFailureGuard.h"

#include "core/TRVLoginPresenter.h"
#include "core/TRVMeetingService.h"
#include "core/TRVSessionManager.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "web/PageFailureView.h"
#include "web/WebClientLoad.h"

#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebView>

namespace {

QString shown(const QUrl &url) { return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo); }

QUrl withoutFragment(const QUrl &url) { return url.adjusted(QUrl::RemoveFragment); }

}  // namespace

PageFailureGuard *PageFailureGuard::of(QWebView *view)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!view)
        return nullptr;
    auto *guard = view->findChild<PageFailureGuard *>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard)
        guard = new PageFailureGuard(view);
    guard->watchPage();
    return guard;
}

void PageFailureGuard::loadStartedIn(QWebView *view)
{
    TRV_ASSERT_MAIN_THREAD();
    const bool had = view && view->findChild<PageFailureGuard *>(QString(), Qt::FindDirectChildrenOnly);
    PageFailureGuard *guard = of(view);
    if (guard && !had)
        guard->loadStarted();  // later loads reach it through its own connection
}

PageFailureView *PageFailureGuard::failureView() const
{
    return m_view;
}

PageFailureGuard::PageFailureGuard(QWebView *view) : QObject(view), m_webView(view)
{
    setObjectName(QStringLiteral("pageFailureGuard"));
    view->installEventFilter(this);
    // The network back: a page that failed loads again.
    connect(&TRVReachabilityMonitor::shared(), &TRVReachabilityMonitor::statusChanged, this, [this](int status) {
        if (status == 1 || status == 2)
            retry("network back");
    });
}

void PageFailureGuard::watchPage()
{
    QWebPage *page = m_webView->page();
    if (page == m_page) {
        watchManager();
        return;
    }
    if (m_page) {
        disconnect(m_page, nullptr, this, nullptr);
        disconnect(m_page->mainFrame(), nullptr, this, nullptr);
    }
    m_page = page;
    m_serverErrors.clear();
    // The main frame's own load, never the page's: the page reports a load of any frame (a frame
    // a shown page adds starts one, and ends it), and a frame's load is no load of the page's
    // document.
    QWebFrame *main = page->mainFrame();
    connect(main, &QWebFrame::loadStarted, this, [this] { loadStarted(); });
    connect(main, &QWebFrame::loadFinished, this, [this](bool ok) { loadFinished(ok); });
    // The load's new document is in the frame (its address is the frame's).
    connect(main, &QWebFrame::urlChanged, this, [this] { m_committed = true; });
    watchManager();
}

void PageFailureGuard::watchManager()
{
    // The page's manager may be set after the page (the feedback page has one of its own).
    QNetworkAccessManager *manager = m_page ? m_page->networkAccessManager() : nullptr;
    if (manager == m_manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager)
        connect(manager, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) { replyFinished(reply); });
}

PageFailureGuard::Failure PageFailureGuard::classify(QWebPage::ErrorDomain domain, int error, const QString &text)
{
    Failure f;
    switch (domain) {
    case QWebPage::QtNetwork:
        f.kind = Kind::Network;
        f.error = TRVHttpError::fromNetworkError(error, text);
        break;
    case QWebPage::Http:
        if (error >= 400) {
            f.kind = Kind::Server;
            f.status = error;
            f.error = TRVHttpError::make(TRVHttpError::BadServerResponse, text, error);
        } else {
            // A reply with a success status that failed all the same: its connection ended
            // before its body did.
            f.kind = Kind::Network;
            f.error = TRVHttpError::make(TRVHttpError::NetworkConnectionLost, text);
        }
        break;
    default:
        // The engine's own refusals ("WebKitErrorDomain": a response it has no view for, an
        // address it cannot show, a load it stopped after its policy check): not a network's.
        f.kind = Kind::CannotShow;
        f.error = TRVHttpError::make(TRVHttpError::Unknown, text);
        break;
    }
    return f;
}

QString PageFailureGuard::messageFor(const Failure &failure)
{
    switch (failure.kind) {
    case Kind::Network:
        return TRVMeetingService::failureText(failure.error);
    case Kind::Server:
        return TRVLocalized(QStringLiteral("PageServerError")).arg(failure.status);
    case Kind::CannotShow:
        break;
    }
    return TRVLocalized(QStringLiteral("PageCannotShow"));
}

QString PageFailureGuard::hintFor(Kind kind)
{
    return kind == Kind::CannotShow ? TRVLocalized(QStringLiteral("PageCannotShowHint"))
                                    : TRVLocalized(QStringLiteral("Click here to load the page again"));
}

bool PageFailureGuard::engineFailure(const QWebPage::ErrorPageExtensionOption &option, QWebPage::ErrorPageExtensionReturn *output)
{
    TRV_ASSERT_MAIN_THREAD();
    const Failure failure = classify(option.domain, option.error, option.errorString);
    TRVLogs::logLevelError(QStringLiteral("page load failed: %1 (%2 %3: %4)")
                               .arg(shown(option.url))
                               .arg(int(option.domain))
                               .arg(option.error)
                               .arg(option.errorString),
                           TRVLogs::TagH5);
    if (failure.kind == Kind::CannotShow) {
        // The document shown before stays where it was: no page of the engine's, nothing new at
        // the address, and nothing to load again.
        show(failure, QUrl(), false);
        return false;
    }
    // A blank document at the failed address: nothing of the engine's error text shows, and a
    // reload of the frame asks for the address again.
    if (output) {
        output->baseUrl = option.url;
        output->content = QByteArrayLiteral("<!DOCTYPE html><html><body style=\"background:white\"></body></html>");
    }
    show(failure, option.url, true);
    return true;
}

void PageFailureGuard::show(const Failure &failure, const QUrl &address, bool retryable)
{
    m_failedAddress = retryable ? address : QUrl();
    m_kind = failure.kind;
    if (!m_view) {
        m_view = new PageFailureView(m_webView);
        connect(m_view, &PageFailureView::clicked, this, [this] { clicked(); });
    }
    m_view->showNotice(messageFor(failure), hintFor(failure.kind));
}

void PageFailureGuard::clicked()
{
    if (!m_failedAddress.isEmpty()) {
        retry("clicked");
        return;
    }
    if (m_view)
        m_view->hide();  // the notice read: the document under it is the one shown before
}

void PageFailureGuard::loadStarted()
{
    watchManager();
    m_serverErrors.clear();
    // A page whose reply never starts, or never ends, has the service calls' time-out: then the
    // network notice with its reload, never a blank view for good.
    m_committed = false;
    Scheduler::instance().cancel(m_timeoutId);
    m_timeoutId = Scheduler::instance().after(TRVSessionManager::kRequestTimeoutMs, this, [this] { timedOut(); });
}

void PageFailureGuard::timedOut()
{
    TRV_ASSERT_MAIN_THREAD();
    m_timeoutId = 0;
    if (!m_page)
        return;
    QWebFrame *main = m_page->mainFrame();
    // The document came whole and only its parts (pictures, frames) still load: the page shows,
    // nothing to say, unless the document is the server's error page (whose load a part that
    // never comes would keep from ending, and so from being told).
    if (m_committed && main->evaluateJavaScript(QStringLiteral("document.readyState")).toString() != QLatin1String("loading")) {
        const QUrl address = main->url();
        if (const int status = m_serverErrors.value(withoutFragment(address), 0)) {
            m_page->triggerAction(QWebPage::Stop);
            showServerError(address, status);
        }
        return;
    }
    const QUrl address = m_committed ? main->url() : main->requestedUrl();
    TRVLogs::logLevelError(QStringLiteral("page load failed: %1 (no whole reply in %2 s)")
                               .arg(shown(address))
                               .arg(TRVSessionManager::kRequestTimeoutMs / 1000),
                           TRVLogs::TagH5);
    m_page->triggerAction(QWebPage::Stop);
    Failure f;
    f.kind = Kind::Network;
    f.error = TRVHttpError::make(TRVHttpError::TimedOut, QStringLiteral("the page's reply did not end in time"));
    show(f, address, true);
}

void PageFailureGuard::replyFinished(QNetworkReply *reply)
{
    if (!reply || !m_page || reply->request().originatingObject() != m_page->mainFrame())
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400 && status <= 599)
        m_serverErrors.insert(withoutFragment(reply->url()), status);
}

void PageFailureGuard::loadFinished(bool ok)
{
    if (!m_page)
        return;
    const QUrl address = m_page->mainFrame()->url();
    const int serverStatus = ok ? m_serverErrors.value(withoutFragment(address), 0) : 0;
    m_serverErrors.clear();
    Scheduler::instance().cancel(m_timeoutId);
    m_timeoutId = 0;
    if (serverStatus) {
        showServerError(address, serverStatus);
        return;
    }
    if (ok) {
        m_failedAddress.clear();
        if (m_view)
            m_view->hide();
    } else if (m_view) {
        m_view->setRetrying(false);  // failed again (the notice says so) or stopped
    }
}

void PageFailureGuard::showServerError(const QUrl &address, int status)
{
    // The server's own error page: the client's notice over it, and the address to load again.
    TRVLogs::logLevelError(QStringLiteral("page load failed: %1 (HTTP %2 with a body)").arg(shown(address)).arg(status),
                           TRVLogs::TagH5);
    Failure f;
    f.kind = Kind::Server;
    f.status = status;
    f.error = TRVHttpError::make(TRVHttpError::BadServerResponse, QString(), status);
    show(f, address, true);
}

void PageFailureGuard::retry(const char *why)
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_failedAddress.isEmpty() || !m_view || m_view->isRetrying() || !m_page)
        return;
    TRVLogs::logLevelInfo(QStringLiteral("page loads again (%1): %2").arg(QLatin1String(why), shown(m_failedAddress)),
                          TRVLogs::TagH5);
    m_view->setRetrying(true);
    watchPage();
    WebClientLoad::load(m_page, m_failedAddress);
}

bool PageFailureGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_webView) {
        if (event->type() == QEvent::Resize && m_view)
            m_view->setGeometry(m_webView->rect());
        else if (event->type() == QEvent::Show)
            retry("shown");
    }
    return QObject::eventFilter(watched, event);
}
