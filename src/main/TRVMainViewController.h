#pragma once
// The main window's content: the four service pages as tabs (made by the pages module once it is
// ready: until then the page area shows a loading state, or the module's error), the top bar (account, settings,
// messaging-offline indicator, loading indicator, management button), tab switches the pages
// ask for, the progress overlay, the connection-quality timer and the IP report.
//
// Lifetime: every notification registration and observer-list membership lasts as long as the
// controller (the main window only hides when closed), so hiding and showing the window keeps
// them; only the launch-link observer follows visibility. Observer lists are joined once,
// whichever path (interactive sign-in or restored session) gets there first. The operations of
// joining, in-meeting windows, check-in, meeting-status reactions, messaging commands, reports
// and subtitle handlers are this class's too, each group in a source file of its own
// (TRVMainJoin.cpp, TRVMainWindows.cpp, TRVMainStatus.cpp, …). Main thread only.

#include "core/TRVMeetingInfo.h"
#include "core/TRVMessageMeeting.h"
#include "core/TRVSessionManager.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVPageKit.h"
#include "messaging/TRVIMManager.h"
#include "messaging/TRVRingWindowController.h"
#include "platform/sdk/VexoSDKDelegates.h"
#include "sdkbridge/TRVSDKObservers.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPullButton.h"
#include "uikit/TRVSmallViews.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <optional>
#include <functional>

class KQButton;
class KQWindow;
class QAbstractButton;
class QLineEdit;
class QLabel;
class TRVAlertAction;
class TRVSignWindowController;
class QPushButton;
class QStackedWidget;
class TRVMainPopovers;
class TRVUpdateFlow;

class TRVMainViewController : public QWidget,
                              public TRVTabbarDidSelectDelegate,
                              public TRVIMMessageProtocol,
                              public TRVSDKMeetingStatusObserver,
                              public TRVSDKLiveStreamObserver,
                              public TRVRingDelegate,
                              public VexoSDKH323HelperDelegate
{
    Q_OBJECT
public:
    explicit TRVMainViewController(QWidget *parent = nullptr);
    ~TRVMainViewController() override;

    // ---- pages and tabs ----
    /// The tab pages (null until the pages module is ready). The contacts page is built at its
    /// first showing (it takes no calls while hidden): until then its tab holds a blank stand-in.
    QWidget *meetVc() const { return m_meetVc; }
    QWidget *commuVc() const { return m_commuVc; }
    QWidget *scheVc() const { return m_scheVc; }
    QWidget *fileVc() const { return m_fileVc; }
    bool hasPages() const { return m_meetVc; }
    /// The page area's loading state, then the module's error when it could not be loaded (null
    /// once the pages are in).
    QLabel *pagesState() const { return m_pagesState; }
    TRVTabbarButton *tabButton(int index) const { return index >= 0 && index < 4 ? m_tabs[size_t(index)] : nullptr; }
    /// The kit's tab bar holding the four tab buttons (it shows the pages in the page area).
    TRVTabbarView *tabbarView() const { return m_tabbarView; }
    int currentIndex() const;
    /// Marks the tab `index` selected and the others normal; outside 0..3 all are normal.
    void updateButtonState(int index);
    /// A page asked for tab `index`: switch at once; reload (schedule: updateSchedule; others:
    /// load `address`) unless a reload ran less than a second ago.
    void handNotifi(const QString &address, int index);
    /// A click on a tab (settings panel hidden, popovers closed, always allowed).
    bool onTabbarClick(int index);
    /// The tab bar's question before a click switches: onTabbarClick(index), the contacts page
    /// built first when its tab is due.
    bool onTabbarClick(TRVAnswerButton *button, quint64 index) override;
    bool isNotifi() const { return m_isNotifi; }

    // ---- top bar ----
    QWidget *navigationView() const { return m_navigationView; }
    QWidget *settingView() const { return m_settingView; }
    /// The account button: the user's name with the pull-down arrow.
    TRVPullButton *iconView() const { return m_iconView; }
    QPushButton *settingButton() const { return m_settingButton; }
    QPushButton *imOffBtn() const { return m_imOffBtn; }
    QWidget *imOffView() const { return m_imOffView; }
    QLabel *loading() const { return m_loading; }
    QLabel *loadImg() const { return m_loadImg; }
    QLabel *updateImg() const { return m_updateImg; }
    QLabel *updateImageView() const { return m_updateImageView; }
    QPushButton *manageButton() const { return m_manageButton; }
    /// The top bar's meeting-information button: shown while a meeting runs, it toggles the
    /// meeting-information popover (onMeetingInfoButtonClicked).
    QPushButton *meetingInfoButton() const { return m_meetingInfoButton; }
    TRVMainPopovers *popovers() const { return m_popovers; }
    TRVUpdateFlow *updateFlow() const { return m_updateFlow; }

    // ---- progress overlay ----
    // The overlay covers the whole view while the user waits on something that will change the
    // window: a join until its meeting answers (any status but "connecting", or a step that
    // starts nothing), a sign-out until this window goes. It has no cancel button here (nothing
    // of either wait can be taken back); the sign-out's overlay stays until the window goes,
    // whatever else ends meanwhile (the meeting a sign-out leaves).
    QWidget *hub();
    bool hasHub() const { return m_hub; }
    /// Whether the overlay shows now.
    bool isHubShown() const;
    void _showHub();
    void _hideHub();
    /// The sign-out has begun: the overlay shows until this view goes.
    void showSignOutWait();
    void _showHubMessage(const QString &text);
    void updateToast();

    // ---- management page ----
    QString managebgUrl() const { return m_managebgUrl; }
    void setManagebgUrl(const QString &url) { m_managebgUrl = url; }
    void onBackgroundHandler();
    void getManagerBgUrl(std::function<void(const QString &url)> then = {});

    // ---- connection quality and IP report ----
    void getMeetingQuality();
    void stopMeetingQuality();
    bool isQualityTimerRunning() const { return m_qualityTimer != 0; }
    void getconfig();
    void reportIP();

    // ---- observer lists ----
    /// The restored session's joins, after the SDK sign-in.
    void initInfo();
    /// The session's user record was replaced or its name changed (a rename, a restored start's
    /// fresh record, a refreshed one): the top bar shows the record's name now. The one way the
    /// top bar learns the name.
    void showUserName();
    bool hasJoinedObserverLists() const { return m_joinedLists; }

    /// Hides the bar's "Loading…" and its spinner for good (the pages are there, failed, or the
    /// session ends: nothing loads any more). Their place stays, so the tabs do not move.
    void stopLoadingIndicator();
    bool isLoadingIndicatorShown() const;

    // ---- operations the pages' bridge and the launch link call ----
    void checkLinkMeeting();
    void handleJoinMeeting();
    void getOption();
    void getAiAssistantURL();
    void onUpdate(QWidget *sender = nullptr);
    Q_INVOKABLE void stopMeeting();
    Q_INVOKABLE void mrwRegistrationWindowShow();
    Q_INVOKABLE void mrwRegistrationWindowHide(const QVariant &info = QVariant());
    void onShowSubtitlesHandler();
    void onShowRealTimeSubtitles();
    void onShowRealTimeTranscription();
    void onSummarySwitchHandler(const QVariantMap &info);
    void onTurnOnTimerHandler();
    void onShowBindingRecordHandler();
    void closeFeedBack_Notification(const QVariantMap &info);
    void zxBtnAction();
    void messageAction();
    /// The check-in command `command` (messaging command 35's meeting): opens the check-in window
    /// unless refused (a window is open, not in a meeting or waiting room, another meeting, a timed
    /// check-in past its end); refusals only log.
    void SignIn(const TRVMessageMeeting &command);
    /// The end-meeting dialog's window: a new one whenever the kept one is not visible, else the
    /// visible one (kept).
    KQWindow *endMeetingWin();
    void onRestPwdClick();
    void onChangeNameClick();
    void changeNamePost();
    /// The SDK bridge's meeting-status observer callback.
    void onMeetingStatusChange(unsigned int status, unsigned int meetingError, unsigned int endReason) override;
    void restoreAudioAndVideo();
    void sendInMeetingStatus();
    void _sendMeetingStatus(int status);
    /// The join clean-up: closes and drops the join password window, then dismisses `alert` (the
    /// alert the main view keeps, the popovers' `alertVc`) when given.
    void _removeLimitAlert(QWidget *alert = nullptr);
    /// Sends a feedback text ("feedback/opinion"); an empty one only toasts. No caller.
    void _feedBack(const QString &text);
    /// The SDK bridge's live-stream observer callback: relayed to the live block.
    void onLiveStreamStatusChange(int status) override;
    bool isLinking() const { return m_isLinking; }

    // ---- messaging commands and invitations (TRVMainViewControllerMessaging.cpp) ----
    // The messaging session's message delegate (invitations) and one of its observers
    // (commands by Action); the ringing window's delegate; the SDK's call-out delegate.
    // Sound forms: the 32 s flag clear leaves a ringing window's flag alone; a MeetingNo that is
    // not a whole number sends no answer (logged); every called device has its own result entry
    // (one without an address shows no result); the call-out round starts afresh with Action 3
    // and at a meeting's end; everything runs on the main thread (no lock).
    void onIMReceiveMeeting(const TRVMessageMeeting &meeting) override;
    void onIMMessageReceive(const TRVMessageMeeting &message) override;
    void onRingWindowRespond(const TRVMessageMeeting &meeting, int type) override;
    /// Answers an invitation ("message/inviteAnswer"): 0 declined, 1 accepted, 2 not answered,
    /// 3 already in this meeting, 4 busy in another. The token is never logged.
    void _sendInviteStatus(const TRVMessageMeeting &meeting, int type);
    void calloutH323Device(const H323DeviceInfo *device);
    void processSIP();
    void onCalloutStatusReceived(int status) override;
    void uploadZiplogWithWithParams(const QVariantMap &params);
    void handerVideo(const TRVMessageMeeting &message);
    void setIsVideoPermiss(bool v);
    bool isVideoPermiss() const { return m_isVideoPermiss; }
    /// The multimedia-pause alert (`atEnd`: at the end of a meeting).
    void showVideoPermisAlter(bool atEnd);
    void getOption1();
    const std::optional<TRVMessageMeeting> &RingMeeting() const { return m_RingMeeting; }
    TRVRingWindowController *ringVC() const { return m_ringVC; }
    bool isUploadLogFiles() const { return m_isUploadLogFiles; }
    const QList<H323DeviceInfo> &sipArray() const { return m_sipArray; }
    const QList<QVariantMap> &callSipArray() const { return m_callSipArray; }
    bool runSip() const { return m_runSip; }
    QWidget *alertVc() const { return m_alertVc; }
    QWidget *riskWindow() const { return m_riskWindow; }
    /// The log upload (default: TRVMeetingService::uploadLogFilesWithParams); `done` ends it.
    using LogUploader = std::function<void(const QVariantMap &params, std::function<void()> done)>;
    void setLogUploader(LogUploader uploader) { m_logUploader = std::move(uploader); }
    static constexpr qint64 kInviteFlagClearMs = 32000;
    static constexpr const char *kInviteAnswerPath = "message/inviteAnswer";
    static constexpr const char *kGetOptionPath = "user/getOption";
    /// A called device's name in its call-out result toast: at most this many UTF-16 units.
    static constexpr int kMaxDeviceNameShown = 64;

    // ---- meeting flows: joining by link, in-meeting windows, check-in, options, reports ----
    // (one source file each: TRVMainJoin, TRVMainWindows, TRVMainAccount, TRVMainStatus,
    // TRVMainReports, TRVMainSubtitles)
    /// The HTTP transport of these flows (path, form, reply, failure); null restores
    /// TRVUtil::postInfo and the meeting service's requests. Completions arrive on the main thread.
    using PostSuccess = std::function<void(const QVariant &reply)>;
    using PostFailure = std::function<void(const TRVHttpError &error)>;
    using Poster = std::function<void(const QString &path, const QVariantMap &body, PostSuccess, PostFailure)>;
    static void setPoster(Poster poster);

    // joining (TRVMainJoin.cpp)
    void handOpenUrlMeeting(const TRVMeetingInfo &info);
    void getMeetingInfo(const TRVMeetingInfo &info);
    KQWindow *joinPasswordWin();
    QString meettingNum() const { return m_meettingNum; }
    void setMeettingNum(const QString &number) { m_meettingNum = number; }
    /// A link's check under way (as the link observer sets it before the check).
    void setLinking(bool on) { m_isLinking = on; }
    QString joinPasswordStr() const { return m_joinPasswordStr; }
    void setJoinPasswordStr(const QString &password) { m_joinPasswordStr = password; }
    bool hasJoinPasswordWin() const { return m_joinPasswordWin; }
    const TRVMessageMeeting &meetModel() const { return m_meetModel; }
    bool isWaitMeeting() const { return m_isWaitMeeting; }
    /// The SDK meeting status is 3.
    static bool inMeeting();

    // in-meeting windows (TRVMainWindows.cpp)
    KQWindow *changeNameWin();
    QWidget *subtitlesView();
    KQWindow *premeetingWin();
    /// The view leaving the screen: the end-meeting, pre-meeting, rename and join password windows close.
    void closeMainDialogs();
    KQWindow *zhuanxieWin();
    /// Shows the transcription panel on the meeting window's right edge, above its toolbar.
    void showZhuanxieWin();
    KQButton *zxBtn();
    /// Shows the "Transcribing" button over the meeting view (made when needed); without a
    /// captured meeting view nothing is shown (never a window of its own).
    void showZxBtn();
    bool hasSubtitlesView() const { return m_subtitlesView; }
    bool hasZhuanxieWin() const { return m_zhuanxieWin; }
    bool hasZxBtn() const { return m_zxBtn; }
    bool hasEndMeetingWin() const { return m_endMeetingWin; }
    QWidget *mrwvc() const { return m_mrwvc; }
    QWidget *myPopover() const { return m_myPopover; }
    void onMeetingInfoButtonClicked(QWidget *button);
    /// The subtitle strip's frame for the stored position, in the meeting view's coordinates.
    static QRect subtitlesFrame(qint64 position, const QWidget *meetingView, const QWidget *toolbar);
    /// Where the meeting-information popover's top-left goes (the button's window's coordinates):
    /// 20 left of the button, its top 10 above the button's bottom edge, moved as little as
    /// needed to lie wholly inside a window of size `window`.
    static QPoint popoverOrigin(const QPoint &buttonTopLeft, int buttonHeight, const QSize &popover, const QSize &window);
    static constexpr int kSubtitlesHeight = 100;
    static constexpr qint64 kPopoverDelayMs = 100;

    // check-in, options, account actions (TRVMainAccount.cpp)
    void signAction(const TRVMessageMeeting &command);
    TRVSignWindowController *signVC() const;
    QString changeNameStr() const { return m_changeNameStr; }
    void setChangeNameStr(const QString &name) { m_changeNameStr = name; }
    /// The name rule for an edited field: its tag is the QObject property "tag" (100, 101, other);
    /// `nameTf` is the field the length limits apply to; `confirm` (may be null) is enabled exactly
    /// when the field's text is not empty.
    static void controlTextDidChange(QLineEdit *field, QLineEdit *nameTf, QAbstractButton *confirm);
    /// The rule's text part: trim, removal, the tag's filter, and the limit when `limited`.
    static QString nameRule(const QString &text, int tag, bool limited);
    static int textLength(const QString &text);
    /// The first `maxLeng` UTF-16 units of `text`, never splitting a surrogate pair.
    static QString handSting(const QString &text, int maxLeng);
    /// The main view's alert guard (kept with the menus).
    bool isAltering() const;
    QWidget *resetPwdController() const { return m_resetPwd; }

    // status reactions (TRVMainStatus.cpp)
    void setRiskWindow(QWidget *w) { m_riskWindow = w; }
    /// The error step's toast key (empty: none) and error-code text for an SDK meeting error.
    static QString meetingErrorToast(unsigned int error);
    static QString meetingErrorCode(unsigned int error);
    /// The tracking event name for `meetingFromType` on success (always one) and on failure (-1: none).
    static int successTrackingName(quint64 meetingFromType);
    static int failureTrackingName(quint64 meetingFromType);

    // subtitle, transcription, timer and binding handlers (TRVMainSubtitles.cpp)
    KQWindow *settingWin() const { return m_settingWin; }
    QWidget *timerView() const { return m_timerView; }
    KQWindow *bindingRecordWin() const { return m_bindingRecordWin; }

    static const char *const kErrorLblNotification;  // "errorLblNotification"

    static constexpr qint64 kReloadGuardMs = 1000;
    static constexpr qint64 kQualityIntervalMs = 60000;
    static constexpr qint64 kUpdateToastDelayMs = 100;
    static constexpr int kIpReportSignOutCode = 3042;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _initSubviews();
    /// The tab pages from the pages module, in place of the loading state.
    void addPages();
    void showPagesError(const QString &error);
    /// Builds the contacts page in place of its stand-in when tab `index` is its tab and it is due.
    void buildContactsPageFor(int index);
    /// checkLinkMeeting once the pages are there (a link never runs ahead of them).
    void checkLinkMeetingWhenPagesReady();
    void viewDidLoad();
    void joinObserverLists();
    void qualityTick();
    void imStatusChanged(const QVariantMap &info);
    void dismissRinging();
    void setUpMessaging();
    void resetCalloutRound();
    /// Calls a page function of a tab page (a null `argument`: the call carries none).
    void callTab(QWidget *page, const QString &function, const QString &argument = QString());
    void runCommand(const TRVMessageMeeting &message);

    QWidget *m_meetVc = nullptr;
    QWidget *m_commuVc = nullptr;
    QWidget *m_scheVc = nullptr;
    QWidget *m_fileVc = nullptr;
    QWidget *m_targetView = nullptr;
    TRVTabbarView *m_tabbarView = nullptr;
    QPointer<QLabel> m_pagesState;
    QWidget *m_contactsStandIn = nullptr;
    std::array<TRVTabbarButton *, 4> m_tabs{};
    QWidget *m_navigationView = nullptr;
    QWidget *m_settingView = nullptr;
    TRVPullButton *m_iconView = nullptr;
    QPushButton *m_settingButton = nullptr;
    QPushButton *m_imOffBtn = nullptr;
    QPointer<QWidget> m_imOffView;
    QLabel *m_loading = nullptr;
    QLabel *m_loadImg = nullptr;
    QLabel *m_updateImg = nullptr;
    QPointer<QLabel> m_updateImageView;
    QPushButton *m_manageButton = nullptr;
    QPushButton *m_meetingInfoButton = nullptr;
    QPointer<QWidget> m_hub;
    bool m_signOutWait = false;  // the overlay stays: the window goes with the sign-out
    TRVMainPopovers *m_popovers = nullptr;
    TRVUpdateFlow *m_updateFlow = nullptr;
    QString m_managebgUrl;
    quint64 m_qualityTimer = 0;
    bool m_isNotifi = false;
    bool m_isLinking = false;
    bool m_joinedLists = false;
    quint64 m_openUrlObserver = 0;
    // messaging commands and invitations
    bool m_isVideoPermiss = false;
    std::optional<TRVMessageMeeting> m_RingMeeting;
    QPointer<TRVRingWindowController> m_ringVC;
    bool m_isUploadLogFiles = false;
    QList<H323DeviceInfo> m_sipArray;
    QList<QVariantMap> m_callSipArray;
    bool m_runSip = false;
    QPointer<QWidget> m_alertVc;
    QPointer<QObject> m_calloutRound;
    QPointer<QWidget> m_riskWindow;  // the risk warning's KQWindow
    LogUploader m_logUploader;


    // meeting flows
    void joinFailed(const QString &logLine, const QString &toastText);
    void presentAlert(const QString &message, const QList<std::shared_ptr<TRVAlertAction>> &actions);
    void statusInMeeting(TRVMessageMeeting &m);
    void statusDisconnecting();
    void statusEnded(unsigned int endReason);
    void statusWaitingRoom();
    void errorStep(unsigned int error);
    /// True the first time `key` (a notice's text key) is asked for in one meeting attempt's
    /// closing: a failure (status 6) and the end that follows it (status 7) carry the same error,
    /// and the user is told once. Every other status starts afresh.
    bool firstNotice(const QString &key);
    /// The status report's body; empty (nothing to send) when the meeting number is no number.
    QVariantMap meetingStatusBody(int status, qint64 kqUserId) const;
    void sendParticipantReport();
    QString m_meettingNum;
    QString m_joinPasswordStr;
    QPointer<KQWindow> m_joinPasswordWin;
    TRVMessageMeeting m_meetModel;
    bool m_isWaitMeeting = false;
    QPointer<KQWindow> m_changeNameWin;
    QPointer<QWidget> m_subtitlesView;
    QPointer<KQWindow> m_premeetingWin;
    QPointer<KQWindow> m_endMeetingWin;
    QPointer<KQWindow> m_zhuanxieWin;
    QPointer<KQButton> m_zxBtn;
    QPointer<QWidget> m_mrwvc;
    QPointer<QWidget> m_myPopover;
    QPointer<TRVSignWindowController> m_signVC;
    bool m_signSending = false;
    QString m_changeNameStr;
    QPointer<QWidget> m_resetPwd;
    bool m_disconnectCleaned = true;
    QSet<QString> m_closingNotices;  // the notices of this status call, and of the status 6 before a 7
    QPointer<KQWindow> m_settingWin;
    QPointer<QWidget> m_subtitleSettingView;  // the settings view made for the strip last
    QPointer<QWidget> m_timerView;
    QPointer<KQWindow> m_bindingRecordWin;
};
