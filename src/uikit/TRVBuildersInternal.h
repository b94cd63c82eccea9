#pragma once
// Private to the builders' sources: the dynamic-property store the categories keep their values
// in, and range clipping. Not for other code (use TRVButtonCategory and TRVTextCategory).

#include "uikit/TRVRange.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QObject>
#include <QTextCharFormat>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>

namespace TRVBuildersInternal {

template <typename T>
T stored(const QObject *o, const char *key)
{
    return o ? o->property(key).value<T>() : T();
}

/// Stores `value` under `key`, or removes the key when `remove` is true.
template <typename T>
void store(QObject *o, const char *key, const T &value, bool remove)
{
    if (o)
        o->setProperty(key, remove ? QVariant() : QVariant::fromValue(value));
}

/// Clips a range to a text of `size` characters: [from, to).
inline std::pair<int, int> clip(TRVRange r, int size)
{
    const int from = std::clamp(r.location, 0, size);
    const int to = std::clamp(r.length, 0, size - from) + from;
    return {from, to};
}

/// Character formats the range setters lay over a title or a text.
inline QTextCharFormat colorFormat(const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    return f;
}

inline QTextCharFormat fontFormat(const QFont &font)
{
    QTextCharFormat f;
    f.setFont(font);
    return f;
}

/// A child object of `owner`, found again by its name, that hands each of the owner's events to
/// `onEvent` (true swallows the event). It goes with its owner or when deleted.
class EventHook : public QObject
{
public:
    using Handler = std::function<bool(QEvent *)>;
    EventHook(QObject *owner, const char *name, Handler onEvent) : QObject(owner), m_onEvent(std::move(onEvent))
    {
        setObjectName(QLatin1String(name));
        owner->installEventFilter(this);
    }
    static EventHook *find(const QObject *owner, const char *name)
    {
        QObject *child = owner ? owner->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly) : nullptr;
        return dynamic_cast<EventHook *>(child);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override { return o == parent() && m_onEvent(e); }

private:
    Handler m_onEvent;
};

}  // namespace TRVBuildersInternal
