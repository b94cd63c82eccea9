// Subtitle and transcription lines through the line mapping into both merges (SubtitleLines),
// and the same bytes through the subtitle preferences' decoding. Input: lines separated by
// newlines; the first byte chooses whether the record starts with a full list.

#include "FuzzSupport.h"

#include "subtitles/SubtitleLines.h"
#include "subtitles/SubtitlesStateModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace {
void checkList(const QList<SubtitlesMessageModel> &rows, const SubtitlesMessageModel &holder,
               const SubtitlesMessageModel &announced, const SubtitlesMessageModel &line)
{
    FuzzSupport::check(rows.size() <= SubtitleLines::kMaxRows, "at most 300 rows");
    if (rows.isEmpty()) {
        FuzzSupport::check(announced.Msg == line.Msg, "an empty list announces the line");
        return;
    }
    FuzzSupport::check(announced.Msg == rows.last().Msg && announced.UserId == rows.last().UserId,
                       "the announced row is the last row");
    FuzzSupport::check(holder.UserId == rows.last().UserId, "a holder of the last row's speaker whenever rows exist");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);

    // The preferences: any bytes decode to a model or to nothing; a decoded model encodes and
    // decodes to itself, and the lenient reading never fails.
    if (const auto m = SubtitlesStateModel::decode(input)) {
        const auto again = SubtitlesStateModel::decode(QJsonDocument(m->toJSONObject()).toJson(QJsonDocument::Compact));
        FuzzSupport::check(again && *again == *m, "a decoded model round-trips", input);
    }
    (void)SubtitlesStateModel::fromJSONObject(QJsonDocument::fromJson(input).object());

    QList<SubtitlesMessageModel> subtitles, summary;
    SubtitlesMessageModel subtitleHolder, summaryHolder;
    if (data[0] & 1) {
        // Start at the bound, so that every path meets it.
        for (int i = 0; i < SubtitleLines::kMaxRows; ++i) {
            SubtitlesMessageModel row;
            row.UserId = QStringLiteral("u%1").arg(i);
            row.Msg = QStringLiteral("m");
            row.IsPGS = QStringLiteral("0");
            subtitles.append(row);
            summary.append(row);
        }
        subtitleHolder = summaryHolder = subtitles.last();
    }
    for (const QByteArray &piece : input.split('\n')) {
        const SubtitlesMessageModel line = SubtitleLines::lineFromText(QString::fromUtf8(piece));
        const SubtitlesMessageModel a = SubtitleLines::merge(subtitles, subtitleHolder, line);
        checkList(subtitles, subtitleHolder, a, line);
        const SubtitlesMessageModel b = SubtitleLines::merge(summary, summaryHolder, line);
        checkList(summary, summaryHolder, b, line);
        FuzzSupport::check(subtitles.size() == summary.size(), "the twins keep the same rows");
    }
    return 0;
}
