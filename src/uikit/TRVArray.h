#pragma once
// Array helpers over QList, in the names the views call them by. Header only, Qt Core only.

#include "uikit/TRVRange.h"

#include <QList>

#include <algorithm>
#include <optional>

class TRVArray
{
public:
    static constexpr int kNotFound = -1;

    template <typename T>
    static QList<T> init()
    {
        return {};
    }
    template <typename T>
    static QList<T> initWithArray(const QList<T> &a)
    {
        return a;
    }
    /// Sorted by the elements' own order, ascending or descending (stable).
    template <typename T>
    static QList<T> sortedArray(QList<T> a, bool ascending)
    {
        if (ascending)
            std::stable_sort(a.begin(), a.end(), [](const T &x, const T &y) { return x < y; });
        else
            std::stable_sort(a.begin(), a.end(), [](const T &x, const T &y) { return y < x; });
        return a;
    }
    /// The elements in the range, clipped to the array.
    template <typename T>
    static QList<T> subarrayWithRange(const QList<T> &a, TRVRange r)
    {
        const int from = std::clamp(r.location, 0, int(a.size()));
        const int len = std::clamp(r.length, 0, int(a.size()) - from);
        return a.mid(from, len);
    }
    template <typename T>
    static std::optional<T> cl_firstObject(const QList<T> &a)
    {
        return a.isEmpty() ? std::nullopt : std::optional<T>(a.first());
    }
    template <typename T>
    static std::optional<T> cl_lastObject(const QList<T> &a)
    {
        return a.isEmpty() ? std::nullopt : std::optional<T>(a.last());
    }
    /// The element at `index`; nothing when the index lies outside the array.
    template <typename T>
    static std::optional<T> getObjctAtIndex(const QList<T> &a, int index)
    {
        if (index < 0 || index >= a.size())
            return std::nullopt;
        return a.at(index);
    }
    /// The index of the first element equal to `object`, or kNotFound.
    template <typename T>
    static int getIndexOfObject(const QList<T> &a, const T &object)
    {
        const int i = int(a.indexOf(object));
        return i < 0 ? kNotFound : i;
    }
    /// Calls `visitor(element, index)` for each element in order, where the index is the one
    /// getIndexOfObject gives for the element: a repeated element is passed the index of its
    /// first occurrence every time. Returns the array. Quadratic in the length: meant for the short
    /// lists views hold.
    template <typename T, typename F>
    static const QList<T> &map(const QList<T> &a, F &&visitor)
    {
        for (const T &element : a)
            visitor(element, getIndexOfObject(a, element));
        return a;
    }
};
