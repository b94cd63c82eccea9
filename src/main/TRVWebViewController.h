#pragma once
// The service's pages of the main window's tabs: one controller with a web view filling it
// (TRVWebViewController) and the four page controllers. Each page controller sets up its page
// once, on creation (its bridge before its first load), and lives as long as the main window.
//
// Observers: the meeting page observes the contact-token refresh and the AI assistant request
// for its lifetime; the contacts page observes the refresh until it is first hidden; the voice-
// control window's three closing notifications are observed once per page (not once per window),
// so nothing piles up however often the window opens.
//
// A page that fails to load shows the client's notice through its view's failure guard
// (PageFailureGuard, as every web view of the client): the failure in the client's words, never
// the engine's error page, and the failed address loaded again on the page's next showing (its
// tab chosen again), on a click on the notice, and when the network comes back.

#include "main/TRVJSOCHelpers.h"
#include "main/TRVMainNeighbours.h"
#include "messaging/TRVIMManager.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "web/PageFailureView.h"

class QLabel;
class QWebView;
class TRVBridgePage;
struct TRVHttpError;
#include "main/TRVWindowContoller.h"

class TRVWebViewController : public QWidget
{
    Q_OBJECT
public:
    explicit TRVWebViewController(QWidget *parent = nullptr);
    ~TRVWebViewController() override;

    QWebView *webview() const { return m_webview; }
    /// Sets the page's user agent to the user default "UserAgent" and loads `address`.
    void loadUrl(const QString &address);
    void webviewReload();

    /// The delay after which the meeting page's loading picture goes.
    static constexpr qint64 kLoadingPictureMs = 1000;

    /// The notice over a page that failed (null until a first failure).
    PageFailureView *failureView() const;
    /// The address that failed and is not loaded yet (empty when the page is not in failure).
    QUrl failedAddress() const;
    /// Loads the failed address again (nothing when the page is not in failure or is already
    /// loading it again).
    void retryFailedLoad(const char *why);

protected:
    QWebView *m_webview = nullptr;
};

/// The voice-control window of the meeting and schedule pages.
class TRVVoiceControlHost
{
public:
    virtual ~TRVVoiceControlHost();
    TRVWindowContoller *controlWVc() const { return m_controlWVc; }

protected:
    /// Opens the voice-control window, or brings this page's one to the front (`deferShow`: on
    /// the next turn of the main queue); nothing while any voice-control window is open elsewhere.
    void openVoiceControl(QObject *self, bool deferShow);
    void closeVoiceControl();

private:
    QPointer<TRVWindowContoller> m_controlWVc;
    bool m_observing = false;
};

class TRVMeetingController : public TRVWebViewController, public TRVJSOCProtocol, public TRVVoiceControlHost
{
    Q_OBJECT
public:
    explicit TRVMeetingController(QWidget *parent = nullptr);
    TRVMeetingHelper *helper() const { return m_helper.get(); }
    /// `JumpBlock:`
    void JumpBlock(std::function<void(const QString &)> block) { m_jumpToScheduleBlock = std::move(block); }

    void JumpToSchedule(const QString &text) override;
    void joinVoiceMeeting(const QString &meetingId) override;
    void webViewContactTokenRefresh() { webviewReload(); }
    void onPushAIHandler();
    QLabel *loadingPicture() const { return m_loading; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<TRVMeetingHelper> m_helper;
    std::function<void(const QString &)> m_jumpToScheduleBlock;
    QPointer<QLabel> m_loading;
};

class TRVScheduleController : public TRVWebViewController,
                              public TRVJSOCProtocol,
                              public TRVVoiceControlHost,
                              public TRVIMMessageProtocol
{
    Q_OBJECT
public:
    explicit TRVScheduleController(QWidget *parent = nullptr);
    TRVScheduleHelper *helper() const { return m_helper.get(); }
    /// `SkipBlock:`
    void SkipBlock(std::function<void(const QString &)> block) { m_skipToMeetingBlock = std::move(block); }

    void SkipToMeeting(const QString &text) override;
    void joinVoiceMeeting(const QString &meetingId) override;
    /// Messaging command 16 refreshes the schedule page; others do nothing.
    void onIMMessageReceive(const TRVMessageMeeting &message) override;

    static constexpr int kRefreshScheduleAction = 16;

private:
    std::unique_ptr<TRVScheduleHelper> m_helper;
    std::function<void(const QString &)> m_skipToMeetingBlock;
};

class TRVCommuniController : public TRVWebViewController
{
    Q_OBJECT
public:
    explicit TRVCommuniController(QWidget *parent = nullptr);
    TRVCommuniHelper *helper() const { return m_helper.get(); }
    void webViewContactTokenRefresh() { webviewReload(); }

protected:
    /// `viewWillDisappear`: stops observing (the contacts page then no longer reloads).
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<TRVCommuniHelper> m_helper;
};

class TRVFileController : public TRVWebViewController, public TRVJSOCProtocol, public TRVIMMessageProtocol
{
    Q_OBJECT
public:
    explicit TRVFileController(QWidget *parent = nullptr);
    TRVJSOCHelper *helper() const { return m_helper.get(); }
    void onIMReceiveMeeting(const TRVMessageMeeting &) override {}

private:
    std::unique_ptr<TRVJSOCHelper> m_helper;
};
