#pragma once
// The window that rings when a meeting invitation arrives: who invites, the start time and the
// topic, a looping ring tone, "Reject" and "Accept". It answers its delegate once: 0 rejected
// (the Reject button, or the window's own close button), 1 accepted (after the usage event), 2
// no answer within 30 s of its creation; "DissMissRing" closes it without an answer. While it is
// up, the stored ringing flag (HostStorage::isHasInviteAlter) is set.
//
// Layout (docs/messaging.md): a 320 x 230 white window that stays on top, centred on the screen.
// Sound forms: the tone's volume is clamped to the player's full volume; the title-bar close is
// Reject; the topic breaks after its 24th character, never inside a character (grapheme), and a
// line too long for the window is elided at its end. The name and the topic are plain text.
// The window deletes itself once closed. Main thread only.

#include "core/TRVMessageMeeting.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <memory>

class QLabel;
class TRVAnswerButton;
class TRVRingTonePlayer;

class TRVRingDelegate
{
public:
    virtual ~TRVRingDelegate() = default;
    /// `type`: 0 rejected, 1 accepted, 2 timed out. `meeting` is a fresh copy of the invitation.
    virtual void onRingWindowRespond(const TRVMessageMeeting &meeting, int type) = 0;
};

class TRVRingWindowController : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kDissMissRing = "DissMissRing";
    static constexpr qint64 kTimeoutMs = 30000;
    static constexpr int kTopicBreak = 24;
    static constexpr double kVolume = 3.0;  // asked for; the player clamps to its full volume

    /// A new window for a copy of `info` (marked as entered from a ringing invitation): loaded,
    /// its 30 s running, the ringing flag set. Not shown yet.
    static TRVRingWindowController *ringMeetingWithInfo(const TRVMessageMeeting &info);
    ~TRVRingWindowController() override;

    void setDelegate(TRVRingDelegate *delegate, QObject *guard);
    /// Shows the window (on top, centred) with the invitation and starts the tone.
    void ringShow();

    void play();
    void pause();
    void stop();

    void onRejectButtonClick();
    void onAccepButtonClick();
    void onWindowClose();
    /// "DissMissRing": closes without an answer.
    void notificationActon();

    /// Parses `text` in `format` in `timeZone` (an invalid date when it does not parse).
    static QDateTime dateWithString(const QString &text, const QString &format, const QTimeZone &timeZone);
    /// The start time as shown: the text before the first ".".
    static QString timeText(const QString &startTime);
    /// The topic's lines: a line break after the 24th character when it is longer.
    static QString topicText(const QString &topic);
    /// The topic as shown in a label `width` wide: topicText's lines, each elided at its end to
    /// the width (a long topic's second line ends in "…" instead of losing both its ends).
    static QString topicShown(const QString &topic, const QFontMetrics &metrics, int width);

    // ---- what tests look at ----
    const TRVMessageMeeting &meetingInfo() const { return m_meetingInfo; }
    QLabel *iconImageView() const { return m_icon; }
    QLabel *nameBel() const { return m_name; }
    QLabel *timeLabel() const { return m_time; }
    QLabel *topicLabel() const { return m_topic; }
    TRVAnswerButton *rejectButton() const { return m_reject; }
    TRVAnswerButton *acceptButton() const { return m_accept; }
    TRVRingTonePlayer *player() const { return m_player.get(); }
    bool isWaiting() const { return m_waitTimer != 0; }
    bool isClosed() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit TRVRingWindowController(const TRVMessageMeeting &info);
    void loadWindow();
    void timeout();
    void respond(int type);
    void _windowClose();

    TRVMessageMeeting m_meetingInfo;
    QPointer<QObject> m_delegateGuard;
    TRVRingDelegate *m_delegate = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_topic = nullptr;
    TRVAnswerButton *m_reject = nullptr;
    TRVAnswerButton *m_accept = nullptr;
    std::unique_ptr<TRVRingTonePlayer> m_player;
    quint64 m_waitTimer = 0;
    quint64 m_observer = 0;
    bool m_closed = false;
    bool m_closing = false;
};
