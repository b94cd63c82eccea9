#pragma once
// What the main window's pages and their script bridge need from neighbours that do not exist
// yet. Neighbours that exist are called directly (the SDK bridge TRVSDKHelper, the session
// TRVLoginManager, usage tracking TrackingRepo, the broadcast proxy TRVProxy, the desktop opener
// TRVTask); only the owners still missing are reached here, one hook each with a harmless
// default, and each group names the owner it waits for. The application wires the real
// implementation at start-up and tests replace them; a default that waits for its owner reports
// its calls to UnfilledHooks (the wiring test's table names the work that fills each). Main thread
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
    /// The defaults below that wait for their owner report each call (UnfilledHooks).
    static void unfilled(const char *hook);

    // ---- account dialogs (wait for src/account) ----
    std::function<void()> onChangeNameClick = [] { unfilled("onChangeNameClick"); };
    std::function<void()> onRestPwdClick = [] { unfilled("onRestPwdClick"); };

    // ---- settings tools (pre-meeting settings) ----
    std::function<void()> showPremeetingSettings = [] { unfilled("showPremeetingSettings"); };

    // ---- meeting dialogs (wait for src/dialogs) ----
    /// Closes the end-meeting, pre-meeting, change-name and join-password windows (`stopNormal`).
    std::function<void()> closeMainDialogs = [] { unfilled("closeMainDialogs"); };
};
