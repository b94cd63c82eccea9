#include "platform/UserDefaults.h"

#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <QSettings>
#include <QStringList>

#include <mutex>

namespace {
/// Whether `stored` (as the settings hold it: the value set in this process, or the text read back
/// from the file) already is `value`, so that setting it would write the same file again.
bool sameStoredValue(const QVariant &stored, const QVariant &value)
{
    if (!stored.isValid())
        return false;
    if (stored.userType() == value.userType())
        return stored == value;
    // Read back from the file, plain values are text ("true", "42"); those written from the same
    // text compare equal. Anything else counts as a change and is written.
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return stored.userType() == QMetaType::QString && stored.toString() == value.toString();
    default:
        return false;
    }
}
}  // namespace

/// Two locks: `mutex` guards the values in memory and is held only for moments; `writeMutex`
/// guards the file's `QSettings` and is held across a write (its lock file and `fdatasync`s), so
/// no reader waits for the disk. Lock order: `writeMutex` before `mutex`.
struct UserDefaults::State
{
    explicit State(const QString &path) : filePath(path), settings(path, QSettings::IniFormat)
    {
        settings.setFallbacksEnabled(false);
        // Only synchronize() writes: the settings object's own write at the next event-loop turn
        // would run on the main thread and wait for the disk there.
        settings.moveToThread(nullptr);
        values = readAll();
    }

    QVariantMap readAll() const
    {
        QVariantMap all;
        for (const QString &key : settings.allKeys())
            all.insert(key, settings.value(key));
        return all;
    }

    const QString filePath;
    mutable std::mutex mutex;
    QVariantMap values;      // the file's values with this process's changes
    QVariantMap pending;     // changes not yet written; an invalid value is a removal
    QVariantMap registered;
    bool writeQueued = false;

    std::mutex writeMutex;
    QSettings settings;
};

UserDefaults &UserDefaults::standard()
{
    static SingletonHolder<UserDefaults> holder;
    return holder.get();
}

UserDefaults::UserDefaults() : UserDefaults(Paths::configDir() + QStringLiteral("/Talvorine.ini")) {}

UserDefaults::UserDefaults(const QString &filePath) : d(std::make_shared<State>(filePath)) {}

UserDefaults::~UserDefaults()
{
    synchronize();
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const auto it = d->values.constFind(key);
    return it != d->values.constEnd() ? *it : d->registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.type() == QVariant::StringList || v.type() == QVariant::List || v.type() == QVariant::Map)
        return {};
    return v.toString();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return false;
    if (v.type() == QVariant::String) {
        const QString s = v.toString().trimmed().toLower();
        // Like the Mac: "YES"/"true" and non-zero numbers are true.
        if (s == QLatin1String("yes") || s == QLatin1String("true"))
            return true;
        bool ok = false;
        const double n = s.toDouble(&ok);
        return ok && n != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.type() == QVariant::Bool)
        return v.toBool() ? 1 : 0;
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return i;
    return qint64(v.toDouble());
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

bool UserDefaults::contains(const QString &key) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->values.contains(key) || d->registered.contains(key);
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // A value the store already holds (or a key it does not hold, for a removal) is not set
        // again: every change makes the next write rewrite the whole file, and the start-up resets
        // flags that are almost always as they were.
        if (!value.isValid()) {
            if (!d->values.remove(key))
                return;
        } else {
            const auto it = d->values.constFind(key);
            if (it != d->values.constEnd() && sameStoredValue(*it, value))
                return;
            d->values.insert(key, value);
        }
        d->pending.insert(key, value);
        queue = !d->writeQueued;
        d->writeQueued = true;
    }
    // The change reaches the file soon even when nobody calls synchronize(), off the main thread.
    // The store may be gone by then: its destructor wrote what was pending.
    if (queue) {
        std::weak_ptr<State> weak = d;
        Scheduler::current()->background([weak] {
            if (const std::shared_ptr<State> state = weak.lock()) {
                UserDefaults::writeState(*state);
            }
        });
    }
}

void UserDefaults::removeObject(const QString &key)
{
    setObject(key, QVariant());
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        d->registered.insert(it.key(), it.value());
}

bool UserDefaults::synchronize()
{
    return writeState(*d);
}

bool UserDefaults::writeState(State &s)
{
    std::lock_guard<std::mutex> writeLock(s.writeMutex);
    QVariantMap changes;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        changes.swap(s.pending);
        s.writeQueued = false;
    }
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (!it->isValid()) {
            if (s.settings.contains(it.key()))
                s.settings.remove(it.key());
        } else if (!sameStoredValue(s.settings.value(it.key()), *it)) {
            s.settings.setValue(it.key(), *it);
        }
    }
    s.settings.sync();
    const bool ok = s.settings.status() == QSettings::NoError;
    // What the file holds now (other processes' changes included), with the changes made while
    // this write ran on top: they are written by the write they queued.
    QVariantMap fresh = s.readAll();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.pending.constBegin(); it != s.pending.constEnd(); ++it) {
        if (it->isValid())
            fresh.insert(it.key(), *it);
        else
            fresh.remove(it.key());
    }
    s.values.swap(fresh);
    return ok;
}

QString UserDefaults::filePath() const
{
    return d->filePath;
}
