#pragma once
// The service's web pages as the rest of the client sees them.
//
// Everything that needs QtWebKit (src/web, and in src/main the page controllers, the page windows
// and the script bridge: see TRV_PAGE_FILES in CMakeLists.txt) is the pages module. The executable
// does not link QtWebKit: it loads the module (talvorine-pages, next to the executable) after its
// first window shows, so the dynamic loader's work for QtWebKit is not on the way to that window.
// Tests and benchmarks link the same objects in.
//
// One registration for both: the module holds a registrar object whose constructor announces the
// module's factory maker (TRVPageModule::announce) when its code is mapped in, at process start
// when it is linked in, at dlopen when it is loaded. load() takes the announced maker, makes the
// factory once and runs the continuations queued before it (whenReady), once each.
//
// Until then the main window shows its frame, tabs and a loading state; what opens a page before
// the module is ready waits for it (whenReady); a module that cannot be loaded (missing, broken,
// not registering) is a clear error in the window and in the log, never a crash.
// Main thread only.

#include "messaging/TRVIMPageSink.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

/// The main window's tabs, in their order.
enum class TRVPageKind { Meeting = 0, Contacts = 1, Schedule = 2, Files = 3 };

/// What the client asks of the pages module.
class TRVPageFactory
{
public:
    virtual ~TRVPageFactory() = default;

    // ---- the main window's tab pages ----
    /// The page view of a tab, owned by `parent`; its bridge is set up before its first load.
    virtual QWidget *makePageView(TRVPageKind kind, QWidget *parent) = 0;
    /// The meeting page asking for the schedule tab, the schedule page for the meeting tab (others:
    /// nothing): `request` gets the address the page named.
    virtual void onTabRequest(QWidget *pageView, std::function<void(const QString &address)> request) = 0;
    /// Loads `address` in a tab page (with the user agent of the user defaults).
    virtual void loadPage(QWidget *pageView, const QString &address) = 0;
    /// Runs the schedule page's refresh (its page function).
    virtual void refreshSchedule(QWidget *pageView) = 0;
    /// Calls the page function `function` in a tab's page through its bridge (ocCallJs: the name
    /// checked, the argument quoted; a null `argument` calls it without one): "updateName",
    /// "refreshMeetingNums". A view that is not a tab page: nothing.
    virtual void callTabPage(QWidget *pageView, const QString &function, const QVariant &argument = QVariant()) = 0;
    /// Reloads a tab's page as it is (its current address).
    virtual void reloadTabPage(QWidget *pageView) = 0;

    // ---- page windows (the in-meeting control pages) ----
    /// A page window for `htmlUrl` with a control-page bridge; not shown, owned by the caller.
    virtual QWidget *makePageWindow(const QString &htmlUrl) = 0;
    virtual void reloadPageWindow(QWidget *window) = 0;
    /// Calls the page function `function` with `argument` in a page window's page.
    virtual void callPageWindow(QWidget *window, const QString &function, const QString &argument) = 0;
    /// The bridge's delayed StartBroadcast call in a page window's page.
    virtual void startBroadcast(QWidget *window, const QString &text) = 0;

    // ---- the feedback page of the settings menu ----
    /// A web page at `geometry` in `container` (which owns it), with a bridge and a cookie jar of
    /// its own (cleared), loading `address`.
    virtual QWidget *makeFeedbackPage(QWidget *container, const QRect &geometry, const QString &address) = 0;
    /// Clears the feedback page's own cookies (the other pages' sessions stay).
    virtual void clearFeedbackCookies(QWidget *feedbackPage) = 0;

    // ---- the cloud-drive window and the AI assistant page ----
    /// The cloud-drive window (its page and binding): not shown, owned by the caller. The default,
    /// for a module that has none, logs "cloud-drive window not available" and answers null.
    virtual QWidget *makeCloudDriveWindow();
    /// Presents the AI assistant page over the meeting page `page`, sized to it. The default logs
    /// "AI assistant not available" and shows nothing.
    virtual void presentAIAssistant(QWidget *page);

    // ---- the messaging page ----
    /// A hidden messaging page reporting to `sink` (owned by the caller through dispose()).
    virtual TRVIMWebPage *makeMessagingPage(TRVIMPageSink *sink) = 0;
};

class TRVPageModule
{
public:
    using Maker = std::unique_ptr<TRVPageFactory> (*)();
    enum class State { NotLoaded, Ready, Failed };

    /// Called by the module's registrar object when the module's code is mapped in.
    static void announce(Maker maker);
    /// The file the executable loads: `talvorine-pages` next to the executable (absolute; no
    /// search path is involved).
    static QString defaultPath();
    static constexpr const char *kFileName = "libtalvorine-pages.so";

    static TRVPageModule &shared();
    TRVPageModule();
    ~TRVPageModule();

    State state() const { return m_state; }
    bool isReady() const { return m_state == State::Ready; }
    /// Why loading failed (empty unless Failed).
    QString error() const { return m_error; }
    /// The factory once Ready, else null.
    TRVPageFactory *factory() const { return m_factory.get(); }

    /// Makes the module ready: the maker already announced (linked in), else the one the file at
    /// `path` announces when loaded. Loads at most once: later calls answer the first outcome.
    /// Failure logs the reason and runs the failure continuations. True when Ready.
    bool load(const QString &path = defaultPath());

    /// Runs `ready` once the module is ready (at once, within this call, when it already is) or
    /// `failed` (with the error) once loading fails; each once, never both; dropped when `guard`
    /// is gone. A null guard runs nothing.
    void whenReady(const QObject *guard, std::function<void()> ready, std::function<void(const QString &error)> failed = {});
    /// Continuations still waiting.
    size_t pendingCount() const { return m_waiting.size(); }

    /// Tests: behave as a client whose module is not loaded yet; `forgetLinked` also drops the
    /// linked-in maker, so load() must find the module's file.
    void unloadForTesting(bool forgetLinked);
    /// Tests: how many times a factory was made.
    int factoriesMade() const { return m_made; }

private:
    struct Waiting
    {
        QPointer<const QObject> guard;
        std::function<void()> ready;
        std::function<void(const QString &)> failed;
    };
    void finish();

    State m_state = State::NotLoaded;
    QString m_error;
    Maker m_maker = nullptr;
    std::unique_ptr<TRVPageFactory> m_factory;
    std::vector<Waiting> m_waiting;
    int m_made = 0;
};

/// The module's registrar: one static object in the module announces its factory maker.
struct TRVPageModuleRegistrar
{
    explicit TRVPageModuleRegistrar(TRVPageModule::Maker maker) { TRVPageModule::announce(maker); }
};
