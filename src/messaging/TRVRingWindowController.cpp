#include "messaging/TRVRingWindowController.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/Tracking.h"
#include "messaging/TRVRingTone.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QTextBoundaryFinder>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 230;
constexpr qint64 kRingEventName = 5;  // usage event: an invitation accepted from the ring

QLabel *label(QWidget *parent, const QRect &frame, int pointSize, bool bold, const QColor &color)
{
    // The kit's label: plain text. The name and the topic are the inviter's own words: markup in
    // them (a styled warning, an image from the local disk) shows as the characters it is made of.
    auto *l = new KQLabel(frame, parent);
    QFont f = l->font();
    f.setPixelSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

}  // namespace

TRVRingWindowController *TRVRingWindowController::ringMeetingWithInfo(const TRVMessageMeeting &info)
{
    return new TRVRingWindowController(info);
}

TRVRingWindowController::TRVRingWindowController(const TRVMessageMeeting &info)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    TRV_ASSERT_MAIN_THREAD();
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TRVRingWindowController"));
    setProperty("windowLevel", 3);
    m_meetingInfo = info.copyMeeting();
    m_meetingInfo.meetingFromType = 2;
    loadWindow();
}

TRVRingWindowController::~TRVRingWindowController()
{
    if (m_observer)
        NotificationCenter::defaultCenter().removeObserver(m_observer);
    if (m_waitTimer)
        Scheduler::instance().cancel(m_waitTimer);
}

void TRVRingWindowController::loadWindow()
{
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_icon = label(this, QRect((kWidth - 56) / 2, 18, 56, 56), 24, true, Qt::white);
    m_icon->setObjectName(QStringLiteral("iconImageView"));
    m_icon->setStyleSheet(QStringLiteral("background:#035BED;border-radius:28px;color:white;"));
    m_name = label(this, QRect(20, 82, kWidth - 40, 24), 16, true, TRVColor::colorWithHex(0x202020));
    m_name->setObjectName(QStringLiteral("nameBel"));
    m_time = label(this, QRect(20, 106, kWidth - 40, 18), 12, false, TRVColor::colorWithHex(0x5A5A5A));
    m_time->setObjectName(QStringLiteral("timeLabel"));
    // Pinned 20 from both sides, 50 high, centred, at most two lines. A line holds up to 24
    // characters (the break rule of topicText): at 11 px 24 wide CJK characters fit the 280; the
    // second line holds the rest, elided at its end (topicShown).
    m_topic = label(this, QRect(20, 126, kWidth - 40, 50), 11, false, TRVColor::colorWithHex(0x202020));
    m_topic->setObjectName(QStringLiteral("topicLabel"));
    m_topic->setWordWrap(false);

    m_reject = new TRVAnswerButton(QRect(40, 186, 110, 27), this);
    m_reject->setObjectName(QStringLiteral("rejectButton"));
    m_reject->setTitle(qtTrId("Reject"));
    for (auto set : {&TRVAnswerButton::setBackgroundNormalColor, &TRVAnswerButton::setBackgroundHoverColor,
                     &TRVAnswerButton::setBackgroundHighlightColor})
        (m_reject->*set)(TRVColor::colorWithHex(0xF04134));
    m_reject->setNormalColor(Qt::white);
    m_reject->setHoverColor(Qt::white);
    m_reject->setHighlightColor(Qt::white);
    m_reject->setTitle(qtTrId("Reject"));
    m_reject->setCommonRadius(13.5);
    m_reject->_addTarget(this, [this](TRVAnswerButton *) { onRejectButtonClick(); });
    m_accept = new TRVAnswerButton(QRect(kWidth - 40 - 110, 186, 110, 27), this);
    m_accept->setObjectName(QStringLiteral("acceptButton"));
    m_accept->setTitle(qtTrId("Accept"));
    for (auto set : {&TRVAnswerButton::setBackgroundNormalColor, &TRVAnswerButton::setBackgroundHoverColor,
                     &TRVAnswerButton::setBackgroundHighlightColor})
        (m_accept->*set)(TRVColor::colorWithHex(0x035BED));
    m_accept->setNormalColor(Qt::white);
    m_accept->setHoverColor(Qt::white);
    m_accept->setHighlightColor(Qt::white);
    m_accept->setTitle(qtTrId("Accept"));
    m_accept->setCommonRadius(13.5);
    m_accept->_addTarget(this, [this](TRVAnswerButton *) { onAccepButtonClick(); });

    // The ring tone: looping, its volume clamped by the player; silent without the module.
    m_player = TRVRingTone::make(kVolume);

    // The 30 s run from here, not from ringShow.
    if (m_waitTimer)
        Scheduler::instance().cancel(m_waitTimer);
    m_waitTimer = Scheduler::instance().after(kTimeoutMs, this, [this] { timeout(); });
    HostStorage::setHasInviteAlter(true);
}

void TRVRingWindowController::setDelegate(TRVRingDelegate *delegate, QObject *guard)
{
    m_delegate = guard ? delegate : nullptr;
    m_delegateGuard = guard;
}

void TRVRingWindowController::ringShow()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_closed)
        return;
    // A long name keeps its start and ends in "…" (centred and clipped, it lost both its ends).
    m_name->setText(m_name->fontMetrics().elidedText(m_meetingInfo.UserName, Qt::ElideRight, m_name->width()));
    m_icon->setText(m_meetingInfo.UserName.left(1).toUpper());
    if (!m_meetingInfo.StartTime.isEmpty())
        m_time->setText(timeText(m_meetingInfo.StartTime));
    m_topic->setText(topicShown(m_meetingInfo.Topic, m_topic->fontMetrics(), m_topic->width()));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    show();
    raise();
    activateWindow();
    if (!m_observer)
        m_observer = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kDissMissRing), [this](const Notification &) { notificationActon(); }, this);
    play();
}

void TRVRingWindowController::play()
{
    if (m_player)
        m_player->play();
}
void TRVRingWindowController::pause()
{
    if (m_player)
        m_player->pause();
}
void TRVRingWindowController::stop()
{
    if (m_player)
        m_player->stop();
}

void TRVRingWindowController::onRejectButtonClick()
{
    respond(0);
    _windowClose();
}

void TRVRingWindowController::onAccepButtonClick()
{
    if (m_closed)
        return;
    const auto user = TRVLoginManager::sharedManager().userInfo();
    TrackingRepo::shared().trackEvent(StartActionTrackingEvent(kRingEventName, user ? user->IMId : QString()));
    respond(1);
    _windowClose();
}

void TRVRingWindowController::onWindowClose() { onRejectButtonClick(); }

void TRVRingWindowController::notificationActon() { _windowClose(); }

void TRVRingWindowController::timeout()
{
    m_waitTimer = 0;
    respond(2);
    _windowClose();
}

void TRVRingWindowController::respond(int type)
{
    if (m_closed)
        return;
    TRVLogs::logLevelInfo(QStringLiteral("ringWindow answer:%1").arg(type), TRVLogs::TagMessaging);
    if (m_delegateGuard && m_delegate)
        m_delegate->onRingWindowRespond(m_meetingInfo.copyMeeting(), type);
}

void TRVRingWindowController::_windowClose()
{
    if (m_closed)
        return;
    m_closed = true;
    stop();
    if (m_waitTimer) {
        Scheduler::instance().cancel(m_waitTimer);
        m_waitTimer = 0;
    }
    if (m_observer) {
        NotificationCenter::defaultCenter().removeObserver(m_observer);
        m_observer = 0;
    }
    HostStorage::setHasInviteAlter(false);
    m_closing = true;
    close();  // deletes the window (WA_DeleteOnClose), shown or not
}

void TRVRingWindowController::closeEvent(QCloseEvent *event)
{
    // The window's own close button answers as Reject; a close from the code goes through.
    if (!m_closing && !m_closed) {
        respond(0);
        m_closing = true;
        _windowClose();
    }
    event->accept();
}

QDateTime TRVRingWindowController::dateWithString(const QString &text, const QString &format, const QTimeZone &timeZone)
{
    // One shared locale-independent reader, as a shared formatter with no styles would be.
    static const QLocale c = QLocale::c();
    QDateTime d = c.toDateTime(text, format);
    if (!d.isValid())
        return {};
    d.setTimeZone(timeZone.isValid() ? timeZone : QTimeZone::utc());
    return d;
}

QString TRVRingWindowController::timeText(const QString &startTime)
{
    const int dot = startTime.indexOf(QLatin1Char('.'));
    return dot < 0 ? startTime : startTime.left(dot);
}

QString TRVRingWindowController::topicText(const QString &topic)
{
    // Characters as the reader sees them (graphemes): an emoji or a combined letter is never cut.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, topic);
    int count = 0;
    int breakAt = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == kTopicBreak)
            breakAt = finder.position();
    }
    if (count <= kTopicBreak || breakAt < 0)
        return topic;
    return topic.left(breakAt) + QLatin1Char('\n') + topic.mid(breakAt);
}

QString TRVRingWindowController::topicShown(const QString &topic, const QFontMetrics &metrics, int width)
{
    // Each line of topicText fitted to the label: a centred line wider than the label would lose
    // both its ends; elided, it keeps its start and ends in "…". The first line of 24 characters
    // fits as it is; the second, the whole rest of a long topic, is the one that is shortened.
    QStringList lines = topicText(topic).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}
