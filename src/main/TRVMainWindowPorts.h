#pragma once
// What the main window's session still reaches through small interfaces, filled at start-up
// (AppServices) and replaced by tests. The SDK bridge (TRVSDKHelper) and the main view
// (TRVMainViewController) are called directly.
//
// - TRVMainMessagingPort: the messaging session (connect with the main window as its delegate).
//   It stays a port until TRVIMManager has connectServer; the default logs that no messaging
//   session is available yet.
// - TRVControlWindowPort: the in-meeting page windows (participant control, custom live). The
//   default is the real page window, TRVWindowContoller on the page's address with its
//   control-page bridge (page calls, StartBroadcast, reload through that bridge).
// - The HTTP transport (the session manager's Poster form); null: TRVUtilHttp::postInfo.

#include "core/TRVLoginManager.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TRVMainWindowController;

/// The in-meeting page windows (participant control, custom live), built by the page layer.
class TRVControlWindowPort
{
public:
    virtual ~TRVControlWindowPort() = default;
    /// A new window for the page (not shown); owned by the caller, deleted when closed.
    virtual QWidget *openPage(const QString &page) = 0;
    /// Calls the page function `name` with `param` through the window's page bridge.
    virtual void ocCallJs(QWidget *window, const QString &name, const QString &param) = 0;
    /// The control page's broadcast flag ("1" / "0"), through its bridge's StartBroadcast.
    virtual void startBroadcast(QWidget *window, const QString &flag) = 0;
    virtual void reloadWebView(QWidget *window) = 0;
};

class TRVMainMessagingPort
{
public:
    virtual ~TRVMainMessagingPort() = default;
    /// Makes `delegate` the messaging session's delegate (onIMStatusReturn) and connects.
    virtual void connectServer(TRVMainWindowController *delegate) = 0;
};

/// The installed pieces (process-wide, reset with the other singletons).
class TRVMainWindowPorts
{
public:
    static TRVMainWindowPorts &shared();

    TRVMainMessagingPort &messaging();
    void setMessaging(std::shared_ptr<TRVMainMessagingPort> port) { m_messaging = std::move(port); }
    TRVControlWindowPort &controlWindows();
    void setControlWindows(std::shared_ptr<TRVControlWindowPort> port) { m_control = std::move(port); }
    void setPoster(TRVLoginManager::Poster poster) { m_poster = std::move(poster); }
    /// POST through the installed transport.
    void post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
              TRVLoginManager::PostFailure fail);

private:
    std::shared_ptr<TRVMainMessagingPort> m_messaging;
    std::shared_ptr<TRVControlWindowPort> m_control;
    TRVLoginManager::Poster m_poster;
};
