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
//  - it names a verification code ("SmsCode", "VCode", "verifyCode", "captcha", ...). A bare
//    "Code" is a verification code in a request; in a reply it is the result code and stays
//    readable.
// Nested names count by each of their members ("List[0][Token]", "user[SmsCode]").
//
// Values of secret names become "<redacted>" in form bodies, query strings (also inside logged
// addresses, with the password of an address's user info), JSON at any depth (also JSON held in a
// text value) and headers. A value under a secret name is replaced whole, whatever its type. A
// query value under another name that holds an address or a form, plain or percent-encoded
// ("next=https%3A%2F%2Fh%2F%3Ftoken%3Dx"), is cleaned the same way (six levels deep at most).
// Free text (describeText, and any text value with spaces) is cleaned word by word: a word that
// is an address or holds "name=value" is treated as one.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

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
    /// form as above, else each word that is an address or holds "name=value".
    static QString describeText(const QString &text, Context context = Context::Request);
    /// Header fields as "Name: value" lines joined by ", ", secret values replaced.
    static QString describeHeaders(const QList<QPair<QByteArray, QByteArray>> &headers);
};
