#include "main/TRVMainPopovers.h"

#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/RequestModel.h"
#include "core/StringValidate.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVMainViewController.h"
#include "main/TRVPageKit.h"
#include "main/TRVMenuControllers.h"
#include "main/TRVPageAddress.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVNetworkDetectionWindowController.h"
#include "settings/TRVUpdateFlow.h"
#include "uikit/CTToast.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVNibViews.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVPullButton.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

const QPoint TRVMainPopovers::kAccountPoint(46, 48);
const QPoint TRVMainPopovers::kSettingsPoint(58, 70);

namespace {

QString setting(const char *key, const QString &fallback = QString())
{
    const QString v = Bundle::mainBundle().infoValue(QLatin1String(key)).toString();
    return v.isEmpty() ? fallback : v;
}

/// Deletes `dir`'s contents and itself without following a symbolic link anywhere (a link is
/// removed as an entry, never entered).
void removeTreeNoFollow(const QString &dir)
{
    QDir d(dir);
    const QFileInfoList entries = d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink() || !e.isDir())
            QFile::remove(e.filePath());
        else
            removeTreeNoFollow(e.filePath());
    }
    d.rmdir(dir);
}

/// A press outside a popover closes it and, as on the platform the design comes from, the click
/// still reaches what it was aimed at in the same window: the window system's popup eats that
/// press, so the click is sent again to the window under the pointer once the popover has gone
/// (the gear's first click with the account menu open was lost). A press on the popover's own
/// button only closes it (that button toggles its popover).
class PopoverPassThrough : public QObject
{
public:
    PopoverPassThrough(QWidget *popover, QWidget *ownButton) : QObject(popover), m_popover(popover), m_ownButton(ownButton)
    {
        popover->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_popover || event->type() != QEvent::MouseButtonPress)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint global = me->globalPos();
        if (m_popover->rect().contains(m_popover->mapFromGlobal(global)))
            return false;
        QWidget *under = QApplication::widgetAt(global);
        QWidget *owner = m_popover->parentWidget() ? m_popover->parentWidget()->window() : nullptr;
        const bool ownButton = m_ownButton && under && (under == m_ownButton || m_ownButton->isAncestorOf(under));
        if (!under || ownButton || under->window() != owner || !owner->windowHandle())
            return false;
        QWindow *target = owner->windowHandle();
        const QPoint local = target->mapFromGlobal(global);
        // The widget under the pointer learns that the pointer is over it first (a button of the
        // kit acts on a release only after the pointer entered it), then gets the whole click: the
        // real release may already have been handled while the popover closed (a quick click),
        // and one that comes later finds no pressed button and does nothing.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, local, local, global, Qt::NoButton,
                                                             Qt::NoButton, me->modifiers()));
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, local, local, global, me->button(),
                                                             me->buttons(), me->modifiers()));
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global, me->button(),
                                                             Qt::NoButton, me->modifiers()));
        return false;  // the popup's own handling closes it
    }

private:
    QWidget *m_popover;
    QPointer<QWidget> m_ownButton;
};

}  // namespace

TRVMainPopovers::TRVMainPopovers(TRVMainViewController *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

TRVMainPopovers::~TRVMainPopovers()
{
    // The owner is being destroyed (this object is its child): the menu's going must not reach
    // back into it.
    if (m_popover)
        m_popover->disconnect(this);
    delete m_popover.data();
    delete m_alertVc.data();
}

QWidget *TRVMainPopovers::makePopover(QWidget *content, QWidget *sender, const QPoint &at)
{
    auto *popover = new QWidget(sender ? sender->window() : m_owner, Qt::Popup | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setObjectName(QStringLiteral("myPopover"));
    // The kit's panel: white, a light grey edge with rounded corners.
    popover->setStyleSheet(QStringLiteral("#myPopover{background:white;border:1px solid #dcdfe6;border-radius:6px;}"));
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(6, 6, 6, 6);
    content->setParent(popover);
    layout->addWidget(content);
    popover->adjustSize();
    popover->move(popoverPosition(popover->size(), sender, at));
    new PopoverPassThrough(popover, sender);
    popover->show();
    return popover;
}

QPoint TRVMainPopovers::popoverPosition(const QSize &size, QWidget *sender, const QPoint &at) const
{
    QWidget *window = sender ? sender->window() : m_owner->window();
    if (!sender)
        return window->mapToGlobal(at);
    // Right under its button, right edges aligned, inside the window.
    const QRect button(sender->mapTo(window, QPoint(0, 0)), sender->size());
    QPoint p(button.right() + 1 - size.width(), button.bottom() + 1 + kPopoverGap);
    p.setX(qBound(0, p.x(), qMax(0, window->width() - size.width())));
    return window->mapToGlobal(p);
}

void TRVMainPopovers::hideSettingView()
{
    if (QWidget *v = m_owner->settingView())
        v->hide();
}

void TRVMainPopovers::closePopover()
{
    if (m_popover && m_popover->isVisible())
        m_popover->close();
}

void TRVMainPopovers::keyDown(const QPoint &globalPos)
{
    QWidget *target = m_owner;
    const QRect targetRect(target->mapToGlobal(QPoint(0, 0)), target->size());
    QWidget *setting = m_owner->settingView();
    const bool inSetting = setting && setting->isVisible()
                           && QRect(setting->mapToGlobal(QPoint(0, 0)), setting->size()).contains(globalPos);
    const bool inPopover = m_popover && m_popover->isVisible() && m_popover->geometry().contains(globalPos);
    if (targetRect.contains(globalPos) && !inSetting && !inPopover) {
        hideSettingView();
        closePopover();
    }
}

void TRVMainPopovers::onIconClick(QWidget *sender)
{
    TRVLogs::logLevelInfo(QStringLiteral("onIconClick:"), TRVLogs::TagPage);
    if (m_isAltering)
        return;
    if (m_popover && m_popover->isVisible()) {
        closePopover();
        return;
    }
    auto *account = new TRVAccountInfoController;
    account->setUserInfo(TRVLoginManager::sharedManager().userInfo());
    m_accountVc = account;
    m_popover = makePopover(account, sender, kAccountPoint);
    // The account button's arrow points down again whenever the menu goes, however it went (a
    // click outside or on the button itself closes it without a choice).
    QPointer<TRVMainViewController> owner(m_owner);
    connect(m_popover, &QObject::destroyed, this, [owner] {
        if (owner && owner->iconView())
            owner->iconView()->pullButton()->setButtonState(TRVAnswerButtonStateNormal);
    });
    auto guard = std::make_shared<bool>(false);  // one flag per popover instance
    QPointer<TRVMainPopovers> self(this);
    account->click = [self, guard](unsigned choice) {
        if (!self)
            return;
        self->closePopover();
        auto &nb = TRVMainNeighbours::shared();
        switch (choice) {
        case 3: {
            const auto user = TRVLoginManager::sharedManager().userInfo();
            if (!user || !user->IsPersonal || *guard)
                return;
            nb.onChangeNameClick();
            *guard = true;
            break;
        }
        case 2:
            if (TRVPullButton *b = self->m_owner->iconView())
                b->pullButton()->setButtonState(TRVAnswerButtonStateNormal);
            break;
        case 0:
        case 1:
            if (*guard)
                return;
            if (choice == 1)
                nb.onRestPwdClick();
            else
                TRVAccountActions::onLogoutClick(self->m_owner);
            *guard = true;
            break;
        default:
            TRVLogs::logLevelInfo(QStringLiteral("account menu: unknown choice %1 ignored").arg(choice), TRVLogs::TagPage);
            return;
        }
        Scheduler::instance().after(kAccountGuardMs, self.data(), [guard] { *guard = false; });
    };
}

void TRVMainPopovers::onSettingClick(QWidget *sender)
{
    TRVLogs::logLevelInfo(QStringLiteral("onSettingClick:"), TRVLogs::TagPage);
    if (m_isAltering)
        return;
    m_owner->getOption();
    if (m_popover && m_popover->isVisible()) {
        closePopover();
        return;
    }
    auto *menu = new TRVSettingTabViewController;
    m_settingVc = menu;
    m_popover = makePopover(menu, sender, kAccountPoint);
    menu->updateImage()->setVisible(m_owner->updateFlow()->hasNewVersion());
    QPointer<TRVMainPopovers> self(this);
    menu->onClick = [self](int index, QPushButton *button) {
        if (!self || self->m_isAltering)
            return;
        self->m_isAltering = true;
        Scheduler::instance().after(kSettingsGuardMs, self.data(), [self] { self->m_isAltering = false; });
        switch (index) {
        case 0: self->onMeetingSetting(button); break;
        case 1: self->onUpdate(button); break;
        case 2: self->onAboutUs(button); break;
        case 3: self->onFAQAction(button); break;
        case 4: self->onOption(button); break;
        case 5: self->onPremeeting(button); break;
        case 6: self->onDetection(button); break;
        default: break;
        }
    };
}

void TRVMainPopovers::onMeetingSetting(QPushButton *)
{
    VexoSDK &sdk = TRVSDKHelper::sharedHelper().sdk();
    VexoSDKSettingService *settings = sdk.getSettingService();
    VexoSDKGeneralSetting *general = settings->getGeneralSetting();
    // The components the menu's settings window hides (0, 1, 8; 5 without virtual backgrounds).
    general->hideSettingComponent(0, true);
    general->hideSettingComponent(9, false);
    general->hideSettingComponent(1, true);
    general->hideSettingComponent(8, true);
    general->hideSettingComponent(7, false);
    general->hideSettingComponent(5, !settings->getVirtualBGSetting()->isSupportVirtualBG());
    clearVirtualBackground();
    sdk.getMeetingService()->getMeetingUIController()->showMeetingComponent(7, nullptr, true, true, QRect());
    const QString feedback = setting("SDK_FEEDBACK_URL");
    if (!feedback.isEmpty())
        general->setCustomFeedbackURL(feedback);
    hideSettingView();
    closePopover();
}

void TRVMainPopovers::onUpdate(QWidget *button)
{
    hideSettingView();
    closePopover();
    // On the main thread: the check's own network I/O is asynchronous.
    m_owner->updateFlow()->onUpdate(button);
}

void TRVMainPopovers::onAboutUs(QPushButton *)
{
    hideSettingView();
    closePopover();
    // The About view as the action view of an alert titled "AboutUs", presented over the main view.
    QWidget *about = TRVNibViews::fetchNibView(QStringLiteral("TRVAboutUs"));  // registered at start-up
    if (!about)
        about = new QLabel(qtTrId("AboutUs"));
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(qtTrId("AboutUs"), QString());
    alert->setObjectName(QStringLiteral("aboutUsAlert"));
    alert->addActionView(about);
    TRVPresentation::presentViewController(m_owner, alert, TRVPresentAnimator::create());
}

void TRVMainPopovers::onFAQAction(QPushButton *)
{
    hideSettingView();
    closePopover();
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    const QString base = config ? config->app : TRVPageAddress::pageBase();
    TRVTask::taskOpen(QStringLiteral("%1/%2").arg(base, QStringLiteral("notes/question.html")));
}

void TRVMainPopovers::onOption(QPushButton *)
{
    hideSettingView();
    closePopover();
    if (m_alertVc)
        return;
    TRVPageModule &pages = TRVPageModule::shared();
    if (!pages.isReady()) {
        // Asked before the pages module is there: shown once it is (a second ask meanwhile finds
        // the alert up and does nothing); a module that failed says so.
        pages.whenReady(this, [this] { onOption(); },
                        [](const QString &) { CTToast::toast(qtTrId("The pages could not be loaded. Please reinstall the application.")); });
        return;
    }
    auto *container = new QWidget;
    container->setFixedSize(402, 240);
    // The feedback page has a cookie jar of its own (cleared): clearing it never signs the other
    // pages out.
    m_feedbackPage = pages.factory()->makeFeedbackPage(container, QRect(0, 10, 402, 230),
                                                       TRVPageAddress::pageUrl(QStringLiteral("feedback")));
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(qtTrId("Feedback"), QString());
    alert->setObjectName(QStringLiteral("feedbackAlert"));
    alert->addActionView(container);
    QPointer<TRVMainPopovers> self(this);
    alert->onPressClose([self](QObject *) {
        if (self)
            self->m_alertVc = nullptr;
    });
    m_alertVc = alert;
    TRVPresentation::presentViewController(m_owner, alert, TRVPresentAnimator::create());
}

void TRVMainPopovers::cleanCacheAndCookie()
{
    if (m_feedbackPage && TRVPageModule::shared().isReady())
        TRVPageModule::shared().factory()->clearFeedbackCookies(m_feedbackPage);
}

void TRVMainPopovers::closeFeedBack_Notification()
{
    if (!m_alertVc)
        return;
    TRVBaseAlertController *alert = m_alertVc;
    m_alertVc = nullptr;
    // Faded out, then deleted: the page's own call is still on the stack.
    TRVPresentation::dismissViewController(m_owner, alert);
}

void TRVMainPopovers::onPremeeting(QPushButton *)
{
    closePopover();
    TRVMainNeighbours::shared().showPremeetingSettings();
}

void TRVMainPopovers::onDetection(QPushButton *)
{
    hideSettingView();
    closePopover();
    TRVNetworkDetectionWindowController::open();
}

void TRVMainPopovers::clearVirtualBackground(const QString &appSupport)
{
    const QString base = appSupport.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : appSupport;
    const QFileInfo baseInfo(base);
    if (!baseInfo.isDir())
        return;
    const QString canonicalBase = baseInfo.canonicalFilePath();
    const QString names[] = {setting("SDK_DATA_FOLDER_HANS", QStringLiteral("泰沃会议")),
                             setting("SDK_DATA_FOLDER_HANT", QStringLiteral("泰沃會議")), QStringLiteral("NaRel")};
    for (const QString &name : names) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = QDir(base).filePath(name + QStringLiteral("/data/VirtualBkgnd_Custom"));
        // Neither the folder nor any folder on the way to it may be a link.
        bool linked = false;
        for (const QString &step : {QString(), QStringLiteral("/data"), QStringLiteral("/data/VirtualBkgnd_Custom")}) {
            const QFileInfo fi(QDir(base).filePath(name) + step);
            if (fi.isSymLink())
                linked = true;
        }
        const QFileInfo target(path);
        if (linked || !target.isDir() || !target.canonicalFilePath().startsWith(canonicalBase + QLatin1Char('/')))
            continue;
        removeTreeNoFollow(path);
    }
}

void TRVMainPopovers::onLiveStreamStatusChange(int status)
{
    if (m_liveBlock)
        m_liveBlock(status);
}

void TRVMainPopovers::stopLive()
{
    TRVSDKHelper::sharedHelper().sdk().getMeetingService()->getLiveStreamHelper()->stopLiveStream();
}

void TRVMainPopovers::startLive()
{
    const QString url = setting("LIVE_TEST_STREAM_URL"), key = setting("LIVE_TEST_STREAM_KEY"),
                  page = setting("LIVE_TEST_BROADCAST_URL");
    if (url.isEmpty() || key.isEmpty()) {
        TRVLogs::logLevelInfo(QStringLiteral("startLive: no test stream configured"), TRVLogs::TagPage);
        return;
    }
    // The SDK bridge takes the live-stream helper's delegate role and hands each status to its
    // live-stream list, where the main view relays it to the live block.
    TRVSDKHelper &bridge = TRVSDKHelper::sharedHelper();
    VexoSDKLiveStreamHelper *live = bridge.sdk().getMeetingService()->getLiveStreamHelper();
    live->setDelegate(&bridge);
    const VexoSDKError rc = live->startLiveStreamByURL(url, key, page);
    if (rc != VexoSDKError_Success)
        TRVLogs::logLevelInfo(QStringLiteral("startLive: the SDK refused (%1)").arg(int(rc)), TRVLogs::TagPage);
}

void TRVMainPopovers::fechAudioInfo()
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    const QVariantMap params{{QStringLiteral("Token"), user ? user->Token() : QString()},
                             {QStringLiteral("MuteAudio"), TRVSDKHelper::sharedHelper().ownMuteMicJoin() ? QStringLiteral("true") : QStringLiteral("false")}};
    QPointer<TRVMainPopovers> self(this);
    TRVUtil::postInfo(
        params, QStringLiteral("user/setOption"),
        [self](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            if (!self)
                return;
            const RequestModel m = RequestModel::fromReply(reply);
            if (m.Code != 0)
                return;
            const QVariant v = m.Data.toMap().value(QStringLiteral("MuteAudio"));
            const bool on = v.userType() == QMetaType::QString ? v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1") : v.toBool();
            TRVSDKHelper::sharedHelper().setOwnMuteMicJoin(on);
        },
        [](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) {});
}
