#pragma once
// What the subtitle views share: the speaker-name rule, the name line, the export file name, the
// text colour of the preferences, and the once-a-frame repaint gate. Main thread only.

#include "core/SubtitlesMessageModel.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace SubtitleText {

/// A name of more than 11 characters becomes its first 11 and ".."; a shorter one stays whole
/// (the strip, the panel, the lists and the cell use this one rule).
QString displayName(const QString &name);
/// The name, three spaces, the row's send time.
QString nameLine(const SubtitlesMessageModel &row);
/// The export's proposed file name: the topic followed by the time ("yyyy-MM-dd HH:mm:ss"),
/// with "/" and control characters replaced by "_" (a name never names another folder), and
/// ".txt".
QString exportFileName(const QString &topic, const QString &time);
/// The colour of a "#rrggbb" text; white for a text that is no colour.
QColor color(const QString &hex);

}  // namespace SubtitleText

/// Collects marks and runs `flush` once per frame (16 ms) through one guarded Scheduler hop,
/// however many marks arrive in between. Dies with its parent (the guard).
class SubtitleFrameGate : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kFrameMs = 16;
    SubtitleFrameGate(QObject *parent, std::function<void()> flush);
    void mark();
    bool isPending() const { return m_pending; }
    int flushes() const { return m_flushes; }

private:
    std::function<void()> m_flush;
    bool m_pending = false;
    int m_flushes = 0;
};
