#include "core/LogRedaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <vector>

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

/// A name as it is read: format characters (zero-width spaces and joiners, soft hyphens, byte
/// order marks) dropped and compatibility forms folded (NFKC: fullwidth letters become plain).
QString foldName(const QString &name)
{
    bool ascii = true;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return name;
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (c.category() != QChar::Other_Format)
            out += c;
    return out.normalized(QString::NormalizationForm_KC);
}

// ---- the bound ----

/// The fixed start of the mark after a cut text.
QString cutMarkStart()
{
    return QStringLiteral("\u2026[cut: ");
}

/// How many characters a cut at `maxLength` keeps (a surrogate pair stays whole).
int keptLength(const QString &s, int maxLength)
{
    int keep = qMax(0, maxLength);
    if (keep > 0 && keep < s.size() && s.at(keep - 1).isHighSurrogate())
        --keep;
    return keep;
}

QString cutMark(int total)
{
    return cutMarkStart() + QStringLiteral("%1 characters in all]").arg(total);
}

// ---- free text: pairs wherever they stand ----

constexpr int kMaxNameLength = 64;

bool isSeparator(QChar c)
{
    return c == QLatin1Char(':') || c == QLatin1Char('=') || c.unicode() == 0xFF1A || c.unicode() == 0xFF1D;
}

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

bool isNameChar(QChar c)
{
    if (c.isSpace() || isSeparator(c) || isQuote(c))
        return false;
    static const QString stops = QStringLiteral("{}[],;&?/@#()<>");
    return !stops.contains(c);
}

bool endsBareValue(QChar c)
{
    static const QString stops = QStringLiteral(",;}])&\"'");
    return c.isSpace() || stops.contains(c);
}

struct Span
{
    int start;
    int end;  // past the last character
};

/// Where each kind of value that can start at a position ends, worked out once per text and kind
/// (on first use), so that reading a value is one look-up and the whole rule stays linear in the
/// text's length: a text full of open brackets or quotes is not read to its end once per bracket.
class TextIndex
{
public:
    explicit TextIndex(const QString &s) : m_s(s) {}

    /// The value that starts at `i` (blanks and line breaks skipped): a quoted text with its
    /// quotes (to the end when unclosed), an object or list to its matching bracket (to the end
    /// when unclosed), else a run up to a blank or one of ",;}])&" and quotes. {-1, -1} when
    /// there is none.
    Span valueAt(int i)
    {
        const int n = m_s.size();
        while (i < n && m_s.at(i).isSpace())
            ++i;
        if (i >= n)
            return {-1, -1};
        const QChar first = m_s.at(i);
        if (first == QLatin1Char('"') || first == QLatin1Char('\'')) {
            const std::vector<int> &close = quoteEnds(first);
            return {i, qMin(close[size_t(i) + 1] + 1, n)};
        }
        if (first == QLatin1Char('{') || first == QLatin1Char('['))
            return {i, qMin(closes()[size_t(i)] + 1, n)};
        const int j = ends(m_bareEnd, [](QChar c) { return endsBareValue(c); })[size_t(i)];
        return j > i ? Span{i, j} : Span{-1, -1};
    }

    /// The first line break at or after `i` (the text's length when there is none).
    int lineEnd(int i)
    {
        return ends(m_lineEnd, [](QChar c) { return c == QLatin1Char('\n'); })[size_t(i)];
    }

private:
    /// For each position, the first one at or after it where `stop` holds (the length when none).
    template <class Stop>
    const std::vector<int> &ends(std::vector<int> &v, Stop stop)
    {
        if (!v.empty())
            return v;
        const int n = m_s.size();
        v.assign(size_t(n) + 1, n);
        for (int j = n - 1; j >= 0; --j)
            v[size_t(j)] = stop(m_s.at(j)) ? j : v[size_t(j) + 1];
        return v;
    }

    /// A quoted text is read from after its quote to the same quote, a backslash skipping the
    /// character after it: for each position, where that reading from there ends.
    const std::vector<int> &quoteEnds(QChar quote)
    {
        std::vector<int> &v = quote == QLatin1Char('"') ? m_doubleQuoteEnd : m_singleQuoteEnd;
        if (!v.empty())
            return v;
        const int n = m_s.size();
        v.assign(size_t(n) + 2, n);
        for (int j = n - 1; j >= 0; --j) {
            const QChar c = m_s.at(j);
            v[size_t(j)] = c == quote ? j : v[size_t(j) + (c == QLatin1Char('\\') ? 2 : 1)];
        }
        return v;
    }

    /// Brackets of either kind match the way a depth count would: each close ends the latest open
    /// one; one never closed runs to the end.
    const std::vector<int> &closes()
    {
        if (!m_closeOf.empty())
            return m_closeOf;
        const int n = m_s.size();
        m_closeOf.assign(size_t(n), n);
        std::vector<int> open;
        for (int j = 0; j < n; ++j) {
            const QChar c = m_s.at(j);
            if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
                open.push_back(j);
            } else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && !open.empty()) {
                m_closeOf[size_t(open.back())] = j;
                open.pop_back();
            }
        }
        return m_closeOf;
    }

    const QString &m_s;
    std::vector<int> m_doubleQuoteEnd, m_singleQuoteEnd, m_bareEnd, m_lineEnd, m_closeOf;
};

/// The name that ends right before `end` (blanks skipped): a quoted text without its quotes, or
/// a run of name characters; at most kMaxNameLength characters. Empty when there is none.
QString nameBefore(const QString &s, int end)
{
    int e = end;
    while (e > 0 && (s.at(e - 1) == QLatin1Char(' ') || s.at(e - 1) == QLatin1Char('\t')))
        --e;
    if (e == 0)
        return QString();
    if (isQuote(s.at(e - 1))) {
        const QChar q = s.at(e - 1);
        int k = e - 2;
        while (k >= 0 && s.at(k) != q && e - 1 - k <= kMaxNameLength)
            --k;
        if (k < 0 || s.at(k) != q)
            return QString();
        return s.mid(k + 1, e - 2 - k);
    }
    int k = e;
    while (k > 0 && isNameChar(s.at(k - 1)) && e - k < kMaxNameLength)
        --k;
    return s.mid(k, e - k);
}

bool isCredentialHeader(const QString &name)
{
    const QString n = foldName(name).toLower();
    return n == QLatin1String("authorization") || n == QLatin1String("proxy-authorization") ||
           n == QLatin1String("cookie") || n == QLatin1String("set-cookie");
}

bool isPlaceholderValue(const QString &s, const Span &v)
{
    QStringRef t = s.midRef(v.start, v.end - v.start);
    if (t.size() >= 2 && isQuote(t.at(0)))
        t = t.mid(1, t.size() - 2);
    return t == LogRedaction::placeholder();
}

/// The value spans of free text to hide (see the header: pairs, schemes, pair lists, name/value
/// objects), in any order, possibly overlapping. Linear in the text's length: each value is read
/// through the text's index, and each name is read at most kMaxNameLength characters back.
QList<Span> secretSpans(const QString &s, LogRedaction::Context context)
{
    QList<Span> spans;
    TextIndex index(s);
    int lastOpen = -1;  // the last "{" with no "}" after it: the start of an innermost object
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isSeparator(c)) {
            const QString name = nameBefore(s, i);
            if (name.isEmpty() || !LogRedaction::isSecretKey(name, context))
                continue;
            const Span v = index.valueAt(i + 1);
            if (v.start < 0 || isPlaceholderValue(s, v))
                continue;
            if (c == QLatin1Char(':') && s.midRef(v.start, 2) == QLatin1String("//"))
                continue;  // an address's scheme
            Span hide = v;
            if (!isQuote(s.at(v.start)) && isCredentialHeader(name)) {
                // "Authorization: Digest a=1, b=2": the whole field value to the line's end.
                hide.end = index.lineEnd(v.start);
            }
            spans << hide;
        } else if (c == QLatin1Char('[')) {
            // ["<secret name>", value]
            int j = i + 1;
            while (j < s.size() && s.at(j).isSpace())
                ++j;
            if (j >= s.size() || !isQuote(s.at(j)))
                continue;
            const Span name = index.valueAt(j);
            int k = name.end;
            while (k < s.size() && s.at(k).isSpace())
                ++k;
            if (k >= s.size() || s.at(k) != QLatin1Char(',') || name.end - name.start < 2)
                continue;
            if (!LogRedaction::isSecretKey(s.mid(name.start + 1, name.end - name.start - 2), context))
                continue;
            const Span v = index.valueAt(k + 1);
            if (v.start >= 0 && !isPlaceholderValue(s, v))
                spans << v;
        } else if (c == QLatin1Char('{')) {
            lastOpen = i;
        } else if (c == QLatin1Char('}') && lastOpen >= 0) {
            // An innermost object: {"name": "<secret name>", "value": x} in either order.
            bool secretObject = false;
            QList<Span> values;
            for (int k = lastOpen + 1; k < i; ++k) {
                if (s.at(k) != QLatin1Char(':'))
                    continue;
                const QString key = foldName(nameBefore(s, k)).toLower();
                const bool nameMember =
                    key == QLatin1String("name") || key == QLatin1String("key") || key == QLatin1String("field");
                const bool valueMember = key == QLatin1String("value") || key == QLatin1String("val");
                if (!nameMember && !valueMember)
                    continue;
                const Span v = index.valueAt(k + 1);
                if (v.start < 0)
                    continue;
                if (nameMember) {
                    QString named = s.mid(v.start, qMin(v.end, i) - v.start);
                    if (named.size() >= 2 && isQuote(named.at(0)))
                        named = named.mid(1, named.size() - 2);
                    else if (named.size() > kMaxNameLength)
                        // An unquoted run this long is no name ("name:name:name:..."): reading each
                        // of its tails as one would cost the square of its length, so the object
                        // is taken as naming a secret.
                        named = QStringLiteral("token");
                    secretObject = secretObject || LogRedaction::isSecretKey(named, context);
                } else {
                    values << Span{v.start, qMin(v.end, i)};
                }
            }
            if (secretObject)
                for (const Span &v : values)
                    if (v.end > v.start && !isPlaceholderValue(s, v))
                        spans << v;
            lastOpen = -1;
        }
    }
    // The word after an authorization scheme: "Bearer x", "Basic x", also with a colon or an
    // equals sign after the scheme ("BEARER: x").
    static const char *const kSchemes[] = {"bearer", "basic", "digest", "negotiate"};
    for (const char *scheme : kSchemes) {
        const QLatin1String word(scheme);
        for (int at = s.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = s.indexOf(word, at + word.size(), Qt::CaseInsensitive)) {
            int after = at + word.size();
            if (at > 0 && s.at(at - 1).isLetterOrNumber())
                continue;
            const bool separated = after < s.size() && isSeparator(s.at(after));
            if (separated)
                ++after;
            if (after >= s.size() || (!separated && !s.at(after).isSpace()))
                continue;
            const Span v = index.valueAt(after);
            if (v.start >= 0 && !isPlaceholderValue(s, v))
                spans << v;
        }
    }
    return spans;
}

/// Free text with the spans of secretSpans replaced ("<redacted>", quoted where the value was).
QString redactPairs(const QString &s, LogRedaction::Context context)
{
    QList<Span> spans = secretSpans(s, context);
    if (spans.isEmpty())
        return s;
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    QString out;
    out.reserve(s.size());
    int at = 0;
    for (const Span &v : spans) {
        if (v.start < at)
            continue;  // inside a span already hidden
        out += s.midRef(at, v.start - at);
        const QChar q = s.at(v.start);
        if (!isQuote(q))
            out += LogRedaction::placeholder();
        else if (v.end - v.start >= 2 && s.at(v.end - 1) == q)
            out += q + LogRedaction::placeholder() + q;
        else
            out += q + LogRedaction::placeholder();  // a quote left open (text cut short)
        at = v.end;
    }
    out += s.midRef(at);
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

/// "token%3Dx", "token%3Ax": a pair written percent-encoded, read decoded.
bool holdsEncodedPair(const QString &s)
{
    return s.contains(QLatin1String("%3D"), Qt::CaseInsensitive) || s.contains(QLatin1String("%3A"), Qt::CaseInsensitive);
}

QString redactWords(const QString &s, LogRedaction::Context context);
QString redactValue(const QString &value, LogRedaction::Context context);

QString redactText(const QString &s, LogRedaction::Context context)
{
    // What the rule reads is bounded first: a longer text is cut, its first part cleaned (a value
    // that runs into the cut is hidden like any value that runs to the text's end) and the cut
    // marked after it.
    if (s.size() > LogRedaction::kMaxTextLength)
        return redactText(s.left(keptLength(s, LogRedaction::kMaxTextLength)), context) + cutMark(s.size());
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
        return redactPairs(s, context);  // cut short or not quite JSON: its pairs as free text
    }
    const bool oneWord = !s.contains(QLatin1Char(' ')) && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\t'));
    QString out = s;
    if (oneWord && looksLikeUrl(s))
        out = LogRedaction::describeUrl(s);
    else if (oneWord && s.contains(QLatin1Char('=')))
        out = LogRedaction::describeQuery(s, context);
    else if (oneWord && holdsEncodedPair(s))
        out = redactValue(s, context);
    else if (!oneWord)
        out = redactWords(s, context);
    return redactPairs(out, context);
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
            else if (holdsEncodedPair(word))
                clean = redactValue(word, context);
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

/// {"name": "<secret name>", "value": x}: the object names a secret in its "name" (or "key",
/// "field") member, and its "value" (or "val") member holds it.
bool isNameMember(const QString &key)
{
    const QString k = foldName(key).toLower();
    return k == QLatin1String("name") || k == QLatin1String("key") || k == QLatin1String("field");
}
bool isValueMember(const QString &key)
{
    const QString k = foldName(key).toLower();
    return k == QLatin1String("value") || k == QLatin1String("val");
}
template <class Map>
bool namesSecretMember(const Map &m, LogRedaction::Context context)
{
    for (auto it = m.begin(); it != m.end(); ++it)
        if (isNameMember(it.key()) && it.value().userType() == QMetaType::QString &&
            LogRedaction::isSecretKey(it.value().toString(), context))
            return true;
    return false;
}

}  // namespace

QString LogRedaction::placeholder()
{
    return QStringLiteral("<redacted>");
}

bool LogRedaction::isSecretKey(const QString &name, Context context)
{
    const QString lower = foldName(name).toLower();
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
        const bool namesSecret = namesSecretMember(m, context);
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = isSecretKey(it.key(), context) || (namesSecret && isValueMember(it.key()))
                             ? QVariant(placeholder())
                             : redact(it.value(), context);
        return m;
    }
    case QMetaType::QVariantHash: {
        QVariantHash m = value.toHash();
        const bool namesSecret = namesSecretMember(m, context);
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = isSecretKey(it.key(), context) || (namesSecret && isValueMember(it.key()))
                             ? QVariant(placeholder())
                             : redact(it.value(), context);
        return m;
    }
    case QMetaType::QVariantList: {
        QVariantList l = value.toList();
        // ["<secret name>", value]: a pair whose first member names a secret.
        const bool pair = l.size() >= 2 && l.at(0).userType() == QMetaType::QString &&
                          isSecretKey(l.at(0).toString(), context);
        for (int i = 0; i < l.size(); ++i)
            l[i] = pair && i == 1 ? QVariant(placeholder()) : redact(l.at(i), context);
        return l;
    }
    case QMetaType::QStringList: {
        QStringList l = value.toStringList();
        const bool pair = l.size() >= 2 && isSecretKey(l.at(0), context);
        for (int i = 0; i < l.size(); ++i)
            l[i] = pair && i == 1 ? placeholder() : redactText(l.at(i), context);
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
        if (eq < 0 && holdsEncodedPair(p)) {
            // "a=1&token%3Dx": a member written encoded.
            const QString clean = redactValue(p, context);
            changed = changed || clean != p;
            p = clean;
            continue;
        }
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
    // User info: "scheme://user:password@host" keeps neither (a user name may be a token too).
    const int schemeEnd = out.indexOf(QLatin1String("://"));
    if (schemeEnd > 0) {
        const int authorityStart = schemeEnd + 3;
        int authorityEnd = out.indexOf(QLatin1Char('/'), authorityStart);
        if (authorityEnd < 0)
            authorityEnd = out.size();
        const int at = out.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
        if (at >= authorityStart && out.midRef(authorityStart, at - authorityStart) != placeholder())
            out.replace(authorityStart, at - authorityStart, placeholder());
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

QString LogRedaction::cut(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    return text.left(keptLength(text, maxLength)) + cutMark(text.size());
}

bool LogRedaction::isBidiControl(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString LogRedaction::showingBidiControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isBidiControl))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (isBidiControl(c))
            out += QStringLiteral("<U+%1>").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            out += c;
    }
    return out;
}

// ---- known values ----

namespace {
/// A value as it stands in JSON text ("\/" and escaped quotes and backslashes).
QString jsonEscaped(const QString &v)
{
    const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(2, json.size() - 4));
}
}  // namespace

namespace {
QString caseFolded(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = c.toCaseFolded();
    return out;
}

bool wordStartsAt(const QString &s, int at)
{
    return at == 0 || !s.at(at - 1).isLetterOrNumber();
}
}  // namespace

LogRedaction::Values::Values(const QStringList &values)
{
    QStringList kept;
    for (const QString &v : values)
        if (v.size() >= kMinValueLength && !kept.contains(v))
            kept << v;
    // Longest first: a short value inside a longer one must not break the longer one's match.
    std::sort(kept.begin(), kept.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &v : kept) {
        const bool wholeWord = v.size() < kWholeWordBelow;
        QStringList forms{v};
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(v));
        if (!forms.contains(encoded))
            forms << encoded;
        QString escaped = jsonEscaped(v);
        if (!forms.contains(escaped))
            forms << escaped;
        escaped.replace(QLatin1Char('/'), QLatin1String("\\/"));  // JSON writers that escape "/"
        if (!forms.contains(escaped))
            forms << escaped;
        for (const QString &f : forms) {
            Form form{f, wholeWord, caseFolded(f), {}};
            // The border table of the folded form (Knuth-Morris-Pratt).
            form.border.assign(size_t(form.folded.size()), 0);
            for (int k = 1, b = 0; k < form.folded.size(); ++k) {
                while (b > 0 && form.folded.at(k) != form.folded.at(b))
                    b = form.border[size_t(b) - 1];
                if (form.folded.at(k) == form.folded.at(b))
                    ++b;
                form.border[size_t(k)] = b;
            }
            m_forms.append(std::move(form));
        }
    }
}

QString LogRedaction::Values::redact(const QString &text) const
{
    QString out = text;
    for (const Form &f : m_forms) {
        QString next;
        int copied = 0;        // the part of `out` before this is in `next`
        int lastHidden = -1;   // the end of the last value hidden (a placeholder stands before it)
        for (int at = out.indexOf(f.text, 0, Qt::CaseInsensitive); at >= 0;) {
            const int end = at + f.text.size();
            if (f.wholeWord && ((at != lastHidden && !wordStartsAt(out, at)) ||
                                (end < out.size() && out.at(end).isLetterOrNumber()))) {
                at = out.indexOf(f.text, at + 1, Qt::CaseInsensitive);
                continue;
            }
            next += out.midRef(copied, at - copied);
            next += placeholder();
            copied = lastHidden = end;
            at = out.indexOf(f.text, end, Qt::CaseInsensitive);
        }
        if (copied > 0) {
            next += out.midRef(copied);
            out = next;
        }
    }
    return hideStartsBeforeCuts(out);
}

QString LogRedaction::Values::hideStartsBeforeCuts(const QString &text) const
{
    const QString mark = cutMarkStart();
    int at = text.indexOf(mark);
    if (at < 0)
        return text;
    QString out;
    int copied = 0;
    for (; at >= 0; at = text.indexOf(mark, at + mark.size())) {
        // The longest start of any form that ends right at the mark.
        int longest = 0;
        for (const Form &f : m_forms) {
            const int n = f.folded.size();
            int matched = 0;
            for (int p = qMax(copied, at - (n - 1)); p < at; ++p) {
                const QChar c = text.at(p).toCaseFolded();
                while (matched > 0 && (matched == n || f.folded.at(matched) != c))
                    matched = f.border[size_t(matched) - 1];
                if (f.folded.at(matched) == c)
                    ++matched;
            }
            while (matched > 0 && f.wholeWord && !wordStartsAt(text, at - matched))
                matched = f.border[size_t(matched) - 1];
            longest = qMax(longest, matched);
        }
        if (longest == 0)
            continue;
        out += text.midRef(copied, at - longest - copied);
        out += placeholder();
        copied = at;
    }
    if (copied == 0)
        return text;
    out += text.midRef(copied);
    return out;
}
