#pragma once
// What the main window's pages and their script bridge need from neighbours that do not exist
// yet. Neighbours that exist are called directly (the SDK bridge TRVSDKHelper, the session
// TRVLoginManager, usage tracking TrackingRepo, the broadcast proxy TRVProxy, the desktop opener
// TRVTask); only the owners still missing are reached here, one hook each with a harmless
// default, and each group names the owner it waits for. The application wires the real
// implementation at start-up and tests replace them; a default that waits for its owner reports
// its calls to UnfilledHooks (the wiring test's table names the work that fills each). Also the
// stand-in of the stored subtitle preferences. Main thread only.

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class QObject;

#include <functional>

/// The stored subtitle preferences (user default "SubtitlesStateModel"), as the page sees them.
struct SubtitlesStateModel
{
    bool isPop = false;
    bool isOpenSubtitles = false;
    bool isOpenSummary = false;
    qint64 position = 0;
    QString textColor;
    double fontSize = 0;

    static SubtitlesStateModel get();
    void save() const;
    QJsonObject toJSONObject() const;
    /// Missing or mistyped members read as empty or zero.
    static SubtitlesStateModel fromJSONObject(const QJsonObject &o);
};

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

    static bool openNetworkDetection();

    // ---- settings tools (wait for src/settings: update flow, pre-meeting settings, network
    // detection, reachability) ----
    /// The update check (main thread; its I/O is asynchronous).
    std::function<void(QWidget *sender)> updateCheck = [](QWidget *) { unfilled("updateCheck"); };
    /// True when the last update check answered Code 0 with an upgrade strategy.
    std::function<bool()> hasNewVersion = [] {
        unfilled("hasNewVersion");
        return false;
    };
    std::function<void()> showPremeetingSettings = [] { unfilled("showPremeetingSettings"); };
    /// The network detection window: open one unless one is open (true when opened). The
    /// default is TRVNetworkDetectionWindowController::open.
    std::function<bool()> showNetworkDetection = openNetworkDetection;
    /// Starts the network reachability monitor of the main view (`_startMonitoring`).
    std::function<void(QWidget *mainView)> startMonitoring = [](QWidget *) { unfilled("startMonitoring"); };

    // ---- meeting dialogs (wait for src/dialogs) ----
    /// Closes the end-meeting, pre-meeting, change-name and join-password windows (`stopNormal`).
    std::function<void()> closeMainDialogs = [] { unfilled("closeMainDialogs"); };

    // ---- AI assistant page (waits for TRVAIAssistantController) ----
    /// Presents the AI assistant over `page`, sized to it.
    std::function<void(QWidget *page)> presentAIAssistant = [](QWidget *) { unfilled("presentAIAssistant"); };
};
