#pragma once
// The narrow interfaces of neighbours that the main window's pages and their script bridge use
// but that live in other subsystems (the meeting SDK bridge, the subtitle settings, usage
// tracking, the desktop). Each is one hook with a harmless default; the application wires the
// real implementation at start-up and tests replace them. Main thread only.

#include <QJsonObject>
#include <QString>
#include <QUrl>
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

/// What the current meeting of the SDK bridge says about subtitles and sharing.
struct TRVMeetingSubtitleFlags
{
    bool OpenSubtitle = false;   // SubtitleAndSummary.OpenSubtitle
    bool OpenSummary = false;    // SubtitleAndSummary.OpenSummary
    bool isSelfSharing = false;
    bool isShowSubtitles = false;
};

/// What a messaging observer receives (TRVIMManager's observer protocol), on the main thread.
class TRVIMMessageObserver
{
public:
    virtual ~TRVIMMessageObserver() = default;
    virtual void onIMMessageReceive(const QVariantMap &message) { Q_UNUSED(message); }
    virtual void onIMReceiveMeeting(const QVariantMap &meeting) { Q_UNUSED(meeting); }
};

class QWidget;

class TRVMainNeighbours
{
public:
    static TRVMainNeighbours &shared();

    // ---- meeting SDK bridge (TRVSDKHelper) ----
    std::function<bool()> myselfIsHost = [] { return false; };
    std::function<TRVMeetingSubtitleFlags()> meetingFlags = [] { return TRVMeetingSubtitleFlags(); };
    std::function<void(bool)> setMeetingOpenSummary = [](bool) {};
    /// `isVoiceControl` and `voiceMeetingId` of the SDK bridge; kept here until it is wired.
    std::function<bool()> isVoiceControl;
    std::function<void(bool)> setIsVoiceControl;
    std::function<QString()> voiceMeetingId;
    std::function<void(const QString &)> setVoiceMeetingId;

    // ---- usage tracking (TrackingRepo.shared) ----
    std::function<void(qint64 action, const QString &imId)> startActionTrackingEvent = [](qint64, const QString &) {};
    std::function<void(qint64 action, const QString &imId, const QString &result, const QString &errorCode,
                       const QString &errorMsg)>
        finishActionTrackingEvent = [](qint64, const QString &, const QString &, const QString &, const QString &) {};

    // ---- session (TRVLoginManager) ----
    /// Signs out keeping the signed-in flag (the IP report's 3042).
    std::function<void()> logoutKeepingLoginFlag = [] {};

    // ---- observer lists the main view joins (SDK bridge, messaging session) ----
    std::function<void(QObject *observer)> addSDKMeetingStatusObserver = [](QObject *) {};
    std::function<void(QObject *observer)> addSDKLiveStreamHelperObserver = [](QObject *) {};
    std::function<void(TRVIMMessageObserver *delegate, QObject *guard)> setMsgDelegate =
        [](TRVIMMessageObserver *, QObject *) {};

    // ---- account and settings menus (account dialogs, settings tools, SDK settings) ----
    std::function<void()> onChangeNameClick = [] {};
    std::function<void()> onRestPwdClick = [] {};
    std::function<void()> onLogoutClick = [] {};
    /// The update check of the settings tools (main thread; its I/O is asynchronous).
    std::function<void(QWidget *sender)> updateCheck = [](QWidget *) {};
    /// The SDK's general settings window, with its components hidden as the menu asks.
    std::function<void()> showSDKSettings = [] {};
    std::function<void()> showPremeetingSettings = [] {};
    /// The network detection window: open one unless one is open (true when opened).
    std::function<bool()> showNetworkDetection = [] { return false; };
    std::function<void()> stopLiveStream = [] {};
    std::function<void(const QString &url, const QString &key, const QString &broadcastUrl)> startLiveStream =
        [](const QString &, const QString &, const QString &) {};
    std::function<bool()> muteMicOnJoin = [] { return false; };
    std::function<void(bool)> setMuteMicOnJoin = [](bool) {};
    /// True when the last update check answered Code 0 with an upgrade strategy.
    std::function<bool()> hasNewVersion = [] { return false; };

    // ---- broadcast proxy (TRVProxy) and reachability (settings tools) ----
    /// Makes `target` a target of the broadcast proxy; it answers stopMeeting,
    /// mrwRegistrationWindowShow and mrwRegistrationWindowHide: (invokable by name).
    std::function<void(QObject *target)> addProxyTarget = [](QObject *) {};
    /// Starts the network reachability monitor of the main view (`_startMonitoring`).
    std::function<void(QWidget *mainView)> startMonitoring = [](QWidget *) {};
    /// Closes the end-meeting, pre-meeting, change-name and join-password windows (`stopNormal`).
    std::function<void()> closeMainDialogs = [] {};

    // ---- messaging (TRVIMManager) ----
    /// Adds an observer for as long as `guard` lives (once per observer).
    std::function<void(TRVIMMessageObserver *observer, QObject *guard)> addMessageObserver =
        [](TRVIMMessageObserver *, QObject *) {};

    // ---- AI assistant page (TRVAIAssistantController) ----
    /// Presents the AI assistant over `page`, sized to it.
    std::function<void(QWidget *page)> presentAIAssistant = [](QWidget *) {};

    // ---- desktop ----
    /// Opens an http/https address in the default browser; never blocks.
    std::function<void(const QUrl &)> openUrl;
    /// Shows a file selected in its folder in the file viewer.
    std::function<void(const QString &path)> revealFile;

    TRVMainNeighbours();

private:
    bool m_isVoiceControl = false;
    QString m_voiceMeetingId;
};
