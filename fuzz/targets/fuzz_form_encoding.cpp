// Form encoding of request parameters: any JSON object as parameters, and any 8 bytes as a
// number. Checks: no two written names are the same, refused names hold a bracket, every finite
// number's text reads back to the same number, the body has only unreserved characters, "%", "="
// and "&".

#include "FuzzSupport.h"

#include "core/FormEncoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    if (size >= sizeof(double)) {
        double d = 0;
        std::memcpy(&d, data, sizeof d);
        const QString text = FormEncoding::numberText(d);
        if (std::isfinite(d)) {
            bool ok = false;
            const double back = text.toDouble(&ok);
            FuzzSupport::check(ok && (back == d || (d == 0 && back == 0)), "number text reads back", text.toUtf8());
        } else {
            FuzzSupport::check(text.isEmpty(), "non-finite numbers are empty");
        }
    }
    const QJsonDocument doc = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    if (!doc.isObject())
        return 0;
    const QVariantMap params = doc.object().toVariantMap();
    QStringList refused;
    const auto pairs = FormEncoding::pairs(params, &refused);
    QSet<QString> names;
    for (const auto &p : pairs) {
        FuzzSupport::check(!names.contains(p.first), "names are distinct", p.first.toUtf8());
        names.insert(p.first);
    }
    for (const QString &r : refused)
        FuzzSupport::check(r.contains(QLatin1Char('[')) || r.contains(QLatin1Char(']')), "refused names hold a bracket");
    QStringList refusedByEncode;
    const QByteArray body = FormEncoding::encode(params, &refusedByEncode);
    FuzzSupport::check(refusedByEncode == refused, "encode refuses what pairs refuses");
    for (const char c : body) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.' || c == '_' || c == '~' || c == '%' || c == '=' || c == '&';
        FuzzSupport::check(plain, "body is percent-encoded", body);
    }
    return 0;
}
