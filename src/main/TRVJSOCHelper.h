#pragma once
// The script bridge of one web view: the object every service page sees as `app`.
//
// Contract with the page:
// - `app` exists only in frames whose document is https on a bridge origin (TRVPageAddress),
//   checked again each time a frame's window object is cleared (every new document, every
//   frame); other frames, and a document an off-origin redirect brought in, get nothing.
// - The page sees exactly the operations of the service's name table that this class (or the
//   subclass) has, the console forwarders and the few default-named helpers below, and the
//   read-only fields `tabName` and `startTime` (the engine also shows what every Qt object has:
//   objectName, its change signal, destroyed and deleteLater, which does nothing here). The web view, the delegate and the SDK are not
//   visible. Every operation also accepts fewer arguments than it declares (a missing argument
//   is empty); yes/no results reach the page as 1 and 0; "nothing" is `undefined`
//   (null for the operations whose result may be a value, such as the SDK's objects).
// - An operation that cannot act returns its empty result ("", 0, nothing) and at most logs.
// - Native-to-page calls go through ocCallJs, which refuses a function name that is not an
//   identifier and passes its parameter as one escaped string literal.
// Main thread only. The bridge never keeps its page alive (the view is held weakly).

#include "main/TRVBridgeArguments.h"
#include "main/TRVJSOCProtocol.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class QWebFrame;
#include <QWebView>
class TRVBridgePage;

class TRVJSOCHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tabName READ tabName CONSTANT)
    Q_PROPERTY(qint64 startTime READ startTime CONSTANT)

public:
    /// Creation steps: puts a bridge page (TRVBridgePage, on the shared web network) on `view`
    /// and takes its delegate duties; tabName "File<UserId>"; startTime now; the user agent of
    /// the user default "UserAgent". With `filePage` the download table is prepared and
    /// "Logout_Notification" observed (the file page's controller says so; addresses are not
    /// compared). `view` must not have loaded anything yet.
    explicit TRVJSOCHelper(QWebView *view, bool filePage = false, QObject *parent = nullptr);
    ~TRVJSOCHelper() override;

    QString tabName() const { return m_tabName; }
    qint64 startTime() const { return m_startTime; }
    QWebView *webview() const { return m_webview; }
    TRVBridgePage *page() const;
    bool isFilePage() const { return m_filePage; }

    /// The page controller that receives the forwarded page requests (held weakly through
    /// `guard`, by default the delegate's own QObject when it is one).
    void setDelegate(TRVJSOCProtocol *delegate, QObject *guard);
    TRVJSOCProtocol *delegate() const { return m_delegateGuard ? m_delegate : nullptr; }

    /// Calls the page function `name` (colons removed; must then be an identifier, else refused
    /// and logged) with `param` as one string literal ("(null)" when `param` is invalid or null).
    /// Returns the script's value, or nothing when refused or when the page is gone.
    QVariant ocCallJs(const QString &name, const QVariant &param = QVariant());

    /// Calls StartBroadcast with `text` one second later (dropped if the bridge is gone).
    void StartBroadcast(const QString &text);

    /// Names the page must see on this object (the name table rows it has, helpers, fields).
    QStringList pageNames() const;

    static constexpr qint64 kStartBroadcastDelayMs = 1000;
    static constexpr qint64 kGotoJoinMeetingDelayMs = 1000;
    static constexpr qint64 kAppToastDelayMs = 2000;
    static constexpr int kMaxConsoleLine = 4096;
    static constexpr qint64 kMaxExportBytes = 64ll * 1024 * 1024;

    // ======== page-visible operations (names as the page sees them) ========
    // ---- account, token, configuration ----
    Q_INVOKABLE qint64 getMeetingCapability(const QVariant &a = QVariant());
    Q_INVOKABLE QString getLang(const QVariant &a = QVariant());
    Q_INVOKABLE QString getTicket(const QVariant &a = QVariant());
    Q_INVOKABLE void CloseWindow(const QVariant &a = QVariant());
    Q_INVOKABLE QString FuzayQueryUsers(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetDepartmentInfo(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetEnterpriseInfo(const QVariant &a = QVariant());
    Q_INVOKABLE QString QueryUserInfoByUserId(const QVariant &a = QVariant());
    Q_INVOKABLE void RefreshParent(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowAddParticipantDialog(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowHistoryMeetingDetails(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowMeetingDetails(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowMyMeetingDialog(const QVariant &a = QVariant());
    Q_INVOKABLE void Logout(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowSettings(const QVariant &a = QVariant());
    Q_INVOKABLE void ChangeUserName(const QVariant &a = QVariant());
    Q_INVOKABLE void CurrentUser(const QVariant &a = QVariant());
    Q_INVOKABLE void SetToken(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetToken(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetContactToken(const QVariant &a = QVariant());
    Q_INVOKABLE void statusHandler(const QVariant &a = QVariant());
    Q_INVOKABLE void meetingcallback(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowIndividualDialog(const QVariant &a = QVariant());
    Q_INVOKABLE int isHaveContacts(const QVariant &a = QVariant());
    Q_INVOKABLE int isShowContacts(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetMobileNo(const QVariant &a = QVariant());
    Q_INVOKABLE int IsTrial(const QVariant &a = QVariant());
    Q_INVOKABLE QString getGroups(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetAuthority(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetClientInfo(const QVariant &a = QVariant());
    Q_INVOKABLE int isSDKLoginSuccess(const QVariant &a = QVariant());
    Q_INVOKABLE QString getRSAStringHandler(const QVariant &a = QVariant());
    Q_INVOKABLE void RequestError(const QVariant &code = QVariant(), const QVariant &msg = QVariant());
    Q_INVOKABLE int getCloudRecordAccess();
    Q_INVOKABLE QString encryptionConfig(const QVariant &a = QVariant());
    Q_INVOKABLE QString setUserAgent(const QVariant &a = QVariant());
    Q_INVOKABLE QString getUserInfo(const QVariant &a = QVariant());
    Q_INVOKABLE QString rsaCodecHandler(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetUserPrivilege(const QVariant &a = QVariant());
    Q_INVOKABLE double currentTime();

    // ---- meetings (the SDK bridge's; named hooks until it is wired, except the forwards) ----
    Q_INVOKABLE void JoinMeeting(const QVariant &a = QVariant());
    Q_INVOKABLE void EnablePlayChimeWhenEnterOrExit(const QVariant &a = QVariant());
    Q_INVOKABLE void SkipToMeeting(const QVariant &a = QVariant());
    Q_INVOKABLE void jumpToSchedule(const QVariant &a = QVariant());
    Q_INVOKABLE int getMeetingStatusHandler(const QVariant &a = QVariant());
    /// The SDK's meeting status (an integer) here; the control page's bridge replaces it.
    Q_INVOKABLE virtual QVariant MeetingStatusChange(const QVariant &a = QVariant());
    Q_INVOKABLE void UnMuteVideo(const QVariant &a = QVariant());
    Q_INVOKABLE void MuteVideo(const QVariant &a = QVariant());
    Q_INVOKABLE int isUserDeprompt(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetBroadcastStatus(const QVariant &a = QVariant());
    Q_INVOKABLE void StartLiveStream(const QVariant &a = QVariant());
    Q_INVOKABLE int PromptORDeprompt(const QVariant &userId = QVariant(), const QVariant &type = QVariant());
    Q_INVOKABLE int AllowOrDisallowAttendeeTalk(const QVariant &userId = QVariant(), const QVariant &enable = QVariant());
    Q_INVOKABLE int IsSupportAttendeeTalk(const QVariant &a = QVariant());
    Q_INVOKABLE int AllowOrDisallowPanelistStartVideo(const QVariant &a = QVariant(), const QVariant &enable = QVariant());
    Q_INVOKABLE int GetChatStatus(const QVariant &a = QVariant());
    Q_INVOKABLE int SendChatTo(const QVariant &userId = QVariant(), const QVariant &content = QVariant());
    Q_INVOKABLE int SendChat4WebinarMeeting(const QVariant &userId = QVariant(), const QVariant &words = QVariant(),
                                            const QVariant &chatType = QVariant());
    Q_INVOKABLE QVariant GetWebinarMeetingStatus(const QVariant &a = QVariant());
    Q_INVOKABLE int RaiseHand(const QVariant &a = QVariant());
    Q_INVOKABLE int LowerHand(const QVariant &a = QVariant());
    Q_INVOKABLE int LowerAllHands(const QVariant &a = QVariant());
    Q_INVOKABLE int RecodingPermission(const QVariant &userId = QVariant(), const QVariant &allow = QVariant());
    Q_INVOKABLE int CanUnMuteBySelf(const QVariant &a = QVariant());
    Q_INVOKABLE int playChimeWhenEnterOrExit(const QVariant &a = QVariant());
    Q_INVOKABLE int JoinVoiceMeeting(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetVoiceMeetingID(const QVariant &a = QVariant());
    Q_INVOKABLE int saveChatHistory(const QVariant &a = QVariant());
    Q_INVOKABLE int CloseVoiceControl(const QVariant &a = QVariant());
    Q_INVOKABLE QVariant GetQuestionList(const QVariant &a = QVariant());
    Q_INVOKABLE void openNativeSetting(const QVariant &a = QVariant());
    Q_INVOKABLE QVariant joinMeetInfoHandler();
    Q_INVOKABLE QString GetLocalRecordingCount(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowLocalRecording(const QVariant &a = QVariant());

    // ---- cloud-recording downloads and cloud-drive binding (named hooks) ----
    Q_INVOKABLE void DownloadCloudFiles(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetDownloadList(const QVariant &a = QVariant());
    Q_INVOKABLE void OpenDownloadFile(const QVariant &localPath = QVariant(), const QVariant &fileId = QVariant());
    Q_INVOKABLE void CancleDownloadFile(const QVariant &a = QVariant());
    Q_INVOKABLE void DeleteDownloadedFile(const QVariant &a = QVariant());
    Q_INVOKABLE QString getFileStatus(const QVariant &a = QVariant());
    Q_INVOKABLE void RegistrationMerrow(const QVariant &a = QVariant());
    Q_INVOKABLE void updateUserInfoHandler(const QVariant &a = QVariant());

    // ---- subtitles, tracking, utilities ----
    Q_INVOKABLE void onSubtitlesConfigChange(const QVariant &a = QVariant());
    Q_INVOKABLE QString getSubtitlesConfig(const QVariant &a = QVariant());
    Q_INVOKABLE void ShowRealTimeTranscription();
    Q_INVOKABLE void ShowRealTimeSubtitles();
    Q_INVOKABLE void showSubtitlesView();
    Q_INVOKABLE void shortProcessReportHandler(const QVariant &a = QVariant());
    Q_INVOKABLE void writeLogs(const QVariant &a = QVariant());
    Q_INVOKABLE void log_(const QVariant &a = QVariant());
    Q_INVOKABLE void warn_(const QVariant &a = QVariant());
    Q_INVOKABLE void error_(const QVariant &a = QVariant());
    Q_INVOKABLE void info_(const QVariant &a = QVariant());
    Q_INVOKABLE void storeData(const QVariant &a = QVariant());
    Q_INVOKABLE QString getData(const QVariant &a = QVariant());
    Q_INVOKABLE int copyText(const QVariant &a = QVariant());
    Q_INVOKABLE void appToast(const QVariant &a = QVariant());
    Q_INVOKABLE void turnOnTimer(const QVariant &a = QVariant());
    Q_INVOKABLE void closeFeedBack(const QVariant &a = QVariant());
    Q_INVOKABLE void GetAIAssistantURL(const QVariant &a = QVariant());
    Q_INVOKABLE void OpenUrl(const QVariant &a = QVariant());
    Q_INVOKABLE void OpenLocalBrowser(const QVariant &a = QVariant());
    Q_INVOKABLE void downloadPars(const QVariant &a = QVariant());

    // ---- native-to-page helpers reachable under their default names ----
    Q_INVOKABLE QVariant clearStorage();
    Q_INVOKABLE QVariant clearRemainTimer();
    Q_INVOKABLE void StartBroadcast_(const QVariant &a = QVariant());
    Q_INVOKABLE QVariant AttendeeAudioStatusChange_(const QVariant &a = QVariant());
    Q_INVOKABLE QVariant RefreshSignInList_(const QVariant &a = QVariant());
    Q_INVOKABLE QVariant RefreshSignInStatus_(const QVariant &a = QVariant());

protected:
    /// A page can reach QObject's deleteLater through the engine; the bridge ignores deferred
    /// deletion, so only its owner ends it (by deleting it or with its parent).
    bool event(QEvent *e) override;
    /// The page-function names the subclass adds to pageNames().
    virtual QStringList extraPageNames() const { return {}; }
    void logName(const char *name, const QString &detail = QString(), quint64 tags = 0) const;

private:
    void watchFrame(QWebFrame *frame);
    void exposeTo(QWebFrame *frame);
    void frameLoadFinished(QWebFrame *frame);
    QString userRecordJSON() const;

    QPointer<QWebView> m_webview;
    TRVJSOCProtocol *m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    QString m_tabName;
    qint64 m_startTime = 0;
    bool m_filePage = false;
};
