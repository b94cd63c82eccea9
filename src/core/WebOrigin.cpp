#include "core/WebOrigin.h"

namespace {
int defaultPort(const QString &lowerScheme)
{
    if (lowerScheme == QLatin1String("https"))
        return 443;
    if (lowerScheme == QLatin1String("http"))
        return 80;
    // -1 is also what QUrl::port gives for an absent port, so for other schemes an omitted port
    // equals only another omitted one.
    return -1;
}
}  // namespace

bool WebOrigin::same(const QUrl &a, const QUrl &b)
{
    const QString sa = a.scheme().toLower(), sb = b.scheme().toLower();
    return !sa.isEmpty() && sa == sb && !a.host().isEmpty() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(sa)) == b.port(defaultPort(sb));
}

bool WebOrigin::isAmong(const QUrl &url, const QList<QUrl> &origins)
{
    for (const QUrl &o : origins)
        if (same(o, url))
            return true;
    return false;
}

QUrl WebOrigin::of(const QString &address)
{
    const QUrl u(address);
    if (u.scheme().isEmpty() || u.host().isEmpty())
        return QUrl();
    QUrl o;
    o.setScheme(u.scheme().toLower());
    o.setHost(u.host().toLower());
    if (u.port() > 0)
        o.setPort(u.port());
    return o;
}
