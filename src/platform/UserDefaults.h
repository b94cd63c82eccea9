#pragma once
// The user's persisted choices (the Mac's standard user defaults), an INI file in the XDG config
// folder. Registered defaults answer for keys that were never set and are not stored.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>

class UserDefaults
{
public:
    static UserDefaults &standard();

    UserDefaults();
    /// A store on an explicit file (tests and tools).
    explicit UserDefaults(const QString &filePath);

    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    bool contains(const QString &key) const;

    void setObject(const QString &key, const QVariant &value);
    void setBool(const QString &key, bool value) { setObject(key, value); }
    void setInteger(const QString &key, qint64 value) { setObject(key, value); }
    void setString(const QString &key, const QString &value) { setObject(key, value); }
    void removeObject(const QString &key);

    void registerDefaults(const QVariantMap &defaults);
    /// Writes pending changes to disk; false when the file cannot be written.
    bool synchronize();
    QString filePath() const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};
