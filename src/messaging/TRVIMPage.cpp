#include "messaging/TRVIMPage.h"

#include "platform/MemoryRelease.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "web/ScriptText.h"
#include "web/WebLook.h"
#include "web/WebNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebSecurityOrigin>

namespace {

const char *const kNames[] = {"onIMConnect",      "onIMReceiveMessages", "onIMReceiveCmdMessages", "onIMOnline",
                              "onIMOffline",      "onIMLoginFail",       "onIMDisconnect",         "onIMError",
                              "onIMLoginTimeout", "onIMUserNotFound",    "getLang"};

}  // namespace

QString TRVIMPageOps::getLang(const QString &) const
{
    if (!live())
        return QString();
    TRVIMPageSink *sink = m_page->sink();
    return sink ? sink->pageLanguage() : QString();
}

void TRVIMPageOps::forward(const char *name, const QString &text)
{
    if (!live())
        return;
    // The session may call into the page from a callback, and the page could then remove a
    // child frame whose `app` is inside a call, which the engine does not survive: inside such a
    // call the callback reaches the session once the call has returned; and a callback while
    // earlier ones wait goes behind them, so the session sees them in the page's order (nothing
    // once disposed; what waits is bounded, the text counted).
    const QString callback = QString::fromLatin1(name);
    TRVBridgeCalls::inOrder(m_page, [page = m_page, callback, text] {
        if (TRVIMPageSink *sink = page->sink())
            sink->pageCallback(callback, text);
    }, callback, TRVBridgeCalls::sizeOf(text));
}

TRVIMPage::TRVIMPage(TRVIMPageSink *sink)
    : QWebPage(nullptr)
    , m_sink(sink)
    , m_documents(new TRVBridgeDocuments([this](const QUrl &origin) { return m_sink && isMessagingOrigin(origin); },
                                         QStringLiteral("messaging page"), TRVLogs::TagMessaging, this))
{
    m_documents->addGroup<TRVIMPageOps>(this);
    WebNetwork::attach(this);
    WebLook::apply(this);
    settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    QWebFrame *main = mainFrame();
    m_documents->watch(main);
    connect(main, &QWebFrame::loadFinished, this, [this](bool ok) {
        MemoryRelease::soon();  // the load's scratch goes back to the system once all is quiet
        if (m_sink)
            m_sink->pageMainFrameLoaded(ok);
    });
    // Sub-frames get `app` only on the messaging origin too; their loads are not reported.
    connect(this, &QWebPage::frameCreated, this, [this](QWebFrame *frame) { m_documents->watch(frame); });
}

TRVIMPage::~TRVIMPage()
{
    // The engine stops a running load while QWebPage's destructor runs and reports it (the main
    // frame's loadFinished, new frames): by then this is no longer a TRVIMPage, so nothing of it
    // may be reached from there.
    disconnect(mainFrame(), nullptr, this, nullptr);
    disconnect(this, &QWebPage::frameCreated, this, nullptr);
    m_sink = nullptr;
}

QStringList TRVIMPage::appNames()
{
    QStringList out;
    for (const char *n : kNames)
        out << QString::fromLatin1(n);
    return out;
}

bool TRVIMPage::isMessagingOrigin(const QUrl &url) const
{
    auto port = [](const QUrl &u) { return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80); };
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && m_address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && url.host().compare(m_address.host(), Qt::CaseInsensitive) == 0 && !url.host().isEmpty()
           && port(url) == port(m_address);
}

void TRVIMPage::load(const QUrl &address, const QString &userAgent)
{
    m_address = address;
    m_userAgent = userAgent;
    const quint64 serial = ++m_loadSerial;
    if (!isMessagingOrigin(address)) {
        // An address that is not https (http, empty, no host) is refused before it starts. The
        // engine reports nothing for a load it was never allowed to begin, so the page reports the
        // failed load itself, on a later turn (never inside the caller's call): the session shows
        // offline and loads again with its back-off, as for any failed load.
        TRVLogs::logLevelError(QStringLiteral("messaging page: address refused, not an https address (%1)")
                                   .arg(address.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)),
                               TRVLogs::TagMessaging);
        Scheduler::instance().async(this, [this, serial] {
            if (m_sink && serial == m_loadSerial)
                m_sink->pageMainFrameLoaded(false);
        });
        return;
    }
    mainFrame()->load(QNetworkRequest(address));
}

QString TRVIMPage::callFunction(const QString &function, const QStringList &arguments)
{
    if (!ScriptText::isIdentifier(function))
        return {};
    QStringList literals;
    for (const QString &a : arguments)
        literals << ScriptText::literal(a);
    return evaluate(QStringLiteral("%1(%2)").arg(function, literals.join(QLatin1Char(','))));
}

QString TRVIMPage::evaluate(const QString &script) { return mainFrame()->evaluateJavaScript(script).toString(); }

bool TRVIMPage::hasFunction(const QString &function)
{
    if (!ScriptText::isIdentifier(function))
        return false;
    return evaluate(QStringLiteral("typeof %1").arg(function)) == QLatin1String("function");
}

void TRVIMPage::clearCookies(const QUrl &address)
{
    QNetworkCookieJar *jar = networkAccessManager() ? networkAccessManager()->cookieJar() : nullptr;
    if (!jar || !address.isValid())
        return;
    // Only what the messaging address would be sent: the other pages stay signed in.
    for (const QNetworkCookie &c : jar->cookiesForUrl(address))
        jar->deleteCookie(c);
}

void TRVIMPage::dispose()
{
    // Maybe inside one of the page's own calls: nothing more than forgetting the sink now; the
    // page (and its loads) go on a later turn.
    m_sink = nullptr;
    m_documents->dropAll();
    deleteLater();
}

QString TRVIMPage::userAgentForUrl(const QUrl &url) const
{
    return m_userAgent.isEmpty() ? QWebPage::userAgentForUrl(url) : m_userAgent;
}

void TRVIMPage::javaScriptAlert(QWebFrame *, const QString &) {}
bool TRVIMPage::javaScriptConfirm(QWebFrame *, const QString &) { return false; }
bool TRVIMPage::javaScriptPrompt(QWebFrame *, const QString &, const QString &, QString *) { return false; }

bool TRVIMPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    if (frame != mainFrame())
        return QWebPage::acceptNavigationRequest(frame, request, type);
    if (request.url().scheme() == QLatin1String("https") && isMessagingOrigin(request.url()))
        return true;
    TRVLogs::logLevelInfo(QStringLiteral("messaging page: navigation to another origin refused"), TRVLogs::TagMessaging);
    return false;
}

QWebPage *TRVIMPage::createWindow(WebWindowType) { return nullptr; }
