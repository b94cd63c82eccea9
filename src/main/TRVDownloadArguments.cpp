/*
 * Turns what the file page passes, and the Content-Disposition header a server sends, into
 * download requests and local file names, keeping no state between calls. parseFiles and
 * parseListRequest read JSON through QJsonDocument, parseIdList splits comma-separated text, and
 * dispositionFileName splits a header on semicolons outside quotes before it prefers filename*
 * over filename. downloadFileName chains dispositionFileName with the page's name and the address
 * path. Every name it returns has passed through TRVBridgeArguments::safeFileName, except the
 * literal fallback "download".
 */
#include "main/TRVDownloadArguments.h"

#include "core/TRVJsonMapper.h"
#include "main/TRVBridgeArguments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

namespace {

/// A whole number from a JSON number or numeric text; nothing otherwise.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The ±9e15 bound keeps the cast inside qint64 and below 2^53, where doubles still hold
        // whole numbers exactly, and NaN fails both comparisons; the equality then rejects
        // fractions, so 12.0 gives 12 and 12.5 gives nothing.
        if (d >= -9.0e15 && d <= 9.0e15 && d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    if (v.isString()) {
        bool ok = false;
        // Text is trimmed first, so " 25 " gives 25, while "25px" or "" fail toLongLong and give
        // nothing.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    // Booleans, null, arrays, objects and the undefined value of a missing key all give nothing.
    return std::nullopt;
}

}  // namespace

std::optional<QList<TRVFileModel>> TRVDownloadArguments::parseFiles(const QString &text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // Malformed text or any non-array gives nothing, which differs from "[]": that gives an empty
    // list.
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<TRVFileModel> files;
    QSet<QString> seen;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            continue;
        // A record the mapper cannot build is skipped, and the rest of the array is still read.
        auto m = TRVJsonMapper::modelWithJSON<TRVFileModel>(v.toObject());
        if (!m)
            continue;
        m->FileId = m->FileId.trimmed();
        // The duplicate test uses the trimmed id, so " a1" and "a1" are one file, and the first
        // occurrence wins.
        if (m->FileId.isEmpty() || seen.contains(m->FileId))
            continue;
        seen.insert(m->FileId);
        files << *m;
    }
    return files;
}

TRVDownloadArguments::ListRequest TRVDownloadArguments::parseListRequest(const QString &text)
{
    ListRequest r;
    // Only "0" after trimming lists unfinished rows; any other text, numeric or not, goes on to
    // the JSON parse.
    if (text.trimmed() == QLatin1String("0")) {
        r.kind = ListRequest::Unfinished;
        return r;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // r still holds its default kind, All.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return r;  // All
    r.kind = ListRequest::Page;
    const QJsonObject o = doc.object();
    const auto size = wholeNumber(o.value(QStringLiteral("pageSize")));
    const auto index = wholeNumber(o.value(QStringLiteral("pageIndex")));
    // For {"pageSize":"20","pageIndex":2} this gives a page of 20 at index 2. For
    // {"pageSize":5000} the size becomes 0, and the missing index becomes -1.
    r.pageSize = (size && *size >= 1 && *size <= kMaxPageSize) ? *size : 0;
    r.pageIndex = (index && *index >= 0) ? *index : -1;
    return r;
}

QStringList TRVDownloadArguments::parseIdList(const QString &text)
{
    QStringList ids;
    for (QString id : text.split(QLatin1Char(','))) {
        // Quotes are removed anywhere in the piece, not only at its ends, so "'a1', 'b2','a1'"
        // gives a1 and b2.
        id.remove(QLatin1Char('\''));
        id = id.trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString TRVDownloadArguments::dispositionFileName(const QByteArray &header)
{
    QString plain, extended;
    // Parameters separated by ";" outside quotes.
    QList<QByteArray> params;
    QByteArray cur;
    bool inQuote = false;
    // A quote toggles the quoted state. A backslash inside quotes copies itself and the next byte,
    // so an escaped quote neither toggles nor ends it, and a quoted ";" does not split:
    // attachment; filename="a;b.txt" gives two parameters.
    for (int i = 0; i < header.size(); ++i) {
        const char c = header.at(i);
        if (c == '"')
            inQuote = !inQuote;
        if (c == '\\' && inQuote && i + 1 < header.size()) {
            cur += c;
            cur += header.at(++i);
            continue;
        }
        if (c == ';' && !inQuote) {
            params << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The text after the last separator is always added, even when it is empty.
    params << cur;
    for (const QByteArray &raw : params) {
        const int eq = raw.indexOf('=');
        // A parameter without "=", such as "attachment", names no file.
        if (eq < 0)
            continue;
        const QByteArray key = raw.left(eq).trimmed().toLower();
        QByteArray value = raw.mid(eq + 1).trimmed();
        // A later parameter with the same key replaces an earlier one.
        if (key == "filename*") {
            // charset'language'percent-encoded
            const int q1 = value.indexOf('\''), q2 = q1 < 0 ? -1 : value.indexOf('\'', q1 + 1);
            // Without both quotes of charset'language', the filename* value is ignored, and
            // filename may still supply the name.
            if (q2 < 0)
                continue;
            // Kept percent-encoded (as UTF-8): safeFileName decodes once.
            const QByteArray charset = value.left(q1).trimmed().toLower();
            const QByteArray encoded = value.mid(q2 + 1);
            // UTF-8 text stays as sent. Any other charset is read as Latin-1 and re-encoded:
            // iso-8859-1''%E9.txt yields the byte E9 as é, then "%C3%A9.txt". The language part is
            // never used.
            extended = QString::fromLatin1(charset == "utf-8" ? encoded
                                           : QString::fromLatin1(QByteArray::fromPercentEncoding(encoded)).toUtf8().toPercentEncoding());
        } else if (key == "filename") {
            // A quoted value loses its quotes and the backslash of each escape, so "a\"b" becomes
            // a"b; an unquoted value is taken as it stands.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
                QByteArray unescaped;
                for (int i = 0; i < value.size(); ++i) {
                    if (value.at(i) == '\\' && i + 1 < value.size())
                        ++i;
                    unescaped += value.at(i);
                }
                value = unescaped;
            }
            plain = QString::fromUtf8(value);
        }
    }
    // filename* wins whenever it yields text, whatever the parameters' order in the header.
    const QString chosen = extended.isEmpty() ? plain : extended;
    return TRVBridgeArguments::safeFileName(chosen);
}

QString TRVDownloadArguments::downloadFileName(const QByteArray &contentDisposition, const QString &pageFileName,
                                               const QString &urlPath)
{
    // Each candidate is reduced by safeFileName, and one that reduces to "" passes the choice to
    // the next.
    QString name = dispositionFileName(contentDisposition);
    if (name.isEmpty())
        name = TRVBridgeArguments::safeFileName(pageFileName);
    if (name.isEmpty())
        name = TRVBridgeArguments::safeFileName(urlPath);
    if (name.isEmpty())
        name = QStringLiteral("download");
    return name;
}
