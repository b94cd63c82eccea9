// The client's entry point. Until the windows exist it reads the configuration, sets up the
// loggers, logs the device facts and exits.

#include "app/AppServices.h"
#include "core/AES.h"
#include "core/Configuration.h"
#include "core/TRVDevice.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

namespace {
QString userAgent()
{
    return QStringLiteral("%1 (%2;%3)")
        .arg(QStringLiteral("Narel/") + TRVDevice::fetchVersion(),
             TRVDevice::SystemName() + QLatin1Char(' ') + TRVDevice::fetchSystemVersion(), TRVDevice::ProductBuildVersion());
}

QString logHeader(const QString &clientId)
{
    return QStringLiteral("#AppName=%1#ClientVersion=%2#SystemVersion=%3#Platform=mac#clientId=[%4]#Fileds=datetime|level|tags|message")
        .arg(TRVDevice::displayName(), TRVDevice::fetchVersion(), TRVDevice::fetchSystemVersion(), clientId);
}
}  // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Talvorine"));
    app.setQuitOnLastWindowClosed(false);

    Bundle &bundle = Bundle::mainBundle();
    if (!bundle.infoError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(bundle.infoError()));
        return 78;
    }

    TRVGetConfig::readConfig();
    TRVLoginManager::sharedManager().setLanguage(TRVDevice::language());
    bundle.setLanguage(TRVDevice::jsFommartLanguage());

    UserDefaults &defaults = UserDefaults::standard();
    defaults.registerDefaults({{QStringLiteral("NSApplicationCrashOnExceptions"), true},
                               {QStringLiteral("UserAgent"), userAgent()}});

    LogHub::addLogger(std::make_shared<ConsoleLogger>());
    auto fileLogger = std::make_shared<RollingFileLogger>();
    // Every new log file starts with the wrapped log key, so that each file can be read on its own.
    const QString clientId = TRVUtil::uuidString();
    fileLogger->setHeaderWriter([clientId] {
        QStringList lines{logHeader(clientId)};
        const QString keyLine = AES::logKeyLine();
        if (!keyLine.isEmpty())
            lines << keyLine;
        return lines;
    });
    LogHub::addLogger(fileLogger);
    TRVLogs::attachNewFileNotification();
    TRVLogs::setLogDebug(true);
    AES::startLogEncryption();
    AppServices::install();

    TRVLogs::logLevelInfo(QStringLiteral("#SystemProfile=%1").arg(TRVDevice::getSystemProfiler()), TRVLogs::TagStartup);
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    TRVLogs::logLevelInfo(QStringLiteral("API base %1, pages %2, messaging %3").arg(config->capi, config->app, config->IM_URL),
                          TRVLogs::TagStartup);
    TRVLogs::logLevelInfo(QStringLiteral("Language %1 (%2), user agent %3")
                              .arg(TRVDevice::language(), TRVDevice::jsFommartLanguage(), defaults.stringForKey(QStringLiteral("UserAgent"))),
                          TRVLogs::TagStartup);
    TRVLogs::logLevelInfo(QStringLiteral("Log file %1").arg(fileLogger->currentFilePath()), TRVLogs::TagStartup);
    LogHub::flush();
    LogHub::removeAllLoggers();
    return 0;
}
