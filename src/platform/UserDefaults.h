#pragma once
// The user's persisted choices (the Mac's standard user defaults), an INI file in the XDG config
// folder. Registered defaults answer for keys that were never set and are not stored.
//
// Reads and changes work on the values held in memory and never wait for the disk: the file is
// written by synchronize() (on whatever thread calls it), by a worker soon after a change, and
// when the store goes. A write in progress holds only the writer's lock, so the main thread can
// read and set while a worker's write waits for the disk.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class UserDefaults
{
public:
    static UserDefaults &standard();

    UserDefaults();
    /// A store on an explicit file (tests and tools).
    explicit UserDefaults(const QString &filePath);
    /// Writes what is still pending.
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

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
    /// Writes pending changes to disk and reads back what other processes wrote; false when the
    /// file cannot be written. Waits for a write another thread has in progress.
    bool synchronize();
    QString filePath() const;

    struct State;

private:
    static bool writeState(State &state);
    std::shared_ptr<State> d;
};
