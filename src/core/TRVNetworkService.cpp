/*
 * Turns the user's proxy record into the computer-wide HTTP and HTTPS proxy through SystemProxy,
 * saving the settings found before as JSON in user defaults on the first switch-on and writing
 * them back on switch-off. Changes can go through a process-wide queue that runs one work function
 * at a time with Scheduler's background call and hands its result to the completion callback.
 * getSystemProxy and handerWebproxyWith compare the system state with the "UseProxy" default and
 * the stored record, then set HostStorage's network and login-error flags. A separate path reads
 * the proxy entries by running a resource script from a temporary copy with /bin/sh and parsing
 * its output lines.
 */
#include "core/TRVNetworkService.h"

#include "core/HostStorage.h"
#include "core/TRVCkeckNetWork.h"
#include "core/TRVClientProxy.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/SystemProxy.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <deque>
#include <memory>

// Holds the pre-client settings as JSON; its presence marks a switch-on in effect, and
// offSystemProxy removes it only after a successful restore.
const char *const TRVNetworkService::kSavedSettingsKey = "systemProxyBeforeClient";

QStringList TRVNetworkService::exceptionHosts()
{
    // Written as ignoreHosts on every switch-on: the private IPv4 ranges plus the loopback names
    // and addresses; the list is rebuilt on each call.
    return {QStringLiteral("10.0.0.0/8"), QStringLiteral("192.168.0.0/16"), QStringLiteral("172.16.0.0/12"),
            QStringLiteral("localhost"), QStringLiteral("127.0.0.0/8"), QStringLiteral("::1")};
}

bool TRVNetworkService::isSupported()
{
    return SystemProxy::instance().isSupported();
}

int TRVNetworkService::setwebproxyWith(const TRVProxyInfo &info)
{
    // An unusable record returns before anything changes, so neither the client's channels nor the
    // system setting are touched.
    if (!info.isUsable())
        return kInvalidRecord;
    // The client's own web views and meeting SDK follow the user's proxy whether or not the
    // computer-wide setting can be changed.
    TRVClientProxy::apply(info);
    return setSystemProxyWith(info);
}

int TRVNetworkService::setSystemProxyWith(const TRVProxyInfo &info)
{
    if (!info.isUsable())
        return kInvalidRecord;
    SystemProxy &sys = SystemProxy::instance();
    const auto current = sys.read();
    // read() yields nothing where no system proxy settings exist; then nothing is saved or
    // written.
    if (!current) {
        TRVLogs::logLevelError(QStringLiteral("system proxy: not supported on this computer"), TRVLogs::TagError);
        return kNotSupported;
    }
    auto &defaults = UserDefaults::standard();
    const QString savedKey = QString::fromLatin1(kSavedSettingsKey);
    // Keep the user's own settings once; a second switch-on must not save the client's.
    if (!defaults.contains(savedKey)) {
        // Saved before any write, so even when the write below fails, a later switch-off still
        // restores these settings.
        defaults.setString(savedKey, current->toJson());
        defaults.synchronize();
    }
    // Starting from the current settings keeps every field not set below; the SOCKS host and port
    // are cleared.
    SystemProxySettings s = *current;
    s.mode = QStringLiteral("manual");
    s.httpHost = s.httpsHost = info.server().trimmed();
    s.httpPort = s.httpsPort = info.portNumber();
    // The user name where GNOME has a key for it (only with a password, as a credential pair);
    // never the password. Authentication stays off: GNOME would answer with whatever password it
    // holds, possibly one of the user's own for another proxy.
    s.httpUser = (!info.user().isEmpty() && !info.pwd().isEmpty()) ? info.user() : QString();
    s.httpUseAuthentication = false;
    s.socksHost.clear();
    s.socksPort = 0;
    s.ignoreHosts = exceptionHosts();
    const auto r = sys.write(s);
    if (r == SystemProxy::Result::Ok)
        return kSuccess;
    TRVLogs::logLevelError(QStringLiteral("system proxy: the change was refused"), TRVLogs::TagError);
    // Put back what was there, as far as the system lets us.
    sys.write(*current);
    return r == SystemProxy::Result::NotSupported ? kNotSupported : kFailed;
}

int TRVNetworkService::offWebproxy()
{
    TRVClientProxy::clear();
    return offSystemProxy();
}

int TRVNetworkService::offSystemProxy()
{
    SystemProxy &sys = SystemProxy::instance();
    const auto current = sys.read();
    if (!current)
        return kNotSupported;
    auto &defaults = UserDefaults::standard();
    const QString savedKey = QString::fromLatin1(kSavedSettingsKey);
    std::optional<SystemProxySettings> before;
    // When nothing was saved, or fromJson yields nothing, before stays empty and the fallback
    // below runs.
    if (defaults.contains(savedKey))
        before = SystemProxySettings::fromJson(defaults.stringForKey(savedKey));
    SystemProxySettings target;
    if (before) {
        target = *before;
    } else {
        // Nothing saved and the mode already none leaves nothing to undo; the fallback otherwise
        // changes only the mode and keeps the host entries.
        if (current->mode == QLatin1String("none"))
            return kSuccess;
        target = *current;
        target.mode = QStringLiteral("none");
    }
    const auto r = sys.write(target);
    if (r != SystemProxy::Result::Ok) {
        TRVLogs::logLevelError(QStringLiteral("system proxy: cannot switch the proxy off"), TRVLogs::TagError);
        return r == SystemProxy::Result::NotSupported ? kNotSupported : kFailed;
    }
    // Removed only after a successful write, so a failed switch-off can be retried with the same
    // saved settings.
    defaults.removeObject(savedKey);
    defaults.synchronize();
    return kSuccess;
}

// ---- one computer-wide change at a time ---------------------------------------------------------

namespace {
// Process-wide FIFO of system proxy changes; running stays true from the moment a job is taken
// until its completion callback, so only one work function runs at a time.
struct SystemProxyQueue
{
    struct Job
    {
        // guarded separates a null guard (done always runs) from a guard that existed and has
        // since been destroyed (QPointer now null, done is skipped).
        QPointer<const QObject> guard;
        bool guarded = false;
        std::function<int()> work;
        std::function<void(int)> done;
    };
    std::deque<Job> jobs;
    bool running = false;
};

SystemProxyQueue &systemProxyQueue()
{
    static SingletonHolder<SystemProxyQueue> holder;
    return holder.get();
}

void startNextSystemProxyChange()
{
    SystemProxyQueue &q = systemProxyQueue();
    if (q.running || q.jobs.empty())
        return;
    q.running = true;
    // The job leaves the deque and is shared by both lambdas so it outlives the queue entry;
    // result carries the worker's return value and stays kFailed until work sets it.
    auto job = std::make_shared<SystemProxyQueue::Job>(std::move(q.jobs.front()));
    q.jobs.pop_front();
    auto result = std::make_shared<int>(TRVNetworkService::kFailed);
    // Unguarded: the next change starts whoever asked for this one.
    Scheduler::instance().background([job, result] { *result = job->work(); },
                                     [job, result] {
                                         // Cleared before done runs, so a change queued from
                                         // inside done starts at once; the call on the next line
                                         // then finds running set and returns.
                                         systemProxyQueue().running = false;
                                         if (job->done && (!job->guarded || job->guard))
                                             job->done(*result);
                                         startNextSystemProxyChange();
                                     });
}
}  // namespace

void TRVNetworkService::queueSystemProxyChange(const QObject *guard, std::function<int()> work, std::function<void(int)> done)
{
    TRV_ASSERT_MAIN_THREAD();
    // An empty work function is dropped without calling done.
    if (!work)
        return;
    SystemProxyQueue::Job job;
    job.guard = guard;
    job.guarded = guard != nullptr;
    job.work = std::move(work);
    job.done = std::move(done);
    systemProxyQueue().jobs.push_back(std::move(job));
    // Starts at once when idle; otherwise the job waits for the running job's completion callback.
    startNextSystemProxyChange();
}

std::optional<TRVProxyInfo> TRVNetworkService::getSystemProxy()
{
    const auto s = SystemProxy::instance().read();
    if (!s)
        return std::nullopt;
    TRVProxyInfo p;
    // The switches are 1 only in manual mode with a host set; hosts and ports are copied whatever
    // the mode, e.g. mode none with a host kept gives HTTPEnable 0 but HTTPProxy filled.
    const bool manual = s->mode == QLatin1String("manual");
    p.HTTPEnable = (manual && !s->httpHost.isEmpty()) ? 1 : 0;
    p.HTTPSEnable = (manual && !s->httpsHost.isEmpty()) ? 1 : 0;
    p.HTTPProxy = s->httpHost;
    p.HTTPPort = s->httpPort;
    p.HTTPSProxy = s->httpsHost;
    p.HTTPSPort = s->httpsPort;
    return p;
}

void TRVNetworkService::handerWebproxy()
{
    handerWebproxyWith(getSystemProxy());
}

void TRVNetworkService::handerWebproxyWith(const std::optional<TRVProxyInfo> &sys)
{
    const bool useProxy = UserDefaults::standard().boolForKey(QStringLiteral("UseProxy"));
    bool usable = true;
    // A mismatch is "UseProxy" disagreeing with whether either system switch is 1, e.g. UseProxy
    // true with both switches 0; with both on, both system hosts must equal the stored server
    // exactly.
    if (!sys) {
        // No system setting to disagree with (no GNOME settings here): the client's own proxy
        // (TRVClientProxy) carries the client's requests, whichever way "UseProxy" stands.
        usable = true;
    } else if (useProxy != (sys->HTTPEnable.toInt() == 1 || sys->HTTPSEnable.toInt() == 1)) {
        usable = false;
    } else if (useProxy) {
        // Hosts are compared, not ports.
        const auto stored = TRVProxyInfo::unarchive();
        // A missing stored record (unarchive yields nothing) counts as a mismatch.
        usable = stored && sys->HTTPProxy.toString() == stored->server() && sys->HTTPSProxy.toString() == stored->server();
    }
    if (usable) {
        // Agreement only clears the network flag; the login error text is set on a mismatch and
        // never cleared here.
        HostStorage::setKNetwork(false);
    } else {
        HostStorage::setLoginError(TRVLocalized(QStringLiteral("NetworkExceptionPleaseCheck")));
        HostStorage::setKNetwork(true);
    }
}

// ---- reading the system proxy through the shipped script ---------------------------------------

const char *const TRVNetworkService::kSystemProxyScript = ":/scripts/systemproxy.sh";

namespace {
// Upper bound for one script run; past it the process is killed and given one more second to exit.
constexpr int kScriptTimeoutMs = 5000;
const QString kScriptPrefix = QStringLiteral(":/scripts/");

/// True when `path` names a script shipped inside the client (a resource under ":/scripts/").
bool isShippedScript(const QString &path)
{
    // Only resource paths under the prefix qualify, any ".." is rejected outright, and the
    // resource must exist as a file.
    if (!path.startsWith(kScriptPrefix) || path.contains(QLatin1String("..")))
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}
}  // namespace

bool TRVNetworkService::_isValidShellCommand(const QString &command)
{
    // Only the first word is checked, e.g. ":/scripts/a.sh --x" checks ":/scripts/a.sh"; the rest
    // of the command is not examined.
    const QString first = command.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    if (isShippedScript(first))
        return true;
    TRVLogs::logLevelError(QStringLiteral("refused command: %1 is not a script shipped with the client").arg(first),
                           TRVLogs::TagError);
    return false;
}

TRVProxyInfo TRVNetworkService::InvokingShellScriptAtPath(const QString &path)
{
    TRVProxyInfo record;
    if (!isShippedScript(path)) {
        TRVLogs::logLevelError(QStringLiteral("refused script: %1 is not a script shipped with the client").arg(path),
                               TRVLogs::TagError);
        return record;
    }
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly)) {
        TRVLogs::logLevelError(QStringLiteral("cannot read the script %1").arg(path), TRVLogs::TagError);
        return record;
    }
    // The shell reads the script from a private copy; the copy is the one argument, and nothing
    // is ever put together into a command line.
    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("talvorine-script-XXXXXX.sh")));
    // /bin/sh cannot open a Qt resource path, so the script is copied to a real temporary file and
    // flushed for the shell to read whole; the copy is removed when it goes out of scope.
    if (!copy.open() || copy.write(resource.readAll()) < 0 || !copy.flush()) {
        TRVLogs::logLevelError(QStringLiteral("cannot prepare the script %1").arg(path), TRVLogs::TagError);
        return record;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/bin/sh"), {copy.fileName()});
    // A timeout yields the empty record.
    if (!process.waitForFinished(kScriptTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        TRVLogs::logLevelError(QStringLiteral("the script %1 did not finish").arg(path), TRVLogs::TagError);
        return record;
    }
    // Exit status and standard error are ignored; only standard output is parsed.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    static const char *const kFields[] = {"HTTPEnable", "HTTPPort", "HTTPProxy", "HTTPSEnable", "HTTPSPort", "HTTPSProxy"};
    for (const QString &line : lines) {
        bool named = false;
        // A loose substring filter; the exact name before the first colon then decides which field
        // is set.
        for (const char *f : kFields)
            named = named || line.contains(QLatin1String(f));
        if (!named)
            continue;
        // The name is the text before the first colon and the value the text after the last one,
        // e.g. "HTTPPort : 8080" sets HTTPPort to "8080"; a later line for the same field
        // overwrites an earlier one.
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        const QString name = parts.first().trimmed();
        const QString value = parts.last().trimmed();
        if (name == QLatin1String("HTTPEnable"))
            record.HTTPEnable = value;
        else if (name == QLatin1String("HTTPPort"))
            record.HTTPPort = value;
        else if (name == QLatin1String("HTTPProxy"))
            record.HTTPProxy = value;
        else if (name == QLatin1String("HTTPSEnable"))
            record.HTTPSEnable = value;
        else if (name == QLatin1String("HTTPSPort"))
            record.HTTPSPort = value;
        else if (name == QLatin1String("HTTPSProxy"))
            record.HTTPSProxy = value;
    }
    return record;
}

std::optional<TRVProxyInfo> TRVNetworkService::readWebproxy()
{
    // Without an available network type the script never runs.
    if (!TRVCkeckNetWork::isAvailableNetworkType())
        return std::nullopt;
    const TRVProxyInfo p = InvokingShellScriptAtPath(QString::fromLatin1(kSystemProxyScript));
    // Both hosts empty, including the empty record from a refused or failed script, counts as no
    // proxy.
    if (p.HTTPProxy.toString().isEmpty() && p.HTTPSProxy.toString().isEmpty())
        return std::nullopt;
    return p;
}
