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
// and subtitle handlers are named hooks here that log their call until their parts land.
// Main thread only.

#include "core/TRVMessageMeeting.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVPageKit.h"
#include "sdkbridge/TRVSDKObservers.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class KQWindow;
class QLabel;
class QPushButton;
class QStackedWidget;
class TRVMainPopovers;

class TRVMainViewController : public QWidget,
                              public TRVIMMessageObserver,
                              public TRVSDKMeetingStatusObserver,
                              public TRVSDKLiveStreamObserver
{
    Q_OBJECT
public:
    explicit TRVMainViewController(QWidget *parent = nullptr);
    ~TRVMainViewController() override;

    // ---- pages and tabs ----
    /// The tab pages (null until the pages module is ready).
    QWidget *meetVc() const { return m_meetVc; }
    QWidget *commuVc() const { return m_commuVc; }
    QWidget *scheVc() const { return m_scheVc; }
    QWidget *fileVc() const { return m_fileVc; }
    bool hasPages() const { return m_meetVc; }
    /// The page area's loading state, then the module's error when it could not be loaded (null
    /// once the pages are in).
    QLabel *pagesState() const { return m_pagesState; }
    QPushButton *tabButton(int index) const { return index >= 0 && index < 4 ? m_tabs[size_t(index)] : nullptr; }
    int currentIndex() const;
    /// Marks the tab `index` selected and the others normal; outside 0..3 all are normal.
    void updateButtonState(int index);
    /// A page asked for tab `index`: switch at once; reload (schedule: updateSchedule; others:
    /// load `address`) unless a reload ran less than a second ago.
    void handNotifi(const QString &address, int index);
    /// A click on a tab (settings panel hidden, popovers closed, always allowed).
    bool onTabbarClick(int index);
    bool isNotifi() const { return m_isNotifi; }

    // ---- top bar ----
    QWidget *navigationView() const { return m_navigationView; }
    QWidget *settingView() const { return m_settingView; }
    QPushButton *iconView() const { return m_iconView; }
    QPushButton *settingButton() const { return m_settingButton; }
    QPushButton *imOffBtn() const { return m_imOffBtn; }
    QWidget *imOffView() const { return m_imOffView; }
    QLabel *loading() const { return m_loading; }
    QLabel *loadImg() const { return m_loadImg; }
    QLabel *updateImg() const { return m_updateImg; }
    QLabel *updateImageView() const { return m_updateImageView; }
    QPushButton *manageButton() const { return m_manageButton; }
    TRVMainPopovers *popovers() const { return m_popovers; }

    // ---- progress overlay ----
    QWidget *hub();
    bool hasHub() const { return m_hub; }
    void _showHub();
    void _hideHub();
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
    bool hasJoinedObserverLists() const { return m_joinedLists; }

    // ---- operations of the neighbouring parts of this class (named hooks) ----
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
    void onIMReceiveMeeting(const QVariantMap &meeting) override;
    void onIMMessageReceive(const QVariantMap &message) override;
    void handOpenUrlMeeting(const QVariantMap &info);
    void getMeetingInfo(const QString &meetingNumber);
    void zxBtnAction();
    void onMeetingInfoButtonClicked();
    void messageAction();
    /// The check-in command `command` (messaging command 35's meeting): opens the check-in window
    /// unless refused (a window is open, not in a meeting or waiting room, another meeting, a timed
    /// check-in past its end); refusals only log.
    void SignIn(const TRVMessageMeeting &command);
    /// The end-meeting dialog's window: a new one whenever the kept one is not visible, else the
    /// visible one (kept).
    KQWindow *endMeetingWin();
    void signAction();
    void onRestPwdClick();
    void onChangeNameClick();
    void changeNamePost();
    /// The SDK bridge's meeting-status observer callback.
    void onMeetingStatusChange(unsigned int status, unsigned int meetingError, unsigned int endReason) override;
    void restoreAudioAndVideo();
    void onRingWindowRespond(const QVariantMap &meeting, int type);
    void sendInMeetingStatus();
    void _sendMeetingStatus(int status);
    void _removeLimitAlert();
    /// The SDK bridge's live-stream observer callback: relayed to the live block.
    void onLiveStreamStatusChange(int status) override;
    bool isLinking() const { return m_isLinking; }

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
    /// checkLinkMeeting once the pages are there (a link never runs ahead of them).
    void checkLinkMeetingWhenPagesReady();
    void viewDidLoad();
    void joinObserverLists();
    void qualityTick();
    void imStatusChanged(const QVariantMap &info);

    QWidget *m_meetVc = nullptr;
    QWidget *m_commuVc = nullptr;
    QWidget *m_scheVc = nullptr;
    QWidget *m_fileVc = nullptr;
    QStackedWidget *m_targetView = nullptr;
    QPointer<QLabel> m_pagesState;
    int m_tabIndex = 0;
    std::array<QPushButton *, 4> m_tabs{};
    QWidget *m_navigationView = nullptr;
    QWidget *m_settingView = nullptr;
    QPushButton *m_iconView = nullptr;
    QPushButton *m_settingButton = nullptr;
    QPushButton *m_imOffBtn = nullptr;
    QPointer<QWidget> m_imOffView;
    QLabel *m_loading = nullptr;
    QLabel *m_loadImg = nullptr;
    QLabel *m_updateImg = nullptr;
    QPointer<QLabel> m_updateImageView;
    QPushButton *m_manageButton = nullptr;
    QPointer<QWidget> m_hub;
    TRVMainPopovers *m_popovers = nullptr;
    QString m_managebgUrl;
    quint64 m_qualityTimer = 0;
    bool m_isNotifi = false;
    bool m_isLinking = false;
    bool m_joinedLists = false;
    quint64 m_openUrlObserver = 0;
};
