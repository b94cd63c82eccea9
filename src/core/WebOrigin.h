#pragma once
// The one origin rule of the client: two addresses are of one origin when their schemes (any
// case), hosts (any case) and ports (the scheme's default port filled in: 443 for https, 80 for
// http) are equal, and the host is not empty. Who may receive the session token ("v-token" on API
// calls and their redirects, exports from pages) and which pages may see the script bridge are
// decided with it; a host alone never decides.

#include <QList>
#include <QUrl>

class WebOrigin
{
public:
    static bool same(const QUrl &a, const QUrl &b);
    /// True when `url` is of the origin of one of `origins`.
    static bool isAmong(const QUrl &url, const QList<QUrl> &origins);
    /// The origin of `address` (scheme, host, port; no path, user, query), or an empty address
    /// when it has no scheme or no host.
    static QUrl of(const QString &address);
};
