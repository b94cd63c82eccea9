#include "main/TRVBridgePage.h"

#include "core/StringValidate.h"
#include "main/TRVPageAddress.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "web/WebLook.h"
#include "web/WebNetwork.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QWebSecurityOrigin>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QWebFrame>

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
    return extension == ChooseMultipleFilesExtension || QWebPage::supportsExtension(extension);
}

bool TRVBridgePage::extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output)
{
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
    if (!frame)
        return false;
    const QWebSecurityOrigin origin = frame->securityOrigin();
    QUrl url;
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    if (origin.port() > 0)
        url.setPort(origin.port());
    return TRVPageAddress::isBridgeOrigin(url);
}
}  // namespace

bool TRVBridgePage::event(QEvent *e)
{
    // Where the user last pressed: the only document whose link clicks may leave for the browser.
    if (e->type() == QEvent::MouseButtonPress)
        m_pressedInBridgeDocument = onBridgeOrigin(frameAt(static_cast<QMouseEvent *>(e)->pos()));
    return QWebPage::event(e);
}

bool TRVBridgePage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    if (!frame || frame != mainFrame())
        return QWebPage::acceptNavigationRequest(frame, request, type);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("about") || scheme == QLatin1String("data") || TRVPageAddress::isBridgeOrigin(url))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    // Off the bridge origins: to the browser only for a link the user clicked in a document of a
    // bridge origin shown in the main frame; a script (a foreign frame setting top.location, a
    // timer, a redirect) hands nothing to the desktop.
    const bool userClick = type == NavigationTypeLinkClicked && m_pressedInBridgeDocument && onBridgeOrigin(mainFrame());
    m_pressedInBridgeDocument = false;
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
