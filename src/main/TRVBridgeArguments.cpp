#include "main/TRVBridgeArguments.h"

#include "core/TRVJsonMapper.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QUrl>
#include <QtMath>


QString TRVBridgeArguments::textOf(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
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
        good = qIsFinite(d) && qAbs(d) < 9.2e18;
        n = good ? qint64(d) : 0;
        break;
    }
    case QMetaType::Bool: n = v.toBool() ? 1 : 0; good = true; break;
    case QMetaType::QString: n = v.toString().trimmed().toLongLong(&good); if (!good) n = 0; break;
    default: break;
    }
    if (ok)
        *ok = good;
    return n;
}

qint64 TRVBridgeArguments::trackedAction(qint64 eventCode)
{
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

QString TRVBridgeArguments::safeFileName(const QString &text)
{
    QString name = QUrl::fromPercentEncoding(text.toUtf8());
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.size() > 200)
        name = name.left(200);
    return name;
}

QString TRVBridgeArguments::freeFileName(const QString &dir, const QString &fileName)
{
    QString path = QDir(dir).filePath(fileName);
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo fi(fileName);
    const QString base = fi.completeBaseName(), suffix = fi.suffix();
    for (int n = 1; n < 10000; ++n) {
        path = QDir(dir).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
        if (!QFileInfo::exists(path))
            return path;
    }
    return QString();
}


std::optional<TRVMessageMeeting> TRVBridgeArguments::meetingRecord(const QString &text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return TRVJsonMapper::modelWithJSON<TRVMessageMeeting>(doc.object());
}

unsigned int TRVBridgeArguments::userIdOf(const QVariant &v)
{
    bool ok = false;
    const qint64 n = integerOf(v, &ok);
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
        if (v.userType() == QMetaType::QVariantMap && e.value(QStringLiteral("Topic")).userType() == QMetaType::QString
            && e.value(QStringLiteral("MeetingNo")).userType() == QMetaType::QString)
            copy << QVariantMap{{QStringLiteral("Topic"), e.value(QStringLiteral("Topic"))},
                                {QStringLiteral("MeetingNo"), e.value(QStringLiteral("MeetingNo"))}};
    }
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
            u.ignored << it.key().left(64);
            continue;
        }
        const QJsonValue v = it.value();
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
