#pragma once
// The one rule that keeps secrets out of every log, shared by the client and devservice (a small
// library of its own, `trv_redaction`, Qt Core only).
//
// A name is secret when, compared without regard to case,
//  - it contains "pwd", "passwd", "password", "token", "ticket" or "secret"; or, with "-", "_",
//    "." and spaces dropped, "passcode", "streamkey", "pushurl", "usersig", "signature" or
//    "apikey" ("StreamKey", "PushUrl", "UserSig", "x-api-key");
//  - it is a field of the protected sign-in block ("Options", "CId", "CVersion") or one of the
//    other credential fields of the service ("VCode", "VAK", "Sign", "CipherText", "mobile");
//  - it is a credential header ("Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie");
//    a name is read with its format characters (zero-width spaces and joiners, soft hyphens)
//    dropped and its compatibility forms (fullwidth letters) folded: "to\u200Bken" and
//    "\uFF54\uFF4F\uFF4B\uFF45\uFF4E" are "token";
//  - it names a verification code ("SmsCode", "VCode", "verifyCode", "captcha", ...). A bare
//    "Code" is a verification code in a request; in a reply it is the result code and stays
//    readable.
// Nested names count by each of their members ("List[0][Token]", "user[SmsCode]").
//
// Values of secret names become "<redacted>" in form bodies, query strings (also inside logged
// addresses, with the whole user info of an address: user name and password), JSON at any depth
// (also JSON held in a text value; the "value" of a {"name": <secret name>, "value": ...} object
// and the second member of a [<secret name>, ...] pair count too) and headers. A value under a
// secret name is replaced whole, whatever its type. A query value under another name that holds
// an address or a form, plain or percent-encoded ("next=https%3A%2F%2Fh%2F%3Ftoken%3Dx"), is
// cleaned the same way (six levels deep at most).
// Free text (describeText, and any text value with spaces) is cleaned word by word: a word that
// is an address or holds "name=value" is treated as one, and one holding a percent-encoded "="
// or ":" ("token%3Dx") is read decoded. Then, anywhere in the text (quoted or not, whatever comes
// before): the value after a secret name and ":" or "=" ("token: x", "token:" and the value on the
// next line, "\"Token\":\"x\"", fullwidth colon and equals sign too), the word after an
// authorization scheme ("Bearer x", "Basic x", "BEARER: x"), the second member of a
// ["<secret name>", x] pair and the "value" of a {"name": "<secret name>", "value": x} object
// (counted by its own members, in either order). A text with backslashes is read the same way
// once more per level of escapes ("{\"pwd\":\"x\"}", "\u0074oken=x": JSON held in a JSON
// string, escaped names). This reading is linear in the text's length, and it reads at most
// kMaxTextLength characters of one text (the rest is cut, see cut).
// The end of a text may be a cut: an object still open at the end has its "value" hidden unless a
// whole "name" member names no secret. Of a text that the rule cut: one that starts as JSON is
// made whole at the cut (open strings, members and brackets closed) and read as JSON, so a long
// text keeps what a short one has, and an object left open at the cut has its "value" hidden
// unless a whole name member names no secret; an address whose authority runs into the cut loses
// it (it may be "user:password" cut before its "@").
//
// Besides names, the session's own secret values are hidden wherever they stand (Values: the
// logging path applies them to every line).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class LogRedaction
{
public:
    /// Where the names come from: a request (bare "Code" is a verification code) or a reply.
    enum class Context { Request, Reply };

    /// "<redacted>".
    static QString placeholder();

    static bool isSecretKey(const QString &name, Context context = Context::Request);

    /// A copy of maps and lists with secret values replaced (text values holding JSON, a query or
    /// an address are cleaned too).
    static QVariant redact(const QVariant &value, Context context = Context::Request);
    /// Compact JSON-like text of the redacted value.
    static QString describe(const QVariant &value, Context context = Context::Request);
    /// A form body or a query string ("a=1&Token=x" -> "a=1&Token=<redacted>").
    static QString describeQuery(const QString &query, Context context = Context::Request);
    /// An address with the values of secret query (and fragment) members and the password of its
    /// user info replaced; everything else as it was.
    static QString describeUrl(const QString &url);
    /// Free text from outside (a page's log line, a toast, an argument): JSON, an address or a
    /// form as above, else each word that is an address or holds "name=value". At most
    /// `maxLength` characters of it are read (kMaxTextLength at most): a longer text is cut there
    /// by the rule itself, as any text the rule reads (see kMaxTextLength); a caller that bounds
    /// what it logs passes its bound here rather than cutting the text before the rule reads it.
    static QString describeText(const QString &text, Context context = Context::Request, int maxLength = kMaxTextLength);
    /// Header fields as "Name: value" lines joined by ", ", secret values replaced.
    static QString describeHeaders(const QList<QPair<QByteArray, QByteArray>> &headers);

    /// How much of one text the rule reads: a longer text (a page's log line, a text value of a
    /// reply) is cut there before it is cleaned (see cut), so that no text from outside holds the
    /// thread that logs it. What is open at the cut and could hold a secret is hidden: a value
    /// that runs into it, an object left open there (its "value", in either order of members),
    /// JSON cut short (read as JSON), an address's authority.
    static constexpr int kMaxTextLength = 32 * 1024;
    /// The one way a log text is bounded: `text` when it has at most `maxLength` characters, else
    /// its first `maxLength` (a surrogate pair is not split) followed by the cut mark
    /// "…[cut: <length> characters in all]". Values::redact also hides the start of a known value
    /// that stands right before a cut mark. (The rule's own cut, in describeText and in every text
    /// it reads, hides the known values in force in what it keeps before it reads and rewrites it:
    /// see setKnownValuesSource.)
    static QString cut(const QString &text, int maxLength);

    /// Whether `c` is a bidirectional formatting character (U+061C, U+200E, U+200F, U+202A to
    /// U+202E, U+2066 to U+2069): invisible marks that reorder what follows them.
    static bool isBidiControl(QChar c);
    /// The text with each bidirectional formatting character written out as "<U+202E>", so that
    /// a line quoting outside text reads as it is stored. The logging path applies it to every
    /// line (with Values, where the line's text is made).
    static QString showingBidiControls(const QString &text);

    /// Known secret values, hidden by value wherever they stand in a text: as given,
    /// percent-encoded and JSON-escaped, in any letter case (tokens are hex, written either way),
    /// and the start of one that a cut mark ends (see cut). Values shorter than kMinValueLength are ignored (a short
    /// value would cut through unrelated numbers and words); a value shorter than
    /// kWholeWordBelow is hidden only where it stands as a whole word (no letter or digit right
    /// before or after it), a longer one wherever it appears. Immutable once made: share it.
    class Values
    {
    public:
        static constexpr int kMinValueLength = 6;
        static constexpr int kWholeWordBelow = 16;
        explicit Values(const QStringList &values);
        bool isEmpty() const { return m_forms.isEmpty(); }
        /// `text` with every form of every value replaced by "<redacted>".
        QString redact(const QString &text) const;

        /// The text that a cut ended (the cut is right after its last character): every form
        /// hidden, and the start of one that the cut ended as well.
        QString redactCutText(const QString &text) const;

    private:
        struct Form
        {
            QString text;
            bool wholeWord;
            QString folded;            // case-folded (as the line is), what is looked for
            std::vector<int> border;   // border[k]: the longest proper border of folded.left(k + 1)
        };
        /// Every form of every value hidden in `text`; `folded` is the folded text that follows.
        QString hideWhole(const QString &text, QString &folded) const;
        /// The longest start of any form that ends right before `at` and starts at or after `from`.
        int startEndingAt(const QString &text, const QString &folded, int from, int at) const;
        QString hideStartsBeforeCuts(const QString &text, const QString &folded) const;
        QList<Form> m_forms;  // longest first
    };

    /// Where the rule finds the known values in force (null: none) when it cuts a text. A cut can
    /// end a known value anywhere in what the rule keeps, and the rule then rewrites what it kept
    /// (JSON made whole and written compact with its keys sorted, values hidden by name), which
    /// moves that start away from the cut mark where Values::redact would find it; so the rule
    /// hides the known values, and the start of one that the cut ended, in what a cut keeps before
    /// it reads it. The logging path registers its own values (TRVLogs); without a source nothing
    /// is hidden by value there. Any thread; the source is called only when a text is cut.
    using KnownValuesSource = std::shared_ptr<const Values> (*)();
    static void setKnownValuesSource(KnownValuesSource source);
};
