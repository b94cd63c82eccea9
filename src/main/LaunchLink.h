#pragma once
// Launch links: "<scheme>:...?num=123&vak=..." opened from a web page or passed on the command line
// (the desktop entry's "%u"). The scheme is the bundle setting "URL_SCHEME".
//
// parse() is the one reader of a link's text. It never fails loudly: anything that is not a link of
// our scheme, or is too long, gives an invalid result with the reason. Query items become a
// dictionary in order (a later item of the same name replaces an earlier one); an item without a
// value ("a" with no "=") is skipped; names and values are percent-decoded.

#include <QString>
#include <QVariantMap>

class LaunchLink
{
public:
    /// Links longer than this (in characters) are refused; the service's links are far shorter.
    static constexpr int kMaxLength = 4096;
    /// At most this many query items are read; the rest are ignored.
    static constexpr int kMaxItems = 64;

    struct Result
    {
        bool schemeMatches = false;  // a link of our scheme (even when it carries no items)
        QVariantMap items;           // the query items; empty when there are none
        QString error;               // why it was not read (empty when schemeMatches)
    };

    /// The configured scheme ("URL_SCHEME", lower case; "talvorine" when unset).
    static QString scheme();
    static Result parse(const QString &text, const QString &scheme = LaunchLink::scheme());
    /// The dictionary as a log text, through the log redaction rule (LogRedaction: "vak", "pwd",
    /// passcodes, tokens, addresses inside values).
    static QString redacted(const QVariantMap &items);
    /// True when a command-line argument looks like a link of the scheme (for argv handling).
    static bool looksLikeLink(const QString &argument, const QString &scheme = LaunchLink::scheme());
};
