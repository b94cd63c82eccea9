/*
 * Runs the in-meeting stopwatch panel. A TRVCountdown made in the constructor calls tick() every
 * second until close; tick() counts only while the start/pause button is selected, which is the
 * panel's running flag. Seconds roll into minutes and minutes into hours; from the first hour the
 * label shows hh:mm:ss and moves left. Reset zeroes the count and pauses.
 */
#include "dialogs/MeetingTimerView.h"

#include "platform/Scheduler.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVDialog.h"

#include <QPainter>
#include <QPainterPath>

MeetingTimerView::MeetingTimerView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("MeetingTimerView"));
    setFixedSize(kWidth, kHeight);

    m_timerLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("timerLbl"));
        l->setText(QStringLiteral("00:00"));
        TRVDialog::styleLabel(l, Qt::white, 24, QFont::Normal);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TranslucentBackground, true);
    });
    m_pauseBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("pauseBtn"));
        TRVDialog::imageButton(b, QStringLiteral("timer_start"), QStringLiteral("timer_pause"));
        // Unselected means paused; isRunning and tick read this flag, so the panel starts without
        // counting.
        b->setSelected(false);
    });
    m_resetBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("resetBtn"));
        TRVDialog::imageButton(b, QStringLiteral("timer_reset"));
    });
    m_closeBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("closeBtn"));
        TRVDialog::imageButton(b, QStringLiteral("timer_close"));
    });
    m_pauseBtn->setTarget(this, [this](KQButton *b) { pauseHandler(b); });
    m_resetBtn->setTarget(this, [this](KQButton *) { resetHandler(); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeHandler(); });

    placeLabel();
    // Buttons are 36 square and centred vertically: (60 − 36) / 2 = 12.
    const int y = (kHeight - 36) / 2;
    m_pauseBtn->setGeometry(160, y, 36, 36);
    // right() is the last pixel column, so +1 gives the edge; with 6 px gaps pause spans 160–195,
    // reset starts at 202 and close at 244.
    m_resetBtn->setGeometry(m_pauseBtn->geometry().right() + 1 + 6, y, 36, 36);
    m_closeBtn->setGeometry(m_resetBtn->geometry().right() + 1 + 6, y, 36, 36);

    // The ticker runs for the panel's life; only a running stopwatch moves.
    m_timer = new TRVCountdown(this);
    // AtOnce fires the first tick now; tick() returns while paused, so nothing moves yet.
    m_timer->start(1000, 0, TRVCountdown::FirstTick::AtOnce, [this](int) { tick(); });
}

MeetingTimerView::~MeetingTimerView() = default;

bool MeetingTimerView::isRunning() const { return m_pauseBtn->selected(); }

bool MeetingTimerView::isTicking() const { return m_timer->isRunning(); }

void MeetingTimerView::placeLabel()
{
    m_timerLbl->adjustSize();
    m_timerLbl->move(m_labelLeft, (kHeight - m_timerLbl->height()) / 2);
}

void MeetingTimerView::setHour(int hour)
{
    // Left inset 40 while mm:ss shows, 24 once hours appear, so the longer text starts further
    // left.
    m_labelLeft = hour <= 0 ? 40 : 24;
    m_hour = hour;
}

void MeetingTimerView::tick()
{
    if (!m_pauseBtn->selected())
        return;
    // Example: 00:59 plus a tick gives second 60, so minute becomes 1 and the label reads 01:00.
    if (++m_second == 60) {
        ++m_minute;
        m_second = 0;
    }
    // From 59:59 the next tick reaches minute 60, and the label then reads 01:00:00.
    if (m_minute == 60) {
        setHour(m_hour + 1);
        m_minute = 0;
    }
    m_timerLbl->setText(m_hour < 1 ? QString::asprintf("%02d:%02d", m_minute, m_second)
                                   : QString::asprintf("%02d:%02d:%02d", m_hour, m_minute, m_second));
    placeLabel();
}

void MeetingTimerView::pauseHandler(KQButton *button) { button->setSelected(!button->selected()); }

void MeetingTimerView::resetHandler()
{
    m_second = 0;
    m_minute = 0;
    setHour(0);
    m_timerLbl->setText(QStringLiteral("00:00"));
    placeLabel();
    m_pauseBtn->setSelected(false);
}

void MeetingTimerView::closeHandler()
{
    // A closed panel is never shown again (the next turn-on makes a new one): its ticker ends
    // here, and the panel itself goes once this click is over.
    m_timer->stop();
    // Detaching takes the panel out of the meeting window's view at once, before the deferred
    // delete.
    setParent(nullptr);
    hide();
    deleteLater();
}

void MeetingTimerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    p.fillPath(path, TRVColor::colorWithHex(0x30343A));
}
