#include "core/HttpSessionFacts.h"

#include "core/TRVUtil.h"

HttpSessionFacts::Facts HttpSessionFacts::current()
{
    return {};
}

QString HttpSessionFacts::deviceUuid()
{
    return TRVUtil::uuidString();
}
