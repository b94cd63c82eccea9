/*
 * Shows one web page of the service in a fixed-width window under a white header, and passes
 * meeting events to that page through a TRVControlHelper bridge. The constructor resolves the page
 * address, builds the header, creates the web view and bridge, loads the page and subscribes to
 * the one notification that page takes. The destructor drops the bridge before the child widgets.
 * Every close goes through closeEvent, which runs the opener's hook only for a user close, runs
 * the close handler for every close, and guards against re-entry.
 */
#include "main/TRVWindowContoller.h"

#include "core/TRVMessageMeeting.h"
#include "core/TRVProxy.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVPageAddress.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVImages.h"
#include "web/WebClientLoad.h"

#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebFrame>
#include <QWebView>

namespace {

// Reads a key from the main bundle's localised strings. headerTitle and buildHeader both go
// through it, so the copy-button test compares against the same translation the title was built
// from.
QString windowText(const char *key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

// True only when the URL equals the full address TRVPageAddress builds for the page name; any
// other spelling of that address does not match.
bool samePage(const QString &url, const char *page) { return url == TRVPageAddress::pageUrl(QString::fromLatin1(page)); }

}  // namespace

TRVWindowContoller::TRVWindowContoller(const QString &htmlUrl, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_htmlUrl(htmlUrl)
{
    TRV_ASSERT_MAIN_THREAD();
    // 4: the page's address (empty: the control page).
    if (m_htmlUrl.isEmpty())
        m_htmlUrl = TRVPageAddress::pageUrl(QStringLiteral("control"));
    // 1-2: the title, the page's own (the live settings are not "Meeting Control"); only the
    // close button in the title bar.
    setWindowTitle(headerTitle(m_htmlUrl, nullptr));
    setFixedWidth(kContentWidth);
    resize(kContentWidth, kDefaultHeight);
    // 3: the header.
    buildHeader();
    // 4-5: the web view (the bridge sets the user agent), the status observer.
    m_webView = new QWebView(this);
    // The window registers as a status observer so that onMeetingStatusChange can close it when
    // the meeting ends.
    TRVSDKHelper::sharedHelper().addSDKMeetingStatusObserver(this);
    // 6: the bridge.
    m_helper = std::make_unique<TRVControlHelper>(m_webView);
    // 7: check-in messages reach the control page only.
    if (samePage(m_htmlUrl, "control"))
        SingleInstance::sharedInstance().addObserver(m_helper.get(), [] {});
    layoutContent();
    // 8: the page.
    WebClientLoad::load(m_webView->page(), QUrl(m_htmlUrl));
    // 9: the notification of this page.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (samePage(m_htmlUrl, "voiceControl")) {
        // The voice-control page receives the notification's "object" map re-encoded as compact
        // JSON text, which is passed as the page function's argument.
        center.addObserver(QStringLiteral("NSNotification_RefushVoiceMeeting"), [this](const Notification &n) {
            const QJsonObject o = QJsonObject::fromVariantMap(n.userInfo.value(QStringLiteral("object")).toMap());
            m_helper->RefushVoiceMeeting(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        }, this);
    } else {
        center.addObserver(QStringLiteral("NSNotification_MeetingStatusChange"), [this](const Notification &n) {
            // Without a status the page hears 0.
            m_helper->MeetingStatusChange(n.userInfo.value(QStringLiteral("status"), 0).toInt());
        }, this);
    }
}

TRVWindowContoller::~TRVWindowContoller()
{
    // The page and its bridge go before the window's children.
    m_helper.reset();
}

QString TRVWindowContoller::headerTitle(const QString &htmlUrl, const TRVMessageMeeting *meeting)
{
    // Later steps win: first the base title, then the number suffix, then a page's own title. A
    // meeting of type 2 numbered 123 on the control page gives "MeetingControl    Meeting ID:
    // 123" (localised). The voiceControl page gives "Manage Participants" whatever the meeting.
    QString title = windowText("MeetingControl");
    if (meeting && meeting->MeetingType != 1)
        title = QStringLiteral("%1    %2:  %3").arg(title, windowText("Meeting ID"), meeting->MeetingNo());
    if (samePage(htmlUrl, "voiceControl"))
        title = windowText("Manage Participants");
    else if (samePage(htmlUrl, "create_live"))
        title = windowText("LN_Live_Setting");
    return title;
}

void TRVWindowContoller::buildHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("controlHeader"));
    m_header->setAutoFillBackground(true);
    QPalette p = m_header->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_header->setPalette(p);

    m_titleLabel = new KQLabel(m_header);
    QFont f = m_titleLabel->font();
    f.setPixelSize(15);
    m_titleLabel->setFont(f);
    QPalette lp = m_titleLabel->palette();
    lp.setColor(QPalette::WindowText, TRVColor::mainFontColor());
    m_titleLabel->setPalette(lp);
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    m_titleLabel->setText(headerTitle(m_htmlUrl, meeting.get()));
    m_titleLabel->adjustSize();

    // The button appears only when the number was appended, that is, for a meeting of a type other
    // than 1 on a page other than voiceControl or create_live. The window title never has the
    // number, because the constructor passes no meeting.
    if (m_titleLabel->text().contains(windowText("Meeting ID"))) {
        m_copyButton = new KQButton(m_header);
        m_copyButton->setObjectName(QStringLiteral("copyMeetingNumber"));
        m_copyButton->setTitle(QString());
        m_copyButton->setImage(TRVImages::imageNamed(QStringLiteral("fuzhi-A")));
        m_copyButton->setImagePosition(KQButton::ImageOnly);
        m_copyButton->setPointingHandCursor(true);
        m_copyButton->resize(20, 20);
        connect(m_copyButton, &QAbstractButton::clicked, this, [this] { copyMeetingNumAction(); });
    }
}

void TRVWindowContoller::layoutContent()
{
    // The header is pinned one point beyond the top and left edges.
    m_header->setGeometry(-1, -1, kContentWidth, kHeaderHeight);
    // Centres the label. For a label 200 wide and 20 high, labelX = (860 - 200) / 2 = 330 and
    // labelY = (54 - 20) / 2 = 17. The copy button then sits at x = 540, centred on the label's
    // height.
    const int labelX = (kContentWidth - m_titleLabel->width()) / 2;
    const int labelY = (kHeaderHeight - m_titleLabel->height()) / 2;
    m_titleLabel->move(labelX, labelY);
    if (m_copyButton)
        m_copyButton->move(labelX + m_titleLabel->width() + 10, labelY + (m_titleLabel->height() - m_copyButton->height()) / 2);
    if (m_webView)
        m_webView->setGeometry(0, height() - qMax(0, height() - kHeaderHeight), kContentWidth, qMax(0, height() - kHeaderHeight));
}

void TRVWindowContoller::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // layoutContent reads m_titleLabel, so a resize that arrives before buildHeader has run is
    // skipped.
    if (m_header)
        layoutContent();
}

QString TRVWindowContoller::titleText() const { return m_titleLabel->text(); }

void TRVWindowContoller::controlShow()
{
    show();
    raise();
    activateWindow();
}

void TRVWindowContoller::reloadWebView() { m_webView->reload(); }

void TRVWindowContoller::refreshLiveListHandler() { m_helper->refreshLiveListHandler(); }

void TRVWindowContoller::copyMeetingNumAction()
{
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    m_helper->copyMeetingNumber(meeting ? meeting->MeetingNo() : QString());
}

void TRVWindowContoller::onMeetingStatusChange(unsigned int status, unsigned int, unsigned int)
{
    // A close from here is neither spontaneous nor a user close, so only the close handler runs,
    // not the opener's hook.
    if (status == TRVSDKHelper::kStatusTimeTooShort || status == TRVSDKHelper::kStatusEnded) {
        TRVLogs::logLevelInfo(QStringLiteral("control window closed at meeting status %1").arg(status), TRVLogs::TagMeetingControl);
        close();
    }
}

void TRVWindowContoller::userClose()
{
    // A close() from code is not spontaneous, so this flag marks the close as the user's for the
    // length of the synchronous close call.
    m_userClosing = true;
    close();
    m_userClosing = false;
}

void TRVWindowContoller::closeEvent(QCloseEvent *event)
{
    event->accept();
    // A hook or handler that closes the window again returns here at once, so neither callback
    // runs twice.
    if (m_closing)
        return;
    m_closing = true;
    // The user's close (the title bar's button) tells the opener first; then, whichever way it
    // closed, the close handler. Copies: a hook may replace itself.
    if (event->spontaneous() || m_userClosing) {
        if (auto hook = m_controlClose)
            hook();
    }
    if (auto handler = m_closeHandler)
        handler();
    m_closing = false;
}
