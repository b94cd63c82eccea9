/*
 * Holds the proxy record's value logic: port validation, conversion to a Qt HTTP proxy, and the
 * password-free archive map, whose reader also accepts older maps that still carry a password.
 */
#include "core/TRVProxyInfo.h"

#include "platform/ArchiveStore.h"
#include "platform/TRVLogs.h"

#include <QDataStream>

const char *const TRVProxyInfo::kArchiveKey = "storageProxy";

TRVProxyInfo::TRVProxyInfo(const QString &server, const QString &port, const QString &user, const QString &pwd)
    : m_server(server), m_port(port), m_user(user), m_pwd(pwd)
{
}

quint16 TRVProxyInfo::portNumber() const
{
    bool ok = false;
    const int p = port().trimmed().toInt(&ok);
    // The text is trimmed first, so " 8080 " gives 8080, while "0", "70000" or "abc" give 0, which
    // isUsable treats as no port.
    return ok && p > 0 && p <= 65535 ? quint16(p) : 0;
}

bool TRVProxyInfo::isUsable() const
{
    return !server().trimmed().isEmpty() && portNumber() != 0;
}

QNetworkProxy TRVProxyInfo::networkProxy() const
{
    if (!isUsable())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy p(QNetworkProxy::HttpProxy, server().trimmed(), portNumber());
    // Credentials are set only when both are non-empty; a user without a password gives a proxy
    // with no credentials.
    if (!user().isEmpty() && !pwd().isEmpty()) {
        p.setUser(user());
        p.setPassword(pwd());
    }
    return p;
}

QVariantMap TRVProxyInfo::archiveMap() const
{
    return {{QStringLiteral("server"), server()}, {QStringLiteral("port"), port()}, {QStringLiteral("user"), user()}};
}

TRVProxyInfo TRVProxyInfo::fromArchiveMap(const QVariantMap &map, bool *hadLegacyPwd)
{
    TRVProxyInfo p(map.value(QStringLiteral("server")).toString(), map.value(QStringLiteral("port")).toString(),
                   map.value(QStringLiteral("user")).toString(), QString());
    // A "pwd" key marks the map as legacy even when its value is empty.
    const bool legacy = map.contains(QStringLiteral("pwd"));
    if (legacy)
        p.setPwd(map.value(QStringLiteral("pwd")).toString());
    if (hadLegacyPwd)
        *hadLegacyPwd = legacy;
    return p;
}
