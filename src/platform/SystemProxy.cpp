/*
 * Reads and writes the GNOME proxy settings by running the gsettings tool, and turns the settings
 * to and from compact JSON. The process-wide backend sits in a mutex-guarded shared pointer and is
 * created lazily as the gsettings backend. Each gsettings run is synchronous and bounded by a
 * timeout. A read lists the whole proxy tree in one run and parses its "schema key value" lines. A
 * write sets one key per run, with the mode last. The quote and parse helpers convert between
 * plain strings and the GVariant text that gsettings prints and accepts.
 */
#include "platform/SystemProxy.h"

#include "platform/TRVLogs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

namespace {
// Guards g_proxy, so instance() and setInstance() see a consistent pointer.
std::mutex g_proxyMutex;
std::shared_ptr<SystemProxy> g_proxy;
const QString kBase = QStringLiteral("org.gnome.system.proxy");
const QString kHttp = QStringLiteral("org.gnome.system.proxy.http");
const QString kHttps = QStringLiteral("org.gnome.system.proxy.https");
const QString kSocks = QStringLiteral("org.gnome.system.proxy.socks");
// Each gsettings run may take at most this long. A run still going at the limit counts as failed,
// so get gives nothing and set gives false.
constexpr int kProcessTimeoutMs = 5000;
}  // namespace

QString SystemProxySettings::toJson() const
{
    // The keys here are the ones fromJson reads back. No password field exists to be written.
    QJsonObject o{{QStringLiteral("mode"), mode},           {QStringLiteral("httpHost"), httpHost},
                  {QStringLiteral("httpPort"), httpPort},   {QStringLiteral("httpUser"), httpUser},
                  {QStringLiteral("httpUseAuthentication"), httpUseAuthentication},
                  {QStringLiteral("httpsHost"), httpsHost},
                  {QStringLiteral("httpsPort"), httpsPort}, {QStringLiteral("socksHost"), socksHost},
                  {QStringLiteral("socksPort"), socksPort}, {QStringLiteral("autoconfigUrl"), autoconfigUrl},
                  {QStringLiteral("ignoreHosts"), QJsonArray::fromStringList(ignoreHosts)}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<SystemProxySettings> SystemProxySettings::fromJson(const QString &json)
{
    const QJsonDocument d = QJsonDocument::fromJson(json.toUtf8());
    if (!d.isObject())
        return std::nullopt;
    const QJsonObject o = d.object();
    SystemProxySettings s;
    // A missing mode falls back to "none". Other missing fields become empty, 0 or false. Text
    // that is not a JSON object gives nothing.
    s.mode = o.value(QStringLiteral("mode")).toString(QStringLiteral("none"));
    s.httpHost = o.value(QStringLiteral("httpHost")).toString();
    s.httpPort = o.value(QStringLiteral("httpPort")).toInt();
    s.httpUser = o.value(QStringLiteral("httpUser")).toString();
    s.httpUseAuthentication = o.value(QStringLiteral("httpUseAuthentication")).toBool();
    s.httpsHost = o.value(QStringLiteral("httpsHost")).toString();
    s.httpsPort = o.value(QStringLiteral("httpsPort")).toInt();
    s.socksHost = o.value(QStringLiteral("socksHost")).toString();
    s.socksPort = o.value(QStringLiteral("socksPort")).toInt();
    s.autoconfigUrl = o.value(QStringLiteral("autoconfigUrl")).toString();
    // An entry that is not a string is kept as an empty string.
    for (const auto &v : o.value(QStringLiteral("ignoreHosts")).toArray())
        s.ignoreHosts << v.toString();
    return s;
}

SystemProxy &SystemProxy::instance()
{
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    // The first call creates the gsettings backend. After setInstance(nullptr), the next call
    // creates a fresh one.
    if (!g_proxy)
        g_proxy = std::make_shared<GSettingsSystemProxy>();
    return *g_proxy;
}

void SystemProxy::setInstance(std::shared_ptr<SystemProxy> proxy)
{
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    g_proxy = std::move(proxy);
}

// ---------------------------------------------------------------------------------------------

GSettingsSystemProxy::GSettingsSystemProxy(const QString &program) : m_program(program) {}

// Backslashes are escaped before quotes, so the backslash added before each quote is not doubled.
// For example, a'b\c becomes 'a\'b\\c'.
QString GSettingsSystemProxy::quote(const QString &s)
{
    QString e = s;
    e.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

QString GSettingsSystemProxy::listText(const QStringList &l)
{
    QStringList q;
    for (const QString &s : l)
        q << quote(s);
    // For example, ["a", "b"] becomes ['a', 'b'], and an empty list becomes [].
    return QLatin1Char('[') + q.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString GSettingsSystemProxy::parseString(const QString &text)
{
    QString t = text.trimmed();
    // The text is unquoted only when it opens and closes with the same quote character. Otherwise,
    // as with a port number, it is returned trimmed. Inside the quotes a backslash is dropped and
    // the next character is kept, so 'a\'b' gives a'b. A backslash just before the closing quote
    // is kept as it is.
    if (t.size() >= 2 && (t.startsWith(QLatin1Char('\'')) || t.startsWith(QLatin1Char('"'))) && t.endsWith(t.at(0))) {
        QString out;
        for (int i = 1; i < t.size() - 1; ++i) {
            if (t.at(i) == QLatin1Char('\\') && i + 1 < t.size() - 1)
                ++i;
            out += t.at(i);
        }
        return out;
    }
    return t;
}

QStringList GSettingsSystemProxy::parseList(const QString &text)
{
    QString t = text.trimmed();
    // gsettings prints an empty string array with a type annotation, so @as [] is read as [].
    if (t.startsWith(QStringLiteral("@as")))
        t = t.mid(3).trimmed();
    // Text that is not bracketed gives an empty list.
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return {};
    QStringList out;
    QString cur;
    QChar quoteChar;
    bool inQuote = false;
    // Outside quotes, only a quote character matters, so commas and spaces between items are
    // skipped. Inside quotes, a backslash takes the next character literally, and the matching
    // quote closes the item. For example, ['a', "b\"c"] gives a and b"c. An item whose quote never
    // closes is dropped.
    for (int i = 1; i < t.size() - 1; ++i) {
        const QChar c = t.at(i);
        if (inQuote) {
            if (c == QLatin1Char('\\') && i + 1 < t.size() - 1) {
                cur += t.at(++i);
            } else if (c == quoteChar) {
                inQuote = false;
                out << cur;
                cur.clear();
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            inQuote = true;
            quoteChar = c;
        }
    }
    return out;
}

std::optional<QString> GSettingsSystemProxy::get(const QString &schema, const QString &key)
{
    QProcess p;
    p.start(m_program, {QStringLiteral("get"), schema, key});
    // A timeout, a crash or a nonzero exit, such as for an unknown schema or key, all give
    // nothing.
    if (!p.waitForFinished(kProcessTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool GSettingsSystemProxy::set(const QString &schema, const QString &key, const QString &value)
{
    QProcess p;
    p.start(m_program, {QStringLiteral("set"), schema, key, value});
    // On failure the tool's error output goes into the log line.
    const bool ok = p.waitForFinished(kProcessTimeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        TRVLogs::logLevelError(QStringLiteral("system proxy: cannot set %1 %2: %3")
                                   .arg(schema, key, QString::fromUtf8(p.readAllStandardError()).trimmed()),
                               TRVLogs::TagError);
    return ok;
}

bool GSettingsSystemProxy::isSupported()
{
    // A bare program name must be found on the PATH. A name containing a slash skips that lookup.
    // In both cases, reading the base mode must then succeed, which fails when the schema is
    // absent.
    if (!m_program.contains(QLatin1Char('/')) && QStandardPaths::findExecutable(m_program).isEmpty())
        return false;
    return get(kBase, QStringLiteral("mode")).has_value();
}

std::optional<SystemProxySettings> GSettingsSystemProxy::parseListing(const QString &text)
{
    SystemProxySettings s;
    bool haveMode = false;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        const int a = line.indexOf(QLatin1Char(' '));
        // Each line is split at its first two spaces into schema, key and value, so a value may
        // itself hold spaces, as lists do. Lines with fewer than two spaces are skipped.
        const int b = a < 0 ? -1 : line.indexOf(QLatin1Char(' '), a + 1);
        if (b < 0)
            continue;
        const QStringRef schema = line.leftRef(a);
        const QStringRef key = line.midRef(a + 1, b - a - 1);
        const QString value = line.mid(b + 1);
        // Schemas are compared exactly, so the child schemas never match the base one.
        if (schema == kBase) {
            if (key == QLatin1String("mode")) {
                s.mode = parseString(value);
                haveMode = true;
            } else if (key == QLatin1String("autoconfig-url")) {
                s.autoconfigUrl = parseString(value);
            } else if (key == QLatin1String("ignore-hosts")) {
                s.ignoreHosts = parseList(value);
            }
        } else if (schema == kHttp) {
            if (key == QLatin1String("host"))
                s.httpHost = parseString(value);
            else if (key == QLatin1String("port"))
                s.httpPort = value.toInt();
            else if (key == QLatin1String("authentication-user"))
                s.httpUser = parseString(value);
            else if (key == QLatin1String("use-authentication"))
                s.httpUseAuthentication = value == QLatin1String("true");
        } else if (schema == kHttps) {
            if (key == QLatin1String("host"))
                s.httpsHost = parseString(value);
            else if (key == QLatin1String("port"))
                s.httpsPort = value.toInt();
        } else if (schema == kSocks) {
            if (key == QLatin1String("host"))
                s.socksHost = parseString(value);
            else if (key == QLatin1String("port"))
                s.socksPort = value.toInt();
        }
    }
    // A listing without the base mode gives nothing, even if other entries were parsed.
    if (!haveMode)
        return std::nullopt;
    return s;
}

std::optional<SystemProxySettings> GSettingsSystemProxy::read()
{
    // One process for the whole tree (the schema and its http, https, socks and ftp children):
    // a read runs at every activation of the client.
    QProcess p;
    p.start(m_program, {QStringLiteral("list-recursively"), kBase});
    if (!p.waitForFinished(kProcessTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return parseListing(QString::fromUtf8(p.readAllStandardOutput()));
}

SystemProxy::Result GSettingsSystemProxy::write(const SystemProxySettings &s)
{
    // This check itself runs gsettings once before any key is written.
    if (!isSupported())
        return Result::NotSupported;
    bool ok = true;
    // Entries first, the mode last: a half-written change never switches a proxy on.
    ok &= set(kHttp, QStringLiteral("host"), quote(s.httpHost));
    ok &= set(kHttp, QStringLiteral("port"), QString::number(s.httpPort));
    ok &= set(kHttp, QStringLiteral("authentication-user"), quote(s.httpUser));
    ok &= set(kHttp, QStringLiteral("use-authentication"),
              s.httpUseAuthentication ? QStringLiteral("true") : QStringLiteral("false"));
    ok &= set(kHttps, QStringLiteral("host"), quote(s.httpsHost));
    ok &= set(kHttps, QStringLiteral("port"), QString::number(s.httpsPort));
    ok &= set(kSocks, QStringLiteral("host"), quote(s.socksHost));
    ok &= set(kSocks, QStringLiteral("port"), QString::number(s.socksPort));
    ok &= set(kBase, QStringLiteral("autoconfig-url"), quote(s.autoconfigUrl));
    ok &= set(kBase, QStringLiteral("ignore-hosts"), listText(s.ignoreHosts));
    // After any failure the mode is left as it was, so the write reports Failed. The keys written
    // before the failure keep their new values.
    if (ok)
        ok &= set(kBase, QStringLiteral("mode"), quote(s.mode));
    return ok ? Result::Ok : Result::Failed;
}
