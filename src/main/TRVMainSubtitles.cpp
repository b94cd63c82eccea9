// The in-meeting panels that pages, the messaging session and the SDK bridge ask for by
// notification: the subtitle strip and its settings window, the transcription panel and its
// button, the meeting timer and the cloud-recording binding prompt. Each is placed over or beside
// the SDK's meeting window; without that window (no meeting view captured) a step is skipped and
// logged.

#include "main/TRVMainFlows.h"

#include "dialogs/BindingRecordView.h"
#include "dialogs/MeetingTimerView.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitlesView.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVMainWindow.h"

#include <QApplication>
#include <QScreen>

namespace {
void subtitleLog(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagSDK); }

QWidget *meetingView() { return TRVSDKHelper::sharedHelper().confMainView(); }
}  // namespace

void TRVMainViewController::onShowSubtitlesHandler()
{
    TRV_ASSERT_MAIN_THREAD();
    if (const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo())
        meeting->isShowSubtitles = true;
    const SubtitlesStateModel prefs = SubtitlesStateModel::get();
    onShowRealTimeSubtitles();
    subtitleLog(QStringLiteral("onShowSubtitlesHandler: isPop:%1").arg(int(prefs.isPop)));
}

void TRVMainViewController::onShowRealTimeSubtitles()
{
    TRV_ASSERT_MAIN_THREAD();
    QWidget *main = meetingView();
    if (!main) {
        subtitleLog(QStringLiteral("onShowRealTimeSubtitles: no meeting view, skipped"));
        return;
    }
    auto *strip = static_cast<SubtitlesView *>(subtitlesView());
    strip->setParent(main);
    strip->show();
    strip->raise();
    // A new settings view each time; an open settings window keeps the one it shows. The one
    // made before goes unless that window shows it, so hidden views never pile up.
    if (m_subtitleSettingView && !(m_settingWin && m_settingWin->isVisible() && m_settingWin->isAncestorOf(m_subtitleSettingView)))
        delete m_subtitleSettingView.data();
    auto *settings = new SubtitleSettingView;
    m_subtitleSettingView = settings;
    settings->setParent(strip);  // owned until a settings window takes it
    settings->hide();
    QPointer<TRVMainViewController> self(this);
    settings->fontBlock = [self] {
        if (self && self->m_subtitlesView)
            static_cast<SubtitlesView *>(self->m_subtitlesView.data())->refreshFont();
    };
    settings->colorBlock = [self] {
        if (self && self->m_subtitlesView)
            static_cast<SubtitlesView *>(self->m_subtitlesView.data())->refreshColor();
    };
    settings->positionBlock = [self] {
        if (self && self->m_subtitlesView)
            static_cast<SubtitlesView *>(self->m_subtitlesView.data())->refreshPosition();
    };
    QPointer<SubtitleSettingView> view(settings);
    strip->settingBlock = [self, view] {
        if (!self || !view || (self->m_settingWin && self->m_settingWin->isVisible()))
            return;
        QWidget *main = meetingView();
        auto *window = new KQWindow(view);
        window->setObjectName(QStringLiteral("subtitleSettingWin"));
        if (self->m_settingWin)
            self->m_settingWin->deleteLater();
        self->m_settingWin = window;
        window->runChild(main ? main->window() : nullptr);
    };
    strip->closeBlock = [self] {
        if (!self || !self->m_settingWin)
            return;
        self->m_settingWin->stopChildMask();
        self->m_settingWin->deleteLater();
        self->m_settingWin = nullptr;
    };
}

void TRVMainViewController::onShowRealTimeTranscription()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_zxBtn)
        m_zxBtn->hide();
    showZhuanxieWin();
}

void TRVMainViewController::showZhuanxieWin()
{
    TRV_ASSERT_MAIN_THREAD();
    KQWindow *panel = zhuanxieWin();
    // On the meeting window's right edge, between its top bar and its toolbar.
    const QSize size = panel->alertContentView() ? panel->alertContentView()->size() : panel->size();
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    panel->setGeometry(ZhuanXieView::openingFrame(size, ZhuanXieView::meetingArea()));
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void TRVMainViewController::onSummarySwitchHandler(const QVariantMap &info)
{
    TRV_ASSERT_MAIN_THREAD();
    const bool on = info.value(QStringLiteral("object")).toBool();
    if (!(m_zhuanxieWin && m_zhuanxieWin->isVisible())) {
        if (on)
            showZxBtn();
        else if (m_zxBtn)
            m_zxBtn->hide();
    }
    if (on)
        CTToast::toast(qtTrId("The host has enabled real-time transcription"));
}

void TRVMainViewController::onTurnOnTimerHandler()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_timerView && m_timerView->parentWidget())
        return;
    QWidget *main = meetingView();
    if (!main) {
        subtitleLog(QStringLiteral("onTurnOnTimerHandler: no meeting view, skipped"));
        return;
    }
    auto *timer = new MeetingTimerView;
    timer->setParent(main);
    // Left edge on the view's left edge, vertically centred; kept so as the view resizes.
    struct Follow : QObject
    {
        QPointer<QWidget> view;
        using QObject::QObject;
        void place(QWidget *parent)
        {
            if (view)
                view->move(0, (parent->height() - view->height()) / 2);
        }
        bool eventFilter(QObject *watched, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                place(static_cast<QWidget *>(watched));
            return false;
        }
    };
    auto *follow = new Follow(timer);
    follow->view = timer;
    follow->place(main);
    main->installEventFilter(follow);
    timer->show();
    timer->raise();
    m_timerView = timer;
    NotificationCenter::defaultCenter().post(QStringLiteral("Close_TRVControlWindowController"));
}

void TRVMainViewController::onShowBindingRecordHandler()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_bindingRecordWin && m_bindingRecordWin->isVisible())
        return;
    auto *view = new BindingRecordView;
    QPointer<TRVMainViewController> self(this);
    view->setConfirmBlock([self] {
        if (self)
            self->mrwRegistrationWindowShow();
    });
    auto *window = new KQWindow(view);
    window->setObjectName(QStringLiteral("bindingRecordWin"));
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    m_bindingRecordWin = window;
    // Over the meeting window while one is shown (a share may have hidden the main window).
    QWidget *main = meetingView();
    QWidget *parent = main && main->window()->isVisible() ? main->window() : TRVMainWindow::mainWindow();
    window->runChild(parent);
}
