#pragma once
// Checking and cleaning what the user types, parsing JSON handed over by pages and messages,
// opening files and addresses with the system, and debugging prints.

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <mutex>
#include <optional>

/// Input rules and cleaning (the string "Validate" helpers).
class StringValidate
{
public:
    /// 8 to 20 characters (code points; none of them a line break: LF, VT, FF, CR, NEL, U+2028,
    /// U+2029) with at least three of the kinds: upper-case letter A-Z, lower-case letter a-z,
    /// decimal digit, special character (the 32 printable ASCII characters that are neither letter,
    /// digit nor blank: ! " # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \ ] ^ _ ` { | } ~).
    static bool passwordValidate(const QString &text);
    /// An 11-digit number beginning with 1.
    static bool mobileNumValidate(const QString &text);
    /// Any non-empty text.
    static bool vcodeValidate(const QString &text);
    /// The text without blanks and tabs at its start and end (line breaks and inner blanks stay).
    static QString removeWhitespace(const QString &text);
    /// True when the whole text matches `pattern`.
    static bool _validateWithRegExp(const QString &text, const QString &pattern);
    /// "123456789" -> "123 456 789" for a text without a blank longer than 6 characters.
    static QString standardPhone(const QString &text);
    /// The JSON value the text holds (object, array or scalar); nothing for a null text or on a
    /// parse error (which is logged as "json解析失败：<error>").
    static std::optional<QVariant> dictionaryWithJsonString(const QString &text);
    /// Only the ASCII letters and digits of the text.
    static QString limitString(const QString &text);

    /// Whether `c` is a bidirectional formatting character (U+061C, U+200E, U+200F, U+202A to
    /// U+202E, U+2066 to U+2069): invisible marks that reorder what follows them, so that
    /// "\u202Efdp.exe.mp4" shows as "4pm.exe.pdf". The rule lives with the log rule
    /// (LogRedaction::isBidiControl), which writes them out in every log line.
    static bool isBidiControl(QChar c);
    /// The text without its bidirectional formatting characters (file names made from outside
    /// text).
    static QString withoutBidiControls(const QString &text);
    /// The text with each bidirectional formatting character written out as "<U+202E>"
    /// (LogRedaction::showingBidiControls: every log line gets it).
    static QString showingBidiControls(const QString &text);

    /// Outside text bounded before a view lays it out (laying out a text of tens of thousands of
    /// characters, lines or marks on one base holds the main thread for seconds): at most
    /// `maxCombiningRun` combining marks follow one base character (more are dropped), at most
    /// `maxLines` lines are kept (the line break that would open the next one and all after it go;
    /// 0: no line bound; LF, U+2028 and U+2029 break lines), and at most `maxLength` UTF-16 units,
    /// cut between characters (never inside a surrogate pair). A text within the bounds is
    /// returned as it is. The bound subtitle pieces and toasts share.
    static QString boundedText(const QString &text, int maxLength, int maxCombiningRun = kMaxCombiningRun,
                               int maxLines = 0);
    /// Combining marks kept after one base character: written languages stack two or three; a
    /// base with thousands of marks takes seconds to lay out.
    static constexpr int kMaxCombiningRun = 8;
};

/// Case changes and debugging prints (the string "Category" helpers).
class StringCategory
{
public:
    static QString toUppercaseString(const QString &s) { return s.toUpper(); }
    static QString toLowercaseString(const QString &s) { return s.toLower(); }
    /// Every word with its first letter upper-case and the rest lower-case.
    static QString toCapitalizedString(const QString &s);
    /// Turns any value into text ("%@").
    static std::function<QString(const QVariant &)> toString();
    /// Writes "\nfunction:<function> line:<line> content:<text>\n" to standard error; returns `s`.
    static QString print(const QString &s, const char *function = "print", int line = 0);
    /// Writes each value "%@," on its own line inside the same debugging frame.
    static void prints(const QVariantList &values, const char *function = "prints", int line = 0);
};

/// Opening a file or an address with the system's opener.
class TRVTask
{
public:
    /// Opens an existing local file (path or file: URL) or an http/https address with the
    /// desktop's default handler; anything else is refused. Does not wait; false when refused.
    static bool taskOpen(const QString &target);
    /// The URL taskOpen would open for `target`, or an invalid URL when refused.
    static QUrl urlForTarget(const QString &target);
    /// Opens a link shown in the client's own views (agreements, About): only an http or https
    /// address with a host opens, in the desktop's browser; anything else is refused with a log
    /// line under `what`. Does not wait; false when refused.
    static bool openWebAddress(const QString &address, const QString &what);
    /// Shows an existing local file selected in its folder: the file manager's D-Bus
    /// "org.freedesktop.FileManager1.ShowItems" through the `dbus-send` tool (the client links
    /// no D-Bus library), else, when that tool is missing or the call fails, the folder through
    /// taskOpen. Never opens or runs the file itself. Does not wait; false when `path` names no
    /// existing file.
    static bool revealFile(const QString &path);
    /// The program revealFile runs instead of "dbus-send" (tests); empty restores it.
    static void setRevealProgramForTesting(const QString &program);
    /// The desktop's default program for the type of the file at `path` ("xdg-mime query default"
    /// of its MIME type), "" when none is set, the tool is missing or does not answer within
    /// `timeoutMs`. Blocks: call it on a worker.
    static QString defaultOpenerFor(const QString &path, int timeoutMs = 5000);
};

/// A small list of download tasks that nothing in the client creates yet.
class TRVFileDownloader
{
public:
    struct Task
    {
        QObject *tag;
        std::function<void()> block;
        QVariant item;
    };
    void addDownTasks(const QVariantList &items, QObject *target, std::function<void()> completed);
    std::vector<Task> arrTask() const;
    void setArrTask(std::vector<Task> tasks);

private:
    mutable std::mutex m_mutex;
    std::vector<Task> m_arrTask;
};
