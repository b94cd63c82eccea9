#pragma once
// The one rule for the service's page addresses, and which origins may see the script bridge.
//
// Page address: "<base>/win/<name>". The base is the signed-in user's H5Domain when the user is a
// VIP and that address is https; otherwise (no user, not a VIP, an empty or non-https H5Domain)
// the configuration's `app` page address. Bridge origins: the https origins (scheme, host, port)
// of those two bases; nothing else ever gets `app`.

#include <QString>
#include <QUrl>

class TRVPageAddress
{
public:
    static QString pageBase();
    static QString pageUrl(const QString &pageName);
    /// True when `url` is https on the configured page origin or on a VIP's https H5Domain.
    static bool isBridgeOrigin(const QUrl &url);
    /// True when `url` is https on the origin of the page base or the API base (the hosts that may
    /// receive the session token).
    static bool isServiceOrigin(const QUrl &url);
    /// Same scheme, host (any case) and port (default ports filled in): WebOrigin::same.
    static bool sameOrigin(const QUrl &a, const QUrl &b);
};
