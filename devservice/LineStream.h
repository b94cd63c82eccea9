#pragma once
// Subtitle line streams on the messaging channel: what /__control/im/push lines=... queues, and
// the demo's own stream while a meeting's subtitles or transcription are on (--demo).

#include <QString>
#include <QStringList>

#include <optional>

struct DevRequest;
struct ServiceData;

struct LineStream
{
    int lines = 0;
    int length = 8;                 ///< at least this many characters each partial adds (to a word's end)
    int rate = 10;                  ///< lines per second on the service clock
    QString pattern = QStringLiteral("ppf");  ///< per sentence: partials "p", then the final "f" (the whole sentence)
    QStringList speakers{QStringLiteral("Ann"), QStringLiteral("Bob")};
    QString imId;                   ///< whose messaging queue gets the lines
    QString meetingId;
    bool numbered = false;          ///< each line begins with "<sentence>:<piece> " (tests follow the order by it)

    /// The stream /__control/im/push's fields describe (lines, length, rate, pattern, speakers,
    /// IMId, MeetingId, numbered), or nothing with the reason in `error`.
    static std::optional<LineStream> fromRequest(const DevRequest &r, QString *error);

    /// The n-th sentence spoken (a whole sentence of a planning meeting; they repeat in turn).
    static QString sentence(int n);
    /// What line `piece` (0-based) of `pieces` shows of `sentence`: the last one the whole
    /// sentence, each one before it the sentence's first words, at least (piece + 1) * length
    /// characters, cut at a word's end (never inside a word).
    static QString piece(const QString &sentence, int piece, int pieces, int length);
};

/// Queues the stream's lines (due 1000 / rate ms apart from now, up to the queue's bound); each
/// final joins the meeting's transcript when it is delivered. Answers how many were queued (fewer
/// than `s.lines` when the queue's bound was reached; 0 when it was full already).
int queueLineStream(const LineStream &s, ServiceData &d);

/// Drops `meetingId`'s stream lines not yet delivered, from every queue; answers how many.
int stopLineStreams(const QString &meetingId, ServiceData &d);

/// Whether lines of `meetingId`'s streams are still waiting in any queue.
bool lineStreamPending(const QString &meetingId, const ServiceData &d);

/// The demo's stream (--demo): three speakers taking turns, a sentence (two partials and its
/// final) a second for half an hour.
LineStream demoLineStream(const QString &imId, const QString &meetingId);
