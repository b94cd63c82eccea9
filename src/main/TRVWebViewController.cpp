/*
 * Implements the main window's tab page controllers. The base controller builds a QWebView set up
 * for the client's network and look. It loads addresses with the user agent from the user defaults
 * and sends failure queries to the view's PageFailureGuard. TRVVoiceControlHost keeps at most one
 * voice-control window per page and uses the SDK helper's voice-control flag as a process-wide
 * "one is open" marker. Each of the four page controllers creates its bridge helper before it
 * loads its page address, and registers its notification or messaging observers with itself as
 * owner.
 */
#include "main/TRVWebViewController.h"

#include "main/TRVBridgePage.h"
#include "main/TRVPageAddress.h"
#include "main/TRVPageKit.h"
#include "main/TRVWindowContoller.h"
#include "core/TRVLoginPresenter.h"
#include "core/TRVSessionManager.h"
#include "platform/MemoryRelease.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "web/PageFailureGuard.h"
#include "web/PageFailureView.h"
#include "web/WebLook.h"
#include "web/WebNetwork.h"
#include "web/WebClientLoad.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebView>

namespace {
const char kWebUserAgentKey[] = "UserAgent";
const char kContactTokenRefresh[] = "webViewContactTokenRefresh";
const char kPushAI[] = "pushAIAssistantController";
const char kCloseControl[] = "Close_TRVControlWindowController";
const char kCloseWhenKickout[] = "Close_whenKickout";
}  // namespace

// ---------------------------------------------------------------- TRVWebViewController

TRVWebViewController::TRVWebViewController(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webview = new QWebView(this);
    // Network and look are attached before any load, so the first request already goes through
    // them.
    WebNetwork::attach(m_webview->page());
    WebLook::apply(m_webview->page());
    layout->addWidget(m_webview);
    // The load's scratch (parser, scripts, decoded data) goes back to the system once all is quiet.
    connect(m_webview, &QWebView::loadFinished, this, [] { MemoryRelease::soon(); });
}

TRVWebViewController::~TRVWebViewController()
{
    // Never inside a call from its own page: the view goes on a later turn.
    if (m_webview) {
        // Detaching from the parent first stops QWidget's destructor from deleting the view right
        // away along with its children. Hiding it keeps it out of sight until the deferred delete.
        m_webview->setParent(nullptr);
        m_webview->hide();
        m_webview->deleteLater();
    }
}

void TRVWebViewController::loadUrl(const QString &address)
{
    // The user agent is read again on every load, so a changed default applies from the next load.
    // Only a TRVBridgePage page gets it.
    if (auto *page = qobject_cast<TRVBridgePage *>(m_webview->page()))
        page->setCustomUserAgent(UserDefaults::standard().stringForKey(QLatin1String(kWebUserAgentKey)));
    // The view's guard is obtained before the load starts, so a failure of this load reaches it.
    PageFailureGuard::of(m_webview);
    WebClientLoad::load(m_webview->page(), QUrl(address));
}

void TRVWebViewController::webviewReload()
{
    PageFailureGuard::of(m_webview);
    m_webview->reload();
}

// These three answer through the view's failure guard and keep no state in the controller.
PageFailureView *TRVWebViewController::failureView() const { return PageFailureGuard::of(m_webview)->failureView(); }

QUrl TRVWebViewController::failedAddress() const { return PageFailureGuard::of(m_webview)->failedAddress(); }

void TRVWebViewController::retryFailedLoad(const char *why) { PageFailureGuard::of(m_webview)->retry(why); }

// ---------------------------------------------------------------- voice control

TRVVoiceControlHost::~TRVVoiceControlHost()
{
    if (m_controlWVc)
        m_controlWVc->deleteLater();
}

void TRVVoiceControlHost::closeVoiceControl()
{
    if (m_controlWVc) {
        // m_controlWVc is cleared and the window's handlers are dropped before close(). The close
        // handler then finds m_controlWVc null and does not call closeVoiceControl() a second
        // time.
        TRVWindowContoller *w = m_controlWVc;
        m_controlWVc = nullptr;
        w->setControlClose({});
        w->setCloseHandler({});
        w->close();
        w->deleteLater();  // may be inside a call from its own page
    }
    // The flag is reset even when this page had no window, for example on the unconditional close
    // notification.
    TRVSDKHelper::sharedHelper().setIsVoiceControl(false);
}

void TRVVoiceControlHost::openVoiceControl(QObject *self, bool deferShow)
{
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    // The flag is shared by every page, so a window open on the meeting page blocks the schedule
    // page from opening its own.
    if (sdk.isVoiceControl())
        return;
    if (m_controlWVc) {
        if (deferShow) {
            // The QPointer lets a window deleted before the next turn be skipped instead of shown.
            QPointer<TRVWindowContoller> w = m_controlWVc;
            Scheduler::instance().async(self, [w] {
                if (w)
                    w->controlShow();
            });
        } else {
            m_controlWVc->controlShow();
        }
        return;
    }
    // The address follows the TRVPageAddress rule: "<base>/win/voiceControl".
    m_controlWVc = new TRVWindowContoller(TRVPageAddress::pageUrl(QStringLiteral("voiceControl")));
    m_controlWVc->controlShow();
    sdk.setIsVoiceControl(true);
    // Whichever way the window goes (its close button, the meeting's end), the host forgets it.
    m_controlWVc->setCloseHandler([this] {
        if (m_controlWVc)
            closeVoiceControl();
    });
    // Notification observers are added once per host, on its first window; later windows reuse
    // them.
    if (m_observing)
        return;
    m_observing = true;
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(QLatin1String(kCloseControl), [this](const Notification &) { closeVoiceControl(); }, self);
    center.addObserver(QLatin1String(kCloseWhenKickout), [this](const Notification &) {
        if (m_controlWVc)
            closeVoiceControl();
    }, self);
}

// ---------------------------------------------------------------- meeting page

TRVMeetingController::TRVMeetingController(QWidget *parent)
    : TRVWebViewController(parent)
{
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background-color:#f5f7fa;"));
    m_helper = std::make_unique<TRVMeetingHelper>(m_webview);
    m_helper->setDelegate(this, this);
    // The helper and its delegate exist before this load, so the page's first script calls find
    // the bridge.
    loadUrl(TRVPageAddress::pageUrl(QStringLiteral("meeting")));
    m_loading = new QLabel(this);
    m_loading->setObjectName(QStringLiteral("main_loading"));
    m_loading->setStyleSheet(QStringLiteral("background-color:#f5f7fa;"));
    // The label covers the whole controller and is raised above the view; resizeEvent keeps it the
    // same size.
    m_loading->setGeometry(rect());
    m_loading->raise();
    QPointer<QLabel> loading = m_loading;
    // The label is hidden after kLoadingPictureMs (1000 ms). The QPointer skips a label that was
    // already deleted.
    Scheduler::instance().after(kLoadingPictureMs, this, [loading] {
        if (loading)
            loading->hide();
    });
    TRVSDKHelper::sharedHelper().setIsVoiceControl(false);
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(QLatin1String(kContactTokenRefresh), [this](const Notification &) { webViewContactTokenRefresh(); }, this);
    center.addObserver(QLatin1String(kPushAI), [this](const Notification &) { onPushAIHandler(); }, this);
}

void TRVMeetingController::resizeEvent(QResizeEvent *event)
{
    TRVWebViewController::resizeEvent(event);
    if (m_loading)
        m_loading->setGeometry(rect());
}

void TRVMeetingController::JumpToSchedule(const QString &text)
{
    TRVLogs::logLevelInfo(QStringLiteral("JumpToSchedule:%1").arg(text), TRVLogs::TagH5);
    // Without a block set through JumpBlock the request is only logged.
    if (m_jumpToScheduleBlock)
        m_jumpToScheduleBlock(text);
}

// The meeting page shows its window at once; the schedule page defers it to the next turn.
void TRVMeetingController::joinVoiceMeeting(const QString &) { openVoiceControl(this, false); }

void TRVMeetingController::onPushAIHandler()
{
    // Before the module is Ready the factory is null and nothing is presented.
    if (TRVPageFactory *pages = TRVPageModule::shared().factory())
        pages->presentAIAssistant(this);
}

// ---------------------------------------------------------------- schedule page

TRVScheduleController::TRVScheduleController(QWidget *parent)
    : TRVWebViewController(parent)
{
    TRVIMManager::sharedManager().addMessageObserver(this, this);
    m_helper = std::make_unique<TRVScheduleHelper>(m_webview);
    m_helper->setDelegate(this, this);
    loadUrl(TRVPageAddress::pageUrl(QStringLiteral("schedule")));
}

void TRVScheduleController::SkipToMeeting(const QString &text)
{
    TRVLogs::logLevelInfo(QStringLiteral("SkipToMeeting:%1").arg(text), TRVLogs::TagH5);
    if (m_skipToMeetingBlock)
        m_skipToMeetingBlock(text);
}

void TRVScheduleController::joinVoiceMeeting(const QString &) { openVoiceControl(this, true); }

void TRVScheduleController::onIMMessageReceive(const TRVMessageMeeting &message)
{
    // Any other action is ignored.
    if (message.Action == kRefreshScheduleAction)
        m_helper->updateSchedule();
}

// ---------------------------------------------------------------- contacts page

TRVCommuniController::TRVCommuniController(QWidget *parent)
    : TRVWebViewController(parent)
{
    m_helper = std::make_unique<TRVCommuniHelper>(m_webview);
    loadUrl(TRVPageAddress::pageUrl(QStringLiteral("contact")));
    NotificationCenter::defaultCenter().addObserver(QLatin1String(kContactTokenRefresh),
                                                    [this](const Notification &) { webViewContactTokenRefresh(); }, this);
}

void TRVCommuniController::hideEvent(QHideEvent *event)
{
    // Removes the observers registered with this page as owner. Only the constructor adds the
    // token-refresh observer, so showing the page again does not bring it back.
    NotificationCenter::defaultCenter().removeObserver(this);
    TRVWebViewController::hideEvent(event);
}

// ---------------------------------------------------------------- file page

TRVFileController::TRVFileController(QWidget *parent)
    : TRVWebViewController(parent)
{
    TRVIMManager::sharedManager().addMessageObserver(this, this);
    // The delegate is set before loadUrl, so it is in place for the first load.
    m_helper = std::make_unique<TRVJSOCHelper>(m_webview, true);
    m_helper->setDelegate(this, this);
    loadUrl(TRVPageAddress::pageUrl(QStringLiteral("file")));
}
