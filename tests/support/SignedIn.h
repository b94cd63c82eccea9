#pragma once
// Signs a user in for a test: the login manager holds a record with the given session token,
// plan and API domain (the HTTP client reads its session facts from there).

#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"

#include <QString>

#include <memory>

namespace TestSupport {

inline void signIn(const QString &token, bool vip = false, const QString &apiDomain = {})
{
    auto user = std::make_shared<TRVUserInfo>();
    user->setToken(token);
    user->IsVip = vip;
    user->ApiDomain = apiDomain;
    TRVLoginManager::sharedManager().setUserInfo(user);
}

}  // namespace TestSupport
