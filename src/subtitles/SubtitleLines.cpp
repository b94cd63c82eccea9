/*
 * Bounds, cleans and merges incoming subtitle pieces into a row list the caller owns. lineFromText
 * turns a message's JSON into a line with bounded text. merge then either extends the last row of
 * the same speaker, starting from the holder's finished text, or appends a new bounded row, and it
 * updates the holder through the reference it is given.
 */
#include "subtitles/SubtitleLines.h"

#include "core/TRVJsonMapper.h"

namespace SubtitleLines {

namespace {
bool isFinal(const SubtitlesMessageModel &m) { return m.IsPGS == QLatin1String("0"); }
bool isPartial(const SubtitlesMessageModel &m) { return m.IsPGS == QLatin1String("1"); }

void appendBounded(QList<SubtitlesMessageModel> &rows, SubtitlesMessageModel row)
{
    // A while rather than an if: a list already longer than kMaxRows is cut to kMaxRows - 1 before
    // the append; at exactly 300 rows the oldest goes and the size stays 300.
    while (rows.size() >= kMaxRows)
        rows.removeFirst();
    rows.append(std::move(row));
}
}  // namespace

QString removePunctuation(const QString &text)
{
    static const QChar marks[] = {QChar(0xFF0C), QChar(0x3002), QChar(0xFF01), QChar(0xFF1F),
                                  QLatin1Char(','), QLatin1Char('.'), QLatin1Char(';'), QChar(0x3001)};
    if (text.isEmpty())
        return text;
    for (const QChar m : marks) {
        // Only the first character is checked, once: ",,hi" loses one comma and keeps the other.
        if (text.at(0) == m)
            return text.mid(1);
    }
    return text;
}

QString boundedText(const QString &text)
{
    return StringValidate::boundedText(text, kMaxPieceLength, kMaxCombiningRun);
}

SubtitlesMessageModel lineFromText(const QString &text)
{
    // A text that does not map yields a default-constructed line.
    SubtitlesMessageModel line = TRVJsonMapper::modelWithJSON<SubtitlesMessageModel>(text).value_or(SubtitlesMessageModel());
    line.Msg = boundedText(line.Msg);
    line.UserName = boundedText(line.UserName);
    return line;
}

SubtitlesMessageModel merge(QList<SubtitlesMessageModel> &rows, SubtitlesMessageModel &holder, SubtitlesMessageModel line)
{
    if (line.Msg.isEmpty())
        return rows.isEmpty() ? line : rows.last();
    const bool continuing = !rows.isEmpty() && !line.UserId.isEmpty() && rows.last().UserId == line.UserId;
    if (continuing) {
        const SubtitlesMessageModel &last = rows.last();
        if (isFinal(last) && last.Msg.size() > kMaxRowLength) {
            // A long finished row stays as it is: the same speaker goes on in a new row (bounded
            // like any other append).
            line.Msg = removePunctuation(line.Msg);
            holder = line;
            appendBounded(rows, line);
        } else {
            // The row is rebuilt from the holder, so fields other than Msg, IsPGS and UserName
            // come from the holder, not from the new line. Trace: a final holder "Hi." and a
            // partial "How" give "Hi.How"; a partial holder's text is dropped first, so a partial
            // "Hel" followed by a partial "Hello" gives "Hello", not "HelHello".
            SubtitlesMessageModel extended = holder;
            if (isPartial(holder))
                holder.Msg.clear();
            if (holder.Msg.isEmpty())
                line.Msg = removePunctuation(line.Msg);
            extended.Msg = holder.Msg + line.Msg;
            extended.IsPGS = line.IsPGS;
            extended.UserName = line.UserName;
            rows.last() = std::move(extended);
        }
        if (isPartial(holder))
            holder.Msg.clear();
        // A final piece makes the whole rebuilt row the new holder, so the same speaker's next
        // piece is appended to it.
        if (isFinal(line))
            holder = rows.last();
    } else {
        line.Msg = removePunctuation(line.Msg);
        holder = line;
        appendBounded(rows, line);
    }
    return rows.last();
}

}  // namespace SubtitleLines
