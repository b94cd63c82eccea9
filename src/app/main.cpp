// The client's entry point: one client per user (a later launch hands its link over and exits),
// then the application delegate's start-up sequence, the layers' wiring, the first window and the
// event loop.
//
// Arguments: an optional launch link (the desktop entry passes it after "--"), and
// "--quit-at-first-window" (start-up measurement: the process quits once its first window is up).

#include "app/AppServices.h"
#include "app/InstanceChannel.h"
#include "main/AppDelegate.h"
#include "main/LaunchLink.h"
#include "uikit/TRVAfterPaint.h"
#include "uikit/TRVStartupWarmup.h"
#include "core/Configuration.h"
#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/Keychain.h"
#include "platform/TRVLogs.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    AppDelegate::startupTrace("process start");
    // OpenSSL's and fontconfig's first-use set-ups meanwhile; the first window waits for them.
    TRVStartupWarmup::start();
    QApplication app(argc, argv);
    // Every way out of main joins them before the application object goes.
    TRVStartupWarmup::JoinAtExit joinWarmup;
    // Every way out of main stops and joins the keychain thread (when the launch started it) before
    // the application object and the exit handlers that tear D-Bus down.
    Keychain::StopAtExit stopKeychain;
    AppDelegate::startupTrace("application object");
    app.setApplicationName(QStringLiteral("Talvorine"));
    app.setQuitOnLastWindowClosed(false);
    Bundle &bundle = Bundle::mainBundle();
    if (!bundle.infoError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(bundle.infoError()));
        return 78;
    }

    AppDelegate::startupTrace("bundle");
    QString link;
    bool quitAtFirstWindow = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--quit-at-first-window"))
            quitAtFirstWindow = true;
        else if (a == QLatin1String("--") && i + 1 < args.size() && link.isEmpty())
            link = args.at(++i);
        else if (link.isEmpty() && LaunchLink::looksLikeLink(a))
            link = a;
    }
    if (link.size() > LaunchLink::kMaxLength) {
        std::fprintf(stderr, "launch link ignored: longer than %d characters\n", int(LaunchLink::kMaxLength));
        link.clear();
    }

    // Before any log file opens: a running client takes the link (or a reopen) and this one ends.
    InstanceChannel channel;
    QString channelError;
    switch (channel.claim(link, &channelError)) {
    case InstanceChannel::Claim::HandedOver:
        return 0;
    case InstanceChannel::Claim::Failed:
        std::fprintf(stderr, "single-instance socket unavailable, running on without it: %s\n", qPrintable(channelError));
        break;
    case InstanceChannel::Claim::Primary:
        break;
    }

    AppDelegate::startupTrace("single-instance claim");
    // Only the launch that keeps running: the keychain module's libraries load on the keychain
    // thread meanwhile, so that a stored session's read (a few steps on) does not wait for them,
    // and a sign-in needs them anyway. A launch that hands its link over never opens D-Bus.
    Keychain::warmUp();
    // A broken configuration stops the start-up with status 78: thrown out of the sequence and
    // answered here, so that destructors run and the logs are flushed on the way out.
    struct ConfigurationStop
    {
        QString message;
    };
    FatalError::setHandler([](const QString &message) { throw ConfigurationStop{message}; });
    AppDelegate &delegate = AppDelegate::shared();
    try {
        delegate.applicationWillFinishLaunching();
    } catch (const ConfigurationStop &stop) {
        std::fprintf(stderr, "%s\n", qPrintable(stop.message));
        LogHub::flush();
        LogHub::removeAllLoggers();
        return 78;
    }
    // Later (a setting first read while running): logged, and the application quits with 78.
    FatalError::setHandler([](const QString &message) {
        TRVLogs::logLevelError(message, TRVLogs::TagStartup);
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QCoreApplication::exit(78);
    });
    AppServices::install();
    AppDelegate::startupTrace("services installed");
    channel.setHandler([&delegate](const InstanceChannel::Message &m) {
        TRVLogs::logLevelInfo(m.kind == InstanceChannel::Message::Open ? QStringLiteral("another launch: link")
                                                                       : QStringLiteral("another launch: reopen"),
                              TRVLogs::TagStartup);
        delegate.applicationShouldHandleReopen(true);
        if (m.kind == InstanceChannel::Message::Open)
            delegate.applicationOpenLinkText(m.link);
    });
    delegate.setQuitAtFirstWindow(quitAtFirstWindow);
    delegate.applicationDidFinishLaunching();
    // The tray entry comes after the first window's first paint, with the application's icon.
    TRVAfterPaint::run(&delegate, [&delegate] { delegate.installTrayIcon(); });
    if (!link.isEmpty())
        delegate.applicationOpenLinkText(link);

    const int status = app.exec();
    AppDelegate::startupTrace("event loop ended");
    LogHub::flush();
    AppServices::shutdown();
    LogHub::flush();
    LogHub::removeAllLoggers();
    AppDelegate::startupTrace("logs flushed");
    return status;
}
