#pragma once
// Every process-wide singleton registers how to drop its instance, so that tests start each case
// from a fresh state (Singletons::resetAll() in the test harness). Production never resets.

#include <functional>

class Singletons
{
public:
    /// Registers a reset action; safe to call from static initialisation.
    static void registerReset(std::function<void()> reset);
    /// Runs every registered reset action, newest first.
    static void resetAll();
};

/// Holds one lazily created instance of T with a registered reset. Thread-safe.
/// Usage: `static SingletonHolder<Foo> holder; return holder.get();`
#include <memory>
#include <mutex>

template <typename T>
class SingletonHolder
{
public:
    SingletonHolder()
    {
        Singletons::registerReset([this] { reset(); });
    }
    T &get()
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_instance)
            m_instance.reset(new T());
        return *m_instance;
    }
    bool exists() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return bool(m_instance);
    }
    void reset()
    {
        std::unique_ptr<T> old;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            old.swap(m_instance);
        }
    }

private:
    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<T> m_instance;
};
