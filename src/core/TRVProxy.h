#pragma once
// Broadcast helpers: reach whichever windows and controllers are alive without holding them.
//
// TRVProxy delivers a named message to every registered target that answers it. Targets are
// QObjects; a target "answers" a message when its class declares a Q_INVOKABLE method (or slot)
// of that name. Messages are the method names, kept below as constants. Targets are held weakly:
// one that is destroyed drops out by itself. A message no live target answers is a logged no-op.
//
// SingleInstance is an observer registry: observers register with a callback; a caller can run a
// function of its own once for every registered observer that answers a given message name.
// DeallocWatcher, a child object of the observer, removes the entry when the observer goes away.
//
// Both are used on the main thread only.

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

/// The messages sent through TRVProxy and SingleInstance (Q_INVOKABLE names of the receivers).
namespace TRVProxyMessage {
inline constexpr const char *stopMeeting = "stopMeeting";
inline constexpr const char *alertClose = "alertClose";
inline constexpr const char *mrwRegistrationWindowShow = "mrwRegistrationWindowShow";
inline constexpr const char *mrwRegistrationWindowHide = "mrwRegistrationWindowHide";  // argument: the user record
inline constexpr const char *onRefreshParticipants = "onRefreshParticipants";          // argument: JSON text
inline constexpr const char *onCallJsUserJoinHandler = "onCallJsUserJoinHandler";      // argument: JSON text
inline constexpr const char *H323Handler = "H323Handler";  // no argument: the open control page's H323Handler
// SingleInstance broadcasts
inline constexpr const char *onCustomLiveButtonClicked = "onCustomLiveButtonClicked";
inline constexpr const char *onManageLiveButtonClicked = "onManageLiveButtonClicked";
inline constexpr const char *onIMMessages = "onIMMessages";  // arguments: message text, action code
}  // namespace TRVProxyMessage

class TRVProxy
{
public:
    /// The one proxy of the process.
    static TRVProxy &sharedInstance();
    /// Registers `target` (once; the newest becomes target()) and returns the shared proxy.
    static TRVProxy &proxyWithTarget(QObject *target);
    /// Sends `selector` (with `argument` when valid) to every live target that answers it; does
    /// nothing when none does. Returns how many targets received it.
    static int runSelector(const char *selector, const QVariant &argument = QVariant());

    /// True when at least one live target answers `selector`.
    bool respondsToSelector(const char *selector) const;
    /// Delivers to every answering live target, in registration order. A message no target
    /// answers is logged and dropped. Returns how many targets received it.
    int send(const char *selector, const QVariant &argument = QVariant());

    /// The most recently registered target (null once it is gone).
    QObject *target() const { return m_target.data(); }
    /// The live targets, in registration order.
    std::vector<QObject *> targetArr() const;

    /// True when `object` declares an invokable method or slot named `selector`.
    static bool answers(const QObject *object, const char *selector);
    /// Invokes `selector` on `object` with no argument or one argument (converted to the
    /// method's parameter type). False when it does not answer or the argument does not fit.
    static bool invoke(QObject *object, const char *selector, const QVariantList &arguments);

private:
    void add(QObject *target);
    QPointer<QObject> m_target;
    mutable std::vector<QPointer<QObject>> m_targets;
};

/// Runs its callback once, when it is destroyed (with the object it is attached to, or when
/// detached and deleted).
class DeallocWatcher : public QObject
{
    Q_OBJECT
public:
    explicit DeallocWatcher(std::function<void()> deallocCallback = {});
    ~DeallocWatcher() override;
    void setDeallocCallback(std::function<void()> callback) { m_deallocCallback = std::move(callback); }

private:
    std::function<void()> m_deallocCallback;
};

class SingleInstance
{
public:
    using Callback = std::function<void()>;
    static SingleInstance &sharedInstance();
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    /// Stores `callback` for `observer` (replacing an earlier one) and attaches a DeallocWatcher
    /// to the observer that removes the entry when it goes away. An empty callback or a null
    /// observer does nothing.
    void addObserver(QObject *observer, Callback callback);
    /// Does nothing (kept for callers that register without a callback).
    void addObserver(QObject *observer) { Q_UNUSED(observer); }
    /// Removes the observer's entry and detaches its watcher; unknown observers are left alone.
    void removeObserver(QObject *observer);
    /// Calls `block` once with each registered observer that answers `selector` (on a snapshot,
    /// so observers may come and go meanwhile; one destroyed mid-way is skipped).
    void runBlockMethod(const char *selector, const std::function<void(QObject *)> &block);
    /// Calls every stored callback once.
    void runBlockMethod();

    bool contains(const QObject *observer) const;
    size_t count() const;

private:
    struct Entry
    {
        const QObject *key;
        QPointer<QObject> observer;
        Callback callback;
        QPointer<DeallocWatcher> watcher;
    };
    void dropDead(const QObject *key);
    std::vector<Entry> m_blockTable;
};
