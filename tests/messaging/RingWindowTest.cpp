// The ringing window (answers, its 30 s, "DissMissRing", the title-bar close, the topic and time
// texts, the tone) and the messaging-offline banner, with their pictures.

#include "messaging/TRVIMOffView.h"
#include "messaging/TRVRingTone.h"
#include "messaging/TRVRingWindowController.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/Tracking.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/VirtualTime.h"
#include "uikit/CLLable.h"
#include "uikit/TRVAnswerButton.h"

#include "TestSupport.h"
#include "UiFixtures.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

/// A click as a pointer makes it: over the button first, then press and release.
void clickAnswer(QWidget *button)
{
    // The Enter event is delivered synchronously and before QTest's press and release, so the
    // button sees the same sequence a pointer moving onto it and clicking would produce.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// A record shared through a shared_ptr by the fixture, the maker and every FakeTone, so the counts
// stay readable after the controller has deleted its player. volume stays -1 until a FakeTone is
// built, and made counts the maker's calls.
struct ToneLog
{
    int made = 0, plays = 0, stops = 0;
    double volume = -1;
    bool playing = false;
};

// A player that only writes to the shared log. pause clears playing without counting a stop, so a
// test's stop count tells a stop apart from a pause.
class FakeTone final : public TRVRingTonePlayer
{
public:
    // The volume recorded is the one the maker received, so the later check of 1.0 after asking
    // for 3.0 shows the clamping happens before the maker is called.
    FakeTone(std::shared_ptr<ToneLog> log, double volume) : m_log(std::move(log)) { m_log->volume = volume; }
    void play() override { ++m_log->plays, m_log->playing = true; }
    void pause() override { m_log->playing = false; }
    void stop() override { ++m_log->stops, m_log->playing = false; }
    bool isPlaying() const override { return m_log->playing; }
    double volume() const override { return m_log->volume; }

private:
    std::shared_ptr<ToneLog> m_log;
};

// A delegate that keeps each response type with its meeting. trackedBefore stores how many
// tracking events existed when the response arrived (0 while tracked is null), so a test can tell
// whether the usage event came before or after the delegate call.
class Answers : public QObject, public TRVRingDelegate
{
public:
    std::vector<std::pair<int, TRVMessageMeeting>> seen;
    std::vector<size_t> trackedBefore;
    std::shared_ptr<std::vector<qint64>> tracked;
    void onRingWindowRespond(const TRVMessageMeeting &m, int type) override
    {
        seen.push_back({type, m});
        trackedBefore.push_back(tracked ? tracked->size() : 0);
    }
};

// A provider that keeps only StartActionTrackingEvent names and ignores every other event type.
// The vector is held by a shared_ptr, so Answers can read the same list the provider fills.
class Tracker : public TrackingProvider
{
public:
    std::shared_ptr<std::vector<qint64>> names = std::make_shared<std::vector<qint64>>();
    void trackEvent(const TrackingEventType &event) override
    {
        if (auto *e = dynamic_cast<const StartActionTrackingEvent *>(&event))
            names->push_back(e->name());
    }
};

class RingWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English is set, so the button texts checked later read "Reject" and "Accept".
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        // Every tone the controller makes goes through this maker. It counts the call, checks the
        // sound source, and hands back a FakeTone writing to this test's log.
        TRVRingTone::setMakerForTesting([this](const QString &source, double volume) -> std::unique_ptr<TRVRingTonePlayer> {
            ++tone->made;
            EXPECT_EQ(source, QStringLiteral("qrc:/sounds/ring.wav"));
            return std::make_unique<FakeTone>(tone, volume);
        });
        invitation.UserName = QStringLiteral("Ann Lee");
        invitation.Topic = QStringLiteral("Quarterly planning");
        // The milliseconds are there for timeText to strip, giving "2026-01-05 10:30:00" in the
        // label.
        invitation.StartTime = QStringLiteral("2026-01-05 10:30:00.123");
        invitation.setMeetingId(QStringLiteral("mid-1"));
        invitation.setMeetingNo(QStringLiteral("123456789"));
    }
    void TearDown() override
    {
        // ring is a QPointer that becomes null once the window deletes itself, and deleting
        // nullptr does nothing. This covers windows that closed and windows still open.
        delete ring.data();
    }
    // The result is also stored in the QPointer, so tests can see whether the window has been
    // deleted.
    TRVRingWindowController *open()
    {
        ring = TRVRingWindowController::ringMeetingWithInfo(invitation);
        ring->setDelegate(&answers, &answers);
        ring->ringShow();
        return ring;
    }
    // Posted deleteLater requests run only on the DeferredDelete flush. After it, a window that
    // closed itself is gone and ring reads null.
    void settle()
    {
        TestSupport::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<ToneLog> tone = std::make_shared<ToneLog>();
    TRVMessageMeeting invitation;
    Answers answers;
    QPointer<TRVRingWindowController> ring;
};

// The 30 s count from creation, not from ringShow. 10000 ms before showing plus 19999 ms after it
// is 29999 ms with no answer. One more millisecond reaches 30000 and gives exactly one answer of
// type 2. A further 60000 ms brings no second answer.
TEST_F(RingWindowTest, NoAnswerTimesOutOnceAfterThirtySecondsFromCreation)
{
    ring = TRVRingWindowController::ringMeetingWithInfo(invitation);
    ring->setDelegate(&answers, &answers);
    // The flag is already set before ringShow. It is cleared by the timeout below.
    EXPECT_TRUE(HostStorage::isHasInviteAlter());  // set when the window loads
    TestSupport::scheduler().advance(10000);
    ring->ringShow();
    EXPECT_TRUE(tone->playing);
    TestSupport::scheduler().advance(19999);
    EXPECT_TRUE(answers.seen.empty());
    TestSupport::scheduler().advance(1);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].first, 2);
    EXPECT_EQ(answers.seen[0].second.meetingFromType, 2u);
    EXPECT_FALSE(tone->playing);
    EXPECT_FALSE(HostStorage::isHasInviteAlter());
    settle();
    EXPECT_TRUE(ring.isNull());
    TestSupport::scheduler().advance(60000);
    EXPECT_EQ(answers.seen.size(), 1u);
}

TEST_F(RingWindowTest, AnswersByButtonCloseAndDismissal)
{
    // Reject and the title-bar close both answer 0, accept answers 1, and the "DissMissRing"
    // notification gives no answer at all.
    struct Row
    {
        const char *how;
        int answer;  // -1: none
    } rows[] = {{"reject", 0}, {"accept", 1}, {"title-bar close", 0}, {"DissMissRing", -1}};
    Tracker *tracker = nullptr;
    auto provider = std::make_shared<Tracker>();
    tracker = provider.get();
    // The provider is registered once with the shared repository and reused across rows. The raw
    // pointer keeps access to its list.
    TrackingRepo::shared().registerWithTrackingProvider(provider);
    answers.tracked = tracker->names;
    auto user = std::make_shared<TRVUserInfo>();
    user->IMId = QStringLiteral("13800000001");
    TRVLoginManager::sharedManager().setUserInfo(user);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.how);
        answers.seen.clear();
        answers.trackedBefore.clear();
        tracker->names->clear();
        // Each row must stop the tone exactly once, whichever way the window ends.
        const int stopsBefore = tone->stops;
        open();
        const QString how = QString::fromLatin1(r.how);
        if (how == QLatin1String("reject"))
            clickAnswer(ring->rejectButton());
        else if (how == QLatin1String("accept"))
            clickAnswer(ring->acceptButton());
        else if (how == QLatin1String("title-bar close")) {
            QCloseEvent close;
            // sendEvent delivers the close synchronously, so the checks below run after the window
            // has handled it.
            QCoreApplication::sendEvent(ring, &close);  // as the window manager's close arrives
        } else
            NotificationCenter::defaultCenter().post(QStringLiteral("DissMissRing"));
        if (r.answer < 0) {
            EXPECT_TRUE(answers.seen.empty());
        } else {
            ASSERT_EQ(answers.seen.size(), 1u);
            EXPECT_EQ(answers.seen[0].first, r.answer);
            EXPECT_EQ(answers.seen[0].second.MeetingId(), QStringLiteral("mid-1"));
            EXPECT_EQ(answers.seen[0].second.meetingFromType, 2u);
        }
        // For accept, one event named 5 is tracked. trackedBefore of {1} shows it was already
        // recorded when the delegate was called.
        if (r.answer == 1) {  // the usage event comes first
            EXPECT_EQ(*tracker->names, std::vector<qint64>{5});
            EXPECT_EQ(answers.trackedBefore, std::vector<size_t>{1});
        } else {
            EXPECT_TRUE(tracker->names->empty());
        }
        EXPECT_EQ(tone->stops, stopsBefore + 1);
        EXPECT_FALSE(HostStorage::isHasInviteAlter());
        settle();
        EXPECT_TRUE(ring.isNull());
        // Advancing a full timeout after the window is gone must add no late timeout answer.
        TestSupport::scheduler().advance(TRVRingWindowController::kTimeoutMs);
        EXPECT_EQ(answers.seen.size(), r.answer < 0 ? 0u : 1u);  // the 30 s went with the window
    }
}

TEST_F(RingWindowTest, TextsAndToneVolume)
{
    struct Row
    {
        QString topic;
        QString shown;
    } rows[] = {
        {QString(24, QLatin1Char('a')), QString(24, QLatin1Char('a'))},
        {QString(25, QLatin1Char('b')), QString(24, QLatin1Char('b')) + QStringLiteral("\nb")},
        // 23 letters, an emoji (two UTF-16 units), then one more: the break follows the emoji.
        {QString(23, QLatin1Char('c')) + QStringLiteral("\U0001F600d"), QString(23, QLatin1Char('c')) + QStringLiteral("\U0001F600\nd")},
        {QString(), QString()},
    };
    for (const Row &r : rows)
        EXPECT_EQ(TRVRingWindowController::topicText(r.topic), r.shown) << r.topic.toStdString();
    // Only the fractional seconds are dropped. A text without them, such as "10:30", passes
    // through unchanged.
    EXPECT_EQ(TRVRingWindowController::timeText(QStringLiteral("2026-01-05 10:30:00.123")), QStringLiteral("2026-01-05 10:30:00"));
    EXPECT_EQ(TRVRingWindowController::timeText(QStringLiteral("10:30")), QStringLiteral("10:30"));

    open();
    EXPECT_EQ(ring->nameBel()->text(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ring->timeLabel()->text(), QStringLiteral("2026-01-05 10:30:00"));
    EXPECT_EQ(ring->topicLabel()->text(), QStringLiteral("Quarterly planning"));
    EXPECT_EQ(ring->rejectButton()->text(), QStringLiteral("Reject"));
    EXPECT_EQ(ring->acceptButton()->text(), QStringLiteral("Accept"));
    EXPECT_TRUE(ring->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(tone->volume, 1.0);  // asked for 3.0, clamped
    // Clamping also has a floor: -2 becomes 0.0.
    EXPECT_EQ(TRVRingTone::clampVolume(-2), 0.0);

    // Parsed in UTC: 2026-01-01 is 1767225600, plus 4 days (345600) plus 10 h 30 min (37800) gives
    // 1767609000.
    const QDateTime d = TRVRingWindowController::dateWithString(QStringLiteral("2026-01-05 10:30:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                                                QTimeZone::utc());
    EXPECT_EQ(d.toSecsSinceEpoch(), 1767609000);
    // Text that does not match the format gives an invalid QDateTime rather than a default date.
    EXPECT_FALSE(TRVRingWindowController::dateWithString(QStringLiteral("nope"), QStringLiteral("yyyy"), QTimeZone::utc()).isValid());
}

TEST_F(RingWindowTest, WithoutTheToneModuleTheWindowRingsSilently)
{
    // With no maker installed, make returns null and names the library it could not use. The
    // window still opens without a player, and accept still answers 1.
    TRVRingTone::setMakerForTesting({}, false);
    QString why;
    EXPECT_EQ(TRVRingTone::make(1.0, &why), nullptr);
    EXPECT_TRUE(why.contains(QLatin1String("libtalvorine-ringtone.so"))) << why.toStdString();
    open();
    EXPECT_EQ(ring->player(), nullptr);
    clickAnswer(ring->acceptButton());
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].first, 1);
}

TEST_F(RingWindowTest, PicturesOfTheWindowInTwoLanguages)
{
    struct Row
    {
        const char *language;
        QString topic;
        const char *name;
    } rows[] = {
        {"en", QStringLiteral("Quarterly planning"), "ring_en_one_line"},
        {"en", QStringLiteral("Quarterly planning with the regional sales teams"), "ring_en_two_lines"},
        {"zh_CN", QStringLiteral("季度计划会议"), "ring_zh_one_line"},
        {"zh_CN", QStringLiteral("季度计划会议：华东华南华北三个区域销售团队的年度目标与预算复盘"), "ring_zh_two_lines"},
        // Longer than two lines hold: the second line keeps its start and ends in "…".
        {"en", QStringLiteral("Quarterly planning with the regional sales teams, the product group and the finance office for the coming year"),
         "ring_en_long"},
        {"zh_CN", QStringLiteral("季度计划会议：华东华南华北三个区域销售团队的年度目标与预算复盘，以及产品组和财务部对明年整体投入产出与人员安排的联合评审"),
         "ring_zh_long"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Bundle::mainBundle().setLanguage(QString::fromLatin1(r.language));
        invitation.Topic = r.topic;
        open();
        // Each row is rendered and stored under its name. Sizes are compared in logical pixels, so
        // any device pixel ratio gives 320×230.
        const QImage img = TestSupport::renderAndLoad(ring, QString::fromLatin1(r.name));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size() / img.devicePixelRatio(), QSize(320, 230));
        EXPECT_TRUE(TestSupport::pixelIs(img, QPoint(5, 5), Qt::white));  // the window's background
        // Colour checks allow a tolerance of 30 per channel for antialiasing.
        EXPECT_TRUE(TestSupport::pixelIs(img, QPoint(160, 22), QColor(0x03, 0x5B, 0xED), 30));  // the caller's disc
        EXPECT_TRUE(TestSupport::pixelIs(img, QPoint(48, 199), QColor(0xF0, 0x41, 0x34), 30));  // Reject
        EXPECT_TRUE(TestSupport::pixelIs(img, QPoint(272, 199), QColor(0x03, 0x5B, 0xED), 30));  // Accept
        // The topic: ink on one line, or on two.
        auto inkRows = [&](int top, int bottom) {
            // Counts the rows in [top, bottom) that hold at least one pixel darker than gray 160
            // between x 20 and 299. The break stops at the first dark pixel, so the result counts
            // rows, not pixels.
            int ink = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 20; x < 300; ++x)
                    if (qGray(img.pixel(x, y)) < 160) {
                        ++ink;
                        break;
                    }
            return ink;
        };
        // No line of the topic is wider than its label (24 wide CJK characters were clipped).
        const QFontMetrics metrics(ring->topicLabel()->font());
        // Each shown line, including an elided second line, must fit the label's width in the
        // label's own font.
        for (const QString &line : ring->topicLabel()->text().split(QLatin1Char('\n'))) {
            EXPECT_LE(metrics.horizontalAdvance(line), ring->topicLabel()->width()) << line.toStdString();
        }
        const bool twoLines = ring->topicLabel()->text().contains(QLatin1Char('\n'));
        // Two lines appear exactly when the topic is longer than 24 UTF-16 units. The first line
        // is then the topic's first 24.
        EXPECT_EQ(twoLines, r.topic.size() > 24);
        // The first line is the topic's first 24 characters; the second starts where it ends.
        const QStringList lines = ring->topicLabel()->text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), r.topic.left(24));
        if (twoLines) {
            const QString second = lines.value(1);
            // The ellipsis appears exactly when the rest of the topic is wider than the label.
            // Without it, the second line is a prefix of that rest, at least 10 characters long
            // when elided, and the whole rest otherwise.
            const bool elided = second.endsWith(QChar(0x2026));
            EXPECT_EQ(elided, metrics.horizontalAdvance(r.topic.mid(24)) > ring->topicLabel()->width());
            EXPECT_TRUE(r.topic.mid(24).startsWith(elided ? second.chopped(1) : second)) << second.toStdString();
            EXPECT_GE(second.size(), elided ? 10 : r.topic.size() - 24);
        }
        // The first line's ink lies in rows 126 to 150, the second's in rows 151 to 175.
        EXPECT_GT(inkRows(126, 151), 0);
        if (twoLines) {
            EXPECT_GT(inkRows(151, 176), 0);
        }
        // Each row opens a fresh window. Deleting it here also nulls ring for the next row and for
        // TearDown.
        delete ring.data();
    }
}

TEST(IMOffViewTest, HeightFollowsTheTextAndThePicture)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    QWidget parent;
    parent.resize(400, 200);
    // The banner keeps the given origin and width. Its height becomes the text height plus 20, and
    // the label sits 10 in on each side, so 260 − 20 gives the 240 width used in the measurements.
    auto *banner = new TRVIMOffView(QRect(50, 50, 260, 50), &parent);
    QFont font;
    font.setPixelSize(12);
    const int text = TRVIMOffView::getStringHeightWithText(TRVIMOffView::text(), font, 240);
    EXPECT_GT(text, 0);
    EXPECT_EQ(banner->geometry(), QRect(50, 50, 260, text + 20));
    EXPECT_EQ(banner->label()->geometry(), QRect(10, 10, 240, text));
    // An empty text measures 0 high.
    EXPECT_EQ(TRVIMOffView::getStringHeightWithText(QString(), font, 240), 0);
    // A longer text is taller; line spacing adds between lines only.
    const QString longer = TRVIMOffView::text() + QLatin1Char(' ') + TRVIMOffView::text();
    EXPECT_GT(TRVIMOffView::getStringHeightWithText(longer, font, 240), text);
    // A single line has no gap between lines, so a spacing of 8 adds nothing and both measures
    // agree.
    const int lines2 = TRVIMOffView::getString(QStringLiteral("a"), 8, font, 240);
    EXPECT_EQ(lines2, TRVIMOffView::getStringHeightWithText(QStringLiteral("a"), font, 240));

    Bundle::mainBundle().setLanguage(QStringLiteral("zh_CN"));
    // Without a parent and in Chinese, the banner still takes the width it was given.
    TRVIMOffView chinese(QRect(0, 0, 260, 50));
    EXPECT_EQ(chinese.width(), 260);

    const QImage img = TestSupport::renderAndLoad(banner, QStringLiteral("im_off_banner"));
    ASSERT_FALSE(img.isNull());
    // Black at 0.7 inside, clear in the rounded corner, white text somewhere on the first line.
    EXPECT_TRUE(TestSupport::pixelIs(img, QPoint(5, img.height() - 5), QColor(0, 0, 0, 178), 8));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    bool white = false;
    // Searches the first line's area for a pixel that is both light and nearly opaque, so the
    // translucent background cannot pass as text.
    for (int x = 10; x < 250 && !white; ++x)
        for (int y = 10; y < 24 && !white; ++y)
            white = qGray(img.pixel(x, y)) > 200 && qAlpha(img.pixel(x, y)) > 200;
    EXPECT_TRUE(white);
}

}  // namespace

TEST_F(RingWindowTest, ANameThatFitsIsShownWhole)
{
    // Both a Latin and a CJK name that fit are shown without an ellipsis.
    for (const QString &n : {QStringLiteral("Ann Lee"), QStringLiteral("李安")}) {
        invitation.UserName = n;
        open();
        EXPECT_EQ(ring->nameBel()->text(), n);
        delete ring.data();
    }
}

TEST_F(RingWindowTest, TheInvitersTextsArePlainText)
{
    // Markup from the invitation (a styled warning, an image read from the local disk) shows as
    // the characters it is made of.
    invitation.UserName = QStringLiteral("<b style='color:red'>Account locked</b><img src='file:///etc/hostname.png'>");
    invitation.Topic = QStringLiteral("<i>Pay now</i>");
    invitation.StartTime = QStringLiteral("<i>soon</i>");
    open();
    // The icon view is included, so no label built from the invitation interprets markup.
    for (QLabel *l : {ring->nameBel(), ring->topicLabel(), ring->timeLabel(), ring->iconImageView()})
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    const QString name = ring->nameBel()->text();
    // The raw markup is wider than the label. It is cut to a prefix of the original characters
    // plus an ellipsis, and still fits the label's width.
    EXPECT_TRUE(name.endsWith(QChar(0x2026))) << "a name wider than its label ends in an ellipsis";
    EXPECT_TRUE(invitation.UserName.startsWith(name.chopped(1))) << name.toStdString();
    EXPECT_LE(ring->nameBel()->fontMetrics().horizontalAdvance(name), ring->nameBel()->width());
    EXPECT_EQ(ring->topicLabel()->text(), invitation.Topic);
    // No red ink anywhere: the colour asked for by the markup is not applied.
    const QImage img = ring->grab().toImage();
    int red = 0;
    // Only the top 180 rows are scanned. The Reject button's red (0xF0, 0x41, 0x34, drawn at y
    // 199) would itself pass this test.
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            red += (c.red() > 180 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
        }
    EXPECT_EQ(red, 0);
}
