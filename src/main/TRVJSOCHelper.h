#pragma once
// The script bridge of one web view: the object every service page sees as `app`.
//
// Contract with the page:
// - `app` exists only in frames whose document is https on a bridge origin (TRVPageAddress),
//   checked again each time a frame's window object is cleared (every new document, every
//   frame); other frames, and a document an off-origin redirect brought in, get nothing.
// - `app` is a plain, frozen object that the page cannot replace or delete. It carries exactly
//   the operations of the service's name table that this class (or the subclass) has, the
//   console forwarders and the few default-named helpers below, and the read-only fields
//   `tabName` and `startTime`; nothing else (no Qt object members, no web view, delegate or
//   SDK). The operations live on small groups (TRVJSOCOperations, below) for call speed; the
//   page never reaches a group itself, nor any of the engine's method objects: each member of
//   `app` is a plain script function that finds its operation through the document's handle
//   (TRVJSOCDocument) at each call, and throws a script error once that document (or its frame,
//   or the bridge) is gone, also when it went during the call (a page's argument getter that
//   removes the frame): such a call does nothing (TRVBridgeDocuments). Every operation also
//   accepts fewer arguments than it declares (a missing argument is empty); yes/no results
//   reach the page as 1 and 0;
//   "nothing" is `undefined` (null for the operations whose result may be a value, such as the
//   SDK's objects).
// - An operation that cannot act returns its empty result ("", 0, nothing) and at most logs.
// - Native-to-page calls go through ocCallJs, which refuses a function name that is not an
//   identifier and passes its parameter as one escaped string literal.
// - No page script runs inside a call on a child frame's `app` (TRVBridgeCalls): ocCallJs then
//   calls the page function once that call has returned, on a later turn, and gives null; so
//   the operations that call a page function (clearStorage, clearRemainTimer, the three with a
//   trailing "_", the control page's MeetingStatusChange) give null when called on a child
//   frame's `app`, and the page function's result on the main frame's. A page function that
//   waited is dropped when the main frame holds another document by then. The operations marked
//   TRV_ACTS_ON_WINDOWS (they may close, hide or focus a window or load a page) run whole on a
//   later turn when called on a child frame's `app`, which gets their empty result.
// Main thread only. The bridge never keeps its page alive (the view is held weakly).

#include "main/TRVBridgeArguments.h"
#include "main/TRVJSOCProtocol.h"
#include "web/TRVBridgeDocuments.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

class QWebFrame;
#include <QWebView>
class TRVBridgePage;
class TRVDownloadManager;
class TRVMessageMeeting;
class TRVJSOCOperations;

class TRVJSOCHelper : public QObject
{
    Q_OBJECT

public:
    /// Creation steps: puts a bridge page (TRVBridgePage, on the shared web network) on `view`
    /// and takes its delegate duties; tabName "File<UserId>"; startTime now; the user agent of
    /// the user default "UserAgent". With `filePage` the download manager (TRVDownloadManager)
    /// is made and set up: its table prepared and repaired, "Logout_Notification" observed (the
    /// file page's controller says so; addresses are not compared). `view` must not have loaded
    /// anything yet.
    explicit TRVJSOCHelper(QWebView *view, bool filePage = false, QObject *parent = nullptr);
    ~TRVJSOCHelper() override;

    QString tabName() const { return m_tabName; }
    qint64 startTime() const { return m_startTime; }
    QWebView *webview() const { return m_webview; }
    TRVBridgePage *page() const;
    bool isFilePage() const { return m_filePage; }
    /// The file page's download manager (made at set-up; null on other pages).
    TRVDownloadManager *downloadManager() const { return m_downloads; }

    /// The page controller that receives the forwarded page requests (held weakly through
    /// `guard`, by default the delegate's own QObject when it is one).
    void setDelegate(TRVJSOCProtocol *delegate, QObject *guard);
    TRVJSOCProtocol *delegate() const { return m_delegateGuard ? m_delegate : nullptr; }

    /// Calls the page function `name` (colons removed; must then be an identifier, else refused
    /// and logged) with `param` as one string literal ("(null)" when `param` is invalid or null).
    /// Returns the script's value, or nothing when refused or when the page is gone. Inside a
    /// call on a child frame's `app` it returns nothing and calls the function once that call
    /// has returned (dropped if the bridge is gone by then).
    QVariant ocCallJs(const QString &name, const QVariant &param = QVariant());

    /// Calls StartBroadcast with `text` one second later (dropped if the bridge is gone).
    void StartBroadcast(const QString &text);

    /// Names the page must see on `app` (the name table rows this kind has, helpers, fields).
    QStringList pageNames() const;

    /// The document handles alive now (one per frame whose document has `app`), for tests.
    int documentCount() const;
    /// A set of this bridge's operation groups that belongs to no document (made at the first
    /// call, kept with the bridge), for tests that walk every operation natively.
    QVariantList operationGroups();

    static constexpr qint64 kStartBroadcastDelayMs = 1000;
    static constexpr qint64 kGotoJoinMeetingDelayMs = 1000;
    static constexpr qint64 kAppToastDelayMs = 2000;
    static constexpr int kMaxConsoleLine = 4096;
    static constexpr qint64 kMaxExportBytes = 64ll * 1024 * 1024;

    // ======== page operations (names as the page sees them; the TRVJSOC*Ops groups carry them) ========
    // ---- account, token, configuration ----
    qint64 getMeetingCapability(const QVariant &a = QVariant());
    QString getLang(const QVariant &a = QVariant());
    QString getTicket(const QVariant &a = QVariant());
    void CloseWindow(const QVariant &a = QVariant());
    QString FuzayQueryUsers(const QVariant &a = QVariant());
    QString GetDepartmentInfo(const QVariant &a = QVariant());
    QString GetEnterpriseInfo(const QVariant &a = QVariant());
    QString QueryUserInfoByUserId(const QVariant &a = QVariant());
    void RefreshParent(const QVariant &a = QVariant());
    void ShowAddParticipantDialog(const QVariant &a = QVariant());
    void ShowHistoryMeetingDetails(const QVariant &a = QVariant());
    void ShowMeetingDetails(const QVariant &a = QVariant());
    void ShowMyMeetingDialog(const QVariant &a = QVariant());
    void Logout(const QVariant &a = QVariant());
    void ShowSettings(const QVariant &a = QVariant());
    void ChangeUserName(const QVariant &a = QVariant());
    void CurrentUser(const QVariant &a = QVariant());
    void SetToken(const QVariant &a = QVariant());
    QString GetToken(const QVariant &a = QVariant());
    QString GetContactToken(const QVariant &a = QVariant());
    void statusHandler(const QVariant &a = QVariant());
    void meetingcallback(const QVariant &a = QVariant());
    void ShowIndividualDialog(const QVariant &a = QVariant());
    int isHaveContacts(const QVariant &a = QVariant());
    int isShowContacts(const QVariant &a = QVariant());
    QString GetMobileNo(const QVariant &a = QVariant());
    int IsTrial(const QVariant &a = QVariant());
    QString getGroups(const QVariant &a = QVariant());
    QString GetAuthority(const QVariant &a = QVariant());
    QString GetClientInfo(const QVariant &a = QVariant());
    int isSDKLoginSuccess(const QVariant &a = QVariant());
    QString getRSAStringHandler(const QVariant &a = QVariant());
    void RequestError(const QVariant &code = QVariant(), const QVariant &msg = QVariant());
    int getCloudRecordAccess();
    QString encryptionConfig(const QVariant &a = QVariant());
    QString setUserAgent(const QVariant &a = QVariant());
    QString getUserInfo(const QVariant &a = QVariant());
    QString rsaCodecHandler(const QVariant &a = QVariant());
    QString GetUserPrivilege(const QVariant &a = QVariant());
    double currentTime();

    // ---- meetings (through the SDK bridge) ----
    void JoinMeeting(const QVariant &a = QVariant());
    void EnablePlayChimeWhenEnterOrExit(const QVariant &a = QVariant());
    void SkipToMeeting(const QVariant &a = QVariant());
    void jumpToSchedule(const QVariant &a = QVariant());
    int getMeetingStatusHandler(const QVariant &a = QVariant());
    /// The SDK's meeting status (an integer) here; the control page's bridge replaces it.
    virtual QVariant MeetingStatusChange(const QVariant &a = QVariant());
    void UnMuteVideo(const QVariant &a = QVariant());
    void MuteVideo(const QVariant &a = QVariant());
    int isUserDeprompt(const QVariant &a = QVariant());
    QString GetBroadcastStatus(const QVariant &a = QVariant());
    void StartLiveStream(const QVariant &a = QVariant());
    int PromptORDeprompt(const QVariant &userId = QVariant(), const QVariant &type = QVariant());
    int AllowOrDisallowAttendeeTalk(const QVariant &userId = QVariant(), const QVariant &enable = QVariant());
    int IsSupportAttendeeTalk(const QVariant &a = QVariant());
    int AllowOrDisallowPanelistStartVideo(const QVariant &a = QVariant(), const QVariant &enable = QVariant());
    int GetChatStatus(const QVariant &a = QVariant());
    int SendChatTo(const QVariant &userId = QVariant(), const QVariant &content = QVariant());
    int SendChat4WebinarMeeting(const QVariant &userId = QVariant(), const QVariant &words = QVariant(),
                                            const QVariant &chatType = QVariant());
    QVariant GetWebinarMeetingStatus(const QVariant &a = QVariant());
    int RaiseHand(const QVariant &a = QVariant());
    int LowerHand(const QVariant &a = QVariant());
    int LowerAllHands(const QVariant &a = QVariant());
    int RecodingPermission(const QVariant &userId = QVariant(), const QVariant &allow = QVariant());
    int CanUnMuteBySelf(const QVariant &a = QVariant());
    int playChimeWhenEnterOrExit(const QVariant &a = QVariant());
    int JoinVoiceMeeting(const QVariant &a = QVariant());
    QString GetVoiceMeetingID(const QVariant &a = QVariant());
    int saveChatHistory(const QVariant &a = QVariant());
    int CloseVoiceControl(const QVariant &a = QVariant());
    QVariant GetQuestionList(const QVariant &a = QVariant());
    void openNativeSetting(const QVariant &a = QVariant());
    QVariant joinMeetInfoHandler();
    QString GetLocalRecordingCount(const QVariant &a = QVariant());
    void ShowLocalRecording(const QVariant &a = QVariant());

    // ---- cloud-recording downloads (the file page's TRVDownloadManager; nothing elsewhere) and
    //      cloud-drive binding ----
    void DownloadCloudFiles(const QVariant &a = QVariant());
    QString GetDownloadList(const QVariant &a = QVariant());
    void OpenDownloadFile(const QVariant &localPath = QVariant(), const QVariant &fileId = QVariant());
    void CancleDownloadFile(const QVariant &a = QVariant());
    void DeleteDownloadedFile(const QVariant &a = QVariant());
    QString getFileStatus(const QVariant &a = QVariant());
    void RegistrationMerrow(const QVariant &a = QVariant());
    void updateUserInfoHandler(const QVariant &a = QVariant());

    // ---- subtitles, tracking, utilities ----
    void onSubtitlesConfigChange(const QVariant &a = QVariant());
    QString getSubtitlesConfig(const QVariant &a = QVariant());
    void ShowRealTimeTranscription();
    void ShowRealTimeSubtitles();
    void showSubtitlesView();
    void shortProcessReportHandler(const QVariant &a = QVariant());
    void writeLogs(const QVariant &a = QVariant());
    void log_(const QVariant &a = QVariant());
    void warn_(const QVariant &a = QVariant());
    void error_(const QVariant &a = QVariant());
    void info_(const QVariant &a = QVariant());
    void storeData(const QVariant &a = QVariant());
    QString getData(const QVariant &a = QVariant());
    int copyText(const QVariant &a = QVariant());
    void appToast(const QVariant &a = QVariant());
    void turnOnTimer(const QVariant &a = QVariant());
    void closeFeedBack(const QVariant &a = QVariant());
    void GetAIAssistantURL(const QVariant &a = QVariant());
    void OpenUrl(const QVariant &a = QVariant());
    void OpenLocalBrowser(const QVariant &a = QVariant());
    void downloadPars(const QVariant &a = QVariant());

    // ---- native-to-page helpers reachable under their default names ----
    QVariant clearStorage();
    QVariant clearRemainTimer();
    void StartBroadcast_(const QVariant &a = QVariant());
    QVariant AttendeeAudioStatusChange_(const QVariant &a = QVariant());
    QVariant RefreshSignInList_(const QVariant &a = QVariant());
    QVariant RefreshSignInStatus_(const QVariant &a = QVariant());

protected:
    /// The engine offers QObject's deleteLater on every script object; the bridge ignores deferred
    /// deletion, so only its owner ends it (by deleting it or with its parent).
    bool event(QEvent *e) override;
    /// Adds a group of page operations (a subclass's own, from its constructor): each document
    /// that gets `app` gets its own `Ops(helper)`.
    template <typename Ops, typename Helper>
    void addOperations(Helper *helper)
    {
        m_documents->addGroup<Ops>(helper);
    }
    void logName(const char *name, const QString &detail = QString(), quint64 tags = 0) const;

private:
    void watchFrame(QWebFrame *frame);
    void frameLoadFinished(QWebFrame *frame);
    QString userRecordJSON() const;
    /// JoinMeeting step 5: the SDK's mute-on-join and video-off-on-join settings follow the
    /// record, and the SDK bridge's change flags record what changed.
    void alignJoinSettings(const TRVMessageMeeting &m);

    QPointer<QWebView> m_webview;
    TRVJSOCProtocol *m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    QString m_tabName;
    qint64 m_startTime = 0;
    bool m_filePage = false;
    TRVDownloadManager *m_downloads = nullptr;  // child; the file page only
    TRVBridgeDocuments *m_documents;            // child; the documents' `app` (groups made anew for each)
};

/// A group of page operations on an object of its own, forwarding to the bridge.
///
/// Why groups: QtWebKit resolves every call of a script-visible method by scanning all methods of
/// the called object's class by name (and each operation is two methods, with and without its
/// argument), so a call on one object carrying the whole table cost 2.5 times a call on a small
/// object. At each window-object clear of a checked frame the document's handle
/// (TRVJSOCDocument, with a fresh set of groups) stands on `app` just long enough for a fixed
/// script to make one plain function per operation name over the groups and put them on one
/// plain, frozen `app`, so a page call scans only its group. The groups and their method
/// functions are never reachable from the page (TRVBridgeDocuments). Adding an operation is adding
/// a Q_INVOKABLE forwarder to a group that acts only while the group is live() (and the bridge's
/// method it calls).
class TRVJSOCOperations : public TRVBridgeOperations
{
    Q_OBJECT
public:
    explicit TRVJSOCOperations(TRVJSOCHelper *helper) : TRVBridgeOperations(helper), m_helper(helper) {}

protected:
    TRVJSOCHelper *h() const { return m_helper; }

private:
    TRVJSOCHelper *m_helper;
};

/// Page operations: the session getters that pages call for nearly every request of their own
/// (the token, the contacts token, the ticket, the language). A call scans every method of its
/// group, so these sit in a group of four: a call costs little more than a bare invokable's.
class TRVJSOCSessionOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE QString GetToken(const QVariant &a = QVariant()) { return live() ? h()->GetToken(a) : QString(); }
    Q_INVOKABLE QString GetContactToken(const QVariant &a = QVariant()) { return live() ? h()->GetContactToken(a) : QString(); }
    Q_INVOKABLE QString getTicket(const QVariant &a = QVariant()) { return live() ? h()->getTicket(a) : QString(); }
    Q_INVOKABLE QString getLang(const QVariant &a = QVariant()) { return live() ? h()->getLang(a) : QString(); }
};

/// Page operations: account, token and configuration (1 of 3); with the read-only fields.
class TRVJSOCAccountOps : public TRVJSOCOperations
{
    Q_OBJECT
    Q_PROPERTY(QString tabName READ tabName CONSTANT)
    Q_PROPERTY(qint64 startTime READ startTime CONSTANT)
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    QString tabName() const { return h()->tabName(); }
    qint64 startTime() const { return h()->startTime(); }
    Q_INVOKABLE qint64 getMeetingCapability(const QVariant &a = QVariant()) { return live() ? h()->getMeetingCapability(a) : qint64(); }
    Q_INVOKABLE void CloseWindow(const QVariant &a = QVariant()) { if (live()) h()->CloseWindow(a); }
    Q_INVOKABLE QString FuzayQueryUsers(const QVariant &a = QVariant()) { return live() ? h()->FuzayQueryUsers(a) : QString(); }
    Q_INVOKABLE QString GetDepartmentInfo(const QVariant &a = QVariant()) { return live() ? h()->GetDepartmentInfo(a) : QString(); }
    Q_INVOKABLE QString GetEnterpriseInfo(const QVariant &a = QVariant()) { return live() ? h()->GetEnterpriseInfo(a) : QString(); }
    Q_INVOKABLE QString QueryUserInfoByUserId(const QVariant &a = QVariant()) { return live() ? h()->QueryUserInfoByUserId(a) : QString(); }
    Q_INVOKABLE void RefreshParent(const QVariant &a = QVariant()) { if (live()) h()->RefreshParent(a); }
    Q_INVOKABLE void ShowAddParticipantDialog(const QVariant &a = QVariant()) { if (live()) h()->ShowAddParticipantDialog(a); }
    Q_INVOKABLE void ShowHistoryMeetingDetails(const QVariant &a = QVariant()) { if (live()) h()->ShowHistoryMeetingDetails(a); }
    Q_INVOKABLE void ShowMeetingDetails(const QVariant &a = QVariant()) { if (live()) h()->ShowMeetingDetails(a); }
    Q_INVOKABLE void ShowMyMeetingDialog(const QVariant &a = QVariant()) { if (live()) h()->ShowMyMeetingDialog(a); }
    Q_INVOKABLE void Logout(const QVariant &a = QVariant()) { if (live()) h()->Logout(a); }
};

/// Page operations: account, token and configuration (2 of 3).
class TRVJSOCTokenOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE void ShowSettings(const QVariant &a = QVariant()) { if (live()) h()->ShowSettings(a); }
    Q_INVOKABLE void ChangeUserName(const QVariant &a = QVariant()) { if (live()) h()->ChangeUserName(a); }
    Q_INVOKABLE void CurrentUser(const QVariant &a = QVariant()) { if (live()) h()->CurrentUser(a); }
    Q_INVOKABLE void SetToken(const QVariant &a = QVariant()) { if (live()) h()->SetToken(a); }
    Q_INVOKABLE void statusHandler(const QVariant &a = QVariant()) { if (live()) h()->statusHandler(a); }
    Q_INVOKABLE void meetingcallback(const QVariant &a = QVariant()) { if (live()) h()->meetingcallback(a); }
    Q_INVOKABLE void ShowIndividualDialog(const QVariant &a = QVariant()) { if (live()) h()->ShowIndividualDialog(a); }
    Q_INVOKABLE int isHaveContacts(const QVariant &a = QVariant()) { return live() ? h()->isHaveContacts(a) : int(); }
    Q_INVOKABLE int isShowContacts(const QVariant &a = QVariant()) { return live() ? h()->isShowContacts(a) : int(); }
    Q_INVOKABLE QString GetMobileNo(const QVariant &a = QVariant()) { return live() ? h()->GetMobileNo(a) : QString(); }
    Q_INVOKABLE int IsTrial(const QVariant &a = QVariant()) { return live() ? h()->IsTrial(a) : int(); }
};

/// Page operations: account, token and configuration (3 of 3).
class TRVJSOCConfigOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE QString getGroups(const QVariant &a = QVariant()) { return live() ? h()->getGroups(a) : QString(); }
    Q_INVOKABLE QString GetAuthority(const QVariant &a = QVariant()) { return live() ? h()->GetAuthority(a) : QString(); }
    Q_INVOKABLE QString GetClientInfo(const QVariant &a = QVariant()) { return live() ? h()->GetClientInfo(a) : QString(); }
    Q_INVOKABLE int isSDKLoginSuccess(const QVariant &a = QVariant()) { return live() ? h()->isSDKLoginSuccess(a) : int(); }
    Q_INVOKABLE QString getRSAStringHandler(const QVariant &a = QVariant()) { return live() ? h()->getRSAStringHandler(a) : QString(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void RequestError(const QVariant &code = QVariant(), const QVariant &msg = QVariant()) { if (live()) h()->RequestError(code, msg); }
    Q_INVOKABLE int getCloudRecordAccess() { return live() ? h()->getCloudRecordAccess() : int(); }
    Q_INVOKABLE QString encryptionConfig(const QVariant &a = QVariant()) { return live() ? h()->encryptionConfig(a) : QString(); }
    Q_INVOKABLE QString setUserAgent(const QVariant &a = QVariant()) { return live() ? h()->setUserAgent(a) : QString(); }
    Q_INVOKABLE QString getUserInfo(const QVariant &a = QVariant()) { return live() ? h()->getUserInfo(a) : QString(); }
    Q_INVOKABLE QString rsaCodecHandler(const QVariant &a = QVariant()) { return live() ? h()->rsaCodecHandler(a) : QString(); }
    Q_INVOKABLE QString GetUserPrivilege(const QVariant &a = QVariant()) { return live() ? h()->GetUserPrivilege(a) : QString(); }
    Q_INVOKABLE double currentTime() { return live() ? h()->currentTime() : double(); }
};

/// Page operations: meetings (1 of 3).
class TRVJSOCMeetingOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void JoinMeeting(const QVariant &a = QVariant()) { if (live()) h()->JoinMeeting(a); }
    Q_INVOKABLE void EnablePlayChimeWhenEnterOrExit(const QVariant &a = QVariant()) { if (live()) h()->EnablePlayChimeWhenEnterOrExit(a); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void SkipToMeeting(const QVariant &a = QVariant()) { if (live()) h()->SkipToMeeting(a); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void jumpToSchedule(const QVariant &a = QVariant()) { if (live()) h()->jumpToSchedule(a); }
    Q_INVOKABLE int getMeetingStatusHandler(const QVariant &a = QVariant()) { return live() ? h()->getMeetingStatusHandler(a) : int(); }
    Q_INVOKABLE QVariant MeetingStatusChange(const QVariant &a = QVariant()) { return live() ? h()->MeetingStatusChange(a) : QVariant(); }
    Q_INVOKABLE void UnMuteVideo(const QVariant &a = QVariant()) { if (live()) h()->UnMuteVideo(a); }
    Q_INVOKABLE void MuteVideo(const QVariant &a = QVariant()) { if (live()) h()->MuteVideo(a); }
    Q_INVOKABLE int isUserDeprompt(const QVariant &a = QVariant()) { return live() ? h()->isUserDeprompt(a) : int(); }
    Q_INVOKABLE QString GetBroadcastStatus(const QVariant &a = QVariant()) { return live() ? h()->GetBroadcastStatus(a) : QString(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void StartLiveStream(const QVariant &a = QVariant()) { if (live()) h()->StartLiveStream(a); }
    Q_INVOKABLE int PromptORDeprompt(const QVariant &userId = QVariant(), const QVariant &type = QVariant()) { return live() ? h()->PromptORDeprompt(userId, type) : int(); }
};

/// Page operations: meetings (2 of 3).
class TRVJSOCAttendeeOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE int AllowOrDisallowAttendeeTalk(const QVariant &userId = QVariant(), const QVariant &enable = QVariant()) { return live() ? h()->AllowOrDisallowAttendeeTalk(userId, enable) : int(); }
    Q_INVOKABLE int IsSupportAttendeeTalk(const QVariant &a = QVariant()) { return live() ? h()->IsSupportAttendeeTalk(a) : int(); }
    Q_INVOKABLE int AllowOrDisallowPanelistStartVideo(const QVariant &a = QVariant(), const QVariant &enable = QVariant()) { return live() ? h()->AllowOrDisallowPanelistStartVideo(a, enable) : int(); }
    Q_INVOKABLE int GetChatStatus(const QVariant &a = QVariant()) { return live() ? h()->GetChatStatus(a) : int(); }
    Q_INVOKABLE int SendChatTo(const QVariant &userId = QVariant(), const QVariant &content = QVariant()) { return live() ? h()->SendChatTo(userId, content) : int(); }
    Q_INVOKABLE int SendChat4WebinarMeeting(const QVariant &userId = QVariant(), const QVariant &words = QVariant(), const QVariant &chatType = QVariant()) { return live() ? h()->SendChat4WebinarMeeting(userId, words, chatType) : int(); }
    Q_INVOKABLE QVariant GetWebinarMeetingStatus(const QVariant &a = QVariant()) { return live() ? h()->GetWebinarMeetingStatus(a) : QVariant(); }
    Q_INVOKABLE int RaiseHand(const QVariant &a = QVariant()) { return live() ? h()->RaiseHand(a) : int(); }
    Q_INVOKABLE int LowerHand(const QVariant &a = QVariant()) { return live() ? h()->LowerHand(a) : int(); }
    Q_INVOKABLE int LowerAllHands(const QVariant &a = QVariant()) { return live() ? h()->LowerAllHands(a) : int(); }
    Q_INVOKABLE int RecodingPermission(const QVariant &userId = QVariant(), const QVariant &allow = QVariant()) { return live() ? h()->RecodingPermission(userId, allow) : int(); }
};

/// Page operations: meetings (3 of 3).
class TRVJSOCVoiceOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE int CanUnMuteBySelf(const QVariant &a = QVariant()) { return live() ? h()->CanUnMuteBySelf(a) : int(); }
    Q_INVOKABLE int playChimeWhenEnterOrExit(const QVariant &a = QVariant()) { return live() ? h()->playChimeWhenEnterOrExit(a) : int(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS qint64 JoinVoiceMeeting(const QVariant &a = QVariant()) { return live() ? h()->JoinVoiceMeeting(a) : 0; }
    Q_INVOKABLE QString GetVoiceMeetingID(const QVariant &a = QVariant()) { return live() ? h()->GetVoiceMeetingID(a) : QString(); }
    Q_INVOKABLE int saveChatHistory(const QVariant &a = QVariant()) { return live() ? h()->saveChatHistory(a) : int(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS qint64 CloseVoiceControl(const QVariant &a = QVariant()) { return live() ? h()->CloseVoiceControl(a) : 0; }
    Q_INVOKABLE QVariant GetQuestionList(const QVariant &a = QVariant()) { return live() ? h()->GetQuestionList(a) : QVariant(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void openNativeSetting(const QVariant &a = QVariant()) { if (live()) h()->openNativeSetting(a); }
    Q_INVOKABLE QVariant joinMeetInfoHandler() { return live() ? h()->joinMeetInfoHandler() : QVariant(); }
    Q_INVOKABLE QString GetLocalRecordingCount(const QVariant &a = QVariant()) { return live() ? h()->GetLocalRecordingCount(a) : QString(); }
    Q_INVOKABLE void ShowLocalRecording(const QVariant &a = QVariant()) { if (live()) h()->ShowLocalRecording(a); }
};

/// Page operations: cloud-recording downloads and cloud-drive binding.
class TRVJSOCFileOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE void DownloadCloudFiles(const QVariant &a = QVariant()) { if (live()) h()->DownloadCloudFiles(a); }
    Q_INVOKABLE QString GetDownloadList(const QVariant &a = QVariant()) { return live() ? h()->GetDownloadList(a) : QString(); }
    Q_INVOKABLE void OpenDownloadFile(const QVariant &localPath = QVariant(), const QVariant &fileId = QVariant()) { if (live()) h()->OpenDownloadFile(localPath, fileId); }
    Q_INVOKABLE void CancleDownloadFile(const QVariant &a = QVariant()) { if (live()) h()->CancleDownloadFile(a); }
    Q_INVOKABLE void DeleteDownloadedFile(const QVariant &a = QVariant()) { if (live()) h()->DeleteDownloadedFile(a); }
    Q_INVOKABLE QString getFileStatus(const QVariant &a = QVariant()) { return live() ? h()->getFileStatus(a) : QString(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void RegistrationMerrow(const QVariant &a = QVariant()) { if (live()) h()->RegistrationMerrow(a); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void updateUserInfoHandler(const QVariant &a = QVariant()) { if (live()) h()->updateUserInfoHandler(a); }
};

/// Page operations: subtitles, tracking, console and page store.
class TRVJSOCSubtitleOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void onSubtitlesConfigChange(const QVariant &a = QVariant()) { if (live()) h()->onSubtitlesConfigChange(a); }
    Q_INVOKABLE QString getSubtitlesConfig(const QVariant &a = QVariant()) { return live() ? h()->getSubtitlesConfig(a) : QString(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void ShowRealTimeTranscription() { if (live()) h()->ShowRealTimeTranscription(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void ShowRealTimeSubtitles() { if (live()) h()->ShowRealTimeSubtitles(); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void showSubtitlesView() { if (live()) h()->showSubtitlesView(); }
    Q_INVOKABLE void shortProcessReportHandler(const QVariant &a = QVariant()) { if (live()) h()->shortProcessReportHandler(a); }
    Q_INVOKABLE void writeLogs(const QVariant &a = QVariant()) { if (live()) h()->writeLogs(a); }
    Q_INVOKABLE void log_(const QVariant &a = QVariant()) { if (live()) h()->log_(a); }
    Q_INVOKABLE void warn_(const QVariant &a = QVariant()) { if (live()) h()->warn_(a); }
    Q_INVOKABLE void error_(const QVariant &a = QVariant()) { if (live()) h()->error_(a); }
    Q_INVOKABLE void info_(const QVariant &a = QVariant()) { if (live()) h()->info_(a); }
    Q_INVOKABLE void storeData(const QVariant &a = QVariant()) { if (live()) h()->storeData(a); }
    Q_INVOKABLE QString getData(const QVariant &a = QVariant()) { return live() ? h()->getData(a) : QString(); }
};

/// Page operations: utilities and the default-named helpers.
class TRVJSOCUtilityOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    using TRVJSOCOperations::TRVJSOCOperations;
    Q_INVOKABLE int copyText(const QVariant &a = QVariant()) { return live() ? h()->copyText(a) : int(); }
    Q_INVOKABLE void appToast(const QVariant &a = QVariant()) { if (live()) h()->appToast(a); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void turnOnTimer(const QVariant &a = QVariant()) { if (live()) h()->turnOnTimer(a); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void closeFeedBack(const QVariant &a = QVariant()) { if (live()) h()->closeFeedBack(a); }
    Q_INVOKABLE TRV_ACTS_ON_WINDOWS void GetAIAssistantURL(const QVariant &a = QVariant()) { if (live()) h()->GetAIAssistantURL(a); }
    Q_INVOKABLE void OpenUrl(const QVariant &a = QVariant()) { if (live()) h()->OpenUrl(a); }
    Q_INVOKABLE void OpenLocalBrowser(const QVariant &a = QVariant()) { if (live()) h()->OpenLocalBrowser(a); }
    Q_INVOKABLE void downloadPars(const QVariant &a = QVariant()) { if (live()) h()->downloadPars(a); }
    Q_INVOKABLE QVariant clearStorage() { return live() ? h()->clearStorage() : QVariant(); }
    Q_INVOKABLE QVariant clearRemainTimer() { return live() ? h()->clearRemainTimer() : QVariant(); }
    Q_INVOKABLE void StartBroadcast_(const QVariant &a = QVariant()) { if (live()) h()->StartBroadcast_(a); }
    Q_INVOKABLE QVariant AttendeeAudioStatusChange_(const QVariant &a = QVariant()) { return live() ? h()->AttendeeAudioStatusChange_(a) : QVariant(); }
    Q_INVOKABLE QVariant RefreshSignInList_(const QVariant &a = QVariant()) { return live() ? h()->RefreshSignInList_(a) : QVariant(); }
    Q_INVOKABLE QVariant RefreshSignInStatus_(const QVariant &a = QVariant()) { return live() ? h()->RefreshSignInStatus_(a) : QVariant(); }
};
