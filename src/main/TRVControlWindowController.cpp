#include "main/TRVControlWindowController.h"

#include "core/TRVMessageMeeting.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVPageAddress.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"
#include "web/WebClientLoad.h"

#include <QCloseEvent>
#include <QWebFrame>
#include <QWebView>

TRVControlWindowController::TRVControlWindowController(QWidget *parent)
    : TRVCustomWindow(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    // No system title bar: the title strip below is the window's title, and the window moves by
    // its background (TRVCustomWindow).
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    const QString title = Bundle::mainBundle().localizedString(QStringLiteral("MeetingControl"));
    setWindowTitle(title);
    setFixedSize(kWidth, kHeight);

    m_titleView = new QWidget(this);
    m_titleView->setObjectName(QStringLiteral("titleView"));
    m_titleView->setGeometry(0, 0, kWidth, kTitleHeight);
    TRVView::setBackgroundColor(m_titleView, Qt::transparent);
    m_titleImageView = new QWidget(m_titleView);
    m_titleImageView->setObjectName(QStringLiteral("titleImageView"));
    m_titleImageView->setGeometry(0, 0, kWidth, kTitleHeight);
    TRVView::setBackgroundColor(m_titleImageView, Qt::black);
    // Mouse presses on the strip reach the window, which moves.
    m_titleImageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_titleLabel = new KQLabel(m_titleView);
    QFont f = m_titleLabel->font();
    f.setPixelSize(15);
    m_titleLabel->setFont(f);
    QPalette lp = m_titleLabel->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(lp);
    m_titleLabel->setText(title);
    m_titleLabel->adjustSize();
    m_titleLabel->move((kWidth - m_titleLabel->width()) / 2, (kTitleHeight - m_titleLabel->height()) / 2);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_closeBtn = new KQButton(m_titleView);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setTitle(QString());
    m_closeBtn->setImage(TRVImages::imageNamed(QStringLiteral("window_close")));
    m_closeBtn->setImagePosition(KQButton::ImageOnly);
    m_closeBtn->setPointingHandCursor(true);
    m_closeBtn->setGeometry(kWidth - 16 - 13, (kTitleHeight - 13) / 2, 13, 13);
    connect(m_closeBtn, &QAbstractButton::clicked, this, [this] { onCloseButtonClick(m_closeBtn); });

    // Status observer, the bridge on the web view, the control page, the messaging observer.
    m_webview = new QWebView(this);
    m_webview->setGeometry(0, kTitleHeight, kWidth, kHeight - kTitleHeight);
    TRVSDKHelper::sharedHelper().addSDKMeetingStatusObserver(this);
    m_helper = std::make_unique<TRVControlHelper>(m_webview);
    WebClientLoad::load(m_webview->page(), QUrl(TRVPageAddress::pageUrl(QStringLiteral("control"))));
    TRVIMManager::sharedManager().addMessageObserver(this, this);
}

TRVControlWindowController::~TRVControlWindowController()
{
    // The page and its bridge go before the window's children.
    m_helper.reset();
}

void TRVControlWindowController::controlShow()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_modalSession) {
        // Modality takes effect when the window is shown: hide first if it is already visible.
        if (isVisible())
            hide();
        setWindowModality(Qt::ApplicationModal);
        m_modalSession = true;
    }
    show();
    raise();
    activateWindow();
}

void TRVControlWindowController::endModalSession()
{
    if (!m_modalSession)
        return;
    m_modalSession = false;
    setWindowModality(Qt::NonModal);
}

void TRVControlWindowController::onCloseButtonClick(QObject *sender)
{
    if (sender)
        close();
}

void TRVControlWindowController::onMeetingStatusChange(unsigned int status, unsigned int, unsigned int)
{
    if (status == TRVSDKHelper::kStatusTimeTooShort || status == TRVSDKHelper::kStatusEnded) {
        TRVLogs::logLevelInfo(QStringLiteral("modal control window closed at meeting status %1").arg(status),
                              TRVLogs::TagMeetingControl);
        close();
    }
}

void TRVControlWindowController::onIMMessageReceive(const TRVMessageMeeting &message)
{
    // The Id read as an integer (text that is no number reads as 0, as the design reads it).
    if (message.Action == kReloadAction && message.Id.trimmed().toLongLong() != qint64(TRVSDKHelper::fetchMyselfID()))
        m_webview->reload();
}

void TRVControlWindowController::closeEvent(QCloseEvent *event)
{
    event->accept();
    TRVCustomWindow::closeEvent(event);
}

void TRVControlWindowController::hideEvent(QHideEvent *event)
{
    // Once hidden (Qt has let go of the window as a modal one): a later show is not modal unless
    // controlShow starts a new session. Changing the modality while still shown would leave the
    // window in Qt's list of modal windows.
    TRVCustomWindow::hideEvent(event);
    endModalSession();
}
