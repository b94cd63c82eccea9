// What came back through the entered proxy into the proxy check's verdict
// (TRVProxyCheckReply::isServiceEnvelope), read as the HTTP client reads a reply body.
// Input: the reply body.

#include "FuzzSupport.h"

#include "settings/TRVSettingReplies.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QByteArray body = FuzzSupport::bytes(data, size);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (body.trimmed().isEmpty() || error.error != QJsonParseError::NoError)
        return 0;  // the HTTP client fails such a reply before the check sees it
    const bool envelope = TRVProxyCheckReply::isServiceEnvelope(doc.toVariant());
    FuzzSupport::check(envelope == (doc.isObject() && FuzzSupport::expectedCode(doc.object().value(QStringLiteral("Code")))),
                       "the service's envelope is exactly an object with a readable Code", body);
    // Wrapping the reply never makes it the service's.
    FuzzSupport::check(!TRVProxyCheckReply::isServiceEnvelope(QVariantList{doc.toVariant()}), "an array is no envelope", body);
    FuzzSupport::check(!TRVProxyCheckReply::isServiceEnvelope(QVariant(QString::fromUtf8(body))), "text is no envelope", body);
    return 0;
}
