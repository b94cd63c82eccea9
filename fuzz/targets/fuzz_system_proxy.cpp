// The computer-wide proxy as the client reads it back: the GVariant texts printed by `gsettings`
// (lists and quoted strings) and the saved settings' JSON text. What parses writes again to text
// that parses to the same value.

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

    if (const std::optional<SystemProxySettings> saved = SystemProxySettings::fromJson(text)) {
        const std::optional<SystemProxySettings> again = SystemProxySettings::fromJson(saved->toJson());
        FuzzSupport::check(again && *again == *saved, "saved settings round trip", text.toUtf8());
    }
    return 0;
}
