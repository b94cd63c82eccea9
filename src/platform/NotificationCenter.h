#pragma once
// Named notifications with an optional sender object and a userInfo map.
//
// Posting on the main thread delivers synchronously, in the order observers were added; posting
// from another thread delivers on the main thread through the Scheduler. An observer added with a
// context QObject is removed automatically when that object is destroyed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

struct Notification
{
    QString name;
    QObject *object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter
{
public:
    using Token = quint64;
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    /// Observes `name` (empty = every name). When `sender` is set, only its notifications arrive.
    /// When `context` is set, the observer goes away with it.
    Token addObserver(const QString &name, Handler handler, QObject *context = nullptr,
                      QObject *sender = nullptr);
    void removeObserver(Token token);
    /// Removes every observer registered with this context object.
    void removeObserver(QObject *context);
    /// Removes the observers of `context` for one notification name only.
    void removeObserver(QObject *context, const QString &name);

    void post(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});
    void post(const Notification &n) { post(n.name, n.object, n.userInfo); }

    int observerCount(const QString &name) const;

private:
    struct Entry
    {
        Token token;
        QString name;
        Handler handler;
        bool hasContext;
        QPointer<QObject> context;
        QPointer<QObject> sender;
        bool hasSender;
    };
    void deliver(const Notification &n);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    Token m_next = 1;
};
