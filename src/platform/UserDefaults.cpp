#include "platform/UserDefaults.h"

#include "platform/Paths.h"
#include "platform/Singletons.h"

UserDefaults &UserDefaults::standard()
{
    static SingletonHolder<UserDefaults> holder;
    return holder.get();
}

UserDefaults::UserDefaults() : UserDefaults(Paths::configDir() + QStringLiteral("/Talvorine.ini")) {}

UserDefaults::UserDefaults(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    m_settings->setFallbacksEnabled(false);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QVariant v = m_settings->value(key);
    if (v.isValid())
        return v;
    return m_registered.value(key);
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
        const double d = s.toDouble(&ok);
        return ok && d != 0;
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
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->contains(key) || m_registered.contains(key);
}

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

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A value the file already holds (or a key it does not hold, for a removal) is not set again:
    // every change makes the next synchronize() rewrite the whole file, and the start-up resets
    // flags that are almost always as they were.
    if (!value.isValid()) {
        if (m_settings->contains(key))
            m_settings->remove(key);
    } else if (!sameStoredValue(m_settings->value(key), value)) {
        m_settings->setValue(key, value);
    }
}

void UserDefaults::removeObject(const QString &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_settings->contains(key))
        m_settings->remove(key);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool UserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString UserDefaults::filePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->fileName();
}
