#pragma once
// The maker's logging framework, our own: tagged information and error lines, a debug switch,
// an encryption hook named by class and method, and the notification
// "createNewLogFile_Notification" whenever a new log file is opened.
//
// Lines go to LogHub as "datetime|level|tags|message". While an encryption hook is installed
// (setAddPwdClassName + setAddPwdClasmethod naming a registered encryptor), the message part is
// replaced by the encryptor's result.
//
// Every line's message is cleaned of the session's own secret values before it is written (or
// encrypted): the values registered with setSessionSecret, hidden by value wherever they stand
// (LogRedaction::Values: at least 6 characters; shorter than 16 only as a whole word). The values
// in force when the line is logged apply, even when the writer thread makes its text later. A
// message is cut at kMaxMessageLength characters.

#include <QString>

#include <functional>

class TRVLogs
{
public:
    // Tag bits used across the client.
    enum Tag : quint64 {
        TagReportReply = 1,
        TagHttpResponse = 4,
        TagHttpRequest = 16,
        TagUserRecord = 32,
        TagError = 128,
        TagSDK = 256,
        TagMessaging = 2048,
        TagStartup = 4096,
        TagMeetingControl = 8192,
        TagPage = 16384,
        TagH5 = 32768,
    };

    static const char *const kNewLogFileNotification;  // "createNewLogFile_Notification"

    /// The longest message a line keeps: a longer one is cut there (LogRedaction::cut) before the
    /// session's values are looked for in it.
    static constexpr int kMaxMessageLength = 64 * 1024;

    static void logLevelInfo(const QString &message, quint64 tags);
    static void logLevelError(const QString &message, quint64 tags);
    /// `log:tags:levelString:` of the page bridge: level "info"/"error"/"debug" (any case); an
    /// unknown level is written as information.
    static void log(const QString &level, quint64 tags, const QString &message);

    static void setLogDebug(bool on);
    static bool logDebug();
    /// Only lines whose tags intersect the mask are written (errors always are). Default: all.
    static void setTagMask(quint64 mask);
    /// Whether a line with these tags would be written now: an error line always is, any other
    /// only with debug logging on and a tag in the mask (the rule every line passes). Cheap (two
    /// atomic reads) and any thread: a caller asks it before building a costly message (a
    /// described reply or request body) for a line that is not an error.
    static bool wouldLog(quint64 tags, bool isError = false);
    /// Whether `log` writes a line of `level` as an error ("error" in any case, blanks around it).
    static bool isErrorLevel(const QString &level);

    /// The encryption hook, a contract by name: class and method, e.g. "AES" and "encryptLogMsg:".
    static void setAddPwdClassName(const QString &className);
    static void setAddPwdClasmethod(const QString &method);
    using Encryptor = std::function<QString(const QString &)>;
    /// Makes `className`/`method` a name the hook can use ("encryptLogMsg" and "encryptLogMsg:"
    /// are the same method).
    static void registerEncryptor(const QString &className, const QString &method, Encryptor fn);
    /// True when the named hook is installed and resolves to a registered encryptor.
    static bool encryptionActive();

    /// Connects the first rolling file logger of LogHub so that each new file posts
    /// "createNewLogFile_Notification" (with "path" in userInfo).
    static void attachNewFileNotification();

    /// The session's secret values, one of each kind at a time (a new one replaces the old).
    enum class Secret {
        SessionToken,     // the user record's "Token" (also sent as "v-token")
        ContactToken,     // the account centre's token
        ApiTicket,        // the user record's API ticket
        MessagingToken,   // the messaging password derived from the record
        MeetingPassword,  // the password a join sends
        ProxyPassword,    // the entered proxy's password
        SmsCode,          // the verification code a sign-in sends
        StreamKey,        // the live stream's key and push address
    };
    /// Registers `value` as the session's secret of kind `which` ("" forgets it). Any thread.
    static void setSessionSecret(Secret which, const QString &value);
    /// Forgets every secret value (sign-out). Any thread.
    static void clearSessionSecrets();

    /// Writes a line of outside text (a page's console, the messaging page's events) to standard
    /// error, which is the desktop session's journal or a launcher's file, cleaned as a log line
    /// is: the redaction rule over `text` (at most `maxLength` characters read, LogRedaction::
    /// describeText), the session's secret values hidden, bidirectional controls written out.
    /// `prefix` is the client's own text. Any thread.
    static void console(const QString &prefix, const QString &text, int maxLength);
    /// The formatted line as it would be written (tests and the bench).
    static QString formatLine(qint64 timeMs, const QString &level, quint64 tags, const QString &message);
};
