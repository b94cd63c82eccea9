#pragma once
// Facts about the running application and machine for request bodies, headers, log headers and
// page parameters. Stateless: the chosen interface language lives in the session state.

#include <QString>
#include <QStringList>

class TRVDevice
{
public:
    static QString fetchVersion();         // "CFBundleShortVersionString"
    static QString displayName();          // "CFBundleDisplayName"
    static QString fetchSystemVersion();   // os-release VERSION_ID
    static QString ProductBuildVersion();  // os-release BUILD_ID, else the kernel release
    static QString SystemName();           // os-release NAME
    static QString productName();          // the computer's model (DMI product_name), or ""
    /// The session's language when set; else the first preferred language (empty when none).
    static QString language();
    /// "zh-CN", "zh-TW" or "en-US" for language().
    static QString jsFommartLanguage();
    /// The same mapping for a given tag.
    static QString jsFommartLanguageFor(const QString &language);
    /// The hardware profile as one line (model, processor, cores, memory, kernel); no serial
    /// numbers or hardware ids, no line feeds.
    static QString getSystemProfiler();

    /// The user's preferred languages, most preferred first, as Mac-style tags
    /// ("zh-Hans-CN", "zh-Hant-TW", "en-US"). The user default "AppleLanguages" (a list of texts)
    /// wins when set; otherwise the system locale's UI languages.
    static QStringList preferredLanguages();
    /// "zh_TW.UTF-8" -> "zh-Hant-TW", "zh-CN" -> "zh-Hans-CN", "en_US" -> "en-US", "C" -> "en".
    static QString normalizeLanguageTag(const QString &tag);

    /// Roots of the profile sources (tests point them at their own trees).
    static void setProfileRoots(const QString &dmiDir, const QString &procDir);
};
