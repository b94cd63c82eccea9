// The stored proxy record: archive "storageProxy" without the password, the password in the
// keychain item of the account "storageProxy". The record is kept in memory after the first read
// (every request reads it, and the keychain answers over D-Bus), and refreshed by every write.

#include "core/HostStorage.h"
#include "core/TRVProxyInfo.h"
#include "core/TRVUtil.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <mutex>

namespace {
struct ProxyCache
{
    std::mutex mutex;
    bool loaded = false;
    std::optional<TRVProxyInfo> record;
};

ProxyCache &cache()
{
    static SingletonHolder<ProxyCache> holder;
    return holder.get();
}

const QString kProxyAccount = QString::fromLatin1(TRVProxyInfo::kArchiveKey);
}  // namespace

bool TRVProxyInfo::archive() const
{
    // Archive, keychain and memory change together or not at all: a refused keychain write leaves
    // the old record whole (never the new host and user with the old password).
    const std::optional<TRVProxyInfo> before = unarchive();
    if (pwd().isEmpty() ? !TRVUtil::deletKeychainItem(kProxyAccount) : !TRVUtil::savePasswordInKeychain(pwd(), kProxyAccount)) {
        TRVLogs::logLevelError(QStringLiteral("proxy record not stored: the keychain refused its password"), TRVLogs::TagError);
        return false;
    }
    if (!HostStorage::archiveObj(archiveMap(), kProxyAccount)) {
        TRVLogs::logLevelError(QStringLiteral("proxy record not stored: the archive refused it"), TRVLogs::TagError);
        // The keychain takes the old record's password back.
        const QString old = before ? before->pwd() : QString();
        if (old.isEmpty())
            TRVUtil::deletKeychainItem(kProxyAccount);
        else
            TRVUtil::savePasswordInKeychain(old, kProxyAccount);
        return false;
    }
    auto &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.loaded = true;
    c.record = *this;
    return true;
}

std::optional<TRVProxyInfo> TRVProxyInfo::unarchive()
{
    auto &c = cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.loaded)
            return c.record;
    }
    std::optional<TRVProxyInfo> result;
    const QVariant stored = HostStorage::unarchiveObjForKey(kProxyAccount);
    if (stored.userType() == QMetaType::QVariantMap) {
        bool legacy = false;
        TRVProxyInfo p = fromArchiveMap(stored.toMap(), &legacy);
        if (legacy) {
            // An earlier version kept the password in the archive: it moves to the keychain, and
            // leaves the archive only once the keychain has it.
            if (p.pwd().isEmpty() || TRVUtil::savePasswordInKeychain(p.pwd(), kProxyAccount)) {
                if (p.pwd().isEmpty())
                    TRVUtil::deletKeychainItem(kProxyAccount);
                HostStorage::archiveObj(p.archiveMap(), kProxyAccount);
                TRVLogs::logLevelInfo(QStringLiteral("proxy password moved to the keychain"), TRVLogs::TagUserRecord);
            } else {
                TRVLogs::logLevelError(QStringLiteral("proxy password of an earlier version kept in its archive: no keychain"),
                                       TRVLogs::TagError);
            }
        } else {
            p.setPwd(TRVUtil::fetchPasswordInKeychain(kProxyAccount).value_or(QString()));
        }
        result = p;
    }
    std::lock_guard<std::mutex> lock(c.mutex);
    c.loaded = true;
    c.record = result;
    return result;
}

void TRVProxyInfo::removeArchive()
{
    HostStorage::removeArchiveObjForKey(kProxyAccount);
    auto &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.loaded = true;
    c.record.reset();
}

void TRVProxyInfo::forgetLoadedRecord()
{
    auto &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.loaded = false;
    c.record.reset();
}
