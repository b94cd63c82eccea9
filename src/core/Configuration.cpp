/*
 * Reads typed bundle settings, builds the service addresses from them, and reports facts about the
 * running system. Every value<T>() goes through rawValue(), which tells an absent key from a
 * present one, and through fail(), which fills the optional Failure. API's getters share one
 * mutex-guarded cache that fills on first use. A missing or ill-typed setting goes to
 * FatalError::raise(), which calls the installed handler or, with none, flushes the logs and exits
 * with 78. System reads os-release and machine-id files whose paths tests may override, and maps a
 * preferred language to one of three codes.
 */
#include "core/Configuration.h"

#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/Singletons.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <mutex>

QString Configuration::Failure::caseName() const
{
    return error == Error::missingKey ? QStringLiteral("missingKey") : QStringLiteral("invalidValue");
}

// present is reported on its own because a key can hold a null or empty value; the value<T>()
// readers decide missingKey only from it.
QVariant Configuration::rawValue(const QString &key, bool *present)
{
    Bundle &b = Bundle::mainBundle();
    *present = b.hasInfoValue(key);
    return b.infoValue(key);
}

namespace {
std::nullopt_t fail(Configuration::Failure *why, Configuration::Error error, const QString &key)
{
    if (why)
        *why = Configuration::Failure{error, key};
    return std::nullopt;
}
}  // namespace

template <>
std::optional<QString> Configuration::value<QString>(const QString &key, Failure *why)
{
    bool present = false;
    const QVariant v = rawValue(key, &present);
    if (!present)
        return fail(why, Error::missingKey, key);
    // There is no conversion here: a setting stored as a number is invalidValue for a text read.
    if (v.type() != QVariant::String)
        return fail(why, Error::invalidValue, key);
    return v.toString();
}

template <>
std::optional<int> Configuration::value<int>(const QString &key, Failure *why)
{
    bool present = false;
    const QVariant v = rawValue(key, &present);
    if (!present)
        return fail(why, Error::missingKey, key);
    if (v.type() == QVariant::Int || v.type() == QVariant::LongLong)
        return v.toInt();
    // Only a whole double is taken: 3.0 reads as 3, while 3.5 is invalidValue.
    if (v.type() == QVariant::Double && v.toDouble() == double(int(v.toDouble())))
        return int(v.toDouble());
    // Texts go through QString::toInt, so "42" reads as 42, while "4x" or "" is invalidValue.
    if (v.type() == QVariant::String) {
        bool ok = false;
        const int i = v.toString().toInt(&ok);
        if (ok)
            return i;
    }
    return fail(why, Error::invalidValue, key);
}

template <>
std::optional<bool> Configuration::value<bool>(const QString &key, Failure *why)
{
    bool present = false;
    const QVariant v = rawValue(key, &present);
    if (!present)
        return fail(why, Error::missingKey, key);
    if (v.type() == QVariant::Bool)
        return v.toBool();
    // Only the exact lowercase texts count: "True", "1" or "yes" are invalidValue.
    if (v.type() == QVariant::String) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return fail(why, Error::invalidValue, key);
}

// ---------------------------------------------------------------------------------------------

namespace {
std::mutex g_fatalMutex;
FatalError::Handler g_fatalHandler;

struct ApiCache
{
    std::mutex mutex;
    QHash<QString, QString> values;
};
ApiCache &apiCache()
{
    static SingletonHolder<ApiCache> holder;
    return holder.get();
}

/// Reads `key` once per process; `prefix` is put before the setting. A broken setting is fatal.
QString cached(const QString &key, const QString &prefix)
{
    ApiCache &c = apiCache();
    // The lock is held through the read and through FatalError::raise(). When main()'s start-up
    // handler throws, lock_guard releases it during unwinding.
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.values.find(key);
    if (it != c.values.end())
        return *it;
    Configuration::Failure why;
    const std::optional<QString> setting = Configuration::value<QString>(key, &why);
    // A failed read is not cached, so every later call reads the setting again and raises again.
    if (!setting) {
        FatalError::raise(QStringLiteral("Fatal error: configuration setting \"%1\": %2").arg(why.key, why.caseName()));
        return QString();  // only reached when a test handler returns
    }
    const QString v = prefix + *setting;
    c.values.insert(key, v);
    return v;
}

const QString kHttps = QStringLiteral("https://");
}  // namespace

void FatalError::raise(const QString &message)
{
    Handler h;
    {
        std::lock_guard<std::mutex> lock(g_fatalMutex);
        // The handler is copied under the lock and called outside it, so it may itself call
        // setHandler() or raise() without blocking on this mutex.
        h = g_fatalHandler;
    }
    if (h) {
        h(message);
        return;
    }
    LogHub::flush();
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
    std::exit(78);  // EX_CONFIG: nothing is running yet, so there is nothing else to close
}

void FatalError::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(g_fatalMutex);
    g_fatalHandler = std::move(handler);
}

QString API::base() { return cached(QStringLiteral("API_BASE_URL"), kHttps); }
QString API::h5() { return cached(QStringLiteral("API_H5_URL"), kHttps); }
QString API::domain() { return cached(QStringLiteral("API_DOMAIN_URL"), kHttps); }
QString API::im() { return cached(QStringLiteral("API_IM_URL"), kHttps); }
QString API::live() { return cached(QStringLiteral("API_LIVE_URL"), kHttps); }
QString API::contact() { return cached(QStringLiteral("API_CONTACT_URL"), kHttps); }
QString API::publicKey() { return cached(QStringLiteral("RSA_PUBLICKEY"), QString()); }
QString API::dialupEnv() { return cached(QStringLiteral("DIALUP_ENV"), QString()); }

// ---------------------------------------------------------------------------------------------

namespace {
/// Test overrides of the system files read.
struct SystemPaths
{
    std::mutex mutex;
    QString osRelease;
    QString machineId;
};
SystemPaths &systemPaths()
{
    static SingletonHolder<SystemPaths> holder;
    return holder.get();
}
}  // namespace

QString System::osReleasePath()
{
    SystemPaths &sp = systemPaths();
    std::lock_guard<std::mutex> lock(sp.mutex);
    if (!sp.osRelease.isEmpty())
        return sp.osRelease;
    // A path set by a test wins. Otherwise the reader uses /etc/os-release, falling back to
    // /usr/lib/os-release when the first file does not exist.
    return QFile::exists(QStringLiteral("/etc/os-release")) ? QStringLiteral("/etc/os-release")
                                                            : QStringLiteral("/usr/lib/os-release");
}

void System::setOsReleasePath(const QString &path)
{
    SystemPaths &sp = systemPaths();
    std::lock_guard<std::mutex> lock(sp.mutex);
    sp.osRelease = path;
}

QString System::machineIdPath()
{
    SystemPaths &sp = systemPaths();
    std::lock_guard<std::mutex> lock(sp.mutex);
    return sp.machineId.isEmpty() ? QStringLiteral("/etc/machine-id") : sp.machineId;
}

void System::setMachineIdPath(const QString &path)
{
    SystemPaths &sp = systemPaths();
    std::lock_guard<std::mutex> lock(sp.mutex);
    sp.machineId = path;
}

QVariantMap System::readOsRelease(const QString &path)
{
    QVariantMap out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines that start with it, since either would give an empty
        // key.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Quotes are stripped only when both ends carry the same quote character: NAME="My OS"
        // gives My OS, while "My OS' keeps both marks.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        // Escaped quotes and backslashes are unescaped after stripping, so NAME="A \"B\"" gives A
        // "B".
        value.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        // A key repeated later in the file replaces the earlier value.
        out.insert(line.left(eq), value);
    }
    return out;
}

// The Mac's system-version entries map onto os-release: ProductVersion -> VERSION_ID,
// ProductName -> NAME, ProductBuildVersion -> BUILD_ID, or the kernel release when the
// distribution has none (Debian has none).
QString System::version()
{
    // Each of these getters re-reads and re-parses the file on every call.
    return readOsRelease(osReleasePath()).value(QStringLiteral("VERSION_ID")).toString();
}

QString System::buildVersion()
{
    const QString build = readOsRelease(osReleasePath()).value(QStringLiteral("BUILD_ID")).toString();
    return build.isEmpty() ? QSysInfo::kernelVersion() : build;
}

QString System::name()
{
    return readOsRelease(osReleasePath()).value(QStringLiteral("NAME")).toString();
}

QString System::uuid()
{
    // The machine id (32 hex digits) written as a UUID; empty when there is none.
    QFile f(machineIdPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString id = QString::fromLatin1(f.readAll()).trimmed().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    // The id is trimmed and lowercased first, so a trailing newline or capital hex digits still
    // pass. Anything else, including a shorter id, gives an empty result.
    if (!hex.match(id).hasMatch())
        return {};
    // The id is split 8-4-4-4-12: 0123456789abcdef0123456789abcdef becomes
    // 01234567-89ab-cdef-0123-456789abcdef.
    return QStringLiteral("%1-%2-%3-%4-%5").arg(id.mid(0, 8), id.mid(8, 4), id.mid(12, 4), id.mid(16, 4), id.mid(20, 12));
}

QString System::languageFor(const QStringList &preferred)
{
    if (preferred.isEmpty())
        return {};
    const QString first = preferred.first();
    // This check runs before "zh-Han", which "zh-Hans" contains. "zh-Hans-CN" gives zh-CN,
    // "zh-Hant-TW" gives zh-TW, and "fr-FR" or any other first language gives en-US.
    if (first.contains(QLatin1String("zh-Hans")))
        return QStringLiteral("zh-CN");
    if (first.contains(QLatin1String("zh-Han")))
        return QStringLiteral("zh-TW");
    return QStringLiteral("en-US");
}
