#pragma once
// The user's HTTP proxy (server, port, user, password) and, when read back from the system, the
// system's HTTP and HTTPS proxy entries.
//
// Archive form (a map under "storageProxy"): "server", "port", "user". The password never goes
// into the archive: it lives in the keychain item of the account "storageProxy". An archive of an
// earlier version that still holds "pwd" is read too; its password moves to the keychain.

#include <QNetworkProxy>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class TRVProxyInfo
{
public:
    TRVProxyInfo() = default;
    TRVProxyInfo(const QString &server, const QString &port, const QString &user, const QString &pwd);

    static const char *const kArchiveKey;  // "storageProxy" (also the keychain account)

    // Getters give "" when nothing is set.
    QString server() const { return orEmpty(m_server); }
    QString port() const { return orEmpty(m_port); }
    QString user() const { return orEmpty(m_user); }
    QString pwd() const { return orEmpty(m_pwd); }
    void setServer(const QString &v) { m_server = v; }
    void setPort(const QString &v) { m_port = v; }
    void setUser(const QString &v) { m_user = v; }
    void setPwd(const QString &v) { m_pwd = v; }

    // System entries, as the system reports them (compared, never converted).
    QVariant HTTPPort, HTTPProxy, HTTPSPort, HTTPSProxy, HTTPEnable, HTTPSEnable;

    /// The port as a number; 0 when it is not a number in 1..65535.
    quint16 portNumber() const;
    /// True when the record names a usable proxy (a server and a valid port).
    bool isUsable() const;
    /// The HTTP proxy for Qt Network, with the credentials when both user and password are set
    /// (answered only to the proxy's own 407 challenge, never sent to servers).
    QNetworkProxy networkProxy() const;

    /// The archive form (no password).
    QVariantMap archiveMap() const;
    /// A record from its archive form; `hadLegacyPwd` tells whether a password was in it.
    static TRVProxyInfo fromArchiveMap(const QVariantMap &map, bool *hadLegacyPwd = nullptr);

    /// Stores the record under "storageProxy" and its password in the keychain (deleted when
    /// empty). False when the archive or the keychain refused it; the stored record (archive,
    /// keychain and the copy in memory) is then the old one, unchanged.
    bool archive() const;
    /// The stored record with its password, or nothing.
    static std::optional<TRVProxyInfo> unarchive();
    static void removeArchive();
    /// Drops the copy kept in memory; the next unarchive() reads the store again.
    static void forgetLoadedRecord();

    bool operator==(const TRVProxyInfo &o) const
    {
        return server() == o.server() && port() == o.port() && user() == o.user() && pwd() == o.pwd();
    }

private:
    static QString orEmpty(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
    QString m_server, m_port, m_user, m_pwd;
};
