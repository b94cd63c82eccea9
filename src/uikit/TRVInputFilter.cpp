/*
 * Keeps a line edit's text to the grapheme clusters the caller's test lets through. The filter
 * object is parented to the field and listens to textEdited. On each edit it runs the static
 * filter over the whole new text. It rewrites the field only when something was dropped, then
 * reports the result. The static filter needs no widget, so it can be called on its own.
 */
#include "uikit/TRVInputFilter.h"

#include "platform/Scheduler.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>

namespace {
// True for the three Unicode mark categories, the only code points a cluster may carry after its
// base.
bool isMark(char32_t c)
{
    const auto cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

bool clusterPasses(const QString &cluster, const TRVInputFilter::Accept &accept)
{
    // Converting to UCS-4 makes a surrogate pair one code point, so the base test sees whole
    // characters; an empty cluster fails.
    const QVector<uint> points = cluster.toUcs4();
    if (points.isEmpty() || !accept(char32_t(points.front())))
        return false;
    for (int i = 1; i < points.size(); ++i)
        if (!isMark(char32_t(points[i])))
            return false;
    return true;
}
}  // namespace

TRVInputFilter *TRVInputFilter::install(QLineEdit *field, Accept accept, int maxCharacters, Changed changed)
{
    TRV_ASSERT_MAIN_THREAD();
    return new TRVInputFilter(field, std::move(accept), maxCharacters, std::move(changed));
}

TRVInputFilter::TRVInputFilter(QLineEdit *field, Accept accept, int maxCharacters, Changed changed)
    : QObject(field), m_field(field), m_accept(std::move(accept)), m_max(maxCharacters), m_changed(std::move(changed))
{
    connect(field, &QLineEdit::textEdited, this, &TRVInputFilter::edited);
}

void TRVInputFilter::edited(const QString &text)
{
    const Result r = filter(text, m_field->cursorPosition(), m_accept, m_max);
    // setText does not emit textEdited, so rewriting the field does not re-enter this handler.
    if (r.text != text) {
        m_field->setText(r.text);
        m_field->setCursorPosition(r.cursor);
    }
    // Called on every edit, even when nothing was dropped.
    if (m_changed)
        m_changed(r.text);
}

// Example: "a-b" with cursor 3 and the ASCII test gives "ab" with cursor 2. Passing clusters
// beyond maxCharacters are dropped, so zero or less gives empty text.
TRVInputFilter::Result TRVInputFilter::filter(const QString &text, int cursor, const Accept &accept, int maxCharacters)
{
    Result r;
    int kept = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (start < text.size()) {
        int end = finder.toNextBoundary();
        // At the end toNextBoundary returns -1; taking the rest of the text keeps the loop moving
        // forward.
        if (end <= start)
            end = text.size();
        const QString cluster = text.mid(start, end - start);
        if (kept < maxCharacters && clusterPasses(cluster, accept)) {
            r.text += cluster;
            ++kept;
        }
        if (start < cursor)
            r.cursor = r.text.size();
        start = end;
    }
    return r;
}

bool TRVInputFilter::asciiLetterOrDigit(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}
