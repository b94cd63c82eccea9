#pragma once
// The main window of a signed-in user and the session it carries.
//
// Built by windowControllerWithCustomWindow(): a TRVCustomWindow (empty title, minimum 930 x 620)
// with a TRVMainViewController as content (its live-stream block is this controller's
// onLiveStatus), owned by the window (the controller is the window's
// child and goes with it). The user's close only hides the window; the program's close() (sign-out)
// closes it.
//
// Session start: after a launch with a stored token, getIMcomfig() and the silent sign-in
// requestVtoken(); after an interactive sign-in, the messaging session, the session manager's and
// the SDK bridge's observers and the meeting-UI delegate at once. The SDK bridge (TRVSDKHelper)
// is called directly: the controller is a member of its authorisation and meeting-status lists
// through the bridge's observer interfaces. Both: the token notifications
// ("NSNotificationCenter_token" 10331 / 4005 / 4006, "handContactToken"), the own-share
// notifications and the broadcast proxy.
//
// Session-ending alerts ("Hint", one action, close button hidden) are presented over the main
// view. The one-alert guard (`isAlter`) goes up with the first expired-session, forced-sign-out or
// refused-silent-sign-in alert and stays up. The contact-token refresh runs at most once per 5 s.
// Everything runs on the main thread; the replies come back guarded by this controller.

#include "core/TRVLoginDelegate.h"
#include "platform/sdk/VexoSDKDelegates.h"
#include "main/TRVMainViewController.h"
#include "sdkbridge/TRVSDKObservers.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>

#include <QMessageBox>
#include "uikit/TRVAlertWindows.h"
#include "uikit/TRVBaseAlertController.h"

class TRVMainWindowController : public QObject,
                                public TRVLoginDelegate,
                                public TRVSDKAuthReturnObserver,
                                public TRVSDKLoginObserver,
                                public TRVSDKMeetingStatusObserver,
                                public VexoSDKMeetingUIControllerDelegate,
                                public TRVIMStatusDelegate
{
    Q_OBJECT
public:
    static constexpr const char *kTokenNotification = "NSNotificationCenter_token";
    static constexpr const char *kHandContactToken = "handContactToken";
    static constexpr const char *kContactTokenRefreshed = "webViewContactTokenRefresh";
    static constexpr const char *kIMStatus = "TRVIMStatus";
    static constexpr const char *kLogoutNotification = "Logout_Notification";
    static constexpr const char *kShareSelfBegin = "VexoSDKShareStatus_SelfBegin";
    static constexpr const char *kShareSelfEnd = "VexoSDKShareStatus_SelfEnd";
    /// The longest wait for the contact-token expiry (a later expiry is looked at again then).
    static constexpr qint64 kMaxExpiryWaitSecs = 20 * 24 * 3600;

    /// Builds the main window and its controller (the window owns both).
    static TRVMainWindowController *windowControllerWithCustomWindow();

    /// Starts the session of `window` (see the header). The controller does not own the window.
    explicit TRVMainWindowController(QWidget *window);
    ~TRVMainWindowController() override;

    QWidget *window() const { return m_window.data(); }
    TRVMainViewController *mainViewController() const { return m_mainView.data(); }
    void setMainViewController(TRVMainViewController *view) { m_mainView = view; }

    // ---- the session ----
    /// "config/getConfig": messaging page, trace switches, fraud detection.
    void getIMcomfig();
    /// The silent sign-in with the stored token ("auth/loginByVToken").
    void requestVtoken();
    /// The contact-token refresh ("auth/refreshCToken"), at most once per 5 s.
    void runToken();
    /// The expired-session alert (one per window).
    void handToken4005();
    /// The forced-sign-out alert (one per window).
    void hand10331();
    /// The failed-silent-sign-in alert; reasons 0, 1, 2 (above: nothing).
    void vtoeknFailure(int reason);
    /// The same alert when the silent sign-in did not reach the service (a transport failure):
    /// its OK signs out to the sign-in window but keeps the stored session, which the next start
    /// restores again.
    void vtokenUnreachable();
    /// SDK authorisation and sign-in.
    void loginSDK();
    void onVexoSDKAuthReturn(qint32 code) override;
    void onVexoSDKLogin(int status, const QString &reason) override;
    /// The messaging session's status (0..7) with its reason.
    void onIMStatusReturn(int status, const QString &reason) override;
    /// Sign-out: back to a new sign-in window.
    /// The main view's progress overlay covers the window until it goes with the sign-out.
    void onLogoutStarted() override;
    void onLogoutSuccess() override;
    void _logout();
    /// The meeting status as the main window handles it.
    void onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason) override;

    // ---- the meeting window's hooks ----
    static constexpr const char *kCloseControlWindows = "Close_TRVControlWindowController";
    static constexpr const char *kMeetingStatusChange = "NSNotification_MeetingStatusChange";
    void onToolbarInviteButtonClick() override;
    void onToolbarShareButtonClick() override {}
    void onClickLeaveMeeting(int cmd) override { Q_UNUSED(cmd); }
    void onAudioSettingMenuButtonClicked() override {}
    /// Value 2 (the unmute click) asks the service whether the user may unmute.
    void onAudioButtonClicked(unsigned int userID, int audioSession) override;
    void handAudio(unsigned int userID);
    /// The custom live button (broadcast from the SDK window's menu).
    Q_INVOKABLE void onCustomLiveButtonClicked();
    /// The live menu's "Manage Live Streaming" (broadcast from the SDK window's menu): the live
    /// settings page, whether or not a stream runs.
    Q_INVOKABLE void onManageLiveButtonClicked();
    void createLive();
    /// Where a page window of frame size `size` opens next to the open window `other` (both as
    /// frames): beside it on the right, else on the left (not covering it), else offset from its
    /// corner, down and to the right (up and to the left where that moves it further): inside
    /// `area` (the screen's available area) where it fits, and with its top-left corner inside
    /// `area` always, never on the other's.
    static QPoint besideFrame(const QRect &other, const QSize &size, const QRect &area);
    /// Moves the page window `w`, not yet shown, beside `other` (besideFrame on `other`'s screen)
    /// when `other` is shown; the live settings and control windows open so beside each other.
    static void placeBeside(QWidget *w, QWidget *other);
    /// Opens (or brings to the front) the participant-control window; its close reports
    /// "meeting/closeMeetingControl".
    void loadControlWindow();
    /// The live-stream status handler given to the main view.
    void onLiveStatus(int status);
    void reportWebinar_Promote(unsigned int status, int role);
    Q_INVOKABLE void onRefreshParticipants(const QString &json);
    Q_INVOKABLE void onCallJsUserJoinHandler(const QString &json);
    /// The host unmuted everybody: the open control page's H323Handler (no page, nothing).
    Q_INVOKABLE void H323Handler();
    /// The page windows (made by the pages module).
    QWidget *controlWVc() const { return m_controlWVc.data(); }
    QWidget *controlLiveWVc() const { return m_controlLiveWVc.data(); }
    TRVWindowAlert *lockAlert() const { return m_lockAlert.get(); }

    // ---- free-plan notices ----
    /// Type 1: the free-plan time is used up (modal alert); type 0: a short notice of the
    /// minutes left (a negative value shown as 0).
    void onTrialUserTimeChange(qint64 type, qint64 time) override;
    QMessageBox *timeoutAlert() const { return m_alert.data(); }
    static QString timeWillOutText(qint64 time);
    static QMessageBox *makeTimeoutAlert(QWidget *parent);

    // ---- state (tests read it) ----
    bool isAlter() const { return m_isAlter; }
    bool isRefreshToken() const { return m_isRefreshToken; }
    qint64 startTime() const { return m_startTime; }
    /// The latest session-ending alert while it is shown.
    TRVBaseAlertController *sessionAlert() const { return m_sessionAlert.data(); }
    /// The pending contact-token expiry task (0 when none).
    quint64 expiryTask() const { return m_expiryTask; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// True when the pages module is ready; otherwise `then` runs once it is (or a message says
    /// it failed) and false.
    bool waitForPages(std::function<void()> then);
    void startSignedIn();
    void startSdkLogin();
    void handleVtokenReply(const QVariant &reply, const QJsonObject &fields, const QString &account);
    void finishSilentSignIn();
    void scheduleExpiry(qint64 contactExpires);
    void queryPrivilege(const QString &token);
    void handleRefreshReply(const QVariant &reply, const QJsonObject &fields, const QString &account);
    void showSessionAlert(const QString &message, qint64 style, std::function<void()> action);
    QJsonObject signedFields(const QString &account, qint64 ts) const;

    void closeControlWindows();

    QPointer<QWidget> m_window;
    QPointer<TRVMainViewController> m_mainView;
    QPointer<QWidget> m_controlWVc;
    QPointer<QWidget> m_controlLiveWVc;
    std::shared_ptr<TRVWindowAlert> m_lockAlert;
    QPointer<QMessageBox> m_alert;
    QPointer<TRVBaseAlertController> m_sessionAlert;
    bool m_isAlter = false;
    bool m_isRefreshToken = false;
    bool m_signedInStarted = false;
    bool m_sdkLoginStarted = false;
    qint64 m_startTime = 0;
    quint64 m_expiryTask = 0;
};
