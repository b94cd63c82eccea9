#include "main/TRVMainNeighbours.h"

#include "platform/Singletons.h"
#include "platform/UnfilledHooks.h"
#include "settings/TRVNetworkDetectionWindowController.h"

void TRVMainNeighbours::unfilled(const char *hook)
{
    UnfilledHooks::note(QStringLiteral("TRVMainNeighbours::") + QLatin1String(hook));
}

bool TRVMainNeighbours::openNetworkDetection() { return TRVNetworkDetectionWindowController::open(); }

TRVMainNeighbours &TRVMainNeighbours::shared()
{
    static SingletonHolder<TRVMainNeighbours> holder;
    return holder.get();
}
