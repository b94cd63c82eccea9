/*
 * Builds the start page as a widget that imitates a view-controller life cycle. The constructor
 * sizes it to 350 × 490 and calls `viewDidLoad`, which creates a background, a logo and three
 * buttons, each of which presents a new page over this one. Show and hide events enable and
 * disable the two large buttons and check for a stored sign-in error. A notification observer
 * turns launch links into the join or sign-in page. `m_isLinking` limits this to one link until
 * the next appearance resets it. Unless automatic sign-in applies, loading also requests the
 * service configuration and stores two of its values in the login manager.
 */
#include "login/TRVStartViewController.h"

#include "core/HostStorage.h"
#include "core/RequestModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtilHttp.h"
#include "login/TRVAlterViewController.h"
#include "login/TRVLoginPages.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>
#include <QResizeEvent>

namespace {
// Name of the notification this page observes for launch links. The log tag is built from it.
const char kStartOpenUrlNotification[] = "openUrlNotification";
const char kConfigPath[] = "config/getConfig";

// Makes a 124 × 42 rounded button whose caption is a child label, not the button's own title. The
// title stays empty, so the button draws no text of its own.
TRVAnswerButton *bigButton(QWidget *parent, const QString &titleKey, const QColor &titleColor)
{
    auto *b = new TRVAnswerButton(parent);
    for (auto set : {&TRVAnswerButton::setCornerNormalRadius, &TRVAnswerButton::setCornerHoverRadius,
                     &TRVAnswerButton::setCornerHighlightRadius, &TRVAnswerButton::setCornerSelectedRadius})
        (b->*set)(21);
    b->setCommonRadius(21);
    b->setCanSelected(false);
    b->setTitle(QString());
    auto *label = new QLabel(TRVLocalized(titleKey), b);
    label->setObjectName(QStringLiteral("title"));
    label->setFont(TRVFont::systemFontOfSize(18));
    // The button's style sheet would recolour a palette-coloured child: say it in the sheet.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(titleColor.name()));
    label->setAlignment(Qt::AlignCenter);
    // Clicks pass through the label, so they still reach the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres a 25 px tall label in the 42 px button: (42 − 25) / 2 = 8 from the top, across the
    // full 124 px width.
    label->setGeometry(0, (42 - 25) / 2, 124, 25);
    return b;
}
}  // namespace

TRVStartViewController::TRVStartViewController(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    // Gives the initial size that `viewDidLoad`'s layout pass uses before any real resize arrives.
    resize(350, 490);
    viewDidLoad();
}

TRVStartViewController::~TRVStartViewController() = default;

void TRVStartViewController::viewDidLoad()
{
    m_background = new TRVImageView(this);
    m_background->setImageScaling(TRVImageScaling::AxesIndependently);
    m_background->setImage(TRVImages::imageNamed(QStringLiteral("start_img")));

    m_logo = new TRVImageView(this);
    m_logo->setImage(TRVImages::imageNamed(TRVLocalized(QStringLiteral("Start_logo_img"))));

    m_joinMeetingBtn = bigButton(this, QStringLiteral("LN_Join_meeting_39867"), TRVColor::mainFontColor());
    m_joinMeetingBtn->setObjectName(QStringLiteral("joinMeetingBtn"));
    m_joinMeetingBtn->setBackgroundNormalColor(Qt::white);
    m_joinMeetingBtn->setBackgroundHoverColor(Qt::white);
    m_joinMeetingBtn->setBackgroundHighlightColor(Qt::white);
    m_joinMeetingBtn->setBackgroundSelectedColor(Qt::white);
    m_joinMeetingBtn->setHighlightColor(TRVColor::mainFontColor());
    m_joinMeetingBtn->setTitle(QString());
    // The click hands the button over as the sender. The action ignores it and presents a fresh
    // join page each time.
    m_joinMeetingBtn->_addTarget(this, [this] { joinMeetingAction(m_joinMeetingBtn); });

    m_loginMeetingBtn = bigButton(this, QStringLiteral("Login"), Qt::white);
    m_loginMeetingBtn->setObjectName(QStringLiteral("loginMeetingBtn"));
    const QPixmap loginImage = TRVImages::imageNamed(QStringLiteral("start_login_bgm"));
    m_loginMeetingBtn->setNormalImage(loginImage);
    m_loginMeetingBtn->setHoverImage(loginImage);
    m_loginMeetingBtn->setHighlightImage(loginImage);
    m_loginMeetingBtn->setSelectedImage(loginImage);
    m_loginMeetingBtn->setButtonState(TRVAnswerButtonStateHover);
    m_loginMeetingBtn->setButtonState(TRVAnswerButtonStateNormal);
    m_loginMeetingBtn->_addTarget(this, [this] { loginMeetingAction(m_loginMeetingBtn); });

    m_settingBtn = new TRVAnswerButton(this);
    m_settingBtn->setObjectName(QStringLiteral("settingBtn"));
    const QPixmap gear = TRVImages::imageNamed(QStringLiteral("start_setting"));
    m_settingBtn->setNormalImage(gear);
    m_settingBtn->setHoverImage(gear);
    m_settingBtn->setSelectedImage(gear);
    m_settingBtn->setCanSelected(false);
    m_settingBtn->setTitle(QString());
    m_settingBtn->setButtonState(TRVAnswerButtonStateHover);
    m_settingBtn->setButtonState(TRVAnswerButtonStateNormal);
    m_settingBtn->_addTarget(this, [this] { settingAction(m_settingBtn); });

    // Lays the children out for the current size; the null event keeps it from calling the base
    // handler.
    resizeEvent(nullptr);

    // With automatic sign-in, loading opens the sign-in page and returns early. It skips the
    // configuration request, and link observation starts only at the first appearance (tag "2").
    if (HostStorage::isAutoLogin()) {
        m_loadedWithAutoLogin = true;
        loginMeetingAction();
        return;
    }
    getIMcomfig();
    observeLinks("1");
}

void TRVStartViewController::resizeEvent(QResizeEvent *e)
{
    if (e)
        QWidget::resizeEvent(e);
    const int w = width(), h = height();
    // The background is stretched on both axes and starts one pixel above the top edge, with one
    // extra pixel of height to match.
    m_background->setGeometry(0, -1, w, h + 1);
    // Fits the logo into the page's width and 32 px of height, keeping its aspect ratio. For
    // example, a 400 × 100 image on a 350 px page becomes 128 × 32 at x = (350 − 128) / 2 = 111.
    // Without an image it reserves 120 × 32.
    const QSize logo = m_logo->image().isNull() ? QSize(120, 32) : m_logo->image().size().scaled(QSize(w, 32), Qt::KeepAspectRatio);
    m_logo->setGeometry((w - logo.width()) / 2, 104, logo.width(), 32);
    // At 350 × 490 both large buttons sit at y = 490 − 164 = 326, join at x 24 and sign-in at x
    // 350 − 148 = 202.
    m_joinMeetingBtn->setGeometry(24, h - 122 - 42, 124, 42);
    m_loginMeetingBtn->setGeometry(w - 24 - 124, h - 122 - 42, 124, 42);
    m_settingBtn->setGeometry(w - 12 - 20, 10, 20, 20);
}

void TRVStartViewController::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    viewWillAppear();
    viewDidAppear();
}

void TRVStartViewController::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    viewDidDisappear();
}

void TRVStartViewController::viewWillAppear()
{
    m_joinMeetingBtn->setEnabled(true);
    m_loginMeetingBtn->setEnabled(true);
}

void TRVStartViewController::viewDidAppear()
{
    // Each appearance reopens the gate, so one more launch link can be acted on.
    m_isLinking = false;
    observeLinks("2");
    const QString error = HostStorage::fetchLoginError();
    if (!error.isEmpty()) {
        auto *dialog = new TRVAlterViewController;
        dialog->setGeometry(rect());
        TRVPresentation::presentViewController(this, dialog, TRVPresentAnimator::create());
        // The text is set after presenting, and the stored error is removed right after, so it is
        // shown only once.
        dialog->titleTextField()->setText(error);
        HostStorage::RemoveLoginError();
    }
}

void TRVStartViewController::viewDidDisappear()
{
    // Disabled while hidden, so a click cannot present a page on a page that is not visible;
    // `viewWillAppear` enables them again.
    m_joinMeetingBtn->setEnabled(false);
    m_loginMeetingBtn->setEnabled(false);
}

void TRVStartViewController::observeLinks(const char *where)
{
    // The first call registers the observer. A later call, including the one at each appearance,
    // does nothing, so the log tag records where observation began.
    if (m_linkObserver)
        return;  // one observation for the page's whole life
    const QString tag = QStringLiteral("openUrlNotification--") + QLatin1String(where);
    m_linkObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kStartOpenUrlNotification),
        [this, tag](const Notification &) {
            TRVLogs::logLevelInfo(tag, TRVLogs::TagPage);
            if (m_isLinking)
                return;
            m_isLinking = true;
            // A link opens the sign-in page only when this page loaded with automatic sign-in and
            // a session exists. Otherwise it opens the join page.
            if (m_loadedWithAutoLogin && HostStorage::hasLogined())
                loginMeetingAction();
            else
                joinMeetingAction();
        },
        this);
}

void TRVStartViewController::present(QWidget *page)
{
    // A factory that returns null leaves the page as it is.
    if (!page)
        return;
    TRVView::setBackgroundColor(page, Qt::white);
    page->setGeometry(rect());
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
}

void TRVStartViewController::joinMeetingAction(QObject *) { present(TRVLoginPages::newJoinStartViewController()); }

void TRVStartViewController::loginMeetingAction(QObject *) { present(TRVLoginPages::newPwdLoginController()); }

void TRVStartViewController::settingAction(QObject *) { present(TRVLoginPages::newSettingViewCtroller({})); }

void TRVStartViewController::getIMcomfig()
{
    TRVUtilHttp::postInfo(
        QVariantMap(), QString::fromLatin1(kConfigPath),
        [](const std::shared_ptr<TRVHttpTask> &, const QVariant &replyValue) {
            const QVariantMap reply = replyValue.toMap();
            // Nothing changes unless the reply counts as a success and carries "Data". A key
            // missing from "Data" leaves that setting as it was.
            if (!RequestModel::isSuccess(replyValue) || !reply.contains(QStringLiteral("Data")))
                return;
            const QVariantMap data = reply.value(QStringLiteral("Data")).toMap();
            TRVLoginManager &m = TRVLoginManager::sharedManager();
            if (data.contains(QStringLiteral("WebIM")))
                m.setWebIM(data.value(QStringLiteral("WebIM")).toString());
            if (data.contains(QStringLiteral("EnableReportIp")))
                m.setEnableReportIp(data.value(QStringLiteral("EnableReportIp")).toBool());
        },
        [](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) {
            // A failed request is only logged, with the error code; the settings stay as they
            // were.
            TRVLogs::logLevelError(QStringLiteral("config/getConfig failed: %1").arg(error.code), TRVLogs::TagHttpRequest);
        });
}
