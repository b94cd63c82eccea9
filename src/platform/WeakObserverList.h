#pragma once
// A list of observers held weakly: an observer that is destroyed simply drops out. Observers are
// QObjects (QPointer tracks their lifetime); T is the observer interface they implement.

#include <QObject>
#include <QPointer>

#include <functional>
#include <mutex>
#include <vector>

template <typename T>
class WeakObserverList
{
public:
    /// Adds `observer` unless it is already in the list. `guard` is the QObject whose lifetime
    /// bounds the observer (by default the observer itself, found with dynamic_cast).
    /// Returns false for a null observer, a duplicate, or an observer with no QObject to track.
    bool add(T *observer, QObject *guard = nullptr)
    {
        if (!observer)
            return false;
        if (!guard)
            guard = dynamic_cast<QObject *>(observer);
        if (!guard)
            return false;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        compact();
        for (const auto &e : m_entries)
            if (e.ptr == observer)
                return false;
        m_entries.push_back({QPointer<QObject>(guard), observer});
        return true;
    }

    void remove(T *observer)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->ptr == observer) {
                m_entries.erase(it);
                return;
            }
        }
    }

    bool contains(T *observer) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const auto &e : m_entries)
            if (e.ptr == observer && e.guard)
                return true;
        return false;
    }

    void clear()
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_entries.clear();
    }

    /// Live observers, in the order they were added.
    std::vector<T *> snapshot() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::vector<T *> out;
        for (const auto &e : m_entries)
            if (e.guard)
                out.push_back(e.ptr);
        return out;
    }

    size_t size() const { return snapshot().size(); }

    /// Calls `fn` for each live observer. Works on a snapshot, so observers may add or remove
    /// themselves (or be destroyed) while it runs; one destroyed mid-way is skipped.
    void forEach(const std::function<void(T *)> &fn) const
    {
        std::vector<Entry> copy;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            copy = m_entries;
        }
        for (const auto &e : copy)
            if (e.guard)
                fn(e.ptr);
    }

private:
    struct Entry
    {
        QPointer<QObject> guard;
        T *ptr;
    };
    void compact()
    {
        std::vector<Entry> live;
        for (auto &e : m_entries)
            if (e.guard)
                live.push_back(e);
        m_entries.swap(live);
    }
    mutable std::recursive_mutex m_mutex;
    std::vector<Entry> m_entries;
};
