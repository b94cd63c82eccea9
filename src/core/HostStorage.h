#pragma once
// The small settings and session facts kept between launches: flags and texts in the user
// defaults, whole objects as keyed archives (one file per key), the remembered sign-in password
// and the user-record password in the keychain.
//
// Setters write and synchronise at once; a text setter given a null text removes its key. Getters
// give the stored value, false, or a null text / invalid QVariant when nothing is stored.

#include "platform/Keychain.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

extern const QString storageProxyKey;       // "storageProxy"
extern const QString storageUserInfoKey;    // "storageUserInfoKey"
extern const QString storageChatHistoryKey; // "TRVChatHistory"

class HostStorage
{
public:
    // ---- user-defaults keys ----
    static void setHasLogined(bool v);
    static bool hasLogined();
    static void setKNetwork(bool v);
    static bool Knetwork();
    static void setLoginError(const QString &text);
    static QString fetchLoginError();
    static void RemoveLoginError();
    static void setHasInviteAlter(bool v);
    static bool isHasInviteAlter();
    static void setHostJSStoreData(const QString &text);
    static QString getHostJSStoreData();
    /// The verified update package's MD5: set at once (getDmgMD reads it), written to the
    /// settings file on a worker (the file's rewrite waits for the disk twice; the update's
    /// sheets animate meanwhile).
    static void saveDmgMD5(const QString &md5);
    static QString getDmgMD();
    static void setAutoLogin(bool v);
    static bool isAutoLogin();
    static void saveAccount(const QString &account);
    static QString fetchAccount();
    static void deletAccount();
    static void saveTime(const QDateTime &time);
    static QDateTime getSaveTime();
    static void saveUUID(const QString &uuid);
    static QString getUUID();
    static void saveTermAndPolicy(bool v);
    static bool getTermAndPolicy();
    static void setNotFirstLogined(bool v);
    static bool notFirstLogined();
    static void setOpenVideo(bool v);
    static bool openVideo();
    static void setUseOwner(bool v);
    static bool useOwner();
    static void setAutoAudio(bool v);
    static bool autoAudio();
    static void setAutoMute(bool v);
    static bool autoMute();
    static void setUnautoVideo(bool v);
    static bool unautoVideo();
    static void setUpdateDate(const QVariant &v);
    static QVariant updateDate();
    static void saveMeetingId(const QVariant &v);
    static QVariant getMeetingId();

    /// The query items of the launch link ("num", "vak"). Kept in memory for this run only: "vak"
    /// is a one-time sign-in value and is never written to disk.
    static void saveOpenInfo(const QVariantMap &info);
    static QVariantMap getOpenInfo();
    static void deletOpenInfo();

    // ---- remembered sign-in password (keychain item of the empty account) ----
    /// Stores a non-empty password; "" or a null text deletes the item.
    static void saveLoginPwd(const QString &password);
    /// The remembered password, or nothing. A password an earlier version left in the defaults is
    /// returned once, moved into the keychain, and removed from the defaults.
    static std::optional<QString> getLoginPwd();
    /// saveLoginPwd without waiting for the keychain (a locked keyring may hold its job while the
    /// user answers its prompt): the job is queued at once, so it keeps its place before any later
    /// keychain call, and a failure is logged when it answers. Main thread only.
    static void saveLoginPwdLater(const QString &password);

    // ---- keyed archives ----
    /// Archives `object` under `key` (one file named by the key). An invalid object does nothing.
    static bool archiveObj(const QVariant &object, const QString &key);
    /// The archived object, or an invalid QVariant when missing, unreadable or of another key.
    static QVariant unarchiveObjForKey(const QString &key);
    static void removeArchiveObjForKey(const QString &key);

    // ---- the stored user record ----
    /// The per-installation user-record password, kept in the keychain. When `create` is set and
    /// the keychain has none yet, a random one is made and stored. Nothing when the keychain cannot
    /// be read or written (no Secret Service).
    static std::optional<QString> userRecordPassword(bool create);
    /// The keychain's answer for that password, read and not interpreted, with nothing logged: for
    /// the start-up's read on a worker, whose lines could reach a new log file before its
    /// encryption starts. The caller hands it to userRecordPasswordFrom on the main thread.
    static Keychain::Result readUserRecordPassword();
    /// The password in such an answer; an unavailable keychain is logged, as userRecordPassword does.
    static std::optional<QString> userRecordPasswordFrom(const Keychain::Result &r);
    /// Encrypts the user record's JSON text under TRVUtil::getAESKey(account) and archives it under
    /// "storageUserInfoKey". Without a usable keychain nothing is written (any older archive is
    /// removed), the reason is logged, and false is returned: the user signs in again next launch.
    static bool archiveUserRecord(const QString &json, const QString &account);
    /// archiveUserRecord without waiting for the keychain: the user-record password is read (and
    /// made and stored when missing) by queued keychain jobs; when they answer, on the main
    /// thread, `record` gives the JSON text to store then (so it is the latest), or nothing when
    /// the session it belongs to has ended meanwhile (then nothing is written or removed). The
    /// record is then encrypted and archived, or on a keychain failure handled and logged as
    /// archiveUserRecord does. `done` (may be empty) gets whether it was archived. Main thread only.
    static void archiveUserRecordLater(const QString &account, std::function<std::optional<QString>()> record,
                                       std::function<void(bool)> done = {});
    /// The user record's JSON text, or nothing when there is no archive or it does not decrypt.
    static std::optional<QString> unarchiveUserRecord(const QString &account);
    /// As above with the user-record password already read (start-up reads it off the main thread).
    static std::optional<QString> unarchiveUserRecord(const QString &account, const QString &password);

    /// Keychain account of the user-record password.
    static QString userRecordPasswordAccount();
};
