// The computer-wide proxy as the client reads it back: the GVariant texts printed by `gsettings`
// (lists and quoted strings), its recursive listing of the proxy schemas, and the saved settings'
// JSON text. What parses writes again to text that parses to the same value.

#include "FuzzSupport.h"

#include "platform/SystemProxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    const QStringList list = GSettingsSystemProxy::parseList(text);
    FuzzSupport::check(GSettingsSystemProxy::parseList(GSettingsSystemProxy::listText(list)) == list, "list text round trip",
                       text.toUtf8());
    const QString s = GSettingsSystemProxy::parseString(text);
    FuzzSupport::check(GSettingsSystemProxy::parseString(GSettingsSystemProxy::quote(s)) == s, "quoted text round trip",
                       text.toUtf8());

    if (const std::optional<SystemProxySettings> listed = GSettingsSystemProxy::parseListing(text)) {
        // The listing the tool would print for what was read gives the same settings back.
        const QString b = QStringLiteral("org.gnome.system.proxy");
        const auto line = [](const QString &schema, const char *key, const QString &value) {
            return schema + QLatin1Char(' ') + QLatin1String(key) + QLatin1Char(' ') + value + QLatin1Char('\n');
        };
        const QString again =
            line(b, "mode", GSettingsSystemProxy::quote(listed->mode)) +
            line(b, "autoconfig-url", GSettingsSystemProxy::quote(listed->autoconfigUrl)) +
            line(b, "ignore-hosts", GSettingsSystemProxy::listText(listed->ignoreHosts)) +
            line(b + QStringLiteral(".http"), "host", GSettingsSystemProxy::quote(listed->httpHost)) +
            line(b + QStringLiteral(".http"), "port", QString::number(listed->httpPort)) +
            line(b + QStringLiteral(".http"), "authentication-user", GSettingsSystemProxy::quote(listed->httpUser)) +
            line(b + QStringLiteral(".http"), "use-authentication",
                 listed->httpUseAuthentication ? QStringLiteral("true") : QStringLiteral("false")) +
            line(b + QStringLiteral(".https"), "host", GSettingsSystemProxy::quote(listed->httpsHost)) +
            line(b + QStringLiteral(".https"), "port", QString::number(listed->httpsPort)) +
            line(b + QStringLiteral(".socks"), "host", GSettingsSystemProxy::quote(listed->socksHost)) +
            line(b + QStringLiteral(".socks"), "port", QString::number(listed->socksPort));
        const std::optional<SystemProxySettings> back = GSettingsSystemProxy::parseListing(again);
        FuzzSupport::check(back && *back == *listed, "listing round trip", text.toUtf8());
    }

    if (const std::optional<SystemProxySettings> saved = SystemProxySettings::fromJson(text)) {
        const std::optional<SystemProxySettings> again = SystemProxySettings::fromJson(saved->toJson());
        FuzzSupport::check(again && *again == *saved, "saved settings round trip", text.toUtf8());
    }
    return 0;
}
