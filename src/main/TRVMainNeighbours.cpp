/*
 * Reports each hook still at its default to UnfilledHooks under a "TRVMainNeighbours::" prefix,
 * and holds the single shared instance.
 */
#include "main/TRVMainNeighbours.h"

#include "platform/Singletons.h"
#include "platform/UnfilledHooks.h"

void TRVMainNeighbours::unfilled(const char *hook)
{
    UnfilledHooks::note(QStringLiteral("TRVMainNeighbours::") + QLatin1String(hook));
}

TRVMainNeighbours &TRVMainNeighbours::shared()
{
    static SingletonHolder<TRVMainNeighbours> holder;
    return holder.get();
}
