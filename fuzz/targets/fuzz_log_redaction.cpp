// The log redaction rule over any text: a form body, a query, an address, free text and reply
// JSON. Beyond not crashing it must keep its promise: a secret planted under a secret name (each
// name of the rule's kinds: tokens, passwords, live-stream keys and push addresses, SDK
// signatures, passcodes, API keys, cookies), in an address's user info (user name or password),
// as "token=" or "token: " in free text, after "Bearer", as a JSON pair inside free text, as the
// value of a {"name":"token","value":...} object or the second member of a ["token", ...] pair,
// under a name written with zero-width or fullwidth characters, or inside a percent-encoded nested
// address, after "token:" and a line break, after "BEARER:", as "token%3D" never survives, whatever
// the fuzzed text around it; nor does the part of such a value that stands before the bound of
// what the rule reads (LogRedaction::kMaxTextLength), in free text or in a JSON text, whichever
// way round a name/value object's members come, nested in a JSON string or under a "\u"-escaped
// name. A known value (LogRedaction::Values) of at
// least 16 characters never survives anywhere in the text, in any letter case, nor does its start
// before a cut (LogRedaction::cut), nor any part of it that the rule's own cut ended, wherever the
// rule's rewrite of the cut text (JSON made whole, compact, its keys sorted) puts it.

#include "FuzzSupport.h"

#include "core/LogRedaction.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace {

// Long and distinctive, so that finding it in the output can only mean it leaked.
const QString kSecret = QStringLiteral("S3CRETvalue9876543210zz");
// A known value of the session (a token), registered as the logging path registers its own.
const QString kKnown = QStringLiteral("K7a1b2c3d4e5f60718293a4b5c6d7e8f");

std::shared_ptr<const LogRedaction::Values> knownValues()
{
    static const auto values = std::make_shared<const LogRedaction::Values>(QStringList{kKnown});
    return values;
}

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

    if (!text.contains(kSecret)) {
        static const char *const kNames[] = {"Token", "StreamKey", "PushUrl", "UserSig", "Passcode", "Signature",
                                             "x-api-key", "Set-Cookie", "pwd", "%54oken"};
        for (const char *n : kNames) {
            const QString form = text + QLatin1Char('&') + QLatin1String(n) + QLatin1Char('=') + kSecret;
            FuzzSupport::check(!LogRedaction::describeQuery(form).contains(kSecret), "a planted form member is redacted",
                               form.toUtf8());
            if (n[0] == '%')
                continue;  // a form's encoding only
            QVariantMap json{{QString::fromLatin1(n), kSecret}, {QStringLiteral("t"), text}};
            FuzzSupport::check(!LogRedaction::describe(json, LogRedaction::Context::Reply).contains(kSecret),
                               "a planted JSON member is redacted", text.toUtf8());
        }
        // Free text: "token=" and an address's user info, beside the fuzzed text.
        const QString free = text + QStringLiteral(" token=") + kSecret + QStringLiteral(" https://u:") + kSecret
                             + QStringLiteral("@h.example/");
        FuzzSupport::check(!LogRedaction::describeText(free).contains(kSecret), "free text keeps no secret", free.toUtf8());
        // Each shape of free text, after the fuzzed text (which may leave a quote or bracket open).
        static const char *const kShapes[] = {
            " token: %1", " Authorization: Bearer %1", " sent {\"Token\":\"%1\"} on", " {\"name\":\"token\",\"value\":\"%1\"}",
            " [\"ContactToken\",\"%1\"]", " https://%1@h.example/", " to\u200Bken=%1", " \uFF54\uFF4F\uFF4B\uFF45\uFF4E: %1",
            " password\uFF1D%1", " bearer %1", " token:\n%1", " BEARER: %1", " token%3D%1", " [\"pwd\",\r\n%1]",
            " {\"value\":\"%1\",\"name\":\"password\"}", " {\\\"pwd\\\":\\\"%1\\\"}", " \\u0074oken=%1",
            " {\"Message\":\"{\\\"name\\\":\\\"pwd\\\",\\\"value\\\":\\\"%1\\\"}\"}", " {\"name\":\"token\",\"value\":{\"a\":\"%1\"}}"};
        for (const char *shape : kShapes) {
            const QString planted = text + QString::fromUtf8(shape).arg(kSecret);
            for (const auto context : {LogRedaction::Context::Request, LogRedaction::Context::Reply})
                FuzzSupport::check(!LogRedaction::describeText(planted, context).contains(kSecret),
                                   "a planted shape in free text is redacted", planted.toUtf8());
        }
        // A value that runs into the bound: the part before it is hidden too (one input in eight:
        // a text at the bound costs far more than the fuzzed text).
        const int before = 4 + int(size_t(text.size()) % size_t(kSecret.size() - 4));  // of the secret
        const QString part = kSecret.left(before);
        if (qHash(text) % 8 == 0 && !text.contains(part)) {
            const QString filler = QStringLiteral(" token=");
            QString cut = text.left(LogRedaction::kMaxTextLength / 2) + QLatin1Char(' ');
            cut += QString(LogRedaction::kMaxTextLength - filler.size() - before - cut.size(), QLatin1Char('w'));
            cut += filler + kSecret + QStringLiteral(" after");
            FuzzSupport::check(!LogRedaction::describeText(cut).contains(part), "a value cut at the bound is hidden",
                               text.toUtf8());
        }

        // Each shape planted across the bound, in free text and in a JSON text (the fuzzed text
        // in one member, the shape in the next): the cut falls `into` characters into the secret
        // (or just after it), and what stands before the cut never survives (one input in eight).
        const int into = 4 + int(size_t(text.size()) % size_t(kSecret.size()));
        const QString kept = kSecret.left(qMin(into, int(kSecret.size())));
        if (qHash(text) % 8 == 1 && !text.contains(kept)) {
            static const char *const kFreeShapes[] = {
                " token: %1 after", " {\"name\":\"password\",\"value\":\"%1\"} after",
                " {\"value\":\"%1\",\"name\":\"password\"} after", " [\"ticket\",\"%1\"] after", " Bearer %1 after",
                " https://u:%1@h.example/ after", " https://%1@h.example/", " {\"name\":\"token\",\"value\":{\"a\":\"%1\"}}",
                " {\"Message\":\"{\\\"name\\\":\\\"pwd\\\",\\\"value\\\":\\\"%1\\\"}\"}", " {\\\"\\u0074oken\\\":\\\"%1\\\"}",
                " said {\\\"pwd\\\":\\\"%1\\\"}"};
            static const char *const kJsonShapes[] = {
                "\"name\":\"password\",\"value\":\"%1\",\"x\":1}", "\"value\":\"%1\",\"name\":\"password\"}",
                "\"List\":[[\"ticket\",\"%1\"]]}", "\"\\u0074oken\":\"%1\"}", "\"Data\":\"{\\\"ApiTicket\\\":\\\"%1\\\"}\"}",
                "\"Message\":\"w {\\\"value\\\":\\\"%1\\\",\\\"name\\\":\\\"pwd\\\"}\"}", "\"url\":\"https://u:%1@h.example/\"}"};
            const int bound = LogRedaction::kMaxTextLength;
            const QString head = text.left(bound / 2);
            const QByteArray quoted = QJsonDocument(QJsonArray{head}).toJson(QJsonDocument::Compact);
            const QString headJson = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));  // the quoted text
            for (const char *shape : kFreeShapes) {
                const QString planted = QString::fromUtf8(shape).arg(kSecret);
                QString free = head + QLatin1Char(' ');
                free += QString(qMax(0, bound - int(free.size()) - planted.indexOf(kSecret) - into), QLatin1Char('w'));
                free += planted + QString(64, QLatin1Char('z'));
                FuzzSupport::check(!LogRedaction::describeText(free, LogRedaction::Context::Reply).contains(kept),
                                   "a shape across the cut is hidden", free.toUtf8());
            }
            for (const char *shape : kJsonShapes) {
                const QString planted = QString::fromUtf8(shape).arg(kSecret);
                QString json = QStringLiteral("{\"t\":") + headJson + QStringLiteral(",\"pad\":\"");
                const QString after = QStringLiteral("\",") + planted;
                json += QString(qMax(0, bound - int(json.size()) - int(after.indexOf(kSecret)) - into), QLatin1Char('w'));
                json += after;
                FuzzSupport::check(!LogRedaction::describeText(json, LogRedaction::Context::Reply).contains(kept),
                                   "a JSON shape across the cut is hidden", json.toUtf8());
            }
        }

        // A known value, anywhere in the text, as given, percent-encoded or JSON-escaped, in
        // capitals too, and its start before a cut.
        const LogRedaction::Values values({kSecret});
        const QString known = text + kSecret + text + QString::fromLatin1(QUrl::toPercentEncoding(kSecret)) + text +
                              kSecret.toUpper() + text;
        FuzzSupport::check(!values.redact(known).contains(kSecret, Qt::CaseInsensitive), "a known value never survives",
                           known.toUtf8());
        if (!text.contains(part, Qt::CaseInsensitive)) {
            const QString cutKnown = LogRedaction::cut(text + kSecret + text, text.size() + before);
            FuzzSupport::check(!values.redact(cutKnown).contains(part, Qt::CaseInsensitive),
                               "the start of a known value before a cut is hidden", text.toUtf8());
        }
        // A known value that the rule's own cut ends, beside the fuzzed text: as the last member of
        // a JSON text, as a member whose name sorts first, in a list, and in free text. What the
        // logging path writes of it (the rule, then the values) keeps none of what stood before
        // the cut (one input in eight).
        const QString knownPart = kKnown.left(into);
        if (qHash(text) % 8 == 2 && !text.contains(knownPart, Qt::CaseInsensitive)) {
            const int bound = LogRedaction::kMaxTextLength;
            const QString head = text.left(bound / 2);
            const QByteArray quoted = QJsonDocument(QJsonArray{head}).toJson(QJsonDocument::Compact);
            const QString headJson = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
            struct Shape
            {
                QString before, between, after;
            } shapes[] = {
                {QStringLiteral("{\"t\":") + headJson + QStringLiteral(",\"pad\":\""), QStringLiteral("\",\"u\":\""), QStringLiteral("\",\"w\":1}")},
                {QStringLiteral("{\"z\":") + headJson + QStringLiteral(",\"pad\":\""), QStringLiteral("\",\"a\":\""), QStringLiteral("\"}")},
                {QStringLiteral("[") + headJson + QStringLiteral(",\""), QStringLiteral("\",\""), QStringLiteral("\",2]")},
                {head + QLatin1Char(' '), QStringLiteral(" "), QStringLiteral(" after")},
            };
            for (const Shape &shape : shapes) {
                const int pad = qMax(0, bound - int(shape.before.size()) - int(shape.between.size()) - into);
                const QString planted = shape.before + QString(pad, QLatin1Char('w')) + shape.between + kKnown + shape.after;
                const QString written = knownValues()->redact(LogRedaction::describeText(planted, LogRedaction::Context::Reply));
                FuzzSupport::check(!written.contains(knownPart, Qt::CaseInsensitive),
                                   "a known value that the rule's cut ended is hidden", planted.toUtf8());
            }
        }

        // A percent-encoded address with a token, nested in a query value.
        const QString nested = QStringLiteral("https://a.example/r?next=")
                               + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("https://b.example/?token=") + kSecret))
                               + QLatin1Char('&') + text;
        FuzzSupport::check(!LogRedaction::describeUrl(nested).contains(kSecret), "a nested address keeps no secret",
                           nested.toUtf8());
    }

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
    LogRedaction::setKnownValuesSource(&knownValues);
    exercise(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
