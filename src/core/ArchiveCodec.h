#pragma once
// The bytes of a keyed archive (HostStorage::archiveObj / unarchiveObjForKey): the magic "TRVA",
// a format version, the key, and the object as a QVariant, in QDataStream's Qt 5.15 form.
// Reading checks the magic, the version, the key and the stream's status, and reads only plain
// data (booleans, numbers, texts, bytes, dates and times, and lists and maps of them, nested at
// most 32 deep): anything else (short, corrupt, another key's archive, a stored image or object
// of another type) reads as no object. Writing takes the same plain data.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

class ArchiveCodec
{
public:
    /// The archive bytes of `object` under `key`; nothing when it cannot be encoded or is not
    /// plain data (it would not read back).
    static std::optional<QByteArray> encode(const QVariant &object, const QString &key);
    /// The object archived under `key` in `bytes`, or an invalid QVariant.
    static QVariant decode(const QByteArray &bytes, const QString &key);
};
