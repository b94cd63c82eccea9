#include "core/ArchiveCodec.h"

#include <QDataStream>
#include <QDateTime>
#include <QTimeZone>
#include <QIODevice>

namespace {
const QByteArray kArchiveMagic = QByteArrayLiteral("TRVA");
const quint32 kArchiveVersion = 1;
constexpr int kMaxDepth = 32;

bool isPlainScalar(quint32 type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// Reads one QVariant as QVariant's own stream operator writes it (type id, null flag, value), but
// only of the plain data types above and lists and maps of them: a stored value of any other type
// (an image, a pixmap, a type of some plugin) would have Qt build that object from the file's
// bytes, and some of them cannot even be built without a GUI application.
bool readPlainVariant(QDataStream &in, QVariant *out, int depth)
{
    if (depth > kMaxDepth)
        return false;
    quint32 type = 0;
    qint8 isNull = 0;
    in >> type >> isNull;
    if (in.status() != QDataStream::Ok)
        return false;
    // Containers are read element by element (Qt's own list reader reserves room for the count
    // the file claims before it reads a single element).
    if (type == QMetaType::QVariantList || type == QMetaType::QVariantMap || type == QMetaType::QStringList) {
        quint32 count = 0;
        in >> count;
        QVariantList list;
        QVariantMap map;
        QStringList texts;
        for (quint32 i = 0; i < count; ++i) {
            if (in.status() != QDataStream::Ok || in.atEnd())
                return false;
            QString text;
            if (type != QMetaType::QVariantList)
                in >> text;  // a map's key, or the list's text
            if (type == QMetaType::QStringList) {
                texts.append(text);
                continue;
            }
            QVariant value;
            if (!readPlainVariant(in, &value, depth + 1))
                return false;
            if (type == QMetaType::QVariantMap)
                map.insert(text, value);
            else
                list.append(value);
        }
        if (in.status() != QDataStream::Ok)
            return false;
        if (type == QMetaType::QStringList)
            *out = texts;
        else
            *out = type == QMetaType::QVariantMap ? QVariant(map) : QVariant(list);
        return true;
    }
    if (!isPlainScalar(type))
        return false;
    QVariant value(int(type), nullptr);
    if (!QMetaType::load(in, int(type), value.data()) || in.status() != QDataStream::Ok)
        return false;
    // Qt reads a date in a time zone it does not know as a date without a zone object, which
    // then crashes when it is written again: such a date is not plain data.
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (dt.timeSpec() == Qt::TimeZone && !dt.timeZone().isValid())
            return false;
    }
    *out = value;
    return true;
}
bool isPlain(const QVariant &v, int depth)
{
    if (depth > kMaxDepth)
        return false;
    const int type = v.userType();
    if (type == QMetaType::QVariantList) {
        for (const QVariant &e : v.toList())
            if (!isPlain(e, depth + 1))
                return false;
        return true;
    }
    if (type == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (!isPlain(it.value(), depth + 1))
                return false;
        return true;
    }
    return type == QMetaType::QStringList || (type >= 0 && isPlainScalar(quint32(type)));
}
}  // namespace

std::optional<QByteArray> ArchiveCodec::encode(const QVariant &object, const QString &key)
{
    if (!isPlain(object, 0))
        return std::nullopt;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out.writeRawData(kArchiveMagic.constData(), kArchiveMagic.size());
    out << kArchiveVersion << key << object;
    if (out.status() != QDataStream::Ok)
        return std::nullopt;
    return bytes;
}

QVariant ArchiveCodec::decode(const QByteArray &bytes, const QString &key)
{
    if (!bytes.startsWith(kArchiveMagic))
        return {};
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in.skipRawData(kArchiveMagic.size());
    quint32 version = 0;
    QString storedKey;
    in >> version;
    if (in.status() != QDataStream::Ok || version != kArchiveVersion)
        return {};
    in >> storedKey;
    if (in.status() != QDataStream::Ok || storedKey != key)
        return {};
    QVariant object;
    if (!readPlainVariant(in, &object, 0))
        return {};
    return object;
}
