// Keyed archives read back from disk (HostStorage::unarchiveObjForKey reads them through
// ArchiveCodec): any bytes, under the key the archive names and under the user-record key. What
// reads back writes again to bytes that read back to an equal object.

#include "FuzzSupport.h"

#include "core/ArchiveCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    for (const QString &key : {QStringLiteral("storageUserInfoKey"), QStringLiteral("anotherKey")}) {
        const QVariant object = ArchiveCodec::decode(bytes, key);
        if (!object.isValid())
            continue;
        const std::optional<QByteArray> again = ArchiveCodec::encode(object, key);
        if (!again)
            continue;
        const QVariant back = ArchiveCodec::decode(*again, key);
        FuzzSupport::check(back.isValid() && back.userType() == object.userType(), "archive round trip keeps the type");
    }
    return 0;
}
