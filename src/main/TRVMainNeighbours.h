#pragma once
// What the main window's pages and their script bridge reach through hooks: the account dialogs,
// the pre-meeting settings and the meeting dialogs that the main view closes. Other neighbours are
// called directly (the SDK bridge TRVSDKHelper, the session TRVLoginManager, usage tracking
// TrackingRepo, the broadcast proxy TRVProxy, the desktop opener TRVTask). AppServices installs
// every hook at start-up and tests replace them; the defaults only log and report their call to
// UnfilledHooks, so the wiring test fails if the start-up ever leaves one in place. Main thread
// only. The stored subtitle preferences are subtitles/SubtitlesStateModel.h.

#include "subtitles/SubtitlesStateModel.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class QObject;

#include <functional>

class QWidget;

class TRVMainNeighbours
{
public:
    static TRVMainNeighbours &shared();
    /// The defaults below (never left in place by the start-up) report each call (UnfilledHooks).
    static void unfilled(const char *hook);

    // ---- account dialogs (src/account) ----
    std::function<void()> onChangeNameClick = [] { unfilled("onChangeNameClick"); };
    std::function<void()> onRestPwdClick = [] { unfilled("onRestPwdClick"); };

    // ---- settings tools (pre-meeting settings) ----
    std::function<void()> showPremeetingSettings = [] { unfilled("showPremeetingSettings"); };

    // ---- meeting dialogs (src/dialogs) ----
    /// Closes the end-meeting, pre-meeting, change-name and join-password windows (`stopNormal`).
    std::function<void()> closeMainDialogs = [] { unfilled("closeMainDialogs"); };
};
