/*
 * Presents the assistant page over a parent widget, loads an https address taken from the SDK
 * helper or fetched from the service, and gives the page a frozen `app` whose AIClose dismisses
 * the controller. The page's navigation hook first offers every URL to takeFileLink, which turns
 * "filename=" links into downloads to the Downloads folder (or the temp folder) instead of
 * navigation. load records an accepted address in two places: in m_url, which exposeApp checks on
 * every window-object clear, and in the page, which acceptNavigationRequest checks, so both gates
 * follow the same origin. An event filter on the parent keeps the overlay sized to it until
 * AIClose removes the filter and schedules deletion.
 */
#include "main/TRVAIAssistantController.h"

#include "core/LogRedaction.h"
#include "core/RequestModel.h"
#include "core/ToastSink.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/TRVUtilHttp.h"
#include "core/WebOrigin.h"
#include "main/TRVBridgeArguments.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TlsTrust.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "web/WebLook.h"
#include "web/WebNetwork.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebSecurityOrigin>
#include <QWebView>

namespace {

// Looks the key up in the main bundle's localized strings; used for the two download toasts.
QString text(const char *key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

// The address form used in every log line here: the query, fragment and user info are dropped, so
// a file link's signature never reaches the log.
QString shown(const QUrl &url) { return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo); }

// Where downloads land: the platform's Downloads folder, or the system temp folder when none is
// reported or the path is not an existing folder.
QString downloadsFolder()
{
    QString dir = Paths::downloadsDir();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    return dir;
}

/// The page's `app`: a plain frozen object whose one function looks AIClose up at each call.
const char kFreezeApp[] = R"JS((function () {
    var o = window.app;
    var call = Function.prototype.call;
    var f = function () { return call.call(o.AIClose, o); };
    Object.defineProperty(window, 'app', { value: Object.freeze({ AIClose: f }), writable: false, configurable: false });
    return 'ok';
})())JS";

}  // namespace

// ---------------------------------------------------------------- page

TRVAIAssistantPage::TRVAIAssistantPage(TRVAIAssistantController *owner) : TRVBridgePage(owner), m_owner(owner) {}

// The owner is asked first, in any frame, so a file link is never navigated even on the
// assistant's own origin; returning false cancels the navigation.
bool TRVAIAssistantPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    if (m_owner && m_owner->takeFileLink(url))
        return false;
    // The assistant's own documents stay; elsewhere the bridge page's rule decides.
    if (frame == mainFrame() && url.scheme() == QLatin1String("https") && WebOrigin::same(url, m_assistant))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    return TRVBridgePage::acceptNavigationRequest(frame, request, type);
}

// ---------------------------------------------------------------- controller

TRVAIAssistantOps::TRVAIAssistantOps(TRVAIAssistantController *owner) : QObject(owner), m_owner(owner) {}

// Swallowing DeferredDelete means a deleteLater aimed at the bridged object never destroys it; it
// goes only with its parent controller.
bool TRVAIAssistantOps::event(QEvent *e)
{
    if (e->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(e);
}

// The argument is ignored; the QPointer turns a call arriving after the controller is gone into a
// no-op.
void TRVAIAssistantOps::AIClose(const QVariant &)
{
    if (m_owner)
        m_owner->AIClose();
}

TRVAIAssistantController::TRVAIAssistantController(QWidget *page)
    : TRVWebViewController(page)
    , m_over(page)
{
    setObjectName(QStringLiteral("TRVAIAssistantController"));
    auto *p = new TRVAIAssistantPage(this);
    m_webview->setPage(p);
    WebNetwork::attach(p);
    WebLook::apply(p);
    // Created before the signal below is connected, so exposeApp always has an object to add;
    // parented to the controller, it is deleted with it.
    m_ops = new TRVAIAssistantOps(this);
    QWebFrame *main = p->mainFrame();
    // Fires for each new document in the main frame, so `app` is checked and offered again per
    // document rather than once.
    connect(main, &QWebFrame::javaScriptWindowObjectCleared, this, [this] { exposeApp(); });
    // Without a parent there is no resize tracking and the view keeps its default geometry.
    if (page) {
        setGeometry(page->rect());
        page->installEventFilter(this);
    }
    raise();
    show();
    // The address: the SDK bridge's, else the service's.
    const QString held = TRVSDKHelper::sharedHelper().AIAssistantURL();
    if (!held.isEmpty()) {
        load(held);
        return;
    }
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // The reply can arrive after AIClose has deleted the controller; the weak pointer then makes
    // it load nothing.
    QPointer<TRVAIAssistantController> self(this);
    TRVUtil::postInfo(
        {{QStringLiteral("Token"), user ? user->Token() : QString()}}, QStringLiteral("user/getAiAssistantUrl"),
        [self](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            const RequestModel m = RequestModel::fromReply(reply);
            const QString url = m.Data.toMap().value(QStringLiteral("Url")).toString();
            // A non-zero Code or a missing Url is only logged; nothing is loaded and the overlay
            // stays up, empty.
            if (m.Code != 0 || url.isEmpty()) {
                TRVLogs::logLevelError(QStringLiteral("AI assistant: no address (Code %1)").arg(m.Code), TRVLogs::TagPage);
                return;
            }
            if (self)
                self->load(url);
        },
        [](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) {
            TRVLogs::logLevelError(QStringLiteral("AI assistant: address request failed (%1)").arg(error.code), TRVLogs::TagPage);
        });
}

TRVAIAssistantController::~TRVAIAssistantController() = default;

void TRVAIAssistantController::load(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        TRVLogs::logLevelError(QStringLiteral("AI assistant: address refused (%1)").arg(shown(url)), TRVLogs::TagPage);
        return;
    }
    // Set before loadUrl, so the window-object clear of the new document already finds the address
    // in exposeApp.
    m_url = address;
    static_cast<TRVAIAssistantPage *>(m_webview->page())->setAssistantUrl(url);
    loadUrl(address);
}

void TRVAIAssistantController::exposeApp()
{
    // Judges the document by its security origin (scheme, host, and port only when above 0), not
    // by its address.
    QWebFrame *frame = m_webview->page()->mainFrame();
    const QWebSecurityOrigin origin = frame->securityOrigin();
    QUrl here;
    here.setScheme(origin.scheme());
    here.setHost(origin.host());
    if (origin.port() > 0)
        here.setPort(origin.port());
    // Only the assistant's own https documents get `app`.
    if (m_url.isEmpty() || here.scheme() != QLatin1String("https") || !WebOrigin::same(here, QUrl(m_url))) {
        TRVLogs::logLevelInfo(QStringLiteral("AI assistant: no app for %1").arg(shown(here)), TRVLogs::TagPage);
        return;
    }
    // The script then replaces `app` with a frozen, non-writable, non-configurable object whose
    // one function forwards to the bridged AIClose, so page scripts cannot reassign `app` or reach
    // the bridged object itself; a result other than "ok" is only logged.
    frame->addToJavaScriptWindowObject(QStringLiteral("app"), m_ops);
    if (frame->evaluateJavaScript(QLatin1String(kFreezeApp)).toString() != QLatin1String("ok"))
        TRVLogs::logLevelError(QStringLiteral("AI assistant: the page got no app"), TRVLogs::TagPage);
}

void TRVAIAssistantController::AIClose()
{
    // The filter is removed first, so a parent resize arriving before deletion no longer moves the
    // hidden overlay.
    TRVLogs::logLevelInfo(QStringLiteral("AIClose"), TRVLogs::TagPage);
    if (m_over)
        m_over->removeEventFilter(this);
    hide();
    deleteLater();  // never inside the page's own call
}

bool TRVAIAssistantController::takeFileLink(const QUrl &url)
{
    // The fully encoded form is passed so that aiFileName can cut the name before decoding it.
    const std::optional<QString> name = TRVBridgeArguments::aiFileName(url.toString(QUrl::FullyEncoded));
    if (!name)
        return false;
    // A link with no usable name is consumed: true cancels navigation, and nothing is downloaded.
    if (name->isEmpty()) {
        TRVLogs::logLevelInfo(QStringLiteral("AI assistant: file link without a name (%1)").arg(shown(url)), TRVLogs::TagPage);
        return true;
    }
    // Only http and https links are fetched; any other scheme is consumed and dropped.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        TRVLogs::logLevelError(QStringLiteral("AI assistant: file link refused (scheme %1)").arg(url.scheme()), TRVLogs::TagPage);
        return true;
    }
    ToastSink::show(text("During file download, you can view it in the download folder after the download is complete"));
    QNetworkRequest req(url);
    TlsTrust::apply(req);
    // The lambdas capture copies and nothing of the controller, so the download and its toasts
    // carry on after AIClose.
    const QString fileName = *name;
    TRVLogs::logLevelInfo(QStringLiteral("AI assistant: downloading %1").arg(fileName), TRVLogs::TagPage);
    // The download runs on after the page goes; its toast then still comes.
    auto task = TRVUtil::downloadTaskWithRequest(
        req, {},
        [fileName](const QString &, const TRVHttpResponse &) { return TRVBridgeArguments::freeFileName(downloadsFolder(), fileName); },
        [fileName, where = shown(url)](const TRVHttpResponse &, const QString &path, const std::optional<TRVHttpError> &error) {
            // A failed download is logged with the shortened address and gets no completion toast.
            if (error) {
                TRVLogs::logLevelError(QStringLiteral("AI assistant: download of %1 failed (%2, %3)").arg(fileName, where).arg(error->code),
                                       TRVLogs::TagPage);
                return;
            }
            TRVLogs::logLevelInfo(QStringLiteral("AI assistant: saved %1").arg(path), TRVLogs::TagPage);
            // The completion toast comes kCompletedToastDelayMs (2000 ms) after the save is
            // logged.
            Scheduler::instance().after(kCompletedToastDelayMs, [] { ToastSink::show(text("Download completed")); });
        });
    // Without a task nothing is downloaded, though the start toast has already been shown and the
    // link is still consumed.
    if (task)
        task->resume();
    return true;
}

bool TRVAIAssistantController::eventFilter(QObject *watched, QEvent *event)
{
    // Each parent resize re-covers the parent's whole rect; the event still goes on to the base
    // filter.
    if (watched == m_over && event->type() == QEvent::Resize)
        setGeometry(m_over->rect());
    return TRVWebViewController::eventFilter(watched, event);
}

