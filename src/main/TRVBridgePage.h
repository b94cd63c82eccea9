#pragma once
// The web page of every view that carries the script bridge: the page's user-interface duties
// (alerts, file choosers, no new windows), its own user agent, and where its main frame may go.
//
// Main-frame navigation stays on the bridge origins (TRVPageAddress); an http or https address
// elsewhere opens in the system browser instead only when it is a link the user clicked: the
// navigation goes to the link the user pressed and released the left button on, in a
// bridge-origin document, at most kUserClickMs after the release, with the main frame's document
// on a bridge origin. Every other way off the origins (scripts, a script's click() on a link,
// foreign frames setting top.location, redirects of a page's navigation) and any other scheme is
// refused. The client's own loads (WebClientLoad::load, marked at the call) are not a page's
// navigation and go through whatever their origin, with the redirects answering them on the origin
// loaded. Child frames load
// what they like but only bridge-origin documents get `app` (TRVJSOCHelper).
//
// A main frame that fails to load never gets the engine's own error page: the view's failure
// guard (PageFailureGuard, the one mechanism of every web view) shows the client's notice and
// decides the document.

#include <QUrl>
#include <QWebPage>

#include <functional>

class TRVBridgePage : public QWebPage
{
    Q_OBJECT
public:
    explicit TRVBridgePage(QObject *parent = nullptr);

    /// How long after the user's release on a link its navigation may still leave for the browser.
    static constexpr qint64 kUserClickMs = 1000;

    /// The user agent of this page only; empty means the engine's default.
    void setCustomUserAgent(const QString &ua) { m_userAgent = ua; }
    QString customUserAgent() const { return m_userAgent; }

    /// Shows a page alert and returns when it is dismissed. Default: a modal informational box
    /// with the page's text, the informative text "Hint" and one "ok" button. Tests replace it.
    using AlertPresenter = std::function<void(const QString &message)>;
    static void setAlertPresenter(AlertPresenter presenter);
    /// Chooses files for a file input (files only, no folders); empty when cancelled.
    using FileChooser = std::function<QStringList(bool multiple)>;
    static void setFileChooser(FileChooser chooser);

    bool supportsExtension(Extension extension) const override;
    bool extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output) override;

protected:
    void javaScriptAlert(QWebFrame *frame, const QString &msg) override;
    QString chooseFile(QWebFrame *frame, const QString &suggestedFile) override;
    QWebPage *createWindow(WebWindowType type) override;
    QString userAgentForUrl(const QUrl &url) const override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
    bool event(QEvent *e) override;

private:
    QString m_userAgent;
    QUrl m_pressedLink;  // the link under the last left-button press, in a bridge-origin document
    QUrl m_clickedLink;  // the link pressed and released on there
    qint64 m_clickedAt = 0;  // the release's time (monotonic ms)
};
