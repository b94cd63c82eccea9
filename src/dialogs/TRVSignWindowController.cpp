/*
 * Drives the check-in window. window() builds a frameless floating window once and createUI adds
 * the title, check-in button and close box; the first showWindow() lays out the body with
 * createSignUI, timed when the sign model's Mode is kTimedMode, and then starts a one-second
 * countdown from the setSignTime value. So setSignModel and setSignTime must come before that
 * first showWindow. The close box, logout notifications and the countdown passing zero close the
 * window; windowWillClose stops the countdown.
 */
#include "dialogs/TRVSignWindowController.h"

#include "core/TRVMessageMeeting.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "uikit/CLLable.h"
#include "uikit/CTBaseButton.h"
#include "uikit/DialogHelpers.h"
#include "uikit/TRVAlertWindows.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"

// Name of the notification whose posts close an open check-in window.
const char *const TRVSignWindowController::kLogoutNotification = "Logout_Notification";

namespace {
constexpr qint64 kTimedMode = 1;

QFont font(int px) { return TRVFont::systemFontOfSize(px); }

// The label is sized to its localized text; callers place it and may widen it for wrapping.
CLLable *textLabel(QWidget *parent, const QString &key, int px, quint32 colour)
{
    CLLable *l = CLLable::newLable();
    l->cl_Text(localizedString(key)).cl_Font(font(px)).cl_TextColor(TRVColor::colorWithHex(colour)).cl_addToSubview(parent);
    l->adjustSize();
    return l;
}
}  // namespace

TRVSignWindowController::TRVSignWindowController() { TRV_ASSERT_MAIN_THREAD(); }

TRVSignWindowController::~TRVSignWindowController() = default;

QWidget *TRVSignWindowController::window()
{
    TRV_ASSERT_MAIN_THREAD();
    // The window, its content and createUI are made only on the first call; later calls return the
    // same window.
    if (!m_loaded) {
        m_loaded = true;
        auto *w = new TRVCustomWindow;
        w->setObjectName(QStringLiteral("TRVSignWindow"));
        w->setWindowFlag(Qt::FramelessWindowHint, true);
        TRVWindowLevel::setLevel(w, TRVWindowLevel::kFloating);
        w->setAttribute(Qt::WA_StyledBackground, true);
        w->setStyleSheet(QStringLiteral("#TRVSignWindow { background: white; border-radius: 3px; }"));
        // Starts at the untimed height; createSignUI may grow it for a timed check-in or a long
        // text.
        w->resize(kWidth, kUntimedHeight);
        // Registered before createUI, which reaches the content through the base window().
        setWindow(w);
        createUI();
    }
    return TRVBaseWindowController::window();
}

CTBaseButton *TRVSignWindowController::signBtn()
{
    // Calling window() builds the controls if needed, so the button is non-null here.
    window();
    return m_signBtn;
}

void TRVSignWindowController::setSignModel(std::shared_ptr<TRVMessageMeeting> model) { m_signModel = std::move(model); }

void TRVSignWindowController::setSignTime(qint64 seconds) { m_signTime = seconds; }

bool TRVSignWindowController::isTimed() const { return m_signModel && m_signModel->Mode == kTimedMode; }

bool TRVSignWindowController::isCounting() const { return m_timer && m_timer->isRunning(); }

void TRVSignWindowController::createUI()
{
    QWidget *content = TRVBaseWindowController::window();
    m_title = textLabel(content, QStringLiteral("Check-in"), 14, 0x202020);
    m_title->setObjectName(QStringLiteral("signTitle"));

    m_signBtn = new CTBaseButton(content);
    m_signBtn->setObjectName(QStringLiteral("signBtn"));
    m_signBtn->setDefaultTitle(localizedString(QStringLiteral("Check-in")));
    m_signBtn->setDefaultTitleColor(Qt::white);
    m_signBtn->setDefaultBackgroundColor(TRVColor::mainThemeColor());
    m_signBtn->setDefaultFont(font(15));
    m_signBtn->setRadius(4);
    m_signBtn->setRectCorners(-1);

    m_closeButton = new CTBaseButton(content);
    m_closeButton->setObjectName(QStringLiteral("signCloseButton"));
    m_closeButton->setDefaultImage(TRVImages::imageNamed(QStringLiteral("window_close")));
    m_closeButton->setTextImageStyle(1);
    // Every way out (this box, logout, countdown end) closes the window the same way.
    m_closeButton->onClick([this](CTBaseButton *) {
        if (QWidget *w = TRVBaseWindowController::window())
            w->close();
    });
}

void TRVSignWindowController::createSignUI()
{
    QWidget *content = TRVBaseWindowController::window();
    const int w = content->width();
    if (isTimed()) {
        content->resize(w, kTimedHeight);  // the window is not centred again
        m_minutes = getTimeLab();
        m_minutes->setObjectName(QStringLiteral("minutes"));
        m_seconds = getTimeLab();
        m_seconds->setObjectName(QStringLiteral("seconds"));
        CLLable *minutesUnit = textLabel(content, QStringLiteral("Check-in—M"), 14, 0x202020);
        CLLable *secondsUnit = textLabel(content, QStringLiteral("Check-in—S"), 14, 0x202020);
        // The seconds box starts at the middle with its unit 4 to its right; the minutes unit and
        // box are laid leftward from it with 4 px gaps, all on the 24-high row at y 47.
        m_seconds->setGeometry(w / 2, 47, 32, 24);
        secondsUnit->move(m_seconds->geometry().right() + 1 + 4, 47 + (24 - secondsUnit->height()) / 2);
        minutesUnit->move(m_seconds->x() - 4 - minutesUnit->width(), 47 + (24 - minutesUnit->height()) / 2);
        m_minutes->setGeometry(minutesUnit->x() - 4 - 32, 47, 32, 24);
        m_note = textLabel(content, QStringLiteral("Please complete the meeting sign-in within the validity period"), 12,
                           0x5A5A5A);
        m_note->setObjectName(QStringLiteral("signNote"));
        m_note->setAlignment(Qt::AlignCenter);
        m_note->setWordWrap(true);
        m_note->setGeometry(15, 78, w - 30, std::max(m_note->heightForWidth(w - 30), m_note->height()));
        // These are made after the window is showing, and new children of a visible widget stay
        // hidden until shown.
        for (QWidget *v : {static_cast<QWidget *>(m_minutes), static_cast<QWidget *>(m_seconds),
                           static_cast<QWidget *>(minutesUnit), static_cast<QWidget *>(secondsUnit),
                           static_cast<QWidget *>(m_note)})
            v->show();
    } else {
        CLLable *text = textLabel(content, QStringLiteral("The host needs you to sign in for the meeting"), 14, 0x202020);
        text->setObjectName(QStringLiteral("signNote"));
        // Wrapped inside the window (15 from either side), centred; a sentence of more lines
        // makes the window taller so that it stays clear of the check-in button.
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        const int textH = std::max(text->heightForWidth(w - 30), text->height());
        text->setGeometry(15, 47, w - 30, textH);
        // Example: a 40-high text needs 47 + 40 + 10 + 48 = 145; the 48 is the button's 30 plus
        // its 18 bottom margin.
        const int needed = 47 + textH + 10 + 48;
        if (content->height() < needed)
            content->resize(w, needed);
        text->show();
        m_note = text;
    }
    // The controls every check-in shows, placed for the final height.
    const int h = content->height();
    m_title->move((w - m_title->width()) / 2, 8);
    // Placed from the final height h, so the button stays 18 above the bottom after any resize
    // above.
    m_signBtn->setGeometry((w - 92) / 2, h - 18 - 30, 92, 30);
    m_closeButton->setGeometry(w - 16 - 13, 16, 13, 13);
}

CLLable *TRVSignWindowController::getTimeLab()
{
    CLLable *l = CLLable::newLable();
    QColor bg = TRVColor::mainThemeColor();
    bg.setAlphaF(0.1);
    l->cl_Text(QStringLiteral("00"))
        .cl_Font(font(16))
        .cl_Alignment(2)
        .cl_TextColor(TRVColor::mainThemeColor())
        .cl_bgColor(bg)
        .cl_cornerRadius(2)
        .cl_addToSubview(TRVBaseWindowController::window());
    return l;
}

void TRVSignWindowController::showWindow()
{
    TRV_ASSERT_MAIN_THREAD();
    QWidget *w = window();
    TRVBaseWindowController::showWindow();
    // The base showWindow runs every time; the body, countdown and logout observer are set up only
    // once.
    if (m_shown)
        return;
    m_shown = true;
    createSignUI();
    if (isTimed()) {
        // The starting value and the monotonic start time are kept so each tick can recompute the
        // remainder from the clock.
        m_startSignTime = m_signTime;
        m_startedAtMs = Clock::instance().monotonicMs();
        m_timer = new TRVCountdown(w);
        // AfterPeriod: the first tick comes a second after showing, so handTime draws the starting
        // value now.
        m_timer->start(1000, 0, TRVCountdown::FirstTick::AfterPeriod, [this](int) { startTimer(); });
        handTime();
    }
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kLogoutNotification),
        [this](const Notification &) {
            if (QWidget *win = TRVBaseWindowController::window())
                win->close();
        },
        w);
}

void TRVSignWindowController::startTimer()
{
    // The time left follows the clock: a tick that comes late (a busy main thread, a suspended
    // machine) shows the true remainder instead of stretching the check-in.
    const qint64 elapsed = (Clock::instance().monotonicMs() - m_startedAtMs) / 1000;
    // The m_signTime − 1 term drops at least one second per tick even when truncation gives
    // elapsed 0 at 999 ms. Example: 120 to start, 118 after two ticks, a late third tick at 5 s
    // gives min(117, 115) = 115.
    m_signTime = std::min(m_signTime - 1, m_startSignTime - elapsed);
    handTime();
    // Below zero rather than at zero, so 00:00 stays shown for one tick: starting from 2 the
    // display goes 01, 00, and the third tick closes.
    if (m_signTime < 0) {
        stopTimer();
        if (QWidget *win = TRVBaseWindowController::window())
            win->close();
    }
}

void TRVSignWindowController::handTime()
{
    // Untimed check-ins have no digit labels.
    if (!m_minutes || !m_seconds)
        return;
    // Negative values show as 00:00; e.g. 125 shows 02 and 05.
    const qint64 left = std::max<qint64>(m_signTime, 0);
    m_minutes->cl_Text(QString::asprintf("%02lld", static_cast<long long>(left / 60)));
    m_seconds->cl_Text(QString::asprintf("%02lld", static_cast<long long>(left % 60)));
}

void TRVSignWindowController::stopTimer()
{
    if (m_timer)
        m_timer->stop();
}

void TRVSignWindowController::windowWillClose(QEvent *closeEvent)
{
    // Stopped first so no tick runs against a closing window.
    stopTimer();
    TRVBaseWindowController::windowWillClose(closeEvent);
}
