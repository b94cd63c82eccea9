#include "core/LogRedaction.h"

#include <QJsonDocument>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Pieces of a name that make it secret wherever they stand.
const char *const kSecretParts[] = {"pwd", "passwd", "password", "token", "ticket", "secret"};

// Pieces that make a name secret wherever they stand once "-", "_", "." and spaces are dropped
// (lower case): meeting passcodes, live-stream push addresses and keys (anyone holding them can
// broadcast into the meeting), the SDK's user signature, signatures, API keys ("x-api-key").
const char *const kJoinedSecretParts[] = {"passcode", "streamkey", "pushurl", "usersig", "signature", "apikey"};

// How deep percent-encoded addresses inside query values are followed.
constexpr int kMaxNesting = 6;
thread_local int t_nesting = 0;

/// Counts one level of nesting for as long as it lives.
struct Nesting
{
    Nesting() { ++t_nesting; }
    ~Nesting() { --t_nesting; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;
    static bool tooDeep() { return t_nesting >= kMaxNesting; }
};

// Whole members (lower case) that are secret: the protected sign-in block, the service's other
// credential fields, credential headers, keys.
const char *const kSecretMembers[] = {"options",       "cid",           "cversion",   "vcode",
                                      "vak",           "sign",          "ciphertext", "mobile",
                                      "authorization", "proxy-authorization", "cookie", "set-cookie",
                                      "privatekey",    "apikey",        "appkey",     "accesskey"};

// Pieces that name a verification code (lower case).
const char *const kCodeParts[] = {"vcode", "smscode", "verifycode", "verificationcode", "checkcode",
                                  "authcode", "captcha", "otp"};

/// The members of a form name: "List[0][Token]" -> "List", "0", "Token".
QStringList membersOf(const QString &name)
{
    QStringList out;
    QString cur;
    for (const QChar c : name) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']')) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

bool memberIsSecret(const QString &lowerMember, LogRedaction::Context context)
{
    for (const char *m : kSecretMembers)
        if (lowerMember == QLatin1String(m))
            return true;
    if (lowerMember == QLatin1String("code"))
        return context == LogRedaction::Context::Request;
    for (const char *p : kCodeParts) {
        if (lowerMember == QLatin1String(p))
            return true;
        // "SmsCode", "picVCode", "user_verify_code" (separators dropped below).
        if (QLatin1String(p) != QLatin1String("otp") && lowerMember.endsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

bool looksLikeJson(const QString &s)
{
    const QString t = s.trimmed();
    return t.size() >= 2 && ((t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))) ||
                             (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))));
}

bool looksLikeUrl(const QString &s)
{
    const int scheme = s.indexOf(QLatin1String("://"));
    return scheme > 0 && scheme < 16 && !s.contains(QLatin1Char(' '));
}

QString redactWords(const QString &s, LogRedaction::Context context);

QString redactText(const QString &s, LogRedaction::Context context)
{
    if (s.size() < 3 || Nesting::tooDeep())
        return s;
    const Nesting level;
    if (looksLikeJson(s)) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(s.toUtf8(), &err);
        if (err.error == QJsonParseError::NoError && !doc.isNull()) {
            const QVariant before = doc.toVariant();
            const QVariant after = LogRedaction::redact(before, context);
            if (after == before)
                return s;
            return QString::fromUtf8(QJsonDocument::fromVariant(after).toJson(QJsonDocument::Compact));
        }
        return s;
    }
    const bool oneWord = !s.contains(QLatin1Char(' ')) && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\t'));
    if (oneWord && looksLikeUrl(s))
        return LogRedaction::describeUrl(s);
    if (oneWord && s.contains(QLatin1Char('=')))
        return LogRedaction::describeQuery(s, context);
    if (!oneWord)
        return redactWords(s, context);
    return s;
}

/// Free text: each word that is an address or holds "name=value" is treated as one.
QString redactWords(const QString &s, LogRedaction::Context context)
{
    QString out;
    out.reserve(s.size());
    int i = 0;
    bool changed = false;
    while (i < s.size()) {
        int j = i;
        while (j < s.size() && !s.at(j).isSpace())
            ++j;
        if (j > i) {
            const QString word = s.mid(i, j - i);
            QString clean = word;
            if (looksLikeUrl(word) || word.contains(QLatin1Char('=')))
                clean = redactText(word, context);
            changed = changed || clean != word;
            out += clean;
        }
        while (j < s.size() && s.at(j).isSpace())
            out += s.at(j++);
        i = j;
    }
    return changed ? out : s;
}

/// A query value of a name that is not secret: an address (or a form) inside it, plain or
/// percent-encoded, is cleaned too.
QString redactValue(const QString &value, LogRedaction::Context context)
{
    if (value.size() < 3 || Nesting::tooDeep())
        return value;
    QByteArray raw = value.toUtf8();
    raw.replace('+', ' ');
    QString decoded = QUrl::fromPercentEncoding(raw);
    // Encoded more than once ("%253A"): decoded as often as it changes, within the nesting bound.
    for (int i = 0; i < kMaxNesting && decoded.contains(QLatin1Char('%')); ++i) {
        const QString again = QUrl::fromPercentEncoding(decoded.toUtf8());
        if (again == decoded)
            break;
        decoded = again;
    }
    const QString clean = redactText(decoded, context);
    if (clean == decoded)
        return value;
    return QString::fromLatin1(QUrl::toPercentEncoding(clean, "/:@<>"));
}

}  // namespace

QString LogRedaction::placeholder()
{
    return QStringLiteral("<redacted>");
}

bool LogRedaction::isSecretKey(const QString &name, Context context)
{
    const QString lower = name.toLower();
    for (const char *p : kSecretParts)
        if (lower.contains(QLatin1String(p)))
            return true;
    QString joined = lower;
    joined.remove(QLatin1Char('-')).remove(QLatin1Char('_')).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
    for (const char *p : kJoinedSecretParts)
        if (joined.contains(QLatin1String(p)))
            return true;
    for (QString member : membersOf(lower)) {
        member.remove(QLatin1Char('_'));
        member.remove(QLatin1Char(' '));
        if (memberIsSecret(member, context))
            return true;
        // "verify-code" reads as "verifycode"; header names keep their hyphen for the exact list.
        if (member.contains(QLatin1Char('-'))) {
            QString joined = member;
            joined.remove(QLatin1Char('-'));
            if (memberIsSecret(joined, context))
                return true;
        }
    }
    return false;
}

QVariant LogRedaction::redact(const QVariant &value, Context context)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = isSecretKey(it.key(), context) ? QVariant(placeholder()) : redact(it.value(), context);
        return m;
    }
    case QMetaType::QVariantHash: {
        QVariantHash m = value.toHash();
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = isSecretKey(it.key(), context) ? QVariant(placeholder()) : redact(it.value(), context);
        return m;
    }
    case QMetaType::QVariantList: {
        QVariantList l = value.toList();
        for (auto &v : l)
            v = redact(v, context);
        return l;
    }
    case QMetaType::QStringList: {
        QStringList l = value.toStringList();
        for (auto &v : l)
            v = redactText(v, context);
        return l;
    }
    case QMetaType::QString:
        return redactText(value.toString(), context);
    case QMetaType::QByteArray:
        return redactText(QString::fromUtf8(value.toByteArray()), context).toUtf8();
    default:
        return value;
    }
}

QString LogRedaction::describe(const QVariant &value, Context context)
{
    const QVariant r = redact(value, context);
    const int t = r.userType();
    if (t == QMetaType::QVariantMap || t == QMetaType::QVariantList || t == QMetaType::QVariantHash ||
        t == QMetaType::QStringList)
        return QString::fromUtf8(QJsonDocument::fromVariant(r).toJson(QJsonDocument::Compact));
    if (!r.isValid() || r.isNull())
        return QStringLiteral("(null)");
    return r.toString();
}

QString LogRedaction::describeQuery(const QString &query, Context context)
{
    QStringList parts = query.split(QLatin1Char('&'));
    bool changed = false;
    for (QString &p : parts) {
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QByteArray rawName = p.left(eq).toUtf8();
        rawName.replace('+', ' ');
        const QString name = QUrl::fromPercentEncoding(rawName);
        if (isSecretKey(name, context)) {
            p = p.left(eq + 1) + placeholder();
            changed = true;
        } else {
            const QString value = p.mid(eq + 1);
            const QString clean = redactValue(value, context);
            if (clean != value) {
                p = p.left(eq + 1) + clean;
                changed = true;
            }
        }
    }
    return changed ? parts.join(QLatin1Char('&')) : query;
}

QString LogRedaction::describeUrl(const QString &url)
{
    QString out = url;
    // Fragment and query: form members.
    const int hash = out.indexOf(QLatin1Char('#'));
    QString fragment;
    if (hash >= 0) {
        fragment = out.mid(hash + 1);
        out.truncate(hash);
    }
    const int question = out.indexOf(QLatin1Char('?'));
    QString query;
    bool hasQuery = false;
    if (question >= 0) {
        query = out.mid(question + 1);
        hasQuery = true;
        out.truncate(question);
    }
    // User info: "scheme://user:password@host" keeps the user.
    const int schemeEnd = out.indexOf(QLatin1String("://"));
    if (schemeEnd > 0) {
        const int authorityStart = schemeEnd + 3;
        int authorityEnd = out.indexOf(QLatin1Char('/'), authorityStart);
        if (authorityEnd < 0)
            authorityEnd = out.size();
        const int at = out.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
        if (at >= authorityStart) {
            const int colon = out.indexOf(QLatin1Char(':'), authorityStart);
            if (colon >= 0 && colon < at)
                out.replace(colon + 1, at - colon - 1, placeholder());
        }
    }
    if (hasQuery)
        out += QLatin1Char('?') + describeQuery(query, Context::Request);
    if (hash >= 0)
        out += QLatin1Char('#') + describeQuery(fragment, Context::Request);
    return out;
}

QString LogRedaction::describeHeaders(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QStringList lines;
    for (const auto &h : headers) {
        const QString name = QString::fromLatin1(h.first);
        lines << name + QStringLiteral(": ") +
                     (isSecretKey(name, Context::Request) ? placeholder() : QString::fromUtf8(h.second));
    }
    return lines.join(QStringLiteral(", "));
}

QString LogRedaction::describeText(const QString &text, Context context)
{
    return redactText(text, context);
}
