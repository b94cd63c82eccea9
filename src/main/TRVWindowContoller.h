#pragma once
// The meeting-control window: one in-meeting page of the service ("control", "voiceControl",
// "create_live") under a white header with the meeting number and a copy button, its page's `app`
// being the control bridge (TRVControlHelper). Made by its openers (the main window for "control"
// and "create_live", the meeting and schedule pages for "voiceControl"), each keeping one window.
//
// It closes itself at meeting status 302 (a free-plan meeting's last minute) and 7 (ended); its
// page hears the meeting status ("NSNotification_MeetingStatusChange") or, for "voiceControl", the
// voice meeting's refresh ("NSNotification_RefushVoiceMeeting"). Only the "control" page's bridge
// takes check-in messages (the broadcast registry SingleInstance). Main thread only.

#include "sdkbridge/TRVSDKObservers.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class KQButton;
class KQLabel;
class QWebView;
class TRVControlHelper;
class TRVMessageMeeting;

class TRVWindowContoller : public QWidget, public TRVSDKMeetingStatusObserver
{
    Q_OBJECT
public:
    static constexpr int kContentWidth = 860;
    static constexpr int kHeaderHeight = 54;
    static constexpr int kDefaultHeight = 640;

    /// `initWithHtmlUrl:` (empty: the "control" page): builds the window (windowDidLoad steps 1-9)
    /// and loads the page.
    explicit TRVWindowContoller(const QString &htmlUrl = QString(), QWidget *parent = nullptr);
    ~TRVWindowContoller() override;

    QString htmlUrl() const { return m_htmlUrl; }
    TRVControlHelper *helper() const { return m_helper.get(); }
    TRVControlHelper *getControlHelper() const { return helper(); }
    /// Shows the window and brings it to the front as the active window.
    void controlShow();
    /// `isClose`: run when the user closes the window (its title bar's close button), before it
    /// closes; not when the window is closed by its opener or the meeting status.
    void setControlClose(std::function<void()> hook) { m_controlClose = std::move(hook); }
    /// `closeHandler`: run after the window has closed, whichever way it closed.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    /// Closes the window as the user's close button does (isClose, then the close).
    void userClose();

    void reloadWebView();
    /// The page function refreshLiveListHandler.
    void refreshLiveListHandler();
    /// The copy button: the page function copyMeetingNumber with the current meeting number.
    void copyMeetingNumAction();

    /// The header's text and whether it has the copy button (tests and pictures).
    QString titleText() const;
    bool hasCopyButton() const { return m_copyButton != nullptr; }
    QWidget *header() const { return m_header; }
    QWebView *webview() const { return m_webView; }

    /// The header's text for a page address and the current meeting (null: none): "MeetingControl",
    /// with the meeting number unless the meeting is of type 1; "Manage Participants" for the
    /// voice-control page, "LN_Live_Setting" for the live-stream page (all localised).
    static QString headerTitle(const QString &htmlUrl, const TRVMessageMeeting *meeting);

    void onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader();
    void layoutContent();

    QString m_htmlUrl;
    QWidget *m_header = nullptr;
    KQLabel *m_titleLabel = nullptr;
    KQButton *m_copyButton = nullptr;
    QWebView *m_webView = nullptr;
    std::unique_ptr<TRVControlHelper> m_helper;
    std::function<void()> m_controlClose;
    std::function<void()> m_closeHandler;
    bool m_closing = false;
    bool m_userClosing = false;
};
