#pragma once
// The messaging page as the messaging session sees it. The page itself (a hidden QWebPage with a
// bridge object of its own) is a page file of the pages module (messaging/TRVIMPage); the
// application layer knows it only through these interfaces:
//
// - TRVIMPageSink: what the page reports to the session. The ten callbacks the page calls on
//   `app` arrive by their page-visible names with the page's text as it is (a child frame's on a
//   later turn, once its call has returned, so the sink may call into the page); the main frame's load
//   outcome arrives once per main-frame load (sub-frames report nothing).
// - TRVIMWebPage: what the session asks of the page. Calls into the page quote every argument as
//   one string literal (a quote in an id can never end the call); cookies are cleared for the
//   messaging page's own address only, never for the other pages.
// - TRVIMPageProvider: where pages come from. The start-up wiring installs one over the pages
//   module (it waits for the module with whenReady); tests install their own.
//
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class TRVIMPageSink
{
public:
    virtual ~TRVIMPageSink() = default;
    /// One of the ten page callbacks ("onIMConnect", ..., "onIMUserNotFound") with its text.
    virtual void pageCallback(const QString &name, const QString &text) = 0;
    /// The main frame finished loading (`ok` false: it failed).
    virtual void pageMainFrameLoaded(bool ok) = 0;
    /// The page's getLang: the service's language code.
    virtual QString pageLanguage() const = 0;
};

class TRVIMWebPage
{
public:
    virtual ~TRVIMWebPage() = default;
    /// Loads `address` in the main frame with `userAgent` (empty: the engine's default). The
    /// bridge object is installed only into documents of the address's https origin.
    virtual void load(const QUrl &address, const QString &userAgent) = 0;
    /// Calls the page function `function` (an identifier) with each argument as one string
    /// literal; returns the call's result as text. A bad function name calls nothing.
    virtual QString callFunction(const QString &function, const QStringList &arguments) = 0;
    /// Evaluates `script` in the main frame; the result as text.
    virtual QString evaluate(const QString &script) = 0;
    /// Whether the main frame's document defines the function `function` (an identifier): a
    /// main frame that loaded an error page or a broken one has no sign-in to call.
    virtual bool hasFunction(const QString &function) = 0;
    /// Deletes the cookies that would be sent to `address` (the messaging page's own).
    virtual void clearCookies(const QUrl &address) = 0;
    /// Stops reporting to the sink at once and goes away on a later turn of the event loop (never
    /// inside one of its own callbacks). The caller drops its pointer.
    virtual void dispose() = 0;
};

class TRVIMPageProvider
{
public:
    virtual ~TRVIMPageProvider() = default;
    /// Runs `ready` once pages can be made (at once when they can), or `failed` with the reason;
    /// dropped when `guard` is gone.
    virtual void whenReady(const QObject *guard, std::function<void()> ready,
                           std::function<void(const QString &error)> failed) = 0;
    /// A new page reporting to `sink` (null when none can be made).
    virtual TRVIMWebPage *makePage(TRVIMPageSink *sink) = 0;
};
