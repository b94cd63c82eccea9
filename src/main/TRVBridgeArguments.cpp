/*
 * Turns the loose values pages pass through the script bridge into checked ones: text or integers
 * from QVariants, single safe file names from download and AI file-link addresses, recent-meeting
 * lists and the one user-info flag. safeFileName reduces any given name to one component,
 * isPlainFileName checks such a component, and freeFileName combines them with lstat probes to
 * find an unused path. ExportFile::open builds on freeFileName and an exclusive create, so an
 * export never overwrites or follows an existing entry. ExportFile holds one open descriptor, its
 * path and a running byte count: open, write any number of times, then finish or discard; the
 * destructor discards whatever was not finished.
 */
#include "main/TRVBridgeArguments.h"

#include "core/ExclusiveFile.h"
#include "core/StringValidate.h"
#include "core/TRVJsonMapper.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtMath>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
/// True when something (a file, a folder, a link, dangling or not) is at `path`.
bool taken(const QString &path)
{
    // lstat, not stat, so a dangling link counts as present; any error other than ENOENT (a
    // permission error, say) also counts as taken, so an entry that cannot be probed is never
    // treated as free.
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}
}  // namespace


QString TRVBridgeArguments::textOf(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Whole doubles below 9e15 are exact in a qint64 and print as integers (3.0 gives "3");
        // others print with 17 significant digits (2.5 gives "2.5").
        return (qAbs(d) < 9e15 && d == double(qint64(d))) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    }
    default: return QString();
    }
}

qint64 TRVBridgeArguments::integerOf(const QVariant &v, bool *ok)
{
    bool good = false;
    qint64 n = 0;
    switch (v.userType()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        n = v.toLongLong(); good = true; break;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The bound keeps the qint64 cast in range; the fraction is cut toward zero: 2.9 gives 2,
        // -2.9 gives -2, NaN or 1e19 gives 0 with ok false.
        good = qIsFinite(d) && qAbs(d) < 9.2e18;
        n = good ? qint64(d) : 0;
        break;
    }
    case QMetaType::Bool: n = v.toBool() ? 1 : 0; good = true; break;
    // Text is trimmed and read as a base-10 integer: " 42 " gives 42; "4.2" or "" gives 0 with ok
    // false.
    case QMetaType::QString: n = v.toString().trimmed().toLongLong(&good); if (!good) n = 0; break;
    default: break;
    }
    if (ok)
        *ok = good;
    return n;
}

qint64 TRVBridgeArguments::trackedAction(qint64 eventCode)
{
    // 12 gives 2; 17 to 21 give 7 to 11 (19 gives 9); every other code passes unchanged.
    if (eventCode == 12)
        return 2;
    if (eventCode >= 17 && eventCode <= 21)
        return eventCode - 10;
    return eventCode;
}

TRVBridgeArguments::DownloadRequest TRVBridgeArguments::parseDownloadPars(const QString &text)
{
    static const QString sep = QStringLiteral("&filename=");
    DownloadRequest r;
    const int first = text.indexOf(sep);
    r.url = first < 0 ? text : text.left(first);
    QString name = safeFileName(first < 0 ? QUrl(text).path() : text.mid(text.lastIndexOf(sep) + sep.size()));
    if (name.isEmpty())
        name = QStringLiteral("export");
    r.fileName = name + QStringLiteral(".xls");
    return r;
}

std::optional<QString> TRVBridgeArguments::aiFileName(const QString &encodedAddress)
{
    static const QString key = QStringLiteral("filename=");
    // The whole address is decoded only to detect the key, so an encoded key ("filename%3D") still
    // marks a file link.
    const QString decoded = QUrl::fromPercentEncoding(encodedAddress.toUtf8());
    if (!decoded.contains(key))
        return std::nullopt;
    // Split first, then decode: an encoded "&" or "/" inside the name stays part of the name.
    const QString &text = encodedAddress.contains(key) ? encodedAddress : decoded;
    const int start = text.indexOf(key) + key.size();
    // Ending at "&Signature=" lets a literal "&" stay in the name: "filename=a&b.pdf&Signature=x"
    // gives "a&b.pdf"; without it "filename=r.pdf&x=1" gives "r.pdf".
    int end = text.indexOf(QLatin1String("&Signature="), start);
    if (end < 0)
        end = text.indexOf(QLatin1Char('&'), start);
    return safeFileName(end < 0 ? text.mid(start) : text.mid(start, end - start));
}

namespace {
QString percentEncoded(const QString &text, const char *set)
{
    QString out;
    for (const QChar c : text) {
        // NUL is excluded explicitly because strchr would match the set's terminator; each listed
        // ASCII character becomes "%" and two upper-case hex digits, "&" giving "%26".
        if (c.unicode() != 0 && c.unicode() < 0x80 && std::strchr(set, char(c.unicode())))
            out += QStringLiteral("%%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}
}  // namespace

QString TRVBridgeArguments::miniAppTitle(const QString &name) { return percentEncoded(name, "#[]@!$'()*+,;\"<>%{}|^~`&=?"); }

// "%" is in the set, so an already encoded "%20" becomes "%2520" and reaches the page as the
// literal text.
QString TRVBridgeArguments::miniAppQueryValue(const QString &value) { return percentEncoded(value, "%&=?#"); }

QString TRVBridgeArguments::safeFileName(const QString &text)
{
    // Decoded once before splitting, so "a%2Fb" and "..\\x.exe" both reduce to their last
    // component ("b", "x.exe").
    QString name = QUrl::fromPercentEncoding(text.toUtf8());
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    // Bidirectional controls would show the name reordered ("\u202Efdp.exe.mp4" as "4pm.exe.pdf").
    name = StringValidate::withoutBidiControls(name);
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    name = name.trimmed();
    // Never hidden, never a Qt resource path (":x" is read from the resources and written to the
    // working folder).
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    if (name.size() > 200)
        name = name.left(200);
    // One path component of at most 255 bytes, with room for " (n)" and an extension.
    while (name.toUtf8().size() > 240)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    // A high surrogate left at the end by the 200-character cut loses its pair, so it is dropped.
    if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate())
        name.chop(1);
    return name;
}

bool TRVBridgeArguments::isPlainFileName(const QString &name)
{
    // Checks only, changing nothing; "." and ".." both fail on the leading dot.
    if (name.isEmpty() || name.toUtf8().size() > 255 || name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(':')))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString TRVBridgeArguments::freeFileName(const QString &dir, const QString &fileName)
{
    if (!isPlainFileName(fileName) || dir.isEmpty())
        return QString();
    const QString folder = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    QString path = folder + fileName;
    if (!taken(path))
        return path;
    // The suffix starts at the last dot after the first character: "report.tar.gz" gives
    // "report.tar (1).gz", "README" gives "README (1)".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString suffix = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        // The " (n)" can push a near-255-byte name over the limit; an empty result then comes back
        // instead of a longer name.
        if (!isPlainFileName(candidate))
            return QString();
        path = folder + candidate;
        if (!taken(path))
            return path;
    }
    return QString();
}


std::optional<TRVMessageMeeting> TRVBridgeArguments::meetingRecord(const QString &text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // Arrays, scalars and unparsable text give nothing; for an object the mapper's result is
    // returned as it is.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return TRVJsonMapper::modelWithJSON<TRVMessageMeeting>(doc.object());
}

unsigned int TRVBridgeArguments::userIdOf(const QVariant &v)
{
    bool ok = false;
    const qint64 n = integerOf(v, &ok);
    // Accepts 1 to 4294967295: "123" gives 123, 1.9 gives 1, while -5, 0 and 4294967296 give 0.
    return (ok && n > 0 && n <= qint64(0xFFFFFFFFu)) ? unsigned(n) : 0u;
}

QString TRVBridgeArguments::recentMeetingsKey(const QString &userId)
{
    return QStringLiteral("MeetingNumFor%1").arg(userId);
}

QVariantList TRVBridgeArguments::updatedRecentMeetings(const QVariantList &stored, const TRVMessageMeeting &m)
{
    const QVariantMap entry{{QStringLiteral("Topic"), m.meetingTopicKey},
                            {QStringLiteral("MeetingNo"), m.MeetingType == 1 ? m.originalHDNo : m.MeetingNo()}};
    QVariantList copy;
    for (const QVariant &v : stored) {
        const QVariantMap e = v.toMap();
        // Only maps whose Topic and MeetingNo are both strings survive, rebuilt with just those
        // two keys, so extra fields cannot make an equal entry differ at removeAll.
        if (v.userType() == QMetaType::QVariantMap && e.value(QStringLiteral("Topic")).userType() == QMetaType::QString
            && e.value(QStringLiteral("MeetingNo")).userType() == QMetaType::QString)
            copy << QVariantMap{{QStringLiteral("Topic"), e.value(QStringLiteral("Topic"))},
                                {QStringLiteral("MeetingNo"), e.value(QStringLiteral("MeetingNo"))}};
    }
    // The cap is applied before the duplicate goes: ten stored with one equal to the new entry
    // gives 9, then 8, then 9 with the new entry last.
    while (copy.size() >= kMaxRecentMeetings)
        copy.removeFirst();
    copy.removeAll(entry);
    copy << entry;
    return copy;
}

TRVBridgeArguments::UserInfoUpdate TRVBridgeArguments::userInfoUpdate(const QString &text)
{
    UserInfoUpdate u;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return u;
    u.isObject = true;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() != QLatin1String("BindingMerrow")) {
            // Other keys are listed cut to 64 characters; their values are never kept.
            u.ignored << it.key().left(64);
            continue;
        }
        const QJsonValue v = it.value();
        // A number counts as true when non-zero; text must be exactly "true", "1", "false" or "0"
        // (no trimming or case folding); anything else leaves the flag unset and lists the key.
        if (v.isBool())
            u.BindingMerrow = v.toBool();
        else if (v.isDouble())
            u.BindingMerrow = v.toDouble() != 0;
        else if (v.isString() && (v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1")))
            u.BindingMerrow = true;
        else if (v.isString() && (v.toString() == QLatin1String("false") || v.toString() == QLatin1String("0")))
            u.BindingMerrow = false;
        else
            u.ignored << it.key();
    }
    return u;
}
// ---------------------------------------------------------------- the export file

ExportFile::~ExportFile()
{
    // An export still open at destruction is closed and its file removed.
    discard();
}

bool ExportFile::open(const QString &dir, const QString &fileName, qint64 maxBytes, QString *error)
{
    // A previous unfinished file is removed and the counters reset before the new one is opened.
    discard();
    m_max = maxBytes;
    m_written = 0;
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The folder is resolved through links; a missing folder resolves to empty and fails.
    const QString folder = QFileInfo(dir).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("no export folder"));
    // freeFileName probes and the exclusive create commits; EEXIST means the name was taken
    // between the two, so up to three rounds ask for a fresh one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString path = TRVBridgeArguments::freeFileName(folder, fileName);
        if (path.isEmpty())
            return fail(QStringLiteral("no free file name"));
        // The chosen path's resolved parent must be the resolved folder itself.
        if (QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() != folder)
            return fail(QStringLiteral("the file would leave its folder"));
        const int fd = ExclusiveFile::create(path, 0644);
        if (fd >= 0) {
            m_fd = fd;
            m_path = path;
            return true;
        }
        if (errno != EEXIST)  // taken meanwhile: the next free name
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return fail(QStringLiteral("no free file name"));
}

bool ExportFile::write(const QByteArray &chunk)
{
    if (m_fd < 0)
        return false;
    // Counted before writing, so a chunk that would pass the bound writes nothing: max 100, 90
    // written, a 20-byte chunk makes 110 and the file is removed; reaching exactly 100 passes.
    m_written += chunk.size();
    if (m_written > m_max) {
        discard();
        return false;
    }
    const char *p = chunk.constData();
    qint64 left = chunk.size();
    // Partial writes continue from where they stopped and EINTR retries; a zero or failed write
    // removes the file.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            discard();
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool ExportFile::finish()
{
    if (m_fd < 0)
        return false;
    if (m_written > m_max) {
        discard();
        return false;
    }
    // The descriptor is cleared before closing, so a later discard (the destructor's) neither
    // closes it again nor removes a finished file.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        ::unlink(QFile::encodeName(m_path).constData());
        return false;
    }
    return true;
}

void ExportFile::discard()
{
    // With nothing open this does nothing, so a finished file stays; otherwise the stored path is
    // unlinked after closing.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
}

