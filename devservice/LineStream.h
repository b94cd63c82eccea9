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
    int length = 8;                 ///< characters each piece of a sentence adds
    int rate = 10;                  ///< lines per second on the service clock
    QString pattern = QStringLiteral("ppf");  ///< per sentence: partials "p", then the final "f"
    QStringList speakers{QStringLiteral("Ann"), QStringLiteral("Bob")};
    QString imId;                   ///< whose messaging queue gets the lines
    QString meetingId;

    /// The stream /__control/im/push's fields describe (lines, length, rate, pattern, speakers,
    /// IMId, MeetingId), or nothing with the reason in `error`.
    static std::optional<LineStream> fromRequest(const DevRequest &r, QString *error);
};

/// Queues the stream's lines (due 1000 / rate ms apart from now, up to the queue's bound); each
/// final joins the meeting's transcript when it is delivered.
void queueLineStream(const LineStream &s, ServiceData &d);

/// Drops `meetingId`'s stream lines not yet delivered, from every queue; answers how many.
int stopLineStreams(const QString &meetingId, ServiceData &d);

/// Whether lines of `meetingId`'s streams are still waiting in any queue.
bool lineStreamPending(const QString &meetingId, const ServiceData &d);

/// The demo's stream (--demo): three speakers taking turns, a sentence (two partials and its
/// final) a second for half an hour.
LineStream demoLineStream(const QString &imId, const QString &meetingId);
