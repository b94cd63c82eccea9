/*
 * Answers questions about the application and machine from three sources: bundle info values, the
 * "AppleLanguages" user default or the system locale, and small files under the DMI and proc
 * folders. Language tags are normalized to Mac-style tags before any is picked, and language()
 * prefers the session's language over the machine's. The profile folders default to
 * /sys/class/dmi/id and /proc, and every read or write of the folder pair goes through its mutex.
 */
#include "core/TRVDevice.h"

#include "core/Configuration.h"
#include "core/TRVLoginManager.h"
#include "platform/Bundle.h"
#include "platform/Singletons.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <mutex>

namespace {
/// Test overrides of the folders the hardware profile is read from.
struct ProfileDirs
{
    std::mutex mutex;
    QString dmi;
    QString proc;
};
ProfileDirs &profileDirs()
{
    static SingletonHolder<ProfileDirs> holder;
    return holder.get();
}

QString bundleText(const char *key)
{
    const QVariant v = Bundle::mainBundle().infoValue(QString::fromLatin1(key));
    // A value that is not text, or a missing key, reads as an empty text rather than as a
    // converted value.
    return v.type() == QVariant::String ? v.toString() : QString();
}

// Reads at most limit bytes (64 KiB by default), so an oversized file cannot grow the result
// without bound. A file that cannot be opened gives an empty text, and outer whitespace, trailing
// line feed included, is trimmed.
QString readSmall(const QString &path, qint64 limit = 64 * 1024)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(limit)).trimmed();
}
}  // namespace

QString TRVDevice::fetchVersion() { return bundleText("CFBundleShortVersionString"); }
QString TRVDevice::displayName() { return bundleText("CFBundleDisplayName"); }
QString TRVDevice::fetchSystemVersion() { return System::version(); }
QString TRVDevice::ProductBuildVersion() { return System::buildVersion(); }
QString TRVDevice::SystemName() { return System::name(); }

QString TRVDevice::normalizeLanguageTag(const QString &tag)
{
    // Encoding and modifier suffixes are cut first: "zh_TW.UTF-8" becomes "zh_TW" and "de_DE@euro"
    // becomes "de_DE".
    QString t = tag.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        t = t.left(dot);
    const int at = t.indexOf(QLatin1Char('@'));
    if (at >= 0)
        t = t.left(at);
    if (t.isEmpty())
        return {};
    if (t == QLatin1String("C") || t == QLatin1String("POSIX"))
        return QStringLiteral("en");
    const QStringList parts = t.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString lang = parts.first().toLower();
    QString script;
    QString region;
    QStringList rest;
    // A four-letter part starting with a letter is a script only before any region ("sr_Latn_RS"
    // -> "sr-Latn-RS"). A two-letter part, or a three-character part starting with a digit
    // ("es-419"), is the region. Everything else keeps its order after them: "de-DE-1996" stays
    // "de-DE-1996".
    for (int i = 1; i < parts.size(); ++i) {
        const QString p = parts.at(i);
        if (script.isEmpty() && region.isEmpty() && p.size() == 4 && p.at(0).isLetter())
            script = p.left(1).toUpper() + p.mid(1).toLower();
        else if (region.isEmpty() && (p.size() == 2 || (p.size() == 3 && p.at(0).isDigit())))
            region = p.toUpper();
        else
            rest << p;
    }
    // Chinese without a script gets one from the region. TW, HK and MO mean Hant; any other
    // region, or none, means Hans. So "zh-CN" -> "zh-Hans-CN" and a plain "zh" -> "zh-Hans".
    if (lang == QLatin1String("zh") && script.isEmpty()) {
        static const QStringList traditional{QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")};
        script = traditional.contains(region) ? QStringLiteral("Hant") : QStringLiteral("Hans");
    }
    QStringList out{lang};
    if (!script.isEmpty())
        out << script;
    if (!region.isEmpty())
        out << region;
    out << rest;
    return out.join(QLatin1Char('-'));
}

QStringList TRVDevice::preferredLanguages()
{
    const QVariant stored = UserDefaults::standard().objectForKey(QStringLiteral("AppleLanguages"));
    QStringList raw;
    if (stored.isValid()) {
        // Only a list of texts counts; anything else reads as no preferred languages.
        if (stored.type() == QVariant::StringList) {
            raw = stored.toStringList();
        } else if (stored.type() == QVariant::List) {
            // A generic list counts only when every element is text; a single number among them
            // empties the whole answer.
            for (const QVariant &v : stored.toList()) {
                if (v.type() != QVariant::String)
                    return {};
                raw << v.toString();
            }
        } else {
            return {};
        }
    } else {
        raw = QLocale::system().uiLanguages();
    }
    QStringList out;
    // Different spellings can fold into one tag ("en_US" and "en-US" both give "en-US"); only the
    // first is kept, so the order of preference survives. Tags that normalize to nothing are
    // dropped.
    for (const QString &tag : raw) {
        const QString n = normalizeLanguageTag(tag);
        if (!n.isEmpty() && !out.contains(n))
            out << n;
    }
    return out;
}

QString System::language()
{
    return languageFor(TRVDevice::preferredLanguages());
}

QString TRVDevice::language()
{
    // The session's text is returned as stored, without normalization.
    const QString session = TRVLoginManager::sharedManager().language();
    if (!session.isEmpty())
        return session;
    const QStringList preferred = preferredLanguages();
    return preferred.isEmpty() ? QString() : preferred.first();
}

QString TRVDevice::jsFommartLanguageFor(const QString &l)
{
    // Matching is by substring, so "zh-Hans-SG" gives "zh-CN" and "zh-Hant-HK" gives "zh-TW".
    // Every other tag, the empty one included, gives "en-US".
    if (l == QLatin1String("zh-Hans-CN"))
        return QStringLiteral("zh-CN");
    if (l.contains(QLatin1String("zh-Hans")))
        return QStringLiteral("zh-CN");
    if (l.contains(QLatin1String("zh-Hant")))
        return QStringLiteral("zh-TW");
    if (l.contains(QLatin1String("zh-HK")))
        return QStringLiteral("zh-TW");
    return QStringLiteral("en-US");
}

QString TRVDevice::jsFommartLanguage()
{
    return jsFommartLanguageFor(language());
}

void TRVDevice::setProfileRoots(const QString &dmiDir, const QString &procDir)
{
    ProfileDirs &pd = profileDirs();
    std::lock_guard<std::mutex> lock(pd.mutex);
    pd.dmi = dmiDir;
    pd.proc = procDir;
}

QString TRVDevice::productName()
{
    QString dmi;
    {
        ProfileDirs &pd = profileDirs();
        std::lock_guard<std::mutex> lock(pd.mutex);
        dmi = pd.dmi.isEmpty() ? QStringLiteral("/sys/class/dmi/id") : pd.dmi;
    }
    return readSmall(dmi + QStringLiteral("/product_name")).trimmed();
}

QString TRVDevice::getSystemProfiler()
{
    QString dmi, proc;
    {
        ProfileDirs &pd = profileDirs();
    std::lock_guard<std::mutex> lock(pd.mutex);
        dmi = pd.dmi.isEmpty() ? QStringLiteral("/sys/class/dmi/id") : pd.dmi;
        proc = pd.proc.isEmpty() ? QStringLiteral("/proc") : pd.proc;
    }
    QStringList fields;
    // A field whose value is empty, such as a missing file or an unknown processor, is left out
    // instead of printed with a blank value.
    auto add = [&fields](const QString &label, const QString &value) {
        if (!value.isEmpty())
            fields << QStringLiteral("%1: %2").arg(label, value);
    };
    // Only world-readable, non-identifying entries: never product_serial, product_uuid or
    // board_serial.
    add(QStringLiteral("Model Name"), readSmall(dmi + QStringLiteral("/product_name")));
    add(QStringLiteral("Vendor"), readSmall(dmi + QStringLiteral("/sys_vendor")));
    add(QStringLiteral("Firmware Version"), readSmall(dmi + QStringLiteral("/bios_version")));

    const QString cpuinfo = readSmall(proc + QStringLiteral("/cpuinfo"), 256 * 1024);
    QString cpuModel;
    int cores = 0;
    // Each "processor" line is one logical CPU, so eight such blocks give "Total Number of Cores:
    // 8". The model comes from the first "model name" line only.
    for (const QString &line : cpuinfo.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("model name")) && cpuModel.isEmpty())
            cpuModel = line.section(QLatin1Char(':'), 1).trimmed();
        if (line.startsWith(QLatin1String("processor")))
            ++cores;
    }
    add(QStringLiteral("Processor Name"), cpuModel);
    if (cores > 0)
        add(QStringLiteral("Total Number of Cores"), QString::number(cores));

    const QString meminfo = readSmall(proc + QStringLiteral("/meminfo"));
    static const QRegularExpression memRe(QStringLiteral("MemTotal:\\s+(\\d+)\\s*kB"));
    const auto m = memRe.match(meminfo);
    // MemTotal is in kB, so dividing by 1048576 gives GB: 16303452 kB -> 15.548 -> "15.5 GB".
    if (m.hasMatch())
        add(QStringLiteral("Memory"), QStringLiteral("%1 GB").arg(QString::number(m.captured(1).toDouble() / 1048576.0, 'f', 1)));
    add(QStringLiteral("Architecture"), QSysInfo::currentCpuArchitecture());
    add(QStringLiteral("Kernel"), QSysInfo::kernelVersion());

    // Line breaks inside values are removed so that the whole profile stays one line.
    QString line = fields.join(QStringLiteral("; "));
    line.remove(QLatin1Char('\n'));
    line.remove(QLatin1Char('\r'));
    return line;
}

QString BundleInfo::appVersion() { return bundleText("CFBundleShortVersionString"); }
QString BundleInfo::appName() { return bundleText("CFBundleDisplayName"); }
