#include "main/TRVBridgePage.h"

#include "core/StringValidate.h"
#include "core/TRVSessionManager.h"
#include "main/TRVPageAddress.h"
#include "platform/Clock.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "web/PageFailureGuard.h"
#include "web/TRVBridgeDocuments.h"
#include "web/WebClientLoad.h"
#include "web/WebLook.h"
#include "web/WebNetwork.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebView>

namespace {

struct Presenters
{
    TRVBridgePage::AlertPresenter alert;
    TRVBridgePage::FileChooser chooser;
};

Presenters &presenters()
{
    static SingletonHolder<Presenters> holder;
    return holder.get();
}

void defaultAlert(const QString &message)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);  // a page's alert text, shown as it stands
    box.setText(message);
    box.setInformativeText(qtTrId("Hint"));
    box.addButton(qtTrId("ok"), QMessageBox::AcceptRole);
    box.exec();
}

QStringList defaultChooser(bool multiple)
{
    if (multiple)
        return QFileDialog::getOpenFileNames();
    const QString one = QFileDialog::getOpenFileName();
    return one.isEmpty() ? QStringList() : QStringList{one};
}

}  // namespace

TRVBridgePage::TRVBridgePage(QObject *parent)
    : QWebPage(parent)
{
    WebNetwork::attach(this);
    WebLook::apply(this);
    // The view's failure guard watches each load of the main frame from its start (a 5xx
    // document is found at its end); the view is set after the page is made. The page's own
    // loadStarted is no such start: it also comes for a frame that a shown page adds.
    connect(mainFrame(), &QWebFrame::loadStarted, this,
            [this] { PageFailureGuard::loadStartedIn(qobject_cast<QWebView *>(view())); });
}

void TRVBridgePage::setAlertPresenter(AlertPresenter presenter) { presenters().alert = std::move(presenter); }
void TRVBridgePage::setFileChooser(FileChooser chooser) { presenters().chooser = std::move(chooser); }

void TRVBridgePage::javaScriptAlert(QWebFrame *, const QString &msg)
{
    const auto &p = presenters().alert;
    p ? p(msg) : defaultAlert(msg);
}

QString TRVBridgePage::chooseFile(QWebFrame *, const QString &)
{
    const auto &p = presenters().chooser;
    const QStringList files = p ? p(false) : defaultChooser(false);
    return files.value(0);
}

bool TRVBridgePage::supportsExtension(Extension extension) const
{
    return extension == ChooseMultipleFilesExtension || extension == ErrorPageExtension || QWebPage::supportsExtension(extension);
}

bool TRVBridgePage::extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output)
{
    if (extension == ErrorPageExtension) {
        const auto *failure = static_cast<const ErrorPageExtensionOption *>(option);
        if (!failure || failure->frame != mainFrame())
            return QWebPage::extension(extension, option, output);
        // The main frame: the view's failure guard decides, never the engine's page.
        if (PageFailureGuard *guard = PageFailureGuard::of(qobject_cast<QWebView *>(view())))
            return guard->engineFailure(*failure, static_cast<ErrorPageExtensionReturn *>(output));
        // A page without a view: a blank document at the failed address.
        if (auto *page = static_cast<ErrorPageExtensionReturn *>(output)) {
            page->baseUrl = failure->url;
            page->content = QByteArrayLiteral("<!DOCTYPE html><html><body></body></html>");
        }
        return true;
    }
    if (extension != ChooseMultipleFilesExtension)
        return QWebPage::extension(extension, option, output);
    const auto &p = presenters().chooser;
    static_cast<ChooseMultipleFilesExtensionReturn *>(output)->fileNames = p ? p(true) : defaultChooser(true);
    return true;
}

QWebPage *TRVBridgePage::createWindow(WebWindowType) { return nullptr; }

QString TRVBridgePage::userAgentForUrl(const QUrl &url) const
{
    return m_userAgent.isEmpty() ? QWebPage::userAgentForUrl(url) : m_userAgent;
}

namespace {
/// True when the document in `frame` is on a bridge origin (its own origin, not its address).
bool onBridgeOrigin(QWebFrame *frame)
{
    return frame && TRVPageAddress::isBridgeOrigin(TRVBridgeDocuments::originOf(frame));
}
}  // namespace

bool TRVBridgePage::event(QEvent *e)
{
    // A link the user pressed and released on, in a bridge-origin document: the only navigation
    // that may leave for the browser, for a short while after the release.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        const QWebHitTestResult hit = mainFrame()->hitTestContent(mouse->pos());
        const QUrl link = hit.linkUrl();
        const bool onLink = mouse->button() == Qt::LeftButton && link.isValid() && onBridgeOrigin(hit.frame());
        if (e->type() == QEvent::MouseButtonPress) {
            m_pressedLink = onLink ? link : QUrl();
            m_clickedLink = QUrl();
        } else {
            m_clickedLink = onLink && link == m_pressedLink ? link : QUrl();
            m_clickedAt = Clock::instance().monotonicMs();
            m_pressedLink = QUrl();
        }
    }
    return QWebPage::event(e);
}

bool TRVBridgePage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    if (!frame || frame != mainFrame())
        return QWebPage::acceptNavigationRequest(frame, request, type);
    // The client's own load (WebClientLoad, marked at its call) and the redirects answering it on
    // the origin it loaded: not a page's navigation, so any origin the client chose (the
    // cloud-drive window's mini-app page).
    if (WebClientLoad::take(this, frame, url))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("about") || scheme == QLatin1String("data") || TRVPageAddress::isBridgeOrigin(url))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    // Off the bridge origins: to the browser only for a link the user clicked in a document of a
    // bridge origin shown in the main frame; a script (a foreign frame setting top.location, a
    // timer, a redirect) hands nothing to the desktop.
    const bool userClick = type == NavigationTypeLinkClicked && !m_clickedLink.isEmpty() && url == m_clickedLink
                           && Clock::instance().monotonicMs() - m_clickedAt <= kUserClickMs && onBridgeOrigin(mainFrame());
    m_clickedLink = QUrl();
    if (!userClick) {
        TRVLogs::logLevelInfo(QStringLiteral("page navigation refused: not a click in the page (%1)")
                                  .arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)),
                              TRVLogs::TagH5);
        return false;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        TRVLogs::logLevelInfo(QStringLiteral("page left for the browser: %1").arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)),
                              TRVLogs::TagH5);
        TRVTask::taskOpen(url.toString(QUrl::FullyEncoded));
    } else {
        TRVLogs::logLevelInfo(QStringLiteral("page navigation refused: scheme %1").arg(scheme), TRVLogs::TagH5);
    }
    return false;
}
