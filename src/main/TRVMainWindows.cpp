// The windows, panels and buttons that the main view keeps around a meeting: made on first use,
// sized, wired to the controller and renewed by the rules below; the cloud-drive window; the
// meeting-information popover.

#include "main/TRVMainFlows.h"

#include "account/ChangeNameView.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "dialogs/EndMeetingView.h"
#include "dialogs/MeetingInfoView.h"
#include "dialogs/PremeetingView.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVMainPopovers.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitlesView.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVImages.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>

#include <algorithm>

namespace {

/// A dialog window whose size is the view's, fixed.
KQWindow *fixedWindow(QWidget *view)
{
    auto *window = new KQWindow(view);
    window->setMinimumSize(view->size());
    window->setMaximumSize(view->size());
    return window;
}

}  // namespace

KQWindow *TRVMainViewController::changeNameWin()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_changeNameWin) {
        auto *view = new ChangeNameView;
        QPointer<TRVMainViewController> self(this);
        view->setSaveBlock([self](const QString &name) {
            if (!self)
                return;
            self->m_changeNameStr = name;
            self->changeNamePost();
        });
        // The dialog filters its name field and enables Save itself.
        m_changeNameWin = fixedWindow(view);
    }
    return m_changeNameWin;
}

QRect TRVMainViewController::subtitlesFrame(qint64 position, const QWidget *meetingView, const QWidget *toolbar)
{
    const int width = meetingView ? meetingView->width() : 0;
    int y = 0;
    if (position == 101) {
        // Bottom: just above the meeting window's toolbar; without one, on the view's bottom edge.
        if (toolbar && meetingView && (toolbar == meetingView || meetingView->isAncestorOf(toolbar)))
            y = toolbar->mapTo(const_cast<QWidget *>(meetingView), QPoint(0, 0)).y() - kSubtitlesHeight;
        else
            y = (meetingView ? meetingView->height() : 0) - kSubtitlesHeight;
    }
    return QRect(0, y, width, kSubtitlesHeight);
}

QWidget *TRVMainViewController::subtitlesView()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_subtitlesView) {
        const SubtitlesStateModel prefs = SubtitlesStateModel::get();
        auto &bridge = TRVSDKHelper::sharedHelper();
        m_subtitlesView = new SubtitlesView(subtitlesFrame(prefs.position, bridge.confMainView(), bridge.confToolbarView()));
    }
    return m_subtitlesView;
}

KQWindow *TRVMainViewController::premeetingWin()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_premeetingWin)
        m_premeetingWin = new KQWindow(new PremeetingView);
    return m_premeetingWin;
}

KQWindow *TRVMainViewController::endMeetingWin()
{
    TRV_ASSERT_MAIN_THREAD();
    // Each showing starts fresh; a visible one is answered as it is.
    if (!m_endMeetingWin || !m_endMeetingWin->isVisible()) {
        if (m_endMeetingWin)
            m_endMeetingWin->deleteLater();
        m_endMeetingWin = new KQWindow(new EndMeetingView);
    }
    return m_endMeetingWin;
}

KQWindow *TRVMainViewController::zhuanxieWin()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_zhuanxieWin) {
        auto *view = new ZhuanXieView;
        QPointer<TRVMainViewController> self(this);
        view->setCloseBlock([self] {
            if (!self)
                return;
            const auto m = TRVSDKHelper::sharedHelper().meetingInfo();
            // The button comes back while transcription runs, made now when it never was.
            if (m && m->SubtitleAndSummary.OpenSummary)
                self->showZxBtn();
            else if (self->m_zxBtn)
                self->m_zxBtn->hide();
        });
        m_zhuanxieWin = fixedWindow(view);
    }
    return m_zhuanxieWin;
}

void TRVMainViewController::showZxBtn()
{
    TRV_ASSERT_MAIN_THREAD();
    KQButton *button = zxBtn();
    if (!button->parentWidget()) {
        TRVLogs::logLevelInfo(QStringLiteral("zxBtn: no meeting view, not shown"), TRVLogs::TagSDK);
        return;
    }
    button->show();
    button->raise();
}

KQButton *TRVMainViewController::zxBtn()
{
    TRV_ASSERT_MAIN_THREAD();
    // One made while no meeting view was captured is made again over the view once there is one.
    if (m_zxBtn && !m_zxBtn->parentWidget() && TRVSDKHelper::sharedHelper().confMainView()) {
        m_zxBtn->hide();
        m_zxBtn->deleteLater();
        m_zxBtn = nullptr;
    }
    if (!m_zxBtn) {
        QWidget *meetingView = TRVSDKHelper::sharedHelper().confMainView();
        auto *button = new KQButton(meetingView);
        button->setObjectName(QStringLiteral("zxBtn"));
        button->setTitle(qtTrId("Transcribing"));
        button->setTextColor(TRVColor::colorWithHex(0xFFFFFF));
        QFont font = QApplication::font();
        font.setPixelSize(14);
        button->setButtonFont(font);
        button->setImage(TRVImages::imageNamed(QStringLiteral("zhuanxie")));
        button->setImagePosition(KQButton::ImageLeft);
        // One look, pressed or not.
        button->setButtonColor(TRVColor::colorWithHex(0x323439));
        button->setActiveButtonColor(TRVColor::colorWithHex(0x323439));
        button->setActiveTextColor(TRVColor::colorWithHex(0xFFFFFF));
        button->setCornerRadius(8);
        QPointer<TRVMainViewController> self(this);
        button->setTarget(this, [self](KQButton *) {
            if (self)
                self->zxBtnAction();
        });
        const int width = TRVDevice::jsFommartLanguage() == QLatin1String("en-US") ? 124 : 94;
        button->resize(width, 40);
        if (meetingView) {
            auto place = [button, meetingView] {
                button->move(meetingView->width() - 18 - button->width(), meetingView->height() / 2 - 30 - button->height() / 2);
            };
            place();
            meetingView->installEventFilter(button);
            connect(meetingView, &QObject::destroyed, button, [] {});
            // Follows the meeting view's size (its layout offsets).
            struct Follow : QObject
            {
                std::function<void()> place;
                using QObject::QObject;
                bool eventFilter(QObject *, QEvent *e) override
                {
                    if (e->type() == QEvent::Resize)
                        place();
                    return false;
                }
            };
            auto *follow = new Follow(button);
            follow->place = place;
            meetingView->removeEventFilter(button);
            meetingView->installEventFilter(follow);
        } else {
            TRVLogs::logLevelInfo(QStringLiteral("zxBtn: no meeting view"), TRVLogs::TagSDK);
        }
        m_zxBtn = button;
    }
    return m_zxBtn;
}

void TRVMainViewController::zxBtnAction()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_zxBtn)
        m_zxBtn->hide();
    showZhuanxieWin();
}

void TRVMainViewController::mrwRegistrationWindowShow()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_mrwvc)
        m_mrwvc->close();
    TRVPageModule &pages = TRVPageModule::shared();
    QWidget *window = pages.isReady() ? pages.factory()->makeCloudDriveWindow() : nullptr;
    m_mrwvc = window;
    if (!window) {
        TRVLogs::logLevelError(QStringLiteral("mrwRegistrationWindowShow: no cloud-drive window"), TRVLogs::TagPage);
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    if (QScreen *screen = QApplication::primaryScreen()) {
        QRect r = window->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        window->move(r.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TRVMainViewController::mrwRegistrationWindowHide(const QVariant &info)
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_mrwvc)
        m_mrwvc->close();
    bool bound = false;
    if (info.canConvert<QVariantMap>())
        bound = info.toMap().value(QStringLiteral("BindingMerrow")).toBool();
    if (bound)
        CTToast::toast(qtTrId("Binding successful"));
    if (m_fileVc && TRVPageModule::shared().isReady())
        TRVPageModule::shared().factory()->reloadTabPage(m_fileVc);
}

void TRVMainViewController::onMeetingInfoButtonClicked(QWidget *button)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!button)
        return;
    QWidget *content = button->window();
    const QPoint origin = button->mapTo(content, QPoint(0, 0));
    const int buttonHeight = button->height();
    for (QWidget *open : {m_myPopover.data(), m_popovers->myPopover()}) {
        if (open && open->isVisible()) {
            open->close();
            return;
        }
    }
    auto *view = new MeetingInfoView;
    auto *popover = new QWidget(content, Qt::Popup | Qt::FramelessWindowHint);
    popover->setObjectName(QStringLiteral("meetingInfoPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose, true);
    popover->setAttribute(Qt::WA_TranslucentBackground, true);
    // A click outside only closes it: a click on the button that opened it closes it and does
    // not open it again at once.
    popover->setAttribute(Qt::WA_NoMouseReplay, true);
    view->setParent(popover);
    view->move(0, 0);
    m_myPopover = popover;
    Scheduler::instance().after(kPopoverDelayMs, popover, [popover, view, content, origin, buttonHeight] {
        popover->resize(view->size());
        // The popover's origin (x - 20, y - height + 10) is given counting y upward from the
        // button's bottom edge, so the popover's top edge is 10 above the button's bottom edge;
        // counted from the top that is the button's top + its height - 10. It stays inside the
        // button's window: a button near the right edge has its popover moved left.
        popover->move(content->mapToGlobal(popoverOrigin(origin, buttonHeight, popover->size(), content->size())));
        popover->show();
    });
}

void TRVMainViewController::closeMainDialogs()
{
    for (KQWindow *w : {m_endMeetingWin.data(), m_premeetingWin.data(), m_changeNameWin.data(), m_joinPasswordWin.data()})
        if (w)
            w->stopNormal();
}

QPoint TRVMainViewController::popoverOrigin(const QPoint &buttonTopLeft, int buttonHeight, const QSize &popover,
                                            const QSize &window)
{
    const int x = buttonTopLeft.x() - 20;
    const int y = buttonTopLeft.y() + buttonHeight - 10;
    // Kept within the window: the right edge first, then the left (a popover wider than the
    // window starts at its left edge); likewise below, then above.
    return QPoint(qMax(0, qMin(x, window.width() - popover.width())), qMax(0, qMin(y, window.height() - popover.height())));
}

void TRVMainViewController::messageAction()
{
    TRV_ASSERT_MAIN_THREAD();
    m_popovers->closePopover();
}
