#include "main/TRVMainViewController.h"
#include "messaging/TRVIMOffView.h"

#include "core/HostStorage.h"
#include "core/RequestModel.h"
#include "core/TRVLoginManager.h"
#include "core/StringValidate.h"
#include "core/TRVMeetingService.h"
#include "core/TRVProxy.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "login/TRVCustomHub.h"
#include "main/TRVMainPopovers.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVSettingTabViewController.h"
#include "settings/TRVUpdateFlow.h"
#include "uikit/TRVAfterPaint.h"
#include "uikit/CTToast.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPullButton.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const char *const kTabKeys[4] = {"Meet", "AddressBook", "ScheduleMeeting", "File"};
const int kQualityComponents[6] = {2, 2, 3, 3, 1, 1};

void observe(QObject *context, const char *name, std::function<void(const Notification &)> fn)
{
    NotificationCenter::defaultCenter().addObserver(QLatin1String(name), std::move(fn), context);
}

QPushButton *barButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // Focus comes from the keyboard only: a click leaves no focus ground on the bar's button.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

TRVMainViewController::TRVMainViewController(QWidget *parent)
    : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setFocusPolicy(Qt::ClickFocus);
    _initSubviews();
    // The mouse-down monitor: every left or right press in the application, let through.
    qApp->installEventFilter(this);
    viewDidLoad();
    setUpMessaging();
}

TRVMainViewController::~TRVMainViewController()
{
    TRVLogs::logLevelInfo(QStringLiteral("~TRVMainViewController"), TRVLogs::TagPage);
    qApp->removeEventFilter(this);
    stopMeetingQuality();
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_ringVC)
        m_ringVC->setDelegate(nullptr, nullptr);
    // The top-level windows this view made for itself go with it (they have no parent). One in a
    // modal run is stopped and deleted once its run has returned to its caller.
    const QList<QWidget *> own{m_endMeetingWin.data(), m_zhuanxieWin.data(),    m_riskWindow.data(),
                               m_joinPasswordWin.data(), m_changeNameWin.data(), m_premeetingWin.data(),
                               m_bindingRecordWin.data()};
    for (QWidget *w : own) {
        if (!w)
            continue;
        auto *kq = qobject_cast<KQWindow *>(w);
        if (kq && kq->isInModalSession()) {
            kq->stopModal();
            kq->deleteLater();
        } else {
            delete w;
        }
    }
}

// ---------------------------------------------------------------- set-up

void TRVMainViewController::_initSubviews()
{
    setObjectName(QStringLiteral("TRVMainViewController"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top bar: loading indicator, tabs, management, messaging indicator, settings, account.
    m_navigationView = new QWidget(this);
    m_navigationView->setObjectName(QStringLiteral("navigationView"));
    m_navigationView->setFixedHeight(56);
    m_navigationView->setAutoFillBackground(true);
    // The keyboard focus shows: a focused button of the bar gets a light blue ground.
    m_navigationView->setStyleSheet(QStringLiteral("#navigationView{background:white;border-bottom:1px solid #e6e8eb;}"
                                                   "#navigationView QPushButton:focus{background:#dce8fd;border-radius:4px;}"));
    auto *bar = new QHBoxLayout(m_navigationView);
    bar->setContentsMargins(19, 0, 20, 0);
    // The loading image: the animated "loading_min" (12 x 12).
    m_loadImg = new QLabel(m_navigationView);
    m_loadImg->setObjectName(QStringLiteral("loading_min"));
    m_loadImg->setFixedSize(12, 12);
    auto *spinner = new QMovie(QStringLiteral(":/images/loading_min.gif"), QByteArray("gif"), m_loadImg);
    spinner->setScaledSize(QSize(12, 12));
    m_loadImg->setMovie(spinner);
    spinner->start();
    bar->addWidget(m_loadImg);
    m_loading = new QLabel(qtTrId("TR_Loading..."), m_navigationView);
    m_loading->setStyleSheet(QStringLiteral("color:#035BED;font-size:12px;"));
    bar->addWidget(m_loading);
    // Hidden, the two keep their place: the tabs after them stay where they are.
    for (QWidget *w : {static_cast<QWidget *>(m_loadImg), static_cast<QWidget *>(m_loading)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
    }
    bar->addSpacing(16);
    // The tabs: the kit's tab bar with its tab buttons. In this white top bar the tabs stand on
    // the bar's ground; the selected tab's title is blue and bold over a blue mark.
    m_tabbarView = new TRVTabbarView(m_navigationView);
    m_tabbarView->setObjectName(QStringLiteral("tabbarView"));
    TRVView::setBackgroundColor(m_tabbarView, Qt::transparent);
    auto *tabRow = new QHBoxLayout(m_tabbarView);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(bar->spacing());
    QList<TRVAnswerButton *> tabButtons;
    for (int i = 0; i < 4; ++i) {
        auto *tab = new TRVTabbarButton(m_tabbarView);
        tab->setObjectName(QString::fromLatin1(kTabKeys[i]));
        tab->setFont(TRVFont::systemFontOfSize(14));
        tab->setNormalColor(TRVColor::colorWithHex(0x555555));
        tab->setSelectedColor(TRVColor::mainThemeColor());
        tab->setSelectedLook(true, TRVColor::mainThemeColor(), 2);
        tab->setCheckable(true);  // read out as a toggle; its checked flag follows the selection
        tab->setTitle(qtTrId(kTabKeys[i]));
        tab->setCursor(Qt::PointingHandCursor);
        // Focus comes from the keyboard only: a click leaves no focus ground on the tab.
        tab->setFocusPolicy(Qt::TabFocus);
        m_tabs[size_t(i)] = tab;
        tabButtons << tab;
        tabRow->addWidget(tab);
    }
    // Target view, delegate, buttons; the pages follow when the pages module is ready, and until
    // then the first tab is current (clicks move the selection, the pages start at it).
    bar->addWidget(m_tabbarView);
    bar->addStretch(1);
    // The meeting-information button (a round "i"): shown while a meeting runs; its popover
    // shows the running meeting's topic, number and password.
    m_meetingInfoButton = barButton(QStringLiteral("i"), m_navigationView);
    m_meetingInfoButton->setObjectName(QStringLiteral("meetingInfoButton"));
    m_meetingInfoButton->setFixedSize(22, 22);
    m_meetingInfoButton->setStyleSheet(QStringLiteral("QPushButton{border:1.5px solid #555555;border-radius:11px;color:#555555;"
                                                      "font-size:13px;font-weight:bold;font-family:serif;padding:0;}"
                                                      "QPushButton:hover{border-color:#035BED;color:#035BED;}"));
    m_meetingInfoButton->setToolTip(qtTrId("Meeting information"));
    m_meetingInfoButton->setAccessibleName(qtTrId("Meeting information"));
    m_meetingInfoButton->hide();
    connect(m_meetingInfoButton, &QPushButton::clicked, this, [this] { onMeetingInfoButtonClicked(m_meetingInfoButton); });
    bar->addWidget(m_meetingInfoButton);
    m_imOffBtn = barButton(QStringLiteral("!"), m_navigationView);
    m_imOffBtn->setObjectName(QStringLiteral("imOffBtn"));
    m_imOffBtn->setFixedSize(22, 22);
    m_imOffBtn->setStyleSheet(QStringLiteral("background:#f04134;color:white;border-radius:11px;"));
    m_imOffBtn->hide();
    m_imOffBtn->installEventFilter(this);
    bar->addWidget(m_imOffBtn);
    // The management button: an empty title and the image "guanlihoutai".
    m_manageButton = barButton(QString(), m_navigationView);
    m_manageButton->setObjectName(QStringLiteral("guanlihoutai"));
    m_manageButton->setFixedSize(22, 22);
    m_manageButton->setIcon(QIcon(TRVImages::imageNamed(QStringLiteral("guanlihoutai"))));
    m_manageButton->setIconSize(QSize(22, 22));
    m_manageButton->setStyleSheet(QStringLiteral("QPushButton{border:0;padding:0;}"));
    connect(m_manageButton, &QPushButton::clicked, this, [this] { onBackgroundHandler(); });
    bar->addWidget(m_manageButton);
    // The settings button is a gear; its title is the tooltip and the name read out.
    m_settingButton = barButton(QString(), m_navigationView);
    m_settingButton->setObjectName(QStringLiteral("settingButton"));
    m_settingButton->setIcon(QIcon(TRVImages::imageNamed(QStringLiteral("public_setting_normal"))));
    m_settingButton->setIconSize(QSize(20, 20));
    m_settingButton->setFixedSize(32, 32);
    m_settingButton->setToolTip(qtTrId("Setting"));
    m_settingButton->setAccessibleName(qtTrId("Setting"));
    bar->addWidget(m_settingButton);
    m_iconView = new TRVPullButton(m_navigationView);
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView->pullButton()->setFont(TRVFont::systemFontOfSize(14));
    m_iconView->pullButton()->setNormalColor(TRVColor::colorWithHex(0x555555));
    showUserName();
    m_iconView->setCursor(Qt::PointingHandCursor);
    m_iconView->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(m_iconView);
    root->addWidget(m_navigationView);

    // Pages: a loading state until the pages module is ready.
    m_targetView = new QWidget(this);
    m_targetView->setObjectName(QStringLiteral("targetView"));
    auto *state = new QLabel(qtTrId("TR_Loading..."), m_targetView);
    state->setObjectName(QStringLiteral("pagesState"));
    state->setAlignment(Qt::AlignCenter);
    state->setWordWrap(true);
    state->setStyleSheet(QStringLiteral("color:#8a94a6;font-size:14px;background:white;"));
    auto *stateLayout = new QVBoxLayout(m_targetView);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    stateLayout->addWidget(state);
    m_pagesState = state;
    root->addWidget(m_targetView, 1);
    m_tabbarView->setTargetView(m_targetView);
    m_tabbarView->setDelegate(this);
    m_tabbarView->setTabbarButtons(tabButtons);
    m_tabbarView->setCurrentControllerAtIndex(0);

    // Settings panel (shown by the menus' owners) and the update badges.
    m_settingView = new QWidget(this);
    m_settingView->setObjectName(QStringLiteral("settingView"));
    m_settingView->setStyleSheet(QStringLiteral("#settingView{background:white;}"));
    m_settingView->hide();
    // The update badge: the image "update", right edge 10 inside the settings button, top 5.
    m_updateImg = new QLabel(m_settingButton);
    m_updateImg->setObjectName(QStringLiteral("update"));
    m_updateImg->setFixedSize(8, 8);
    m_updateImg->setPixmap(TRVImages::imageNamed(QStringLiteral("update")));
    m_updateImg->move(m_settingButton->width() - 10 - 8, 5);
    m_updateImg->hide();

    m_popovers = new TRVMainPopovers(this);
    // The update flow: its badges are the top bar's and the open settings menu's.
    TRVUpdateFlow::Hooks updateHooks;
    updateHooks.noNewPackageToast = [this] { updateToast(); };
    updateHooks.showBadges = [this](bool on) {
        m_updateImg->setVisible(on);
        if (TRVSettingTabViewController *menu = m_popovers->settingVc())
            menu->updateImage()->setVisible(on);
    };
    m_updateFlow = new TRVUpdateFlow(this, std::move(updateHooks));
    m_iconView->addTarget_(this, [this](TRVAnswerButton *) { m_popovers->onIconClick(m_iconView); });
    connect(m_settingButton, &QPushButton::clicked, this, [this] { m_popovers->onSettingClick(m_settingButton); });

    updateButtonState(0);
    TRVPageModule::shared().whenReady(this, [this] { addPages(); }, [this](const QString &error) { showPagesError(error); });
}

void TRVMainViewController::addPages()
{
    if (hasPages())
        return;
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    m_meetVc = pages->makePageView(TRVPageKind::Meeting, m_targetView);
    // The contacts page takes no calls and no messages while hidden: it is built when its tab is
    // first shown, a blank stand-in keeping its place among the tabs until then.
    m_contactsStandIn = new QWidget(m_targetView);
    m_contactsStandIn->setObjectName(QStringLiteral("contactsStandIn"));
    m_contactsStandIn->setStyleSheet(QStringLiteral("background:white;"));
    m_scheVc = pages->makePageView(TRVPageKind::Schedule, m_targetView);
    m_fileVc = pages->makePageView(TRVPageKind::Files, m_targetView);
    delete m_pagesState;
    // The pages start at the tab chosen meanwhile (the first one unless a tab was clicked).
    const QList<QWidget *> tabPages{m_meetVc, m_contactsStandIn, m_scheVc, m_fileVc};
    const int chosen = qBound(0, m_tabbarView->currentIndex(), 3);
    m_tabbarView->setViewControllers(tabPages, tabPages.at(chosen));
    buildContactsPageFor(chosen);
    pages->onTabRequest(m_scheVc, [this](const QString &address) { handNotifi(address, 0); });
    pages->onTabRequest(m_meetVc, [this](const QString &address) { handNotifi(address, 2); });
}

void TRVMainViewController::buildContactsPageFor(int index)
{
    if (index != int(TRVPageKind::Contacts) || m_commuVc || !m_contactsStandIn || !hasPages())
        return;
    m_commuVc = TRVPageModule::shared().factory()->makePageView(TRVPageKind::Contacts, m_targetView);
    QWidget *standIn = m_tabbarView->replaceViewControllerAtIndex(index, m_commuVc);
    m_contactsStandIn = nullptr;
    delete standIn;
}

void TRVMainViewController::showPagesError(const QString &error)
{
    // The details are in the log (written by the loader); the window says what it means.
    Q_UNUSED(error)
    if (!m_pagesState)
        return;
    m_pagesState->setText(qtTrId("The pages could not be loaded. Please reinstall the application."));
    m_pagesState->setStyleSheet(QStringLiteral("color:#f04134;font-size:14px;background:white;"));
    stopLoadingIndicator();
}

void TRVMainViewController::stopLoadingIndicator()
{
    m_loading->hide();
    m_loadImg->hide();
    if (QMovie *spinner = m_loadImg->movie())
        spinner->stop();  // hidden for good: no frames ticking on
}

bool TRVMainViewController::isLoadingIndicatorShown() const { return m_loading->isVisibleTo(m_navigationView); }

void TRVMainViewController::checkLinkMeetingWhenPagesReady()
{
    // Failed: the link is still checked (it is stored and its own path reports what it cannot do).
    TRVPageModule::shared().whenReady(this, [this] { checkLinkMeeting(); }, [this](const QString &) { checkLinkMeeting(); });
}

void TRVMainViewController::viewDidLoad()
{
    observe(this, "mainVcHideHub", [this](const Notification &) { _hideHub(); });
    observe(this, "mainVcShowHub", [this](const Notification &) { _showHub(); });
    observe(this, "updateUrl_error", [this](const Notification &) {
        if (m_scheVc)
            TRVPageModule::shared().factory()->refreshSchedule(m_scheVc);
    });
    observe(this, "closeFeedBack_Notification", [this](const Notification &n) { closeFeedBack_Notification(n.userInfo); });
    observe(this, "showBindingRecord", [this](const Notification &) { onShowBindingRecordHandler(); });
    observe(this, "ShowRealTimeTranscription", [this](const Notification &) { onShowRealTimeTranscription(); });
    observe(this, "ShowRealTimeSubtitles", [this](const Notification &) { onShowRealTimeSubtitles(); });
    observe(this, "summarySwitchHandler", [this](const Notification &n) { onSummarySwitchHandler(n.userInfo); });
    m_updateFlow->_startMonitoring();
    observe(this, "TRVIMStatus", [this](const Notification &n) { imStatusChanged(n.userInfo); });
    // The service's options after the window's first paint (the first request sets up the
    // network stack, which need not delay the window's first appearance).
    TRVAfterPaint::run(this, [this] {
        getOption();
        getAiAssistantURL();
        getManagerBgUrl();
        getconfig();
    });
    TRVProxy::proxyWithTarget(this);
    observe(this, "showSubtitlesHandler", [this](const Notification &) { onShowSubtitlesHandler(); });
    // Signing out: nothing loads any more while the sign-in window is on its way.
    observe(this, "Logout_Notification", [this](const Notification &) { stopLoadingIndicator(); });
    observe(this, "turnOnTimerHandler", [this](const Notification &) { onTurnOnTimerHandler(); });
    auto &login = TRVLoginManager::sharedManager();
    const auto user = login.userInfo();
    if (!login.hasToken() && user && !user->Token().isEmpty()) {
        TRVLogs::logLevelInfo(QStringLiteral("awakeFromNib:Auto check update"), TRVLogs::TagPage);
        joinObserverLists();
        onUpdate(nullptr);
        checkLinkMeetingWhenPagesReady();
    }
}

void TRVMainViewController::joinObserverLists()
{
    if (m_joinedLists)
        return;
    m_joinedLists = true;
    TRVSDKHelper::sharedHelper().addSDKMeetingStatusObserver(this);
    TRVIMManager::sharedManager().setMsgDelegate(this, this);
    TRVIMManager::sharedManager().addMessageObserver(this, this);
    TRVSDKHelper::sharedHelper().addSDKLiveStreamHelperObserver(this);
}

void TRVMainViewController::showUserName()
{
    TRV_ASSERT_MAIN_THREAD();
    const auto user = TRVLoginManager::sharedManager().userInfo();
    m_iconView->setUserName(user ? user->UserName : QString());
}

void TRVMainViewController::initInfo()
{
    joinObserverLists();
    TRVLogs::logLevelInfo(QStringLiteral("initInfo:Auto check update"), TRVLogs::TagPage);
    onUpdate(nullptr);
    checkLinkMeetingWhenPagesReady();
}

void TRVMainViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window's first focus is the view itself, not the first tab: a bar button shows its
    // focus ground only once the keyboard moved there (Tab goes on to the first tab).
    if (!window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
    m_isLinking = false;
    if (m_openUrlObserver)
        return;
    m_openUrlObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("openUrlNotification"),
        [this](const Notification &) {
            if (m_isLinking)
                return;
            TRVLogs::logLevelInfo(QStringLiteral("viewWillAppear:checkLinkMeeting"), TRVLogs::TagPage);
            m_isLinking = true;  // before the check, so a link arriving during it waits
            checkLinkMeetingWhenPagesReady();
        },
        this);
}

void TRVMainViewController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_openUrlObserver) {
        NotificationCenter::defaultCenter().removeObserver(m_openUrlObserver);
        m_openUrlObserver = 0;
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("Close_whenKickout"));
    TRVMainNeighbours::shared().closeMainDialogs();
}

bool TRVMainViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imOffBtn) {
        if (event->type() == QEvent::Enter) {
            if (!m_imOffView)
                m_imOffView = new TRVIMOffView(QRect(50, 50, 260, 50), this);
            m_imOffView->move(qMax(0, width() - m_imOffView->width() - 20), m_navigationView->height());
            m_imOffView->show();
            m_imOffView->raise();
        } else if (event->type() == QEvent::Leave && m_imOffView) {
            m_imOffView->hide();
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if ((me->button() == Qt::LeftButton || me->button() == Qt::RightButton) && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window())
            m_popovers->keyDown(me->globalPos());
    }
    return false;
}

// ---------------------------------------------------------------- tabs

int TRVMainViewController::currentIndex() const { return m_tabbarView->currentIndex(); }

void TRVMainViewController::updateButtonState(int index)
{
    for (TRVTabbarButton *b : m_tabs) {
        b->setButtonState(TRVAnswerButtonStateSelected);
        b->setButtonState(TRVAnswerButtonStateNormal);
    }
    if (index >= 0 && index < 4)
        m_tabs[size_t(index)]->setButtonState(TRVAnswerButtonStateSelected);
}

bool TRVMainViewController::onTabbarClick(int)
{
    m_settingView->hide();
    m_popovers->closePopover();
    TRVLogs::logLevelInfo(QStringLiteral("onTabbarClick:atIndex:"), TRVLogs::TagPage);
    return true;
}

bool TRVMainViewController::onTabbarClick(TRVAnswerButton *, quint64 index)
{
    const bool allowed = onTabbarClick(int(index));
    if (allowed)
        buildContactsPageFor(int(index));
    return allowed;
}

void TRVMainViewController::handNotifi(const QString &address, int index)
{
    if (index >= 0 && index < 4) {
        buildContactsPageFor(index);
        m_tabbarView->setCurrentControllerAtIndex(index);
    }
    updateButtonState(index);
    if (m_isNotifi || !hasPages())
        return;
    m_isNotifi = true;
    Scheduler::instance().after(kReloadGuardMs, this, [this] { m_isNotifi = false; });
    if (index == 2) {
        TRVPageModule::shared().factory()->refreshSchedule(m_scheVc);
        TRVLogs::logLevelInfo(QStringLiteral("接受到H5的刷新通知，url:%1").arg(address), TRVLogs::TagMeetingControl);
        return;
    }
    TRVLogs::logLevelInfo(QStringLiteral("重新加载了，url:%1").arg(address), TRVLogs::TagMeetingControl);
    TRVPageModule::shared().factory()->loadPage(m_tabbarView->currentViewController(), address);
}

// ---------------------------------------------------------------- top bar

void TRVMainViewController::imStatusChanged(const QVariantMap &info)
{
    const int type = info.value(QStringLiteral("type")).toInt();
    m_imOffBtn->setVisible(type == 2);
    if (type != 2 && m_imOffView)
        m_imOffView->hide();
}

QWidget *TRVMainViewController::hub()
{
    if (!m_hub) {
        auto *hub = new TRVCustomHub(this);
        hub->setGeometry(rect());
        hub->hide();
        m_hub = hub;
    }
    return m_hub;
}

void TRVMainViewController::_showHub()
{
    auto *h = static_cast<TRVCustomHub *>(hub());
    h->setGeometry(rect());
    // Nothing the overlay waits for here is a sign-in: no "Cancel login" (nor its Esc).
    h->cancelButton()->hide();
    h->cancelButton()->setEnabled(false);
    // Shown as an overlay of this view; the sign-in's cancel flag (hubShow) is left alone.
    h->show();
    h->raise();
    h->movie()->setPaused(false);
}

void TRVMainViewController::_hideHub()
{
    if (m_signOutWait)
        return;  // the window goes with the sign-out: the overlay stays until then
    if (m_hub)
        static_cast<TRVCustomHub *>(m_hub.data())->hubHidden();
}

bool TRVMainViewController::isHubShown() const { return m_hub && m_hub->isVisibleTo(this); }

void TRVMainViewController::showSignOutWait()
{
    TRV_ASSERT_MAIN_THREAD();
    m_signOutWait = true;
    _showHub();
}

void TRVMainViewController::_showHubMessage(const QString &text) { CTToast::toast(text); }

void TRVMainViewController::updateToast()
{
    Scheduler::instance().after(kUpdateToastDelayMs, this, [] { CTToast::toast(qtTrId("NoNewPackage")); });
}

void TRVMainViewController::onBackgroundHandler()
{
    auto open = [](const QString &address) {
        const QUrl url(address, QUrl::StrictMode);
        // A service-provided address opens in the browser only when it is https.
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
            TRVLogs::logLevelInfo(QStringLiteral("management address refused: not https"), TRVLogs::TagPage);
            return;
        }
        TRVTask::taskOpen(url.toString(QUrl::FullyEncoded));
    };
    if (!m_managebgUrl.isEmpty()) {
        open(m_managebgUrl);
        return;
    }
    getManagerBgUrl(open);
}

void TRVMainViewController::getManagerBgUrl(std::function<void(const QString &)> then)
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    const QVariantMap params{{QStringLiteral("Token"), user ? user->Token() : QString()},
                             {QStringLiteral("MeetingId"), QString()},
                             {QStringLiteral("UrlType"), 2}};
    QPointer<TRVMainViewController> self(this);
    TRVUtil::postInfo(
        params, config ? config->liveApi : QString(), QStringLiteral("auth/getToLiveUrl"),
        [self, then](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            const RequestModel m = RequestModel::fromReply(reply);
            if (!self || m.Code != 0)
                return;
            const QString url = m.Data.toMap().value(QStringLiteral("Url")).toString();
            if (url.isEmpty())
                return;
            self->m_managebgUrl = url;
            if (then)
                then(url);
        },
        [](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) {});
}

// ---------------------------------------------------------------- quality and IP report

void TRVMainViewController::getMeetingQuality()
{
    stopMeetingQuality();
    qualityTick();
    m_qualityTimer = Scheduler::instance().every(kQualityIntervalMs, this, [this] { qualityTick(); });
}

void TRVMainViewController::stopMeetingQuality()
{
    if (m_qualityTimer)
        Scheduler::instance().cancel(m_qualityTimer);
    m_qualityTimer = 0;
}

void TRVMainViewController::qualityTick()
{
    VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
    if (!service)
        return;
    bool poor = false;
    for (int i = 0; i < 6; ++i)
        poor = poor || service->getConnectionQuality(kQualityComponents[i], i % 2 == 0) == 1;
    if (poor)
        CTToast::toast(qtTrId("Poor network environment, please switch network"));
}

void TRVMainViewController::getconfig()
{
    QPointer<TRVMainViewController> self(this);
    TRVUtil::postInfo(
        {}, QStringLiteral("config/getConfig"),
        [self](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            const RequestModel m = RequestModel::fromReply(reply);
            const QVariantMap data = m.Data.toMap();
            if (!self || m.Code != 0 || !data.contains(QStringLiteral("EnableReportIp")))
                return;
            const bool on = data.value(QStringLiteral("EnableReportIp")).toBool();
            TRVLoginManager::sharedManager().setEnableReportIp(on);
            if (on)
                self->reportIP();
        },
        [](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) {});
}

void TRVMainViewController::reportIP()
{
    TRVMeetingService::requestIpServer([](bool flag, const QString &msg, const std::optional<RequestModel> &) {
        TRVLogs::logLevelInfo(QStringLiteral("requestIpServer%1-msg:%2").arg(int(flag)).arg(msg), 2);
    });
    TRVMeetingService::requestReportIpServer([](bool flag, const QString &msg, const std::optional<RequestModel> &model) {
        TRVLogs::logLevelInfo(QStringLiteral("requestReportIpServer%1-msg:%2").arg(int(flag)).arg(msg), 2);
        if (model && model->Code == kIpReportSignOutCode) {
            TRVLoginManager::sharedManager().logoutKeepingLoginFlag();
            HostStorage::setLoginError(model->message());
        }
    });
}

// ---------------------------------------------------------------- the menus and the live stream


void TRVMainViewController::onUpdate(QWidget *sender) { m_popovers->onUpdate(sender); }
void TRVMainViewController::stopMeeting() { endMeetingWin()->runNormal(); }
void TRVMainViewController::closeFeedBack_Notification(const QVariantMap &) { m_popovers->closeFeedBack_Notification(); }
void TRVMainViewController::onLiveStreamStatusChange(int status) { m_popovers->onLiveStreamStatusChange(status); }
