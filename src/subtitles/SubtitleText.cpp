/*
 * Implements the shared subtitle text helpers and the frame gate. Names are cut at 11 characters,
 * the export name is cleaned character by character, and a colour text that is not valid falls
 * back to white. mark() folds any number of requests into one scheduled flush.
 */
#include "subtitles/SubtitleText.h"

#include "platform/Scheduler.h"

namespace SubtitleText {

QString displayName(const QString &name)
{
    return name.size() > 11 ? name.left(11) + QStringLiteral("..") : name;
}

QString nameLine(const SubtitlesMessageModel &row)
{
    return displayName(row.UserName) + QStringLiteral("   ") + row.SendTime;
}

QString exportFileName(const QString &topic, const QString &time)
{
    QString name = topic + time;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QChar(0) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".txt");
}

QColor color(const QString &hex)
{
    const QColor c(hex);
    return c.isValid() ? c : QColor(Qt::white);
}

}  // namespace SubtitleText

SubtitleFrameGate::SubtitleFrameGate(QObject *parent, std::function<void()> flush)
    : QObject(parent), m_flush(std::move(flush))
{
}

void SubtitleFrameGate::mark()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_pending)
        return;
    m_pending = true;
    Scheduler::instance().after(kFrameMs, this, [this] {
        // The pending flag is cleared before the flush runs, so a mark made inside the flush
        // schedules the next frame instead of being dropped.
        m_pending = false;
        ++m_flushes;
        if (m_flush)
            m_flush();
    });
}
