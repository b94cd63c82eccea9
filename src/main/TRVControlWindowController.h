#pragma once
// The modal form of the meeting-control window: the "control" page under a black title strip
// ("MeetingControl" and a close button), the whole window moved by dragging its background, the
// page's `app` being the control bridge (TRVControlHelper). `controlShow` shows it
// application-modal (without a nested event loop: the modal session lasts while it is shown);
// closing it, however it closes, ends that session.
//
// It closes itself at meeting status 302 (a free-plan meeting's last minute) and 7 (ended), and
// reloads its page when a messaging command of Action 16 comes from another participant (an Id
// other than the local user's SDK id). No opener uses this form today: the in-meeting openers use
// TRVWindowContoller. Main thread only.

#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKObservers.h"
#include "uikit/TRVBaseWindowController.h"

#include <memory>

class KQButton;
class KQLabel;
class QWebView;
class TRVControlHelper;

class TRVControlWindowController : public TRVCustomWindow, public TRVSDKMeetingStatusObserver, public TRVIMMessageProtocol
{
    Q_OBJECT
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 640;
    static constexpr int kTitleHeight = 44;
    /// The messaging command that makes the page reload.
    static constexpr quint64 kReloadAction = 16;

    /// Builds the window, its bridge and loads the "control" page; joins the SDK bridge's status
    /// observers and the messaging observers (both hold it weakly).
    explicit TRVControlWindowController(QWidget *parent = nullptr);
    ~TRVControlWindowController() override;

    /// Shows the window application-modal and brings it to the front.
    void controlShow();
    /// The modal session is running (the window is shown by controlShow and not closed since).
    bool isInModalSession() const { return m_modalSession; }
    /// The close button's action: closes the window when a sender is given.
    void onCloseButtonClick(QObject *sender);

    TRVControlHelper *helper() const { return m_helper.get(); }
    QWebView *webview() const { return m_webview; }
    QWidget *titleView() const { return m_titleView; }
    KQLabel *titleLabel() const { return m_titleLabel; }
    KQButton *closeBtn() const { return m_closeBtn; }

    void onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason) override;
    void onIMMessageReceive(const TRVMessageMeeting &message) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void endModalSession();

    QWidget *m_titleView = nullptr;
    QWidget *m_titleImageView = nullptr;
    KQLabel *m_titleLabel = nullptr;
    KQButton *m_closeBtn = nullptr;
    QWebView *m_webview = nullptr;
    std::unique_ptr<TRVControlHelper> m_helper;
    bool m_modalSession = false;
};
