#pragma once
// The parsers of what pages pass to the script bridge. Pure (Qt Core only, no files touched but
// freeFileName's existence checks), so that they are fuzzed on their own.

#include <QString>
#include <QVariant>

class TRVBridgeArguments
{
public:
    /// The text form of a page argument: strings as they are, numbers and booleans as text,
    /// anything else (missing, null, objects) "".
    static QString textOf(const QVariant &v);
    /// The integer value of a page argument (numbers, numeric text); 0 otherwise.
    static qint64 integerOf(const QVariant &v, bool *ok = nullptr);
    /// eventCode of shortProcessReportHandler to the tracked action (12 -> 2, 17..21 -> 7..11).
    static qint64 trackedAction(qint64 eventCode);
    /// The parts of a downloadPars argument: the address (before the first "&filename=") and a
    /// safe file name (after the last one, percent-decoded, its last path component, ".xls"
    /// appended; "export.xls" when nothing usable is left). Without "&filename=" the whole text
    /// is the address and its path's last component the name.
    struct DownloadRequest
    {
        QString url;
        QString fileName;
    };
    static DownloadRequest parseDownloadPars(const QString &text);
    /// `dir`/`fileName`, or "name (n).ext" with the first n that names no existing file; empty
    /// when none is free.
    static QString freeFileName(const QString &dir, const QString &fileName);
};
