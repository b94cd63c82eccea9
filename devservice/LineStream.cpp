// Subtitle line streams on the messaging channel (LineStream.h).

#include "LineStream.h"

#include "Router.h"
#include "ServiceState.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// What the demo's speakers say, in turn: whole sentences of a planning meeting (any speaker may
// say any of them). Their number is a multiple of three, so that each of the demo's three
// speakers keeps the same lines round after round.
const char *const kSentences[] = {
    "Good morning, everyone, and thanks for joining on time.",
    "Let's start with a quick look at last week's release.",
    "The new sign-in page went out on Tuesday without any trouble.",
    "We had two reports about slow downloads, and both are fixed now.",
    "Support says the questions about passwords have almost stopped.",
    "That is good news, so let's move on to this week's plan.",
    "I would like the meeting timer finished before Friday.",
    "The design is ready, and I can share the latest drawings today.",
    "Testing needs a day, so Thursday morning is the latest we can start.",
    "Then I will have a first build for you on Wednesday evening.",
    "Can we also look at the subtitles in the meeting window?",
    "Some users find the lines too small on large screens.",
    "We could make the text larger when the window is wide.",
    "I will try two sizes and send pictures to the group chat.",
    "Please keep the old size for small windows, though.",
    "Next, the customer visit is confirmed for the twelfth.",
    "They would like a short demo of the recording features.",
    "I can prepare the demo if someone checks the recordings with me.",
    "Sure, let's do that together on Monday afternoon.",
    "One more thing: the office is closed next Friday.",
    "Right, so any release has to be out by Thursday night.",
    "That still works for the timer if testing starts on time.",
    "Good, I will write the plan down and share it after the meeting.",
    "Does anyone have anything else for today?",
    "Nothing from me, the plan sounds fine.",
    "Nothing else here either, thank you.",
    "Thanks, everyone, see you at the same time next week.",
};
// The static_assert below keeps each sentence with the same speaker across rounds. Sentence n is
// spoken by speaker n % speakers and shows text n % kSentenceCount, so with three speakers
// sentence 28 repeats text 1 with speaker 28 % 3 = 1, just as sentence 1 did.
constexpr int kSentenceCount = int(sizeof(kSentences) / sizeof(kSentences[0]));
static_assert(kSentenceCount % 3 == 0, "each of the demo's three speakers keeps their lines");

}  // namespace

// Sentences repeat in turn: n = 30 gives the entry at index 3.
QString LineStream::sentence(int n)
{
    return QString::fromLatin1(kSentences[n % kSentenceCount]);
}

// Worked example with "Good morning, everyone, and thanks for joining on time." and length 12.
// Piece 0 of 3 cuts at the first space at or after index 12, which is index 13, giving "Good
// morning," and then "Good morning". Piece 1 cuts at index 27, giving "Good morning, everyone,
// and". Piece 2 is the whole sentence.
QString LineStream::piece(const QString &sentence, int piece, int pieces, int length)
{
    // The last piece, or any index past it, shows the whole sentence.
    if (piece >= pieces - 1)
        return sentence;
    // At least (piece + 1) * length characters, to the end of the word that reaches them.
    const int want = (piece + 1) * length;
    // A sentence too short for the wanted length, or with no space after it, is shown whole. A
    // partial can therefore read the same as its final.
    if (want >= sentence.size())
        return sentence;
    const int space = sentence.indexOf(QLatin1Char(' '), want);
    if (space < 0)
        return sentence;
    QString text = sentence.left(space);
    if (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(':')))
        text.chop(1);  // a sentence under way has no pause mark at its end yet
    return text;
}

std::optional<LineStream> LineStream::fromRequest(const DevRequest &r, QString *error)
{
    LineStream s;
    bool okLines = true, okLength = true, okRate = true;
    // `lines` has no fallback here, so a request without a whole number for it is refused below.
    s.lines = r.field(QStringLiteral("lines")).toInt(&okLines);
    s.length = r.field(QStringLiteral("length"), QStringLiteral("8")).toInt(&okLength);
    s.rate = r.field(QStringLiteral("rate"), QStringLiteral("10")).toInt(&okRate);
    s.pattern = r.field(QStringLiteral("pattern"), QStringLiteral("ppf"));
    // Empty parts are skipped, so "Ann,,Bob" gives two speakers. A part of spaces is kept and
    // trimmed to an empty name when queued.
    s.speakers = r.field(QStringLiteral("speakers"), QStringLiteral("Ann,Bob")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    s.imId = r.field(QStringLiteral("IMId"));
    s.meetingId = r.field(QStringLiteral("MeetingId"));
    const QString numbered = r.field(QStringLiteral("numbered"), QStringLiteral("false"));
    // Only the exact texts "true" and "false" are accepted; the check below refuses anything else.
    s.numbered = numbered == QLatin1String("true");
    // Per sentence: its partials, then its final (the whole sentence).
    const bool patternOk = !s.pattern.isEmpty() && s.pattern.size() <= 50 && s.pattern.endsWith(QLatin1Char('f'))
                           && s.pattern.count(QLatin1Char('p')) == s.pattern.size() - 1;
    if (!okLines || s.lines < 1 || s.lines > MessagingData::kMaxQueuedLines || !okLength || s.length < 1 || s.length > 2000 || !okRate
        || s.rate < 1 || s.rate > 1000 || !patternOk || s.speakers.isEmpty() || s.speakers.size() > 100
        || !(s.numbered || numbered == QLatin1String("false"))) {
        *error = QStringLiteral("lines 1..20000, length 1..2000, rate 1..1000, pattern of p ending in one f, 1..100 speakers, "
                                "numbered true or false");
        return std::nullopt;
    }
    return s;
}

int queueLineStream(const LineStream &s, ServiceData &d)
{
    // operator[] creates the queue for an IMId that has none yet.
    QList<MessagingData::Item> &queue = d.messaging.queues[s.imId];
    const qint64 start = d.nowMs();
    int queued = 0;
    // The loop stops when the queue reaches its bound, counting items already in it, so a busy
    // queue takes fewer lines.
    for (int i = 0; i < s.lines && queue.size() < MessagingData::kMaxQueuedLines; ++i, ++queued) {
        const int sentence = i / s.pattern.size();
        const int piece = i % s.pattern.size();
        const bool final = piece == s.pattern.size() - 1;
        // The speaker is chosen per sentence, so every piece of one sentence has the same speaker
        // and the same "u-<index>" UserId.
        const QString name = s.speakers.at(sentence % s.speakers.size()).trimmed();
        QString text = LineStream::piece(LineStream::sentence(sentence), piece, s.pattern.size(), s.length);
        if (s.numbered)
            text = QStringLiteral("%1:%2 ").arg(sentence).arg(piece) + text;
        const qint64 at = start + qint64(i) * 1000 / s.rate;
        // IsPGS is the string "1" for a partial and "0" for the final. SendTime is the due time in
        // local time, as HH:mm:ss.
        const QJsonObject line{{QStringLiteral("IsSubtitleInfo"), true},
                               {QStringLiteral("MeetingId"), s.meetingId},
                               {QStringLiteral("UserId"), QStringLiteral("u-%1").arg(sentence % s.speakers.size())},
                               {QStringLiteral("UserName"), name},
                               {QStringLiteral("Msg"), text},
                               {QStringLiteral("IsPGS"), final ? QStringLiteral("0") : QStringLiteral("1")},
                               {QStringLiteral("MsgType"), 1},
                               {QStringLiteral("SendTime"), QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("HH:mm:ss"))},
                               {QStringLiteral("SendTS"), QString::number(at)}};
        MessagingData::Item it;
        it.kind = QStringLiteral("message");
        it.text = QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
        it.dueMs = at;
        // These marks let stopLineStreams and lineStreamPending find this meeting's stream lines
        // among other messages.
        it.streamLine = true;
        it.streamOf = s.meetingId;
        // Only a final carries transcript text, so each sentence enters the transcript once.
        if (final)
            it.transcriptLine = name + QStringLiteral(": ") + text;
        queue << it;
    }
    return queued;
}

int stopLineStreams(const QString &meetingId, ServiceData &d)
{
    int dropped = 0;
    for (QList<MessagingData::Item> &queue : d.messaging.queues) {
        const int before = queue.size();
        // Only this meeting's stream lines are removed; other messages keep their order in the
        // queue.
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [&meetingId](const MessagingData::Item &it) { return it.streamLine && it.streamOf == meetingId; }),
                    queue.end());
        dropped += before - queue.size();
    }
    return dropped;
}

bool lineStreamPending(const QString &meetingId, const ServiceData &d)
{
    // Returns at the first match; the subtitle switches use it so that a second demo stream is not
    // started for a meeting that already has one queued.
    for (const QList<MessagingData::Item> &queue : d.messaging.queues)
        for (const MessagingData::Item &it : queue)
            if (it.streamLine && it.streamOf == meetingId)
                return true;
    return false;
}

LineStream demoLineStream(const QString &imId, const QString &meetingId)
{
    LineStream s;
    // 5400 lines at 3 a second take 1800 seconds, which is half an hour. With the default pattern
    // "ppf" that is one sentence a second, 1800 sentences in all. The queue's bound may still cut
    // the stream short.
    s.lines = 3 * 60 * 30;
    s.rate = 3;
    s.length = 12;
    s.speakers = QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Chen"), QStringLiteral("Carla Diaz")};
    s.imId = imId;
    s.meetingId = meetingId;
    // Fields not set here keep their defaults: pattern "ppf" and numbered off.
    return s;
}
