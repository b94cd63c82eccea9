#pragma once
// The parsers of what pages pass to the script bridge. Pure (Qt Core only, no files touched but
// freeFileName's existence checks), so that they are fuzzed on their own; and the export file
// (ExportFile) a downloadPars reply is written to.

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
    /// True when `name` is one usable path component: not empty, at most 255 bytes in UTF-8,
    /// no "/", no NUL or other control character, not starting with "." or ":" (a Qt resource
    /// path).
    static bool isPlainFileName(const QString &name);
    /// `dir` + "/" + `fileName` (never anything else: `fileName` must be a plain file name), or
    /// "name (n).ext" with the first n that names nothing (lstat: a dangling link counts as
    /// taken); empty when `fileName` is not plain or none is free.
    static QString freeFileName(const QString &dir, const QString &fileName);
};

/// One export being written: a new file in a folder, opened so that it can never replace or
/// follow anything (O_CREAT|O_EXCL|O_NOFOLLOW), fed chunk by chunk with a byte bound checked on
/// every write and at the end. A file that is not finished is removed.
class ExportFile
{
public:
    ExportFile() = default;
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    /// Creates a free name for `fileName` in `dir` (freeFileName), only when the resolved folder
    /// of that path is the resolved `dir`. False (and `error` says why) otherwise.
    bool open(const QString &dir, const QString &fileName, qint64 maxBytes, QString *error = nullptr);
    /// Appends; false once the total passes the bound or the write fails (the file is removed).
    bool write(const QByteArray &chunk);
    /// Closes the file; false (file removed) when the total is past the bound or closing fails.
    bool finish();
    /// Removes an unfinished file.
    void discard();

    QString path() const { return m_path; }
    qint64 size() const { return m_written; }

private:
    int m_fd = -1;
    QString m_path;
    qint64 m_written = 0;
    qint64 m_max = 0;
};
