// Subtitle line streams on the messaging channel (LineStream.h).

#include "LineStream.h"

#include "Router.h"
#include "ServiceState.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

std::optional<LineStream> LineStream::fromRequest(const DevRequest &r, QString *error)
{
    LineStream s;
    bool okLines = true, okLength = true, okRate = true;
    s.lines = r.field(QStringLiteral("lines")).toInt(&okLines);
    s.length = r.field(QStringLiteral("length"), QStringLiteral("8")).toInt(&okLength);
    s.rate = r.field(QStringLiteral("rate"), QStringLiteral("10")).toInt(&okRate);
    s.pattern = r.field(QStringLiteral("pattern"), QStringLiteral("ppf"));
    s.speakers = r.field(QStringLiteral("speakers"), QStringLiteral("Ann,Bob")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    s.imId = r.field(QStringLiteral("IMId"));
    s.meetingId = r.field(QStringLiteral("MeetingId"));
    const bool patternOk = !s.pattern.isEmpty() && s.pattern.size() <= 50 && s.pattern.endsWith(QLatin1Char('f'))
                           && QString(s.pattern).remove(QLatin1Char('p')).remove(QLatin1Char('f')).isEmpty();
    if (!okLines || s.lines < 1 || s.lines > MessagingData::kMaxQueuedLines || !okLength || s.length < 1 || s.length > 2000 || !okRate
        || s.rate < 1 || s.rate > 1000 || !patternOk || s.speakers.isEmpty() || s.speakers.size() > 100) {
        *error = QStringLiteral("lines 1..20000, length 1..2000, rate 1..1000, pattern of p and f ending in f, 1..100 speakers");
        return std::nullopt;
    }
    return s;
}

void queueLineStream(const LineStream &s, ServiceData &d)
{
    QList<MessagingData::Item> &queue = d.messaging.queues[s.imId];
    static const char *const kWords[] = {"we", "ship", "the", "next", "build", "on", "friday", "after", "review", "of", "tests"};
    const qint64 start = d.nowMs();
    for (int i = 0; i < s.lines && queue.size() < MessagingData::kMaxQueuedLines; ++i) {
        const int sentence = i / s.pattern.size();
        const int piece = i % s.pattern.size();
        const bool final = s.pattern.at(piece) == QLatin1Char('f');
        const QString name = s.speakers.at(sentence % s.speakers.size()).trimmed();
        QString text;
        for (int w = 0; text.size() < (piece + 1) * s.length; ++w)
            text += QLatin1String(kWords[(sentence + w) % 11]) + QLatin1Char(' ');
        text = QStringLiteral("%1:%2 ").arg(sentence).arg(piece) + text.left((piece + 1) * s.length);
        const qint64 at = start + qint64(i) * 1000 / s.rate;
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
        it.streamLine = true;
        it.streamOf = s.meetingId;
        if (final)
            it.transcriptLine = name + QStringLiteral(": ") + text;
        queue << it;
    }
}

int stopLineStreams(const QString &meetingId, ServiceData &d)
{
    int dropped = 0;
    for (QList<MessagingData::Item> &queue : d.messaging.queues) {
        const int before = queue.size();
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [&meetingId](const MessagingData::Item &it) { return it.streamLine && it.streamOf == meetingId; }),
                    queue.end());
        dropped += before - queue.size();
    }
    return dropped;
}

bool lineStreamPending(const QString &meetingId, const ServiceData &d)
{
    for (const QList<MessagingData::Item> &queue : d.messaging.queues)
        for (const MessagingData::Item &it : queue)
            if (it.streamLine && it.streamOf == meetingId)
                return true;
    return false;
}

LineStream demoLineStream(const QString &imId, const QString &meetingId)
{
    LineStream s;
    s.lines = 3 * 60 * 30;
    s.rate = 3;
    s.length = 12;
    s.speakers = QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Chen"), QStringLiteral("Carla Diaz")};
    s.imId = imId;
    s.meetingId = meetingId;
    return s;
}
