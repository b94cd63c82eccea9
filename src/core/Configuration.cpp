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

QVariant Configuration::rawValue(const QString &key, bool *present)
{
    Bundle &b = Bundle::mainBundle();
    *present = b.hasInfoValue(key);
    return b.infoValue(key);
}

template <>
QString Configuration::value<QString>(const QString &key)
{
    bool present = false;
    const QVariant v = rawValue(key, &present);
    if (!present)
        throw Failure{Error::missingKey, key};
    if (v.type() != QVariant::String)
        throw Failure{Error::invalidValue, key};
    return v.toString();
}

template <>
int Configuration::value<int>(const QString &key)
{
    bool present = false;
    const QVariant v = rawValue(key, &present);
    if (!present)
        throw Failure{Error::missingKey, key};
    if (v.type() == QVariant::Int || v.type() == QVariant::LongLong)
        return v.toInt();
    if (v.type() == QVariant::Double && v.toDouble() == double(int(v.toDouble())))
        return int(v.toDouble());
    if (v.type() == QVariant::String) {
        bool ok = false;
        const int i = v.toString().toInt(&ok);
        if (ok)
            return i;
    }
    throw Failure{Error::invalidValue, key};
}

template <>
bool Configuration::value<bool>(const QString &key)
{
    bool present = false;
    const QVariant v = rawValue(key, &present);
    if (!present)
        throw Failure{Error::missingKey, key};
    if (v.type() == QVariant::Bool)
        return v.toBool();
    if (v.type() == QVariant::String) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    throw Failure{Error::invalidValue, key};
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
    static ApiCache c;
    static const bool reg = (Singletons::registerReset([] {
                                 std::lock_guard<std::mutex> lock(apiCache().mutex);
                                 apiCache().values.clear();
                             }),
                             true);
    Q_UNUSED(reg);
    return c;
}

/// Reads `key` once per process; `prefix` is put before the setting. A broken setting is fatal.
QString cached(const QString &key, const QString &prefix)
{
    ApiCache &c = apiCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.values.find(key);
    if (it != c.values.end())
        return *it;
    QString v;
    try {
        v = prefix + Configuration::value<QString>(key);
    } catch (const Configuration::Failure &f) {
        FatalError::raise(QStringLiteral("Fatal error: configuration setting \"%1\": %2 (%3:%4)")
                              .arg(f.key, f.caseName(), QString::fromLatin1(__FILE__))
                              .arg(__LINE__));
        return QString();  // only reached when a test handler returns
    }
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
std::mutex g_sysMutex;
QString g_osRelease;
QString g_machineId;
const bool g_sysReg = (Singletons::registerReset([] {
                           std::lock_guard<std::mutex> lock(g_sysMutex);
                           g_osRelease.clear();
                           g_machineId.clear();
                       }),
                       true);
}  // namespace

QString System::osReleasePath()
{
    Q_UNUSED(g_sysReg);
    std::lock_guard<std::mutex> lock(g_sysMutex);
    if (!g_osRelease.isEmpty())
        return g_osRelease;
    return QFile::exists(QStringLiteral("/etc/os-release")) ? QStringLiteral("/etc/os-release")
                                                            : QStringLiteral("/usr/lib/os-release");
}

void System::setOsReleasePath(const QString &path)
{
    std::lock_guard<std::mutex> lock(g_sysMutex);
    g_osRelease = path;
}

QString System::machineIdPath()
{
    std::lock_guard<std::mutex> lock(g_sysMutex);
    return g_machineId.isEmpty() ? QStringLiteral("/etc/machine-id") : g_machineId;
}

void System::setMachineIdPath(const QString &path)
{
    std::lock_guard<std::mutex> lock(g_sysMutex);
    g_machineId = path;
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
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        out.insert(line.left(eq), value);
    }
    return out;
}

// The Mac's system-version entries map onto os-release: ProductVersion -> VERSION_ID,
// ProductName -> NAME, ProductBuildVersion -> BUILD_ID, or the kernel release when the
// distribution has none (Debian has none).
QString System::version()
{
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
    if (!hex.match(id).hasMatch())
        return {};
    return QStringLiteral("%1-%2-%3-%4-%5").arg(id.mid(0, 8), id.mid(8, 4), id.mid(12, 4), id.mid(16, 4), id.mid(20, 12));
}

QString System::languageFor(const QStringList &preferred)
{
    if (preferred.isEmpty())
        return {};
    const QString first = preferred.first();
    if (first.contains(QLatin1String("zh-Hans")))
        return QStringLiteral("zh-CN");
    if (first.contains(QLatin1String("zh-Han")))
        return QStringLiteral("zh-TW");
    return QStringLiteral("en-US");
}
