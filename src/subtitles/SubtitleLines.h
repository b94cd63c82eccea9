#pragma once
// The merge of live subtitle and transcription lines into a meeting record's row list: one row
// per uninterrupted turn of a speaker. Partial pieces ("IsPGS" "1") of a sentence replace each
// other in the last row, appended to the finished sentences of the same turn; a final piece
// ("IsPGS" "0") fixes the sentence, and the holder keeps the turn's finished text. The list works
// on the record's own members (no copies of the list). Main thread only.

#include "core/StringValidate.h"
#include "core/SubtitlesMessageModel.h"

#include <QList>
#include <QString>

namespace SubtitleLines {

/// The list keeps at most this many rows: the oldest goes before another is appended.
constexpr int kMaxRows = 300;
/// A finished row longer than this (UTF-16 units) is not extended: the next piece opens a row.
constexpr int kMaxRowLength = 300;

/// A piece's text is cut to this many UTF-16 units at intake (never inside a character): a spoken
/// piece is a sentence or two; laying out a line of tens of thousands of characters stalls the
/// main thread for seconds.
constexpr int kMaxPieceLength = 1000;
/// At most this many combining marks follow one base character (more are dropped at intake):
/// written languages stack two or three; a base with thousands of marks takes seconds to lay out.
constexpr int kMaxCombiningRun = StringValidate::kMaxCombiningRun;

/// `text` bounded as above: at most kMaxCombiningRun combining marks in a row, then at most
/// kMaxPieceLength UTF-16 units. Text within the bounds is returned as it is.
QString boundedText(const QString &text);

/// Removes one leading mark of "，", "。", "！", "？", ",", ".", ";", "、"; other texts unchanged.
QString removePunctuation(const QString &text);

/// A line from the message text (the JSON-to-object mapper's reading; an empty line when the text
/// is not a JSON object), its text and speaker's name bounded (boundedText).
SubtitlesMessageModel lineFromText(const QString &text);

/// Merges `line` into `rows` with its final-text holder and answers the row to announce: the last
/// row, or `line` itself when the list is empty. A line without text changes nothing. A speaker
/// without an id (empty "UserId") never continues a turn.
SubtitlesMessageModel merge(QList<SubtitlesMessageModel> &rows, SubtitlesMessageModel &holder,
                            SubtitlesMessageModel line);

}  // namespace SubtitleLines
