#pragma once
// The computer-wide proxy settings. On Linux these are the GNOME proxy settings
// (org.gnome.system.proxy*), read and written with `gsettings`; where that tool or the schema is
// missing the backend says "not supported". Only the modes, the HTTP and HTTPS entries, the SOCKS
// and automatic-configuration entries, the exceptions and the HTTP proxy's user name (with its
// "use authentication" switch) are handled; the system password field is never written (GNOME
// would keep it in clear text).

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct SystemProxySettings
{
    QString mode = QStringLiteral("none");  // "none", "manual" or "auto"
    QString httpHost;
    int httpPort = 0;
    QString httpUser;                    // org.gnome.system.proxy.http authentication-user
    bool httpUseAuthentication = false;  // org.gnome.system.proxy.http use-authentication
    QString httpsHost;
    int httpsPort = 0;
    QString socksHost;
    int socksPort = 0;
    QString autoconfigUrl;
    QStringList ignoreHosts;

    bool operator==(const SystemProxySettings &o) const
    {
        return mode == o.mode && httpHost == o.httpHost && httpPort == o.httpPort && httpUser == o.httpUser &&
               httpUseAuthentication == o.httpUseAuthentication && httpsHost == o.httpsHost &&
               httpsPort == o.httpsPort && socksHost == o.socksHost && socksPort == o.socksPort &&
               autoconfigUrl == o.autoconfigUrl && ignoreHosts == o.ignoreHosts;
    }
    /// JSON text (to keep the user's own settings while the client's are applied).
    QString toJson() const;
    static std::optional<SystemProxySettings> fromJson(const QString &json);
};

class SystemProxy
{
public:
    enum class Result { Ok, NotSupported, Failed };
    virtual ~SystemProxy() = default;

    virtual bool isSupported() = 0;
    /// The current settings; nothing when not supported or unreadable.
    virtual std::optional<SystemProxySettings> read() = 0;
    /// Writes every field; Failed when any write failed.
    virtual Result write(const SystemProxySettings &settings) = 0;

    /// The process-wide backend (GSettingsSystemProxy unless a test installed another one).
    static SystemProxy &instance();
    static void setInstance(std::shared_ptr<SystemProxy> proxy);
};

/// GNOME proxy settings through the `gsettings` tool (synchronous: one short process per read, one
/// per key written).
class GSettingsSystemProxy final : public SystemProxy
{
public:
    explicit GSettingsSystemProxy(const QString &program = QStringLiteral("gsettings"));
    bool isSupported() override;
    std::optional<SystemProxySettings> read() override;
    Result write(const SystemProxySettings &settings) override;

    /// GVariant text forms used by gsettings.
    static QString quote(const QString &s);
    static QString listText(const QStringList &l);
    static QStringList parseList(const QString &text);
    static QString parseString(const QString &text);
    /// The settings from `gsettings list-recursively org.gnome.system.proxy` ("schema key value"
    /// lines); nothing when the listing has no mode. Unknown schemas and keys are skipped; the
    /// system password key is never read.
    static std::optional<SystemProxySettings> parseListing(const QString &text);

private:
    std::optional<QString> get(const QString &schema, const QString &key);
    bool set(const QString &schema, const QString &key, const QString &value);
    QString m_program;
};

/// In-memory backend for tests and for machines without a settings service.
class FakeSystemProxy final : public SystemProxy
{
public:
    bool supported = true;
    bool failWrites = false;
    SystemProxySettings settings;
    int writes = 0;
    bool isSupported() override { return supported; }
    std::optional<SystemProxySettings> read() override
    {
        if (!supported)
            return std::nullopt;
        return settings;
    }
    Result write(const SystemProxySettings &s) override
    {
        if (!supported)
            return Result::NotSupported;
        ++writes;
        if (failWrites)
            return Result::Failed;
        settings = s;
        return Result::Ok;
    }
};
