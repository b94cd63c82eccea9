#pragma once
// The parsers of what the file page and the download servers hand to the download manager. Pure
// (Qt Core and the file record only), so that they are fuzzed on their own.

#include "core/TRVFileModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TRVDownloadArguments
{
public:
    /// DownloadCloudFiles: the file records of a JSON array of objects. Nothing when the text is
    /// not a JSON array; entries that are not objects, or have no FileId (after trimming), are
    /// left out; a FileId repeated later in the array is left out too (one file is queued once).
    static std::optional<QList<TRVFileModel>> parseFiles(const QString &text);

    /// GetDownloadList: "0" lists unfinished rows, a JSON object a page of finished rows (pageSize
    /// and pageIndex as numbers or numeric text; a size outside 1..1000 or a negative index gives
    /// an empty page), anything else every row.
    struct ListRequest
    {
        enum Kind { Unfinished, Page, All };
        Kind kind = All;
        qint64 pageSize = 0;
        qint64 pageIndex = 0;
    };
    static ListRequest parseListRequest(const QString &text);

    /// getFileStatus: ids separated by commas, each optionally in single quotes; blanks and the
    /// quotes removed, empty ids dropped.
    static QStringList parseIdList(const QString &text);

    /// The file name a "Content-Disposition" value suggests ("filename*=UTF-8''…" before
    /// "filename=…", quoted or not), reduced by TRVBridgeArguments::safeFileName; "" when none.
    static QString dispositionFileName(const QByteArray &header);

    /// The local name of a download: the server's suggestion, else the page's FileName, else
    /// the last component of the address's path, each made safe; "download" when none is left.
    static QString downloadFileName(const QByteArray &contentDisposition, const QString &pageFileName,
                                    const QString &urlPath);

    static constexpr qint64 kMaxPageSize = 1000;
};
