#pragma once
// What the main window's session still reaches through small interfaces, filled at start-up
// (AppServices) and replaced by tests. The SDK bridge (TRVSDKHelper) and the main view
// (TRVMainViewController) and the in-meeting page windows (TRVWindowContoller) are called
// directly.
//
// - The HTTP transport (the session manager's Poster form); null: TRVUtilHttp::postInfo.

#include "core/TRVLoginManager.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TRVMainWindowController;

/// The installed pieces (process-wide, reset with the other singletons).
class TRVMainWindowPorts
{
public:
    static TRVMainWindowPorts &shared();

    void setPoster(TRVLoginManager::Poster poster) { m_poster = std::move(poster); }
    /// POST through the installed transport.
    void post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
              TRVLoginManager::PostFailure fail);

private:
    TRVLoginManager::Poster m_poster;
};
