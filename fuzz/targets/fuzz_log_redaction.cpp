// The log redaction rule over any text: a form body, a query, an address and reply JSON. Beyond
// not crashing it must keep its promise: a secret planted under a secret name never survives,
// whatever the fuzzed text around it.

#include "FuzzSupport.h"

#include "core/LogRedaction.h"

#include <QJsonDocument>

namespace {

// Long and distinctive, so that finding it in the output can only mean it leaked.
const QString kSecret = QStringLiteral("S3CRETvalue9876543210zz");

void exercise(const QString &text)
{
    const QString query = LogRedaction::describeQuery(text);
    (void)LogRedaction::describeUrl(text);
    (void)LogRedaction::describe(QJsonDocument::fromJson(text.toUtf8()).toVariant(), LogRedaction::Context::Reply);

    // The fuzzed text is a form body with a secret member appended.
    const QString planted = text + QStringLiteral("&Token=") + kSecret;
    const QString out = LogRedaction::describeQuery(planted);
    if (!text.contains(kSecret))
        FuzzSupport::check(!out.contains(kSecret), "a form member named Token is redacted", planted.toUtf8());
    (void)query;

    // The fuzzed text as a member name beside a JSON secret.
    QVariantMap map{{QStringLiteral("Password"), kSecret}, {text, text}};
    const QString described = LogRedaction::describe(map);
    if (!text.contains(kSecret))
        FuzzSupport::check(!described.contains(kSecret), "a JSON member named Password is redacted",
                           text.toUtf8());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    exercise(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
