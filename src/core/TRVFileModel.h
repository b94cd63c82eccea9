#pragma once
// A cloud-recording file offered for download and, at the same time, one row of the per-user
// download table (table "File" + the user id; one column per field; FileId is the primary key).

#include "core/TRVJsonMapper.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class TRVFileModel
{
    Q_GADGET
    Q_PROPERTY(QString FileId MEMBER FileId)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(qint64 FileSize MEMBER FileSize)
    Q_PROPERTY(QString FileType MEMBER FileType)
    Q_PROPERTY(QString MeetingId MEMBER MeetingId)
    Q_PROPERTY(QString Path MEMBER Path)
    Q_PROPERTY(QString RecordEndTime MEMBER RecordEndTime)
    Q_PROPERTY(QString RecordStartTime MEMBER RecordStartTime)
    Q_PROPERTY(QString LocalPath MEMBER LocalPath)
    Q_PROPERTY(qint64 Status MEMBER Status)
    Q_PROPERTY(qint64 DownloadUrl MEMBER DownloadUrl)
    Q_PROPERTY(qint64 DownloadBytes MEMBER DownloadBytes)
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString UpdateTime MEMBER UpdateTime)
    Q_PROPERTY(QString MerrowContentId MEMBER MerrowContentId)

public:
    /// Download states of `Status`.
    enum DownloadStatus : qint64 { Requested = 0, Downloading = 1, Downloaded = 2, FileMissing = 3, Failed = 4 };

    QString FileId;  // primary key
    QString FileName;
    qint64 FileSize = 0;
    QString FileType;
    QString MeetingId;
    QString Path;  // path on the service, read when the download starts
    QString RecordEndTime;
    QString RecordStartTime;
    QString LocalPath;
    qint64 Status = Requested;
    qint64 DownloadUrl = 0;  // carried as the service sends it
    qint64 DownloadBytes = 0;
    QString UserId;      // owner of the row
    QString UpdateTime;  // local time of the last change; the list is ordered by it, newest first
    QString MerrowContentId;

    /// `Status` reads "status" when present, else "Status".
    static TRVJsonMapper::KeyMap modelCustomPropertyMapper();

    /// The download table of a user: "File" + the user id. The id becomes part of an SQL
    /// identifier, so only ids of ASCII letters, digits, "_" and "-" (at most 64) are accepted;
    /// others give nothing.
    static std::optional<QString> tableNameForUser(const QString &userId);
    /// The table's columns, in field order (FileId first, the primary key).
    static QStringList columnNames();
};
Q_DECLARE_METATYPE(TRVFileModel)
