#pragma once
// What the main window's session still reaches through small interfaces, filled at start-up
// (AppServices) and replaced by tests. The SDK bridge (TRVSDKHelper) and the main view
// (TRVMainViewController) and the in-meeting page windows (TRVWindowContoller) are called
// directly.
//
// - TRVMainMessagingPort: the messaging session (connect with the main window as its delegate).
//   It stays a port until TRVIMManager has connectServer; the default logs that no messaging
//   session is available yet.
// - The HTTP transport (the session manager's Poster form); null: TRVUtilHttp::postInfo.

#include "core/TRVLoginManager.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TRVMainWindowController;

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
    void setPoster(TRVLoginManager::Poster poster) { m_poster = std::move(poster); }
    /// POST through the installed transport.
    void post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
              TRVLoginManager::PostFailure fail);

private:
    std::shared_ptr<TRVMainMessagingPort> m_messaging;
    TRVLoginManager::Poster m_poster;
};
