#pragma once
// What every web view of the client does with a main-frame page it cannot show: one guard per
// view (a child of the QWebView, made by the view's page as its main frame first loads), which shows the
// client's notice (PageFailureView) over the view and decides what loads again.
//
// Three kinds of failure, each told as what it is:
//  - Network: the engine's network failure (no connection, refused, reset, time-out, TLS, proxy),
//    a reply whose connection ended before its body did (the engine reports it as an HTTP
//    "error" with the reply's own status, 200 included), and a main-frame reply that never starts
//    or never ends: TRVSessionManager::kRequestTimeoutMs (the service calls' time-out, on the
//    Scheduler) after the main frame's load started with its document not whole, the load stops.
//    The notice says the service client's transport text (TRVMeetingService::failureText: the
//    proxy's two texts or the network text).
//  - Server: the service answered with an HTTP error (4xx or 5xx without a body the engine
//    shows) or a main-frame document with a 4xx or 5xx status (its body is the server's error
//    text, not the client's page), told when the main frame's load ends, or at the time-out when
//    a part of that document (a picture, a frame) still loads then. The notice says the service
//    could not give the page, with the status.
//  - CannotShow: a response the engine cannot display (a file of a type it has no view for,
//    such as application/octet-stream) or any other engine refusal. The notice says the page
//    cannot be shown here; nothing loads again by itself, and the click only takes the notice
//    away: the document shown before stays, at its own address, so a reload never asks for the
//    file again.
// For Network and Server the failed address is kept with a blank document at it (the engine's
// error page never shows; a stopped reply's part, or the document shown before a reply that never
// started, stays under the notice), and it loads again on a click on the notice, when the view is shown
// again (a tab chosen, a window opened) and when TRVReachabilityMonitor reports the network
// back; nothing reloads on a timer. A main-frame load that succeeds takes the notice away.
// Only the main frame's own load counts (its loadStarted and loadFinished, its replies, its
// error pages): a frame of the page, one in its markup or one a shown page adds later, neither
// starts the time-out nor ends the load, and its failure is no page failure. A document that came
// whole while a part of it never comes is shown and left alone.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QUrl>
#include <QWebPage>

#include "core/TRVSessionManager.h"

class PageFailureView;
class QNetworkAccessManager;
class QNetworkReply;
class QWebView;

class PageFailureGuard : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Network, Server, CannotShow };
    struct Failure
    {
        Kind kind = Kind::Network;
        TRVHttpError error;  // Network: the transport error; Server: its HTTP status in `status`
        int status = 0;      // the HTTP status of a Server failure
    };

    /// The guard of `view` (made and attached on first use; null for a null view). It follows
    /// the view's current page.
    static PageFailureGuard *of(QWebView *view);
    /// For the view's page, as a main-frame load starts: the guard (made now when the view has
    /// none) watches this load from its start, its time-out included (a guard made during the
    /// page's loadStarted is not yet among that signal's receivers).
    static void loadStartedIn(QWebView *view);

    /// A failure the engine reports for a main frame (its error domain, number and text).
    static Failure classify(QWebPage::ErrorDomain domain, int error, const QString &text);

    /// The engine asks for an error page for `option`'s main frame: decides, shows the notice,
    /// and fills `output` (true) with a blank document at the failed address, or leaves the
    /// document shown before as it is (false, nothing of the engine's page either).
    bool engineFailure(const QWebPage::ErrorPageExtensionOption &option, QWebPage::ErrorPageExtensionReturn *output);

    /// The notice over the view (null until a first failure).
    PageFailureView *failureView() const;
    /// The address that failed and is not loaded yet (empty when none waits to load again).
    QUrl failedAddress() const { return m_failedAddress; }
    /// The kind of the failure shown (meaningful while the notice is visible).
    Kind kind() const { return m_kind; }
    /// Loads the failed address again (nothing when none waits or it is already loading).
    void retry(const char *why);

    /// The notice's texts for a failure (plain text).
    static QString messageFor(const Failure &failure);
    static QString hintFor(Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PageFailureGuard(QWebView *view);
    void watchPage();
    void watchManager();
    void loadStarted();
    void loadFinished(bool ok);
    void timedOut();
    void replyFinished(QNetworkReply *reply);
    void show(const Failure &failure, const QUrl &address, bool retryable);
    void showServerError(const QUrl &address, int status);
    void clicked();

    QWebView *m_webView = nullptr;  // the parent
    QPointer<QWebPage> m_page;
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<PageFailureView> m_view;
    QUrl m_failedAddress;
    Kind m_kind = Kind::Network;
    QHash<QUrl, int> m_serverErrors;  // main-frame addresses answered with a 4xx or 5xx in this load
    quint64 m_timeoutId = 0;          // the running load's time-out (Scheduler)
    bool m_committed = false;         // the running load's document is in the frame
};
