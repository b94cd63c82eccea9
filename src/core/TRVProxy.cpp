/*
 * Routes named messages to live QObjects by looking methods up through Qt's meta-object system
 * instead of holding typed pointers. proxyWithTarget registers through add; runSelector asks
 * respondsToSelector and then send, which walks a snapshot, filters with answers and calls invoke
 * to convert the optional argument. SingleInstance keeps one Entry per observer, each with a
 * DeallocWatcher parented to the observer whose callback erases the entry when the observer is
 * destroyed. Registration and sending assert the main thread.
 */
#include "core/TRVProxy.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <algorithm>

namespace {

// Scans every method of the class, inherited ones included, keeping only invokables and slots of
// that name, so signals never match. With argc of -1 any arity matches; otherwise only an overload
// with exactly argc parameters counts, so a name declared only with another arity gives an invalid
// method.
QMetaMethod findMethod(const QObject *object, const char *selector, int argc)
{
    if (!object || !selector)
        return QMetaMethod();
    const QMetaObject *meta = object->metaObject();
    const QByteArray name(selector);
    QMetaMethod any;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        if (m.name() != name)
            continue;
        if (argc < 0 || m.parameterCount() == argc)
            return m;
        if (!any.isValid())
            any = m;
    }
    return argc < 0 ? any : QMetaMethod();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TRVProxy &TRVProxy::sharedInstance()
{
    static SingletonHolder<TRVProxy> holder;
    return holder.get();
}

TRVProxy &TRVProxy::proxyWithTarget(QObject *target)
{
    TRVProxy &proxy = sharedInstance();
    proxy.add(target);
    return proxy;
}

void TRVProxy::add(QObject *target)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!target)
        return;
    // m_target is updated even for a target already listed, so registering it again makes it
    // target() without adding a second entry.
    m_target = target;
    // Destroyed targets leave null pointers behind; this is the only place they are erased from
    // m_targets.
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [](const QPointer<QObject> &p) { return p.isNull(); }),
                    m_targets.end());
    for (const auto &p : m_targets)
        if (p.data() == target)
            return;
    m_targets.emplace_back(target);
}

std::vector<QObject *> TRVProxy::targetArr() const
{
    std::vector<QObject *> out;
    for (const auto &p : m_targets)
        if (p)
            out.push_back(p.data());
    return out;
}

bool TRVProxy::answers(const QObject *object, const char *selector)
{
    // Any arity counts here, so a target can answer a message and still fail in invoke when no
    // overload takes that many arguments.
    return findMethod(object, selector, -1).isValid();
}

bool TRVProxy::invoke(QObject *object, const char *selector, const QVariantList &arguments)
{
    const QMetaMethod m = findMethod(object, selector, arguments.size());
    if (!m.isValid())
        return false;
    // Conversion works on a copy, so the caller's list is untouched; each QGenericArgument points
    // into this copy, which lives until the call returns.
    QVariantList args = arguments;
    QGenericArgument g[3];
    for (int i = 0; i < args.size() && i < 3; ++i) {
        const int type = m.parameterType(i);
        // A QVariant parameter takes the variant as it is; any other type must match or convert,
        // so a QString "5" reaches an int parameter as 5, and a failed conversion rejects the call
        // before the method runs.
        if (type != QMetaType::QVariant && args[i].userType() != type) {
            if (!args[i].convert(type))
                return false;
        }
        g[i] = type == QMetaType::QVariant ? QGenericArgument("QVariant", &args[i])
                                           : QGenericArgument(QMetaType::typeName(type), args[i].constData());
    }
    return m.invoke(object, Qt::DirectConnection, g[0], g[1], g[2]);
}

bool TRVProxy::respondsToSelector(const char *selector) const
{
    for (const auto &p : m_targets)
        if (p && answers(p.data(), selector))
            return true;
    return false;
}

int TRVProxy::send(const char *selector, const QVariant &argument)
{
    TRV_ASSERT_MAIN_THREAD();
    // Snapshot: a receiver may register others or be destroyed while the message goes round.
    const std::vector<QPointer<QObject>> snapshot = m_targets;
    const QVariantList args = argument.isValid() ? QVariantList{argument} : QVariantList{};
    int delivered = 0;
    for (const auto &p : snapshot) {
        if (!p || !answers(p.data(), selector))
            continue;
        // Only successful invocations count; a target that answers but rejects the argument is
        // logged and skipped.
        if (invoke(p.data(), selector, args))
            ++delivered;
        else
            TRVLogs::logLevelError(QStringLiteral("TRVProxy: %1 could not take the argument of %2")
                                       .arg(QString::fromLatin1(p->metaObject()->className()), QString::fromLatin1(selector)),
                                   TRVLogs::TagError);
    }
    if (delivered == 0)
        TRVLogs::logLevelInfo(QStringLiteral("TRVProxy: no target answers %1; nothing sent").arg(QString::fromLatin1(selector)),
                              TRVLogs::TagError);
    return delivered;
}

int TRVProxy::runSelector(const char *selector, const QVariant &argument)
{
    TRVProxy &proxy = sharedInstance();
    // Checking first keeps an unanswered message silent, where send would log it.
    if (!proxy.respondsToSelector(selector))
        return 0;
    return proxy.send(selector, argument);
}

// ---------------------------------------------------------------------------------------------
DeallocWatcher::DeallocWatcher(std::function<void()> deallocCallback) : m_deallocCallback(std::move(deallocCallback)) {}

DeallocWatcher::~DeallocWatcher()
{
    if (m_deallocCallback) {
        // The callback is moved out and the member emptied before the call, so it runs at most
        // once and resetting this watcher's callback from inside it cannot destroy the running
        // function.
        auto fn = std::move(m_deallocCallback);
        m_deallocCallback = nullptr;
        fn();
    }
}

// ---------------------------------------------------------------------------------------------
SingleInstance &SingleInstance::sharedInstance()
{
    static SingletonHolder<SingleInstance> holder;
    return holder.get();
}

SingleInstance::~SingleInstance()
{
    // Watchers outlive the registry on living observers: silence them.
    for (auto &e : m_blockTable)
        if (e.watcher)
            e.watcher->setDeallocCallback({});
}

void SingleInstance::addObserver(QObject *observer, Callback callback)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!observer || !callback)
        return;
    // Replacing an entry detaches the earlier watcher first.
    removeObserver(observer);
    // The raw address is kept because the QPointer is already null when the watcher fires during
    // the observer's destruction; dropDead finds the entry by this address.
    const QObject *key = observer;
    QPointer<QObject> weak(observer);
    auto *watcher = new DeallocWatcher([this, weak, key] {
        // Runs when the observer goes away (its children are deleted) or when detached: by
        // then the weak reference is empty and only the dead entry, if any, is dropped.
        if (weak)
            removeObserver(weak.data());
        else
            dropDead(key);
    });
    // As a child, the watcher is deleted with the observer, and its destructor runs the callback
    // above.
    watcher->setParent(observer);
    m_blockTable.push_back({key, weak, std::move(callback), watcher});
}

void SingleInstance::dropDead(const QObject *key)
{
    // Only entries at this address whose observer is already gone are removed, so a live observer
    // now at the same address keeps its entry.
    m_blockTable.erase(std::remove_if(m_blockTable.begin(), m_blockTable.end(),
                                      [key](const Entry &e) { return e.key == key && e.observer.isNull(); }),
                       m_blockTable.end());
}

void SingleInstance::removeObserver(QObject *observer)
{
    if (!observer)
        return;
    auto it = std::find_if(m_blockTable.begin(), m_blockTable.end(),
                           [observer](const Entry &e) { return e.observer.data() == observer; });
    if (it == m_blockTable.end())
        return;
    // Copied before erase, which destroys the Entry holding it.
    QPointer<DeallocWatcher> watcher = it->watcher;
    m_blockTable.erase(it);
    if (watcher) {
        // Detach: the watcher's own callback then finds nothing to remove.
        watcher->setDeallocCallback({});
        watcher->setParent(nullptr);
        delete watcher.data();
    }
}

void SingleInstance::runBlockMethod(const char *selector, const std::function<void(QObject *)> &block)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!block)
        return;
    std::vector<QPointer<QObject>> snapshot;
    for (const auto &e : m_blockTable)
        snapshot.push_back(e.observer);
    for (const auto &p : snapshot)
        if (p && TRVProxy::answers(p.data(), selector))
            block(p.data());
}

void SingleInstance::runBlockMethod()
{
    // Callbacks are copied out before any runs, so one that adds or removes observers cannot
    // disturb the loop; a callback whose observer an earlier one removed still runs.
    std::vector<Callback> callbacks;
    for (const auto &e : m_blockTable)
        if (e.observer)
            callbacks.push_back(e.callback);
    for (const auto &cb : callbacks)
        cb();
}

bool SingleInstance::contains(const QObject *observer) const
{
    for (const auto &e : m_blockTable)
        if (e.observer && e.observer.data() == observer)
            return true;
    return false;
}

size_t SingleInstance::count() const
{
    size_t n = 0;
    for (const auto &e : m_blockTable)
        if (e.observer)
            ++n;
    return n;
}
