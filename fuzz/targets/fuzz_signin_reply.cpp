// The sign-in reply to the user record: the protected block ("Options" under "CId" and
// "CVersion") is decrypted and merged into the reply's "Data", whose "Data" then becomes the
// user record. Also the protected option texts (decryptOptions) and the binary word helpers.
// Input: a JSON object {"request": {...}, "data": <reply Data>, "mobile": "..."}, or any JSON
// value taken as the reply's "Data".

#include "FuzzSupport.h"

#include "core/TRVJsonMapper.h"
#include "core/TRVUserInfo.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QJsonDocument doc = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    if (doc.isNull())
        return 0;
    const QJsonObject top = doc.object();
    const bool framed = top.contains(QStringLiteral("data"));
    const QJsonObject request = top.value(QStringLiteral("request")).toObject();
    const QJsonValue replyData = framed ? top.value(QStringLiteral("data")) : (doc.isObject() ? QJsonValue(top) : QJsonValue(doc.array()));
    const QString mobile = top.value(QStringLiteral("mobile")).toString();

    TRVUserInfo::DecryptError why = TRVUserInfo::DecryptError::None;
    const std::optional<QJsonObject> readable = TRVUserInfo::decryptRequestInfo(request, replyData, mobile, &why);
    FuzzSupport::check(readable.has_value() == (why == TRVUserInfo::DecryptError::None), "result and error agree");
    if (readable) {
        const std::optional<TRVUserInfo> user = TRVUserInfo::fromJSON(readable->value(QStringLiteral("Data")));
        if (user) {
            const QJsonObject stored = user->toJSONObject();
            const std::optional<TRVUserInfo> back = TRVUserInfo::fromJSON(stored);
            FuzzSupport::check(back && back->toJSONObject() == stored, "stored user record reads back",
                               QJsonDocument(stored).toJson(QJsonDocument::Compact));
        }
    }
    const QJsonObject replyObject = replyData.toObject();
    (void)TRVUserInfo::decryptOptions(replyObject.value(QStringLiteral("Options")).toString(), replyData);
    const std::optional<qint64> n = TRVJsonMapper::toInt64(replyObject.value(QStringLiteral("CVersion")));
    if (n && *n >= 0) {
        const QString bits = TRVUserInfo::getBinaryByDecimal(*n);
        FuzzSupport::check(TRVUserInfo::getDecimalByBinary(bits) == *n, "binary word round trip");
    }
    (void)TRVUserInfo::getDecimalByBinary(replyObject.value(QStringLiteral("CId")).toString());
    return 0;
}
