#include "platform/TRVLogs.h"

#include "platform/Clock.h"
#include "platform/FileLogger.h"
#include "platform/NotificationCenter.h"
#include "platform/Singletons.h"

#include <QDateTime>
#include <QHash>

#include <atomic>
#include <mutex>

const char *const TRVLogs::kNewLogFileNotification = "createNewLogFile_Notification";

namespace {
struct State
{
    std::mutex mutex;
    bool debug = false;
    quint64 mask = ~quint64(0);
    QString className;
    QString method;
    QHash<QString, TRVLogs::Encryptor> encryptors;

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        debug = false;
        mask = ~quint64(0);
        className.clear();
        method.clear();
        // Registered encryptors are code, not state: they stay.
    }
};
State &state()
{
    static State s;
    static const bool reg = (Singletons::registerReset([] { state().reset(); }), true);
    Q_UNUSED(reg);
    return s;
}

QString hookKey(const QString &cls, QString method)
{
    if (method.endsWith(QLatin1Char(':')))
        method.chop(1);
    return cls + QStringLiteral("::") + method;
}

TRVLogs::Encryptor activeEncryptor()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.className.isEmpty() || s.method.isEmpty())
        return {};
    return s.encryptors.value(hookKey(s.className, s.method));
}

void emitLine(const QString &level, quint64 tags, const QString &message, bool isError)
{
    State &s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!isError && !s.debug)
            return;
        if (!isError && !(tags & s.mask))
            return;
    }
    QString body = message;
    if (auto enc = activeEncryptor()) {
        const QString e = enc(message);
        // An encryptor that fails gives nothing: never fall back to writing the clear text.
        body = e.isEmpty() ? QStringLiteral("<encryption failed>") : e;
    }
    const qint64 t = Clock::instance().nowMs();
    LogHub::write(t, TRVLogs::formatLine(t, level, tags, body));
}
}  // namespace

QString TRVLogs::formatLine(qint64 timeMs, const QString &level, quint64 tags, const QString &message)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             level, QString::number(tags), message);
}

void TRVLogs::logLevelInfo(const QString &message, quint64 tags)
{
    emitLine(QStringLiteral("INFO"), tags, message, false);
}

void TRVLogs::logLevelError(const QString &message, quint64 tags)
{
    emitLine(QStringLiteral("ERROR"), tags, message, true);
}

void TRVLogs::log(const QString &level, quint64 tags, const QString &message)
{
    const QString l = level.trimmed().toLower();
    if (l == QLatin1String("error"))
        logLevelError(message, tags);
    else if (l == QLatin1String("debug"))
        emitLine(QStringLiteral("DEBUG"), tags, message, false);
    else
        logLevelInfo(message, tags);
}

void TRVLogs::setLogDebug(bool on)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().debug = on;
}

bool TRVLogs::logDebug()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().debug;
}

void TRVLogs::setTagMask(quint64 mask)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().mask = mask;
}

void TRVLogs::setAddPwdClassName(const QString &className)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().className = className;
}

void TRVLogs::setAddPwdClasmethod(const QString &method)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().method = method;
}

void TRVLogs::registerEncryptor(const QString &className, const QString &method, Encryptor fn)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().encryptors.insert(hookKey(className, method), std::move(fn));
}

bool TRVLogs::encryptionActive()
{
    return bool(activeEncryptor());
}

void TRVLogs::attachNewFileNotification()
{
    if (auto file = LogHub::fileLogger()) {
        file->setNewFileHandler([](const QString &path) {
            NotificationCenter::defaultCenter().post(QString::fromLatin1(kNewLogFileNotification), nullptr,
                                                     {{QStringLiteral("path"), path}});
        });
    }
}
