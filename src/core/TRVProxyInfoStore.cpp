#include "core/TRVProxyInfo.h"

bool TRVProxyInfo::archive() const
{
    return false;
}

std::optional<TRVProxyInfo> TRVProxyInfo::unarchive()
{
    return std::nullopt;
}

void TRVProxyInfo::removeArchive()
{
}
