/*
 * Implements HostStorage's static accessors. Flags, texts and variants go to
 * UserDefaults::standard() through small helpers that write and then synchronise. The launch-link
 * map lives only in process memory, behind a mutex. Whole objects go through ArchiveCodec into
 * ArchiveStore. The user record is AES-encrypted under a key derived from a keychain-held
 * password. Writing it either reads or creates that password first and then calls
 * archiveWithKey(). Reading it loads the archive, reads the password without creating one, derives
 * the key and decrypts.
 */
#include "core/HostStorage.h"

#include "core/AES.h"
#include "core/ArchiveCodec.h"
#include "core/TRVUtil.h"
#include "platform/ArchiveStore.h"
#include "platform/Keychain.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"

#include <mutex>

const QString storageProxyKey = QStringLiteral("storageProxy");
const QString storageUserInfoKey = QStringLiteral("storageUserInfoKey");
// storageUserInfoKey is the archive key that archiveWithKey and unarchiveUserRecord use for the
// encrypted user record.
const QString storageChatHistoryKey = QStringLiteral("TRVChatHistory");

namespace {
// Each of these names one user-defaults entry. kSaveLoginPwd is only read and removed, by
// getLoginPwd.
const QString kHasLogined = QStringLiteral("com.trv.hasLoginedKey");
const QString kNetwork = QStringLiteral("network");
const QString kLoginError = QStringLiteral("loginError");
const QString kInviteAlter = QStringLiteral("InviteAlterKey");
const QString kHostJSStoreData = QStringLiteral("hostJSStoreDataKey");
const QString kSaveLoginPwd = QStringLiteral("com.trv.saveLoginPwdKey");
const QString kDmgMD5 = QStringLiteral("com.trv.saveDmgMD5");
const QString kAutoLogin = QStringLiteral("autoLogin");
const QString kAccount = QStringLiteral("hostAccountKey");
const QString kSaveTime = QStringLiteral("saveTime");
const QString kUUID = QStringLiteral("saveUUID");
const QString kTermAndPolicy = QStringLiteral("termAndPolicy");
const QString kNotFirstLogined = QStringLiteral("com.trv.notFirstLoginedKey");
const QString kOpenVideo = QStringLiteral("com.trv.openVideoKey");
const QString kUseOwner = QStringLiteral("com.trv.useOwnerKey");
const QString kAutoAudio = QStringLiteral("com.trv.autoAudioKey");
const QString kAutoMute = QStringLiteral("com.trv.autoMuteKey");
const QString kUnautoVideo = QStringLiteral("com.trv.unautoVideoKey");
const QString kUpdateDate = QStringLiteral("com.trv.updateDateKey");
const QString kMeetingId = QStringLiteral("saveMeetingId");

UserDefaults &defaults()
{
    return UserDefaults::standard();
}

void setFlag(const QString &key, bool v)
{
    defaults().setBool(key, v);
    defaults().synchronize();
}

void setText(const QString &key, const QString &v)
{
    // A null text removes the key, while an empty but non-null "" is stored as an empty string.
    if (v.isNull())
        defaults().removeObject(key);
    else
        defaults().setString(key, v);
    defaults().synchronize();
}

QString text(const QString &key)
{
    // A missing key gives a null QString, which callers can tell apart from a stored empty text.
    return defaults().contains(key) ? defaults().stringForKey(key) : QString();
}

void setAny(const QString &key, const QVariant &v)
{
    // An invalid QVariant removes the key instead of storing it.
    if (!v.isValid())
        defaults().removeObject(key);
    else
        defaults().setObject(key, v);
    defaults().synchronize();
}

struct OpenInfo
{
    // Serialises saveOpenInfo, getOpenInfo and deletOpenInfo on the shared map.
    std::mutex mutex;
    QVariantMap info;
};
OpenInfo &openInfo()
{
    static SingletonHolder<OpenInfo> holder;
    return holder.get();
}
}  // namespace

void HostStorage::setHasLogined(bool v) { setFlag(kHasLogined, v); }
bool HostStorage::hasLogined() { return defaults().boolForKey(kHasLogined); }
void HostStorage::setKNetwork(bool v) { setFlag(kNetwork, v); }
bool HostStorage::Knetwork() { return defaults().boolForKey(kNetwork); }
void HostStorage::setLoginError(const QString &t) { setText(kLoginError, t); }
QString HostStorage::fetchLoginError() { return text(kLoginError); }
// Removes the key without the synchronize() call that setText makes.
void HostStorage::RemoveLoginError() { defaults().removeObject(kLoginError); }
void HostStorage::setHasInviteAlter(bool v) { setFlag(kInviteAlter, v); }
bool HostStorage::isHasInviteAlter() { return defaults().boolForKey(kInviteAlter); }
void HostStorage::setHostJSStoreData(const QString &t) { setText(kHostJSStoreData, t); }
QString HostStorage::getHostJSStoreData() { return text(kHostJSStoreData); }
void HostStorage::saveDmgMD5(const QString &md5)
{
    if (md5.isNull())
        defaults().removeObject(kDmgMD5);
    else
        defaults().setString(kDmgMD5, md5);
    // Not synchronize(): it waits for the disk (a settings write with two fdatasyncs), and this
    // runs in the turn that shows the update's complete sheet. The store writes it from a worker.
}
QString HostStorage::getDmgMD() { return text(kDmgMD5); }
void HostStorage::setAutoLogin(bool v) { setFlag(kAutoLogin, v); }
bool HostStorage::isAutoLogin() { return defaults().boolForKey(kAutoLogin); }
void HostStorage::saveAccount(const QString &a) { setText(kAccount, a); }
QString HostStorage::fetchAccount() { return text(kAccount); }
void HostStorage::deletAccount() { defaults().removeObject(kAccount); }
// An invalid time becomes an invalid QVariant, so setAny removes the key. getSaveTime then
// converts the missing value into an invalid QDateTime.
void HostStorage::saveTime(const QDateTime &t) { setAny(kSaveTime, t.isValid() ? QVariant(t) : QVariant()); }
QDateTime HostStorage::getSaveTime() { return defaults().objectForKey(kSaveTime).toDateTime(); }
void HostStorage::saveUUID(const QString &uuid) { setText(kUUID, uuid); }
QString HostStorage::getUUID() { return text(kUUID); }
void HostStorage::saveTermAndPolicy(bool v) { setFlag(kTermAndPolicy, v); }
bool HostStorage::getTermAndPolicy() { return defaults().boolForKey(kTermAndPolicy); }
void HostStorage::setNotFirstLogined(bool v) { setFlag(kNotFirstLogined, v); }
bool HostStorage::notFirstLogined() { return defaults().boolForKey(kNotFirstLogined); }
void HostStorage::setOpenVideo(bool v) { setFlag(kOpenVideo, v); }
bool HostStorage::openVideo() { return defaults().boolForKey(kOpenVideo); }
void HostStorage::setUseOwner(bool v) { setFlag(kUseOwner, v); }
bool HostStorage::useOwner() { return defaults().boolForKey(kUseOwner); }
void HostStorage::setAutoAudio(bool v) { setFlag(kAutoAudio, v); }
bool HostStorage::autoAudio() { return defaults().boolForKey(kAutoAudio); }
void HostStorage::setAutoMute(bool v) { setFlag(kAutoMute, v); }
bool HostStorage::autoMute() { return defaults().boolForKey(kAutoMute); }
void HostStorage::setUnautoVideo(bool v) { setFlag(kUnautoVideo, v); }
bool HostStorage::unautoVideo() { return defaults().boolForKey(kUnautoVideo); }
void HostStorage::setUpdateDate(const QVariant &v) { setAny(kUpdateDate, v); }
QVariant HostStorage::updateDate() { return defaults().objectForKey(kUpdateDate); }
void HostStorage::saveMeetingId(const QVariant &v) { setAny(kMeetingId, v); }
QVariant HostStorage::getMeetingId() { return defaults().objectForKey(kMeetingId); }

void HostStorage::saveOpenInfo(const QVariantMap &info)
{
    std::lock_guard<std::mutex> lock(openInfo().mutex);
    openInfo().info = info;
}

QVariantMap HostStorage::getOpenInfo()
{
    std::lock_guard<std::mutex> lock(openInfo().mutex);
    // Returned by value, so the caller keeps its own copy after the lock is released.
    return openInfo().info;
}

void HostStorage::deletOpenInfo()
{
    std::lock_guard<std::mutex> lock(openInfo().mutex);
    openInfo().info.clear();
}

// ---- remembered password -------------------------------------------------------------------------

void HostStorage::saveLoginPwd(const QString &password)
{
    // An empty or null password deletes the keychain item rather than storing "".
    if (password.isEmpty()) {
        TRVUtil::deletKeychainItem();
        return;
    }
    TRVUtil::savePasswordInKeychain(password, QString());
}

void HostStorage::saveLoginPwdLater(const QString &password)
{
    TRV_ASSERT_MAIN_THREAD();
    if (password.isEmpty())
        TRVUtil::deletKeychainItemLater();
    else
        TRVUtil::savePasswordInKeychainLater(password, QString());
}

std::optional<QString> HostStorage::getLoginPwd()
{
    if (defaults().contains(kSaveLoginPwd)) {
        // Left in clear by an earlier version: move it into the keychain and drop the clear copy
        // in any case (nothing secret stays in the defaults, even when the keychain refuses it).
        const QString legacy = defaults().stringForKey(kSaveLoginPwd);
        // The clear copy is removed and synchronised before the keychain save is tried, so it is
        // gone even if that save fails.
        defaults().removeObject(kSaveLoginPwd);
        defaults().synchronize();
        // A non-empty legacy value is returned directly, without reading it back from the
        // keychain. An empty one falls through to the keychain lookup.
        if (!legacy.isEmpty()) {
            TRVUtil::savePasswordInKeychain(legacy, QString());
            return legacy;
        }
    }
    return TRVUtil::fetchPasswordInKeychain(QString());
}

// ---- keyed archives ------------------------------------------------------------------------------

bool HostStorage::archiveObj(const QVariant &object, const QString &key)
{
    // An invalid object returns false before the store is touched.
    if (!object.isValid())
        return false;
    const std::optional<QByteArray> bytes = ArchiveCodec::encode(object, key);
    if (!bytes) {
        TRVLogs::logLevelError(QStringLiteral("archive: cannot encode %1").arg(key), TRVLogs::TagError);
        return false;
    }
    // The new archive replaces the old one in one step (never half of either); when the old file
    // cannot be replaced, that is logged as its removal failing.
    const bool existed = ArchiveStore::exists(key);
    const bool saved = ArchiveStore::save(key, *bytes);
    if (existed && !saved)
        TRVLogs::logLevelInfo(QStringLiteral("removePath:%1 Error:%2")
                                  .arg(ArchiveStore::pathFor(key), QStringLiteral("the existing archive cannot be replaced")),
                              TRVLogs::TagUserRecord);
    return saved;
}

QVariant HostStorage::unarchiveObjForKey(const QString &key)
{
    const auto bytes = ArchiveStore::load(key);
    // A missing or unreadable file gives an invalid QVariant, without decoding anything.
    if (!bytes)
        return {};
    return ArchiveCodec::decode(*bytes, key);
}

void HostStorage::removeArchiveObjForKey(const QString &key)
{
    const bool existed = ArchiveStore::exists(key);
    const bool ok = ArchiveStore::remove(key);
    // Logs only when there was an archive to remove, with "none" on success or "failed" otherwise.
    if (existed)
        TRVLogs::logLevelInfo(QStringLiteral("removeArchive:%1 Error:%2")
                                  .arg(ArchiveStore::pathFor(key), ok ? QStringLiteral("none") : QStringLiteral("failed")),
                              TRVLogs::TagUserRecord);
}

// ---- the stored user record ---------------------------------------------------------------------

QString HostStorage::userRecordPasswordAccount()
{
    return QStringLiteral("userRecordPassword");
}

Keychain::Result HostStorage::readUserRecordPassword()
{
    // Synchronous read that logs nothing. Interpreting the result is left to
    // userRecordPasswordFrom.
    return Keychain::readSync(TRVUtil::keychainService(), userRecordPasswordAccount());
}

std::optional<QString> HostStorage::userRecordPasswordFrom(const Keychain::Result &r)
{
    // A successful read with empty data returns nothing and logs nothing, the same as NotFound.
    if (r.ok() && !r.data.isEmpty())
        return QString::fromUtf8(r.data);
    // NotFound is the ordinary "no password yet" answer and is not logged. Any other failure is
    // logged.
    if (r.status != Keychain::Status::NotFound && !r.ok())
        TRVLogs::logLevelError(QStringLiteral("user-record password unavailable: %1").arg(r.error), TRVLogs::TagUserRecord);
    return std::nullopt;
}

std::optional<QString> HostStorage::userRecordPassword(bool create)
{
    const Keychain::Result r = readUserRecordPassword();
    const std::optional<QString> found = userRecordPasswordFrom(r);  // logs an unavailable keychain
    // A password is created only when none was found, create is set, and the read either succeeded
    // with empty data or returned NotFound. On a first launch, NotFound with create=true makes a
    // new random 32-length text. Any other keychain failure returns nothing, so nothing is
    // overwritten.
    if (found || !create || (!r.ok() && r.status != Keychain::Status::NotFound))
        return found;
    const QString service = TRVUtil::keychainService();
    const QString made = AES::createRandomWithlength(32);
    // An empty random text is treated as a failure.
    if (made.isEmpty())
        return std::nullopt;
    const Keychain::Result w = Keychain::writeSync(service, userRecordPasswordAccount(), made.toUtf8());
    // A password that could not be stored is never returned, so no record is encrypted with a
    // password that later launches could not read back.
    if (!w.ok()) {
        TRVLogs::logLevelError(QStringLiteral("user-record password not stored: %1").arg(w.error), TRVLogs::TagUserRecord);
        return std::nullopt;
    }
    return made;
}

namespace {
/// Archives the record under `key`; without a key removes any older archive and says why.
bool archiveWithKey(const QString &json, const std::optional<QString> &key)
{
    if (!key) {
        // Without a key, any older archive is removed, so no earlier record remains to be read
        // back.
        ArchiveStore::remove(storageUserInfoKey);
        TRVLogs::logLevelError(QStringLiteral("user record not stored: no keychain (Secret Service) for its key; "
                                              "sign-in is needed at the next launch"),
                               TRVLogs::TagUserRecord);
        return false;
    }
    const auto cipher = AES::encrypt(json, *key);
    // An encryption failure returns false without a log line here.
    if (!cipher)
        return false;
    return HostStorage::archiveObj(*cipher, storageUserInfoKey);
}

/// userRecordPassword(true) by queued keychain jobs: `done` gets the password on the main thread,
/// or nothing (logged) when the keychain cannot give or take it.
void userRecordPasswordLater(std::function<void(std::optional<QString>)> done)
{
    const QString service = TRVUtil::keychainService();
    const QString account = HostStorage::userRecordPasswordAccount();
    // Captures by value, because the callback runs after this function returns.
    Keychain::read(service, account, [service, account, done](const Keychain::Result &r) {
        const std::optional<QString> found = HostStorage::userRecordPasswordFrom(r);  // logs an unavailable keychain
        // Uses the same create-or-not rule as userRecordPassword(true).
        if (found || (!r.ok() && r.status != Keychain::Status::NotFound))
            return done(found);
        const QString made = AES::createRandomWithlength(32);
        if (made.isEmpty())
            return done(std::nullopt);
        // The write is queued from inside the read's callback, so it always follows the read.
        Keychain::write(service, account, made.toUtf8(), [made, done](const Keychain::Result &w) {
            if (!w.ok()) {
                TRVLogs::logLevelError(QStringLiteral("user-record password not stored: %1").arg(w.error),
                                       TRVLogs::TagUserRecord);
                return done(std::nullopt);
            }
            done(made);
        });
    });
}
}  // namespace

bool HostStorage::archiveUserRecord(const QString &json, const QString &account)
{
    // An empty optional from getAESKey takes archiveWithKey's no-keychain branch.
    return archiveWithKey(json, TRVUtil::getAESKey(account));
}

void HostStorage::archiveUserRecordLater(const QString &account, std::function<std::optional<QString>()> record,
                                         std::function<void(bool)> done)
{
    TRV_ASSERT_MAIN_THREAD();
    userRecordPasswordLater([account, record, done](const std::optional<QString> &password) {
        // record() is called only once the password has arrived, so it gives the latest JSON. An
        // empty function is treated like an ended session.
        const std::optional<QString> json = record ? record() : std::nullopt;
        if (!json) {
            TRVLogs::logLevelInfo(QStringLiteral("user record not stored: its session ended first"),
                                  TRVLogs::TagUserRecord);
            if (done)
                done(false);
            return;
        }
        // With no password, the missing key removes any older archive and logs the reason.
        const bool ok = archiveWithKey(*json, password ? TRVUtil::getAESKeyWithPassword(account, *password)
                                                       : std::optional<QString>());
        if (done)
            done(ok);
    });
}

std::optional<QString> HostStorage::unarchiveUserRecord(const QString &account)
{
    const QVariant stored = unarchiveObjForKey(storageUserInfoKey);
    // The archive's type is checked first, so the keychain is not read when there is no string
    // archive.
    if (stored.userType() != QMetaType::QString)
        return std::nullopt;
    // create=false: reading never makes a new password.
    const auto password = userRecordPassword(false);
    if (!password)
        return std::nullopt;
    // The overload loads and checks the archive again on its own.
    return unarchiveUserRecord(account, *password);
}

std::optional<QString> HostStorage::unarchiveUserRecord(const QString &account, const QString &password)
{
    const QVariant stored = unarchiveObjForKey(storageUserInfoKey);
    // An empty password is rejected before any key is derived.
    if (stored.userType() != QMetaType::QString || password.isEmpty())
        return std::nullopt;
    const auto key = TRVUtil::getAESKeyWithPassword(account, password);
    if (!key)
        return std::nullopt;
    auto plain = AES::decrypt(stored.toString(), *key);
    // An empty decryption result is treated the same as a failure.
    if (!plain || plain->isEmpty())
        return std::nullopt;
    return plain;
}
