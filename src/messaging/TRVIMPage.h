#pragma once
// The messaging page: a QWebPage that is never shown, on the shared web network, whose main
// frame loads the service's web-IM page. Its bridge object carries only the ten callbacks and
// getLang; it becomes the page's frozen `app` (plain functions, nothing else of the object) only
// in documents of the messaging address's https origin, re-checked at every window-object clear.
// Only the main frame's load is reported; the page's alerts and questions are swallowed; the main
// frame does not leave the messaging origin; an address off it (not https, empty) is not loaded
// and reports a failed main-frame load. The bridge is the one the main pages use too
// (web/TRVBridgeDocuments): kept functions of a gone document, and calls during which the document
// went, throw instead of acting; a callback made on a child frame's `app` reaches the sink only
// once that call has returned (TRVBridgeCalls: the sink may call into the page). A page file of
// the pages module, made by TRVPageFactory::makeMessagingPage. Main thread only.

#include "messaging/TRVIMPageSink.h"
#include "web/TRVBridgeDocuments.h"

#include <QPointer>
#include <QWebPage>

class TRVIMPage;

/// The messaging page's one group of operations (the shared page bridge,
/// web/TRVBridgeDocuments: a fresh group for each document, frozen plain functions on `app`).
class TRVIMPageOps : public TRVBridgeOperations
{
    Q_OBJECT
public:
    explicit TRVIMPageOps(TRVIMPage *page) : m_page(page) {}

    Q_INVOKABLE void onIMConnect(const QString &text = QString()) { forward("onIMConnect", text); }
    Q_INVOKABLE void onIMReceiveMessages(const QString &text = QString()) { forward("onIMReceiveMessages", text); }
    Q_INVOKABLE void onIMReceiveCmdMessages(const QString &text = QString()) { forward("onIMReceiveCmdMessages", text); }
    Q_INVOKABLE void onIMOnline(const QString &text = QString()) { forward("onIMOnline", text); }
    Q_INVOKABLE void onIMOffline(const QString &text = QString()) { forward("onIMOffline", text); }
    Q_INVOKABLE void onIMLoginFail(const QString &text = QString()) { forward("onIMLoginFail", text); }
    Q_INVOKABLE void onIMDisconnect(const QString &text = QString()) { forward("onIMDisconnect", text); }
    Q_INVOKABLE void onIMError(const QString &text = QString()) { forward("onIMError", text); }
    Q_INVOKABLE void onIMLoginTimeout(const QString &text = QString()) { forward("onIMLoginTimeout", text); }
    Q_INVOKABLE void onIMUserNotFound(const QString &text = QString()) { forward("onIMUserNotFound", text); }
    Q_INVOKABLE QString getLang(const QString &ignored = QString()) const;

private:
    void forward(const char *name, const QString &text);
    TRVIMPage *m_page;
};

class TRVIMPage : public QWebPage, public TRVIMWebPage
{
    Q_OBJECT
public:
    explicit TRVIMPage(TRVIMPageSink *sink);
    ~TRVIMPage() override;

    // ---- TRVIMWebPage ----
    void load(const QUrl &address, const QString &userAgent) override;
    QString callFunction(const QString &function, const QStringList &arguments) override;
    QString evaluate(const QString &script) override;
    bool hasFunction(const QString &function) override;
    void clearCookies(const QUrl &address) override;
    void dispose() override;

    /// The sink while the page reports (null once disposed).
    TRVIMPageSink *sink() const { return m_sink; }
    /// The document handles alive now (one per frame whose document has `app`), for tests.
    int documentCount() const { return m_documents->count(); }
    /// Tests: the messaging address (whose https origin gets `app`) without loading it.
    void setAddressForTesting(const QUrl &address) { m_address = address; }
    /// The page-visible names of `app` (the ten callbacks and getLang).
    static QStringList appNames();

protected:
    QString userAgentForUrl(const QUrl &url) const override;
    void javaScriptAlert(QWebFrame *frame, const QString &msg) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &msg) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &msg, const QString &defaultValue, QString *result) override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
    QWebPage *createWindow(WebWindowType type) override;

private:
    bool isMessagingOrigin(const QUrl &url) const;

    TRVIMPageSink *m_sink;
    TRVBridgeDocuments *m_documents;  // child
    QUrl m_address;
    QString m_userAgent;
    quint64 m_loadSerial = 0;  // a refused load's report belongs to the load that made it
};
