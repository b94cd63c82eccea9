#pragma once
// The parsers of what pages pass to the script bridge. Pure (Qt Core only, no files touched but
// freeFileName's existence checks), so that they are fuzzed on their own; and the export file
// (ExportFile) a downloadPars reply is written to.

#include "core/TRVMessageMeeting.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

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
    /// One plain file name from a name a page or a server gave: percent-decoded, its last path
    /// component ("/" and "\\" both separate), bidirectional controls removed
    /// (StringValidate::withoutBidiControls), control characters as "_", blanks trimmed, no
    /// leading dots (never hidden, never ".."), at most 200 characters; "" when nothing is left.
    static QString safeFileName(const QString &text);
    /// True when `name` is one usable path component: not empty, at most 255 bytes in UTF-8,
    /// no "/", no NUL or other control character, not starting with "." or ":" (a Qt resource
    /// path).
    static bool isPlainFileName(const QString &name);
    /// `dir` + "/" + `fileName` (never anything else: `fileName` must be a plain file name), or
    /// "name (n).ext" with the first n that names nothing (lstat: a dangling link counts as
    /// taken); empty when `fileName` is not plain or none is free.
    static QString freeFileName(const QString &dir, const QString &fileName);

    /// The AI assistant page's file links. Nothing when the address, percent-decoded, holds no
    /// "filename=" (the page navigates). Otherwise the name to save under, "" when there is none
    /// (neither navigate nor download): cut from the address as it came, from the first
    /// "filename=" to the next "&Signature=" (without one, to the next "&"), only then decoded,
    /// and reduced to one safe last component (safeFileName).
    static std::optional<QString> aiFileName(const QString &encodedAddress);

    /// The mini-app page's title: the product name with the characters percent-encoded that the
    /// page reads as syntax: # [ ] @ ! $ ' ( ) * + , ; " < > % { } | ^ ~ ` and also & = ? (every
    /// other character, spaces and non-ASCII letters included, unchanged).
    static QString miniAppTitle(const QString &name);
    /// A mini-app query value with "%", "&", "=", "?" and "#" percent-encoded (the rest unchanged).
    static QString miniAppQueryValue(const QString &value);

    // ---- meetings ----
    /// JoinMeeting's record: a JSON object's text mapped onto the meeting record; nothing for
    /// anything else (no record, nothing starts).
    static std::optional<TRVMessageMeeting> meetingRecord(const QString &text);
    /// The SDK's 32-bit id of a page's user id (a number or its text): 0 when it is none, negative
    /// or beyond 32 bits (never a wrapped id of somebody else).
    static unsigned int userIdOf(const QVariant &v);
    /// User-defaults key of a user's recent meetings: "MeetingNumFor<UserId>".
    static QString recentMeetingsKey(const QString &userId);
    /// The recent meetings after joining `m` (oldest first, at most 10): the oldest goes when 10
    /// are stored, an equal entry ({"Topic", "MeetingNo"}) goes, and the new entry ends the list.
    /// The number is originalHDNo for a MeetingType 1 record, else MeetingNo. Entries that are
    /// not {"Topic", "MeetingNo"} maps are dropped.
    static QVariantList updatedRecentMeetings(const QVariantList &stored, const TRVMessageMeeting &m);
    static constexpr int kMaxRecentMeetings = 10;

    // ---- cloud-drive binding ----
    /// What updateUserInfoHandler takes from a page's JSON text: only "BindingMerrow" (true,
    /// false, a number, or the text "true"/"false"/"1"/"0"); the names of every other field are
    /// listed (to be logged, never their values). `isObject` false for text that is no JSON object.
    struct UserInfoUpdate
    {
        bool isObject = false;
        std::optional<bool> BindingMerrow;
        QStringList ignored;
    };
    static UserInfoUpdate userInfoUpdate(const QString &text);
};

/// One export being written: a new file in a folder, opened so that it can never replace or
/// follow anything (ExclusiveFile::create: O_CREAT|O_EXCL|O_NOFOLLOW), fed chunk by chunk with a byte bound checked on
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
