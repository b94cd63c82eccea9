#include "core/LogRedaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace {

// Pieces of a name that make it secret wherever they stand.
const char *const kSecretParts[] = {"pwd", "passwd", "password", "token", "ticket", "secret"};

// Pieces that make a name secret wherever they stand once "-", "_", "." and spaces are dropped
// (lower case): meeting passcodes, live-stream push addresses and keys (anyone holding them can
// broadcast into the meeting), the SDK's user signature, signatures, API keys ("x-api-key").
const char *const kJoinedSecretParts[] = {"passcode", "streamkey", "pushurl", "usersig", "signature", "apikey"};

// How many levels deep the rule reads below the text it was given: JSON held in a JSON string,
// percent-encoded addresses inside query values, free text read once more per level of escapes.
constexpr int kMaxNesting = 6;
thread_local int t_nesting = 0;

/// Counts one level of nesting for as long as it lives. The text the rule was given is level 0,
/// so a whole JSON text reads as many levels below it as free text does (redactPairs).
struct Nesting
{
    Nesting() { ++t_nesting; }
    ~Nesting() { --t_nesting; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;
    static bool tooDeep() { return t_nesting > kMaxNesting; }
};

/// The known values in force where the logging path registered them (see setKnownValuesSource).
std::atomic<LogRedaction::KnownValuesSource> g_knownValues{nullptr};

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

    /// Where the quote at `i` closes (the text's length when it never does).
    int quoteEnd(int i) { return quoteEnds(m_s.at(i))[size_t(i) + 1]; }

    /// Where the bracket at `i` closes (the text's length when it never does).
    int closeOf(int i) { return closes()[size_t(i)]; }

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

/// Text read one level of backslash escapes deeper, as JSON (and script) strings write them:
/// "\"" is a quote, "\\" a backslash, "\u0074" a "t", "\n" a line break; any other escaped
/// character stands for itself, a backslash at the end for nothing. `from[i]` is where the
/// escape (or character) that made character i starts in the text read; `from[size]` is its
/// length, so that [from[a], from[b]) is what characters a to b came from.
struct Unescaped
{
    QString text;
    std::vector<int> from;
};

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

/// The code unit of "\uXXXX" when `s` holds one at `i` (at the backslash), else -1.
int unicodeEscapeAt(const QString &s, int i)
{
    if (i + 6 > s.size())
        return -1;
    if (s.at(i) != QLatin1Char('\\') || s.at(i + 1) != QLatin1Char('u'))
        return -1;
    int v = 0;
    for (int k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(s.at(k));
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

Unescaped unescaped(const QString &s)
{
    Unescaped u;
    const int n = s.size();
    u.text.reserve(n);
    u.from.reserve(size_t(n) + 1);
    for (int i = 0; i < n;) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('\\')) {
            u.text += c;
            u.from.push_back(i++);
            continue;
        }
        if (i + 1 >= n)
            break;  // a backslash at the end
        QChar out = s.at(i + 1);
        int length = 2;
        switch (out.unicode()) {
        case 'n': out = QLatin1Char('\n'); break;
        case 'r': out = QLatin1Char('\r'); break;
        case 't': out = QLatin1Char('\t'); break;
        case 'b': out = QLatin1Char('\b'); break;
        case 'f': out = QLatin1Char('\f'); break;
        case 'u': {
            const int code = unicodeEscapeAt(s, i);
            if (code >= 0) {
                out = QChar(ushort(code));
                length = 6;
            }
            break;
        }
        default: break;
        }
        u.text += out;
        u.from.push_back(i);
        i += length;
    }
    u.from.push_back(n);
    return u;
}

/// What the object rule of free text knows of one open bracket (see secretSpans).
struct OpenBracket
{
    OpenBracket(int at, bool object) : at(at), object(object) {}
    int at;
    bool object;
    bool named = false;        // it has a "name" (or "key", "field") member
    bool namesSecret = false;  // ... that names a secret
    bool nameRunsOn = false;   // ... whose value runs to the end of the text (it may go on past a cut)
    QList<Span> values;        // its "value" (or "val") members
};

/// The value spans of free text to hide (see the header: pairs, schemes, pair lists, name/value
/// objects), in any order, possibly overlapping. Linear in the text's length: each value is read
/// through the text's index, and each name is read at most kMaxNameLength characters back.
/// A name/value object counts by its own members (the members of the objects and lists inside it
/// count for those); one still open at the end of the text (the text may have been cut there)
/// has its "value" hidden unless a whole "name" member names no secret. `escapedLater`: the
/// text is read again one level of escapes deeper (Unescaped), so a value that starts with a
/// backslash (an escaped quote: "\"pwd\":\"x\"") is left to that reading.
QList<Span> secretSpans(const QString &s, LogRedaction::Context context, bool escapedLater)
{
    QList<Span> spans;
    TextIndex index(s);
    const int n = s.size();
    std::vector<OpenBracket> open;  // each close ends the latest open bracket, as TextIndex matches them
    const auto hideObject = [&](const OpenBracket &o, bool atEnd) {
        if (!o.object || !(o.namesSecret || (atEnd && (!o.named || o.nameRunsOn))))
            return;
        for (const Span &v : o.values)
            if (v.end > v.start && !isPlaceholderValue(s, v))
                spans << v;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (isSeparator(c)) {
            const QString name = nameBefore(s, i);
            if (c == QLatin1Char(':') && !open.empty() && open.back().object) {
                // A member of the innermost open object: {"name": "<secret name>", "value": x}.
                OpenBracket &o = open.back();
                const QString key = foldName(name).toLower();
                const bool nameMember =
                    key == QLatin1String("name") || key == QLatin1String("key") || key == QLatin1String("field");
                const bool valueMember = key == QLatin1String("value") || key == QLatin1String("val");
                const Span v = nameMember || valueMember ? index.valueAt(i + 1) : Span{-1, -1};
                const int close = index.closeOf(o.at);
                if (v.start >= 0 && v.start < close) {
                    const int end = qMin(v.end, close);
                    if (nameMember) {
                        const bool quoted = isQuote(s.at(v.start));
                        const int closingQuote = quoted ? index.quoteEnd(v.start) : -1;
                        QString named;
                        if (quoted)
                            named = s.mid(v.start + 1, qMin(closingQuote, end) - v.start - 1);
                        else if (end - v.start > kMaxNameLength)
                            // An unquoted run this long is no name ("name:name:name:..."): reading each
                            // of its tails as one would cost the square of its length, so the object
                            // is taken as naming a secret.
                            named = QStringLiteral("token");
                        else
                            named = s.mid(v.start, end - v.start);
                        // A name that runs to the end of the text may go on past a cut.
                        o.nameRunsOn = o.nameRunsOn || (close == n && (quoted ? closingQuote >= n : v.end >= n));
                        o.named = true;
                        o.namesSecret = o.namesSecret || LogRedaction::isSecretKey(named, context);
                    } else {
                        o.values << Span{v.start, end};
                    }
                }
            }
            if (name.isEmpty() || !LogRedaction::isSecretKey(name, context))
                continue;
            const Span v = index.valueAt(i + 1);
            if (v.start < 0 || isPlaceholderValue(s, v) || (escapedLater && s.at(v.start) == QLatin1Char('\\')))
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
            open.emplace_back(i, false);
            // ["<secret name>", value]
            int j = i + 1;
            while (j < n && s.at(j).isSpace())
                ++j;
            if (j >= n || !isQuote(s.at(j)))
                continue;
            const Span name = index.valueAt(j);
            int k = name.end;
            while (k < n && s.at(k).isSpace())
                ++k;
            if (k >= n || s.at(k) != QLatin1Char(',') || name.end - name.start < 2)
                continue;
            if (!LogRedaction::isSecretKey(s.mid(name.start + 1, name.end - name.start - 2), context))
                continue;
            const Span v = index.valueAt(k + 1);
            if (v.start >= 0 && !isPlaceholderValue(s, v) && !(escapedLater && s.at(v.start) == QLatin1Char('\\')))
                spans << v;
        } else if (c == QLatin1Char('{')) {
            open.emplace_back(i, true);
        } else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && !open.empty()) {
            hideObject(open.back(), false);
            open.pop_back();
        }
    }
    // Whatever object is still open at the end (the text may have been cut there).
    for (const OpenBracket &o : open)
        hideObject(o, true);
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
            const bool separated = after < n && isSeparator(s.at(after));
            if (separated)
                ++after;
            if (after >= n || (!separated && !s.at(after).isSpace()))
                continue;
            const Span v = index.valueAt(after);
            if (v.start >= 0 && !isPlaceholderValue(s, v))
                spans << v;
        }
    }
    return spans;
}

/// A part of a text to replace by the placeholder (an empty one: the placeholder goes there).
struct Range
{
    int start;
    int end;
};

/// What of `s` secretSpans hides: a quoted value's inside (its quotes stay), any other whole.
void addHiddenRanges(const QString &s, LogRedaction::Context context, bool escapedLater, const std::vector<int> *from,
                     std::vector<Range> &out)
{
    for (const Span &v : secretSpans(s, context, escapedLater)) {
        Range r{v.start, v.end};
        const QChar q = s.at(v.start);
        if (isQuote(q)) {
            r.start = v.start + 1;
            if (v.end - v.start >= 2 && s.at(v.end - 1) == q)
                r.end = v.end - 1;  // else a quote left open (the text cut short): to the end
        }
        if (from)
            r = Range{(*from)[size_t(r.start)], (*from)[size_t(r.end)]};
        out.push_back(r);
    }
}

/// Free text with the spans of secretSpans replaced by "<redacted>" (inside the quotes where the
/// value was quoted). A text with backslashes is also read with its escapes read (JSON held in a
/// JSON string, "\u0074oken"), level by level, kMaxNesting levels at most; what each reading
/// hides is hidden in the text where it stands.
QString redactPairs(const QString &s, LogRedaction::Context context)
{
    std::vector<Range> hide;
    bool escaped = s.contains(QLatin1Char('\\'));
    addHiddenRanges(s, context, escaped, nullptr, hide);
    if (escaped) {
        Unescaped level = unescaped(s);
        for (int depth = 1; depth <= kMaxNesting; ++depth) {
            escaped = depth < kMaxNesting && level.text.contains(QLatin1Char('\\'));
            addHiddenRanges(level.text, context, escaped, &level.from, hide);
            if (!escaped)
                break;
            Unescaped deeper = unescaped(level.text);
            for (int &at : deeper.from)
                at = level.from[size_t(at)];
            level = std::move(deeper);
        }
    }
    if (hide.empty())
        return s;
    std::sort(hide.begin(), hide.end(), [](const Range &a, const Range &b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    QString out;
    out.reserve(s.size());
    int at = 0;        // the part of `s` before this is in `out` (or hidden)
    int lastEnd = -1;  // the end of the last part hidden
    for (const Range &r : hide) {
        if (r.start < lastEnd || (r.start == lastEnd && r.start == r.end)) {
            // Inside or overlapping the last part hidden: that part grows.
            at = qMax(at, r.end);
            lastEnd = qMax(lastEnd, r.end);
            continue;
        }
        out += s.midRef(at, r.start - at);
        out += LogRedaction::placeholder();
        at = lastEnd = r.end;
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
bool isNameMember(const QString &key);
bool isValueMember(const QString &key);
QVariant redactVariant(const QVariant &value, LogRedaction::Context context, bool inCutJson);

/// How a text the rule reads ends.
enum class TextEnd
{
    Whole,      // as it was written
    Cut,        // where a cut ended it
    InCutJson,  // it is a text value of a JSON text that a cut ended (and may be the one cut)
};

/// An address that runs into the end of a cut text: when the last word of `s` holds "://" (plain,
/// with escaped slashes, or percent-encoded once or twice) and nothing after it ends the
/// authority ("/", "?", "#", "@", plain or encoded), the rest may be "user:password" or a user
/// name cut before its "@": it is replaced by the placeholder. True when it was.
bool hideAddressAtEnd(QString &s)
{
    int wordStart = s.size();
    while (wordStart > 0 && !s.at(wordStart - 1).isSpace())
        --wordStart;
    const QString word = s.mid(wordStart);
    // Where the authority starts: after the last "://" in any of its spellings.
    int authority = -1;
    for (int i = 0; i < word.size(); ++i) {
        if (word.at(i) != QLatin1Char(':'))
            continue;
        int k = i + 1, slashes = 0;
        while (k < word.size() && slashes < 2) {
            while (k < word.size() && word.at(k) == QLatin1Char('\\'))
                ++k;
            if (k >= word.size() || word.at(k) != QLatin1Char('/'))
                break;
            ++slashes;
            ++k;
        }
        if (slashes == 2)
            authority = k;
    }
    for (const char *encoded : {"%3A%2F%2F", "%253A%252F%252F"}) {
        const int at = word.lastIndexOf(QLatin1String(encoded), -1, Qt::CaseInsensitive);
        if (at >= 0)
            authority = qMax(authority, at + int(qstrlen(encoded)));
    }
    if (authority < 0 || authority >= word.size())
        return false;
    const QStringRef rest = word.midRef(authority);
    for (const char *end : {"/", "?", "#", "@", "%2F", "%3F", "%23", "%40"})
        if (rest.contains(QLatin1String(end), Qt::CaseInsensitive))
            return false;
    if (rest == LogRedaction::placeholder())
        return false;
    s.replace(wordStart + authority, rest.size(), LogRedaction::placeholder());
    return true;
}

/// A JSON text that a cut ended, made whole again so that the JSON reader reads it (see
/// wholeCutJson).
struct WholeJson
{
    QString text;
    bool hid = false;  // a value of an object left open was hidden on the way (see wholeCutJson)
};

/// `t` read as the start of a JSON object or list that a cut ended: the text made whole (a
/// string, key or member left open closed, a number or word the cut ended kept when it reads
/// whole and else read as null, a comma left dangling dropped, every open bracket closed), or
/// nothing when `t` does not read as such a start (text that is no JSON, or a whole value with
/// more after it). What is still open at the cut and
/// could hold a secret is hidden: the "value" (or "val") members of every object left open whose
/// "name" (or "key", "field") member is missing or was itself cut (an object whose whole name
/// member names a secret is the JSON rule's, as in any text). Linear in the text's length.
std::optional<WholeJson> wholeCutJson(const QString &t)
{
    struct Frame
    {
        Frame(bool object, int parentSlot) : object(object), parentSlot(parentSlot) {}
        bool object;
        int parentSlot;  // this bracket's value is values[parentSlot] of the object around it
        int lastComma = -1;
        bool keyIsName = false, keyIsValue = false;
        bool named = false, nameCut = false;
        std::vector<Range> values;  // the "value" members; end -1 while open
    };
    enum class Expect { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose };
    const int n = t.size();
    int i = 0;
    while (i < n && t.at(i).isSpace())
        ++i;
    if (i >= n || (t.at(i) != QLatin1Char('{') && t.at(i) != QLatin1Char('[')))
        return std::nullopt;
    std::vector<Frame> open;
    Expect expect = Expect::Value;
    enum class Cut { Between, InString, InKey, InWord } cut = Cut::Between;
    int cutToken = -1;  // where the string, key or word that the cut ended starts
    // Where the string whose quote is at `at` ends (past its closing quote), -1 when it never does.
    const auto stringEnd = [&](int at) {
        int k = at + 1;
        while (k < n && t.at(k) != QLatin1Char('"'))
            k += t.at(k) == QLatin1Char('\\') ? 2 : 1;
        return k < n ? k + 1 : -1;
    };
    const auto content = [&](int at, int end) { return unescaped(t.mid(at + 1, end - at - 2)).text; };
    while (true) {
        while (i < n && t.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const QChar c = t.at(i);
        Frame *top = open.empty() ? nullptr : &open.back();
        if (!top && expect != Expect::Value)
            return std::nullopt;  // a whole value, and more after it
        switch (expect) {
        case Expect::Value:
        case Expect::ValueOrClose: {
            if (expect == Expect::ValueOrClose && c == QLatin1Char(']')) {
                open.pop_back();
                ++i;
                expect = Expect::CommaOrClose;
                break;
            }
            int slot = -1;
            const bool nameValue = top && top->object && top->keyIsName;
            if (top && top->object && top->keyIsValue) {
                slot = int(top->values.size());
                top->values.push_back(Range{i, -1});
            }
            const auto ended = [&](int end) {
                if (slot >= 0)
                    open.back().values[size_t(slot)].end = end;
                expect = Expect::CommaOrClose;
                i = end;
            };
            if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
                if (nameValue)
                    top->named = true;  // not a text: names no secret
                open.emplace_back(c == QLatin1Char('{'), slot);
                expect = c == QLatin1Char('{') ? Expect::KeyOrClose : Expect::ValueOrClose;
                ++i;
                break;
            }
            if (c == QLatin1Char('"')) {
                const int end = stringEnd(i);
                if (end < 0) {
                    cut = Cut::InString;
                    cutToken = i;
                    if (nameValue)
                        top->nameCut = true;
                    i = n;
                    break;
                }
                if (nameValue)
                    top->named = true;  // whole: the JSON rule reads what it names
                ended(end);
                break;
            }
            if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('t') ||
                c == QLatin1Char('f') || c == QLatin1Char('n')) {
                int end = i;
                while (end < n && (t.at(end).isLetterOrNumber() || t.at(end) == QLatin1Char('.') ||
                                   t.at(end) == QLatin1Char('+') || t.at(end) == QLatin1Char('-')))
                    ++end;
                if (nameValue)
                    top->named = true;  // not a text: names no secret
                if (end >= n) {
                    cut = Cut::InWord;
                    cutToken = i;
                    i = n;
                    break;
                }
                ended(end);
                break;
            }
            return std::nullopt;
        }
        case Expect::Key:
        case Expect::KeyOrClose: {
            if (expect == Expect::KeyOrClose && c == QLatin1Char('}')) {
                open.pop_back();
                ++i;
                expect = Expect::CommaOrClose;
                break;
            }
            if (c != QLatin1Char('"'))
                return std::nullopt;
            const int end = stringEnd(i);
            if (end < 0) {
                cut = Cut::InKey;
                cutToken = i;
                i = n;
                break;
            }
            const QString key = content(i, end);
            top->keyIsName = isNameMember(key);
            top->keyIsValue = isValueMember(key);
            expect = Expect::Colon;
            i = end;
            break;
        }
        case Expect::Colon:
            if (c != QLatin1Char(':'))
                return std::nullopt;
            expect = Expect::Value;
            ++i;
            break;
        case Expect::CommaOrClose:
            if (c == QLatin1Char(',')) {
                top->lastComma = i;
                expect = top->object ? Expect::Key : Expect::Value;
                ++i;
                break;
            }
            if (c != QLatin1Char(top->object ? '}' : ']'))
                return std::nullopt;
            {
                const int slot = top->parentSlot;
                open.pop_back();
                ++i;
                if (slot >= 0 && !open.empty())
                    open.back().values[size_t(slot)].end = i;
            }
            expect = Expect::CommaOrClose;
            break;
        }
    }
    if (open.empty())
        return std::nullopt;  // a whole value: not a text that a cut ended

    WholeJson whole;
    int keep = n;     // how much of `t` is kept
    QString tail;     // what is put after it, before the closing brackets
    size_t closing = open.size();  // the open brackets closed after the tail
    std::vector<Range> hidden;     // whole values hidden inside what is kept
    // The "value" members of the objects left open whose name member is missing or was cut,
    // outermost first: a value still open at the cut takes everything after its start with it.
    for (size_t d = 0; d < open.size() && keep == n; ++d) {
        const Frame &f = open[d];
        if (!f.object || (f.named && !f.nameCut))
            continue;
        for (const Range &v : f.values) {
            if (v.end >= 0) {
                hidden.push_back(v);
                continue;
            }
            keep = v.start;
            tail = QLatin1Char('"') + LogRedaction::placeholder() + QLatin1Char('"');
            closing = d + 1;
            break;
        }
    }
    whole.hid = keep < n || !hidden.empty();
    if (keep == n) {
        const Frame &top = open.back();
        switch (cut) {
        case Cut::InString:
        case Cut::InKey: {
            // Whole escapes only: a cut "\\" or "\\u00" goes, and so does a first half of a pair.
            int k = cutToken + 1, last = k, lastEscape = -1;
            while (k < n) {
                if (t.at(k) == QLatin1Char('\\')) {
                    const int length = k + 1 < n && t.at(k + 1) == QLatin1Char('u') ? 6 : 2;
                    if (k + length > n)
                        break;
                    lastEscape = k;
                    k += length;
                } else {
                    ++k;
                }
                last = k;
            }
            if (last > cutToken + 1 && t.at(last - 1).isHighSurrogate()) {
                --last;
            } else if (lastEscape >= 0 && lastEscape == last - 6) {
                const int code = unicodeEscapeAt(t, lastEscape);
                if (code >= 0 && QChar::isHighSurrogate(uint(code)))
                    last = lastEscape;
            }
            keep = last;
            // The text (a value, or a key: before the cut it may have been free text) that the
            // cut ended: an address in it may stop inside its user info.
            QString rest = t.mid(cutToken + 1, last - cutToken - 1);
            if (hideAddressAtEnd(rest)) {
                whole.hid = true;
                keep = cutToken + 1;
                tail = rest;
            }
            tail += QLatin1Char('"');
            if (cut == Cut::InKey)
                tail += QStringLiteral(":null");
            break;
        }
        case Cut::InWord: {
            // A number or word that the cut may have ended: kept when it reads whole as it is.
            const QString word = t.mid(cutToken);
            bool number = false;
            word.toDouble(&number);
            const bool literal = word == QLatin1String("true") || word == QLatin1String("false") ||
                                 word == QLatin1String("null");
            if (!(literal || (number && word.at(word.size() - 1).isDigit()))) {
                keep = cutToken;
                tail = QStringLiteral("null");
            }
            break;
        }
        case Cut::Between:
            if (expect == Expect::Colon)
                tail = QStringLiteral(":null");
            else if ((expect == Expect::Key || (expect == Expect::Value && !top.object)) && top.lastComma >= 0)
                keep = top.lastComma;
            else if (expect == Expect::Value)
                tail = QStringLiteral("null");
            break;
        }
    }
    QString &out = whole.text;
    out.reserve(keep + tail.size() + int(closing) + 16 * int(hidden.size()));
    int at = 0;
    std::sort(hidden.begin(), hidden.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    for (const Range &h : hidden) {
        if (h.start < at || h.end > keep)
            continue;
        out += t.midRef(at, h.start - at);
        out += QLatin1Char('"') + LogRedaction::placeholder() + QLatin1Char('"');
        at = h.end;
    }
    out += t.midRef(at, keep - at);
    out += tail;
    for (size_t d = closing; d-- > 0;)
        out += QLatin1Char(open[d].object ? '}' : ']');
    return whole;
}

QString redactBounded(const QString &s, LogRedaction::Context context, TextEnd end);

QString compactJson(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

/// The rule over one text. `maxLength`: how much of it is read (a longer one is cut there first
/// and marked); `end`: where the text ends. JSON left open at the end of a text that a cut ended
/// (or of a text value of such JSON) is made whole and read as JSON (wholeCutJson); an address
/// that runs into the cut loses its authority (hideAddressAtEnd: wholeCutJson does it for the
/// text value the cut fell in).
QString redactText(const QString &s, LogRedaction::Context context, int maxLength = LogRedaction::kMaxTextLength,
                   TextEnd end = TextEnd::Whole)
{
    // What the rule reads is bounded first: a longer text is cut, its first part cleaned (a value
    // that runs into the cut is hidden like any value that runs to the text's end, JSON left open
    // at the cut is read as JSON) and the cut marked after it.
    maxLength = qBound(0, maxLength, LogRedaction::kMaxTextLength);
    if (s.size() > maxLength) {
        // The known values in force are hidden in what is kept first, the start of one that the
        // cut ended too: what follows rewrites the kept text (JSON made whole, compact, its keys
        // sorted), so that start may no longer stand right before the cut mark.
        QString kept = s.left(keptLength(s, maxLength));
        const LogRedaction::KnownValuesSource source = g_knownValues.load(std::memory_order_acquire);
        if (const std::shared_ptr<const LogRedaction::Values> values = source ? source() : nullptr)
            kept = values->redactCutText(kept);
        return redactBounded(kept, context, TextEnd::Cut) + cutMark(s.size());
    }
    return redactBounded(s, context, end);
}

/// The rule over a text within the bound (see redactText).
QString redactBounded(const QString &s, LogRedaction::Context context, TextEnd end)
{
    if (s.size() < 3 || Nesting::tooDeep())
        return s;
    const Nesting level;
    const bool json = looksLikeJson(s);
    if (json) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(s.toUtf8(), &err);
        if (err.error == QJsonParseError::NoError && !doc.isNull()) {
            const QVariant before = doc.toVariant();
            const QVariant after = redactVariant(before, context, false);
            if (after == before)
                return s;
            return compactJson(after);
        }
    }
    if (end != TextEnd::Whole) {
        if (const std::optional<WholeJson> whole = wholeCutJson(s)) {
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(whole->text.toUtf8(), &err);
            if (err.error == QJsonParseError::NoError && !doc.isNull()) {
                const QVariant before = doc.toVariant();
                const QVariant after = redactVariant(before, context, true);
                if (after == before && !whole->hid)
                    return s;
                return compactJson(after);
            }
        }
    }
    QString in = s;
    if (end == TextEnd::Cut)
        hideAddressAtEnd(in);
    if (json)
        return redactPairs(in, context);  // cut short or not quite JSON: its pairs as free text
    const bool oneWord = !in.contains(QLatin1Char(' ')) && !in.contains(QLatin1Char('\n')) && !in.contains(QLatin1Char('\t'));
    QString out = in;
    if (oneWord && looksLikeUrl(in))
        out = LogRedaction::describeUrl(in);
    else if (oneWord && in.contains(QLatin1Char('=')))
        out = LogRedaction::describeQuery(in, context);
    else if (oneWord && holdsEncodedPair(in))
        out = redactValue(in, context);
    else if (!oneWord)
        out = redactWords(in, context);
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

namespace {
/// The rule over an object's members. In a JSON text that a cut ended the member names are read
/// by the rule too: the cut may have made a name out of what was free text (an unquoted "{" and a
/// quote before the cut), which as the short text it was would have been read as free text.
template <typename Map>
Map redactMembers(Map m, LogRedaction::Context context, bool inCutJson)
{
    using R = LogRedaction;
    const bool namesSecret = namesSecretMember(m, context);
    for (auto it = m.begin(); it != m.end(); ++it)
        it.value() = R::isSecretKey(it.key(), context) || (namesSecret && isValueMember(it.key()))
                         ? QVariant(R::placeholder())
                         : redactVariant(it.value(), context, inCutJson);
    if (!inCutJson)
        return m;
    // Two names that the rule writes the same ("token=<redacted>") stay two members: a later one
    // is written with " (2)", " (3)", ... after it.
    Map renamed;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        const QString name = redactText(it.key(), context, R::kMaxTextLength, TextEnd::InCutJson);
        QString unique = name;
        for (int k = 2; renamed.contains(unique); ++k)
            unique = name + QStringLiteral(" (%1)").arg(k);
        renamed.insert(unique, it.value());
    }
    return renamed;
}

/// The rule over a value; `inCutJson`: it was read from a JSON text that a cut ended (see
/// redactText).
QVariant redactVariant(const QVariant &value, LogRedaction::Context context, bool inCutJson)
{
    using R = LogRedaction;
    const TextEnd end = inCutJson ? TextEnd::InCutJson : TextEnd::Whole;
    switch (value.userType()) {
    case QMetaType::QVariantMap:
        return redactMembers(value.toMap(), context, inCutJson);
    case QMetaType::QVariantHash:
        return redactMembers(value.toHash(), context, inCutJson);
    case QMetaType::QVariantList: {
        QVariantList l = value.toList();
        // ["<secret name>", value]: a pair whose first member names a secret.
        const bool pair = l.size() >= 2 && l.at(0).userType() == QMetaType::QString &&
                          R::isSecretKey(l.at(0).toString(), context);
        for (int i = 0; i < l.size(); ++i)
            l[i] = pair && i == 1 ? QVariant(R::placeholder()) : redactVariant(l.at(i), context, inCutJson);
        return l;
    }
    case QMetaType::QStringList: {
        QStringList l = value.toStringList();
        const bool pair = l.size() >= 2 && R::isSecretKey(l.at(0), context);
        for (int i = 0; i < l.size(); ++i)
            l[i] = pair && i == 1 ? R::placeholder() : redactText(l.at(i), context, R::kMaxTextLength, end);
        return l;
    }
    case QMetaType::QString:
        return redactText(value.toString(), context, R::kMaxTextLength, end);
    case QMetaType::QByteArray:
        return redactText(QString::fromUtf8(value.toByteArray()), context, R::kMaxTextLength, end).toUtf8();
    default:
        return value;
    }
}
}  // namespace

QVariant LogRedaction::redact(const QVariant &value, Context context)
{
    return redactVariant(value, context, false);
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

QString LogRedaction::describeText(const QString &text, Context context, int maxLength)
{
    return redactText(text, context, maxLength);
}

void LogRedaction::setKnownValuesSource(KnownValuesSource source)
{
    g_knownValues.store(source, std::memory_order_release);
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
/// `s` case-folded code point by code point, in as many UTF-16 units as it had, so that a position
/// in the folded text is the same position in `s` (simple case folding keeps every code point in
/// its plane; one that would leave it stays as it is).
QString caseFolded(const QString &s)
{
    QString out = s;
    QChar *d = out.data();
    const int n = out.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = d[i].unicode();
        if (u < 0x80) {
            if (u >= 'A' && u <= 'Z')
                d[i] = QChar(ushort(u + ('a' - 'A')));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && d[i + 1].isLowSurrogate()) {
            const uint folded = QChar::toCaseFolded(QChar::surrogateToUcs4(d[i], d[i + 1]));
            if (QChar::requiresSurrogates(folded)) {
                d[i] = QChar(QChar::highSurrogate(folded));
                d[i + 1] = QChar(QChar::lowSurrogate(folded));
            }
            ++i;
            continue;
        }
        d[i] = d[i].toCaseFolded();
    }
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
    QString folded;
    const QString out = hideWhole(text, folded);
    return hideStartsBeforeCuts(out, folded);
}

QString LogRedaction::Values::redactCutText(const QString &text) const
{
    QString folded;
    const QString out = hideWhole(text, folded);
    const int longest = startEndingAt(out, folded, 0, out.size());
    if (longest == 0)
        return out;
    return out.left(out.size() - longest) + placeholder();
}

QString LogRedaction::Values::hideWhole(const QString &text, QString &folded) const
{
    // The line is folded once; each form's folded text is then looked for case-sensitively (a
    // search in any case folds every character it compares, once per form). The fold keeps
    // positions, so what is found in the folded line is replaced in the line itself at the same
    // place, and the folded copy follows each replacement.
    QString out = text;
    folded = caseFolded(text);
    const QString hidden = placeholder();  // its own fold
    for (const Form &f : m_forms) {
        QString next, nextFolded;
        int copied = 0;        // the part of `out` before this is in `next`
        int lastHidden = -1;   // the end of the last value hidden (a placeholder stands before it)
        for (int at = folded.indexOf(f.folded); at >= 0;) {
            const int end = at + f.folded.size();
            if (f.wholeWord && ((at != lastHidden && !wordStartsAt(out, at)) ||
                                (end < out.size() && out.at(end).isLetterOrNumber()))) {
                at = folded.indexOf(f.folded, at + 1);
                continue;
            }
            next += out.midRef(copied, at - copied);
            next += hidden;
            nextFolded += folded.midRef(copied, at - copied);
            nextFolded += hidden;
            copied = lastHidden = end;
            at = folded.indexOf(f.folded, end);
        }
        if (copied > 0) {
            next += out.midRef(copied);
            nextFolded += folded.midRef(copied);
            out = next;
            folded = nextFolded;
        }
    }
    return out;
}

int LogRedaction::Values::startEndingAt(const QString &text, const QString &folded, int from, int at) const
{
    int longest = 0;
    for (const Form &f : m_forms) {
        const int n = f.folded.size();
        int matched = 0;
        for (int p = qMax(from, at - (n - 1)); p < at; ++p) {
            const QChar c = folded.at(p);
            while (matched > 0 && (matched == n || f.folded.at(matched) != c))
                matched = f.border[size_t(matched) - 1];
            if (f.folded.at(matched) == c)
                ++matched;
        }
        while (matched > 0 && f.wholeWord && !wordStartsAt(text, at - matched))
            matched = f.border[size_t(matched) - 1];
        longest = qMax(longest, matched);
    }
    return longest;
}

QString LogRedaction::Values::hideStartsBeforeCuts(const QString &text, const QString &folded) const
{
    const QString mark = cutMarkStart();
    int at = text.indexOf(mark);
    if (at < 0)
        return text;
    QString out;
    int copied = 0;
    for (; at >= 0; at = text.indexOf(mark, at + mark.size())) {
        // The longest start of any form that ends right at the mark.
        const int longest = startEndingAt(text, folded, copied, at);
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
