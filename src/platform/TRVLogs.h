#pragma once
// The maker's logging framework, our own: tagged information and error lines, a debug switch,
// an encryption hook named by class and method, and the notification
// "createNewLogFile_Notification" whenever a new log file is opened.
//
// Lines go to LogHub as "datetime|level|tags|message". While an encryption hook is installed
// (setAddPwdClassName + setAddPwdClasmethod naming a registered encryptor), the message part is
// replaced by the encryptor's result.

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

    static void logLevelInfo(const QString &message, quint64 tags);
    static void logLevelError(const QString &message, quint64 tags);
    /// `log:tags:levelString:` of the page bridge: level "info"/"error"/"debug" (any case); an
    /// unknown level is written as information.
    static void log(const QString &level, quint64 tags, const QString &message);

    static void setLogDebug(bool on);
    static bool logDebug();
    /// Only lines whose tags intersect the mask are written (errors always are). Default: all.
    static void setTagMask(quint64 mask);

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

    /// The formatted line as it would be written (tests and the bench).
    static QString formatLine(qint64 timeMs, const QString &level, quint64 tags, const QString &message);
};
