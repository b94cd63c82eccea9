// devservice: the local stand-in of the operator's service, over HTTPS on 127.0.0.1.
// Usage: devservice [--port N] [--data DIR] [--demo] [--fresh]

#include "FileUtil.h"
#include "InfoFile.h"
#include "Pki.h"
#include "RsaFields.h"
#include "Router.h"
#include "Routes.h"
#include "ServerSetup.h"
#include "ServiceState.h"
#include "UpdateSigner.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

// Command-line settings; port 0 asks for any free port, and parseOptions fills dataDir before it
// reads any option.
struct Options
{
    int port = 38443;
    QString dataDir;
    bool demo = false;
    bool fresh = false;
};

const char kUsage[] =
    "usage: devservice [--port N] [--data DIR] [--demo] [--fresh]\n"
    "  --port N    HTTPS port on 127.0.0.1 (default 38443; 0 picks a free port, written to DIR/port)\n"
    "  --data DIR  data folder: keys, certificates, info.json (default ~/.local/share/Talvorine-devservice);\n"
    "              one devservice at a time: a second one on the same folder is refused\n"
    "  --demo      start with the demo data and print the demo accounts\n"
    "  --fresh     forget the saved sessions and accounts (DIR/state.json) and start empty\n";

// Uses $XDG_DATA_HOME when it is set and non-empty, else ~/.local/share, and appends the service's
// folder name.
QString defaultDataDir()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Talvorine-devservice");
}

/// False (with a message) on a bad command line.
bool parseOptions(const QStringList &args, Options &options, QString *message)
{
    options.dataDir = defaultDataDir();
    // Starts at 1 to skip the program name; a later --port or --data overrides an earlier one.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--demo")) {
            options.demo = true;
        } else if (a == QLatin1String("--fresh")) {
            options.fresh = true;
        } else if ((a == QLatin1String("--port") || a == QLatin1String("--data")) && i + 1 < args.size()) {
            const QString value = args.at(++i);
            if (a == QLatin1String("--data")) {
                options.dataDir = value;
                continue;
            }
            bool ok = false;
            // toInt fails on non-numbers; 0 is let through to pick a free port, while negatives
            // and values above 65535 are refused.
            options.port = value.toInt(&ok);
            if (!ok || options.port < 0 || options.port > 65535) {
                *message = QStringLiteral("bad port: %1").arg(value);
                return false;
            }
        } else {
            *message = (a == QLatin1String("--help") || a == QLatin1String("-h")) ? QString() : QStringLiteral("unknown argument: %1").arg(a);
            // --help and -h return false with an empty message, which main reads as a request for
            // the usage on stdout and exit code 0.
            return false;
        }
    }
    if (options.dataDir.isEmpty()) {
        *message = QStringLiteral("empty data folder");
        return false;
    }
    // Made absolute once here, so the lock, the keys and info.json all name one folder whatever
    // the working directory.
    options.dataDir = QDir(options.dataDir).absolutePath();
    return true;
}

// Serialises console lines written from different threads (the stop thread and the logger handed
// to router.install), so that lines don't interleave.
std::mutex g_consoleMutex;
void console(const QString &line)
{
    std::lock_guard<std::mutex> lock(g_consoleMutex);
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "devservice: %s\n", message.toUtf8().constData());
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    // Without this, writing to a peer that has closed would kill the process with SIGPIPE;
    // ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    Options options;
    QString message;
    if (!parseOptions(args, options, &message)) {
        if (!message.isEmpty())
            std::fprintf(stderr, "devservice: %s\n", message.toUtf8().constData());
        std::fputs(kUsage, message.isEmpty() ? stdout : stderr);
        // Exit code 0 for help, 2 for a bad command line, and 1 (from fail) for a failure while
        // starting.
        return message.isEmpty() ? 0 : 2;
    }

    // One devservice per data folder: a second one would serve beside the first and each would
    // overwrite the other's saved sessions and port file.
    QString error;
    if (!DevFiles::ensurePrivateDir(options.dataDir, &error) || !DevFiles::lockFolder(options.dataDir, &error))
        return fail(error);

    // Keys and certificates: created on the first run in this folder, reused afterwards.
    QStringList created;
    if (!DevPki::ensure(options.dataDir, &error, &created))
        return fail(error);
    // Shares error and created with DevPki::ensure, so one console line reports every file made on
    // this run.
    const auto updateSigner = UpdateSigner::ensure(options.dataDir, &error, &created);
    if (!updateSigner)
        return fail(error);
    if (!created.isEmpty())
        console(QStringLiteral("created in %1: %2").arg(options.dataDir, created.join(QStringLiteral(", "))));
    const DevPkiFiles files = DevPkiFiles::in(options.dataDir);
    auto rsa = RsaFieldCipher::fromPrivateKeyFile(files.rsaPrivate, &error);
    if (!rsa)
        return fail(error);
    // Removes a port file left by an earlier run, so no port is announced until writePort runs
    // after the bind.
    QFile::remove(DevInfo::portPath(options.dataDir));

    // SIGINT/SIGTERM are taken by one thread that stops the server; block them everywhere else.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server and the stop thread start, so threads created later inherit the
    // mask and only sigwait receives these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::SSLServer server(QFile::encodeName(files.serverCert).constData(), QFile::encodeName(files.serverKey).constData());
    if (!server.is_valid())
        return fail(QStringLiteral("cannot load the server certificate %1").arg(files.serverCert));
    // The header deadline and the keep-alive bound can be shortened for tests (ms; 100 ms to 60 s).
    const auto boundFromEnvironment = [](const char *name, int standard) {
        const int v = qEnvironmentVariableIntValue(name);
        // An unset, zero or negative value uses the standard; the result is clamped, e.g. 50
        // becomes 100 and 90000 becomes 60000.
        return qBound(100, v > 0 ? v : standard, 60000);
    };
    DevServer::ConnectionBounds bounds;
    bounds.headerDeadlineMs = boundFromEnvironment("DEVSERVICE_HEADER_DEADLINE_MS", DevServer::kHeaderDeadlineMs);
    bounds.keepAliveMs = boundFromEnvironment("DEVSERVICE_KEEP_ALIVE_MS", DevServer::kKeepAliveTimeoutMs);
    DevServer::configure(server, bounds);
    int port = options.port;
    if (port == 0) {
        // bind_to_any_port returns the chosen port, or a non-positive value on failure; the real
        // port then goes into the context and the port file.
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return fail(QStringLiteral("cannot listen on 127.0.0.1"));
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1 (in use?)").arg(port));
    }

    ServiceContext context;
    context.dataDir = options.dataDir;
    context.port = static_cast<quint16>(port);
    context.demo = options.demo;
    context.persist = true;
    // The state file is removed before ServiceState is constructed, so the state starts without
    // what was saved.
    if (options.fresh && QFile::exists(ServiceState::statePath(options.dataDir))) {
        if (!QFile::remove(ServiceState::statePath(options.dataDir)))
            return fail(QStringLiteral("cannot remove %1").arg(ServiceState::statePath(options.dataDir)));
        console(QStringLiteral("--fresh: the saved state is forgotten"));
    }
    context.rsa = rsa;
    context.updateSigner = updateSigner;
    ServiceState state(context);
    console(state.loadReport());
    // Built with the real port and installed before the router, whose after-response hook reports
    // each finished request by its remote port.
    DevServer::HeaderDeadline headerDeadline(port, bounds);
    headerDeadline.install(server);
    Router router;
    registerAllRoutes(router, state);
    router.setPause([&state](qint64 ms) { return state.pause(ms); });
    router.setAfterResponse([&headerDeadline](const httplib::Request &req) { headerDeadline.requestEnded(req.remote_port); });
    router.install(server, console);

    const QByteArray publicPem = DevFiles::readAll(files.rsaPublic);
    // info.json and the port file are written only after the routes are installed and the port is
    // bound, so a client reading them finds a bound port.
    if (!DevInfo::writeInfo(options.dataDir, DevInfo::infoFor(context.port, files.caCert, publicPem, updateSigner->publicKeyBase64()), &error)
        || !DevInfo::writePort(options.dataDir, context.port, &error))
        return fail(error);

    console(QStringLiteral("devservice listening on %1 (data %2)").arg(context.origin(), options.dataDir));
    console(QStringLiteral("client settings: TALVORINE_INFO=%1").arg(DevInfo::infoPath(options.dataDir)));
    if (options.demo) {
        for (const QString &line : state.with([](ServiceData &d) { return demoAccountLines(d); }))
            console(line);
    }

    // This detached thread waits for SIGINT or SIGTERM, ends injected delays and idle connections
    // first, then stops the server so that listen_after_bind returns.
    std::thread([&server, &state, &headerDeadline, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        console(QStringLiteral("signal %1: stopping").arg(signal));
        state.shutdown();  // ends injected delays, so that no worker holds the stop up
        headerDeadline.beginStop();  // idle connections are shut, not waited for
        server.stop();
    }).detach();

    // Serves requests until server.stop; the port file is then removed so that clients don't find
    // a port nobody serves.
    const bool ok = server.listen_after_bind();
    QFile::remove(DevInfo::portPath(options.dataDir));
    console(QStringLiteral("devservice stopped"));
    return ok ? 0 : 1;
}
