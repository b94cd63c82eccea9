/*
 * Reads launch-link text into a result holding whether the scheme matched, the decoded query
 * items, or the reason it was refused, with the scheme taken from the bundle setting.
 * looksLikeLink is only a prefix test for command-line arguments, while parse does the full
 * reading. redacted prepares the items for the log redaction rule.
 */
#include "main/LaunchLink.h"

#include "core/LogRedaction.h"
#include "platform/Bundle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

QString LaunchLink::scheme()
{
    const QString s = Bundle::mainBundle().infoValue(QStringLiteral("URL_SCHEME")).toString().trimmed().toLower();
    // The setting is trimmed and lower-cased, and a blank one falls back to the built-in scheme.
    return s.isEmpty() ? QStringLiteral("talvorine") : s;
}

bool LaunchLink::looksLikeLink(const QString &argument, const QString &scheme)
{
    // No parsing happens here: "TALVORINE:x" matches the scheme "talvorine" because the comparison
    // ignores case.
    return argument.size() > scheme.size() && argument.startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive);
}

LaunchLink::Result LaunchLink::parse(const QString &text, const QString &scheme)
{
    Result r;
    // The length check comes before QUrl so that over-long text is never parsed.
    if (text.size() > kMaxLength) {
        r.error = QStringLiteral("link longer than %1 characters").arg(kMaxLength);
        return r;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        r.error = QStringLiteral("not a valid address");
        return r;
    }
    if (url.scheme().compare(scheme, Qt::CaseInsensitive) != 0) {
        r.error = QStringLiteral("scheme \"%1\" is not ours").arg(url.scheme().left(32));
        return r;
    }
    r.schemeMatches = true;
    // FullyEncoded keeps any '&' or '=' inside a value percent-encoded, so the splits below cannot
    // cut a value apart.
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return r;
    int count = 0;
    for (const QString &item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Skipped items count too: with 70 items, only the first 64 are looked at.
        if (++count > kMaxItems)
            break;
        const int eq = item.indexOf(QLatin1Char('='));
        // eq is 0 for an item like "=v", which has a value but no name.
        if (eq <= 0)
            continue;  // no value (or no name)
        auto decode = [](const QString &part) {
            QString p = part;
            // '+' becomes a space before percent-decoding, so "a+b%2Bc" reads as "a b+c".
            p.replace(QLatin1Char('+'), QLatin1Char(' '));
            return QUrl::fromPercentEncoding(p.toUtf8());
        };
        // A repeated name replaces the earlier value.
        r.items.insert(decode(item.left(eq)), decode(item.mid(eq + 1)));
    }
    return r;
}

QString LaunchLink::redacted(const QVariantMap &items)
{
    // The one log redaction rule: "vak", "pwd", tokens, passcodes ... and addresses inside values.
    QVariantMap text;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        text.insert(it.key(), it.value().toString());
    return LogRedaction::describe(text);
}
