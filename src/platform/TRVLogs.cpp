#include "platform/TRVLogs.h"

#include "platform/Clock.h"
#include "platform/FileLogger.h"
#include "platform/NotificationCenter.h"
#include "platform/Singletons.h"

#include "core/LogRedaction.h"

#include <QDateTime>
#include <QHash>

#include <atomic>
#include <cstdio>
#include <mutex>

const char *const TRVLogs::kNewLogFileNotification = "createNewLogFile_Notification";

namespace {
/// The logging switches: reset between tests.
struct State
{
    std::mutex mutex;
    // Read without the lock (wouldLog): every line and every costly message asks them.
    std::atomic<bool> debug{false};
    std::atomic<quint64> mask{~quint64(0)};
    QString className;
    QString method;
    // The session's secret values by kind, and the rule made of them (shared by the lines that
    // are logged while it is in force; null when there are none).
    QHash<int, QString> secrets;
    std::shared_ptr<const LogRedaction::Values> secretValues;
};
State &state()
{
    static SingletonHolder<State> holder;
    return holder.get();
}

/// Registered encryptors are code, not state: they stay for the whole process.
struct EncryptorRegistry
{
    std::mutex mutex;
    QHash<QString, TRVLogs::Encryptor> encryptors;
};
EncryptorRegistry &encryptorRegistry()
{
    static EncryptorRegistry r;
    return r;
}

QString hookKey(const QString &cls, QString method)
{
    if (method.endsWith(QLatin1Char(':')))
        method.chop(1);
    return cls + QStringLiteral("::") + method;
}

TRVLogs::Encryptor activeEncryptor()
{
    QString key;
    {
        State &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.className.isEmpty() || s.method.isEmpty())
            return {};
        key = hookKey(s.className, s.method);
    }
    EncryptorRegistry &r = encryptorRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.encryptors.value(key);
}

/// The session's values in force, for the rule's own cut (LogRedaction::setKnownValuesSource).
std::shared_ptr<const LogRedaction::Values> valuesInForce()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.secretValues;
}
[[maybe_unused]] const bool g_valuesSourceSet = (LogRedaction::setKnownValuesSource(&valuesInForce), true);

void emitLine(const QString &level, quint64 tags, const QString &message, bool isError)
{
    if (!TRVLogs::wouldLog(tags, isError))
        return;
    State &s = state();
    std::shared_ptr<const LogRedaction::Values> secretValues;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        secretValues = s.secretValues;
    }
    // The message is encrypted where the line's text is first needed: on the file logger's writer
    // thread when only loggers with their own thread are installed (LogLine). An encryptor that
    // fails gives nothing: never the clear text.
    const qint64 t = Clock::instance().nowMs();
    // The session's secret values are hidden there too, before the encryption; a message longer
    // than the bound is cut first (the start of a value cut there is hidden as well).
    LogHub::write(LogLine(t, TRVLogs::formatLine(t, level, tags, QString()),
                          LogRedaction::cut(message, TRVLogs::kMaxMessageLength), activeEncryptor(),
                          std::move(secretValues)));
}
}  // namespace

QString TRVLogs::formatLine(qint64 timeMs, const QString &level, quint64 tags, const QString &message)
{
    // Local-time formatting is slow (time-zone lookups); the minute part is kept per thread and
    // only the seconds are formatted for each line.
    thread_local qint64 cachedMinute = -1;
    thread_local QString cachedPrefix;
    const qint64 minute = timeMs >= 0 ? timeMs / 60000 : (timeMs - 59999) / 60000;
    if (minute != cachedMinute) {
        cachedMinute = minute;
        cachedPrefix = QDateTime::fromMSecsSinceEpoch(minute * 60000).toString(QStringLiteral("yyyy-MM-dd HH:mm:"));
    }
    const qint64 msInMinute = timeMs - minute * 60000;
    QString line;
    line.reserve(cachedPrefix.size() + 8 + level.size() + message.size() + 24);
    line += cachedPrefix;
    line += QStringLiteral("%1.%2|").arg(msInMinute / 1000, 2, 10, QLatin1Char('0')).arg(msInMinute % 1000, 3, 10, QLatin1Char('0'));
    line += level;
    line += QLatin1Char('|');
    line += QString::number(tags);
    line += QLatin1Char('|');
    line += message;
    return line;
}

void TRVLogs::console(const QString &prefix, const QString &text, int maxLength)
{
    QString line = prefix + LogRedaction::showingBidiControls(
                                LogRedaction::describeText(text, LogRedaction::Context::Request, maxLength));
    if (const std::shared_ptr<const LogRedaction::Values> values = valuesInForce())
        line = values->redact(line);
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void TRVLogs::logLevelInfo(const QString &message, quint64 tags)
{
    emitLine(QStringLiteral("INFO"), tags, message, false);
}

void TRVLogs::logLevelError(const QString &message, quint64 tags)
{
    emitLine(QStringLiteral("ERROR"), tags, message, true);
}

bool TRVLogs::isErrorLevel(const QString &level)
{
    return level.trimmed().compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
}

void TRVLogs::log(const QString &level, quint64 tags, const QString &message)
{
    const QString l = level.trimmed().toLower();
    if (isErrorLevel(level))
        logLevelError(message, tags);
    else if (l == QLatin1String("debug"))
        emitLine(QStringLiteral("DEBUG"), tags, message, false);
    else
        logLevelInfo(message, tags);
}

void TRVLogs::setSessionSecret(Secret which, const QString &value)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int key = int(which);
    if (s.secrets.value(key) == value)
        return;
    if (value.isEmpty())
        s.secrets.remove(key);
    else
        s.secrets.insert(key, value);
    const QStringList values = s.secrets.values();
    auto rule = std::make_shared<const LogRedaction::Values>(values);
    s.secretValues = rule->isEmpty() ? nullptr : std::move(rule);
}

void TRVLogs::clearSessionSecrets()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.secrets.clear();
    s.secretValues.reset();
}

void TRVLogs::setLogDebug(bool on)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().debug = on;
}

bool TRVLogs::logDebug()
{
    return state().debug.load(std::memory_order_relaxed);
}

void TRVLogs::setTagMask(quint64 mask)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().mask = mask;
}

bool TRVLogs::wouldLog(quint64 tags, bool isError)
{
    if (isError)
        return true;
    const State &s = state();
    return s.debug.load(std::memory_order_relaxed) && (tags & s.mask.load(std::memory_order_relaxed)) != 0;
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
    std::lock_guard<std::mutex> lock(encryptorRegistry().mutex);
    encryptorRegistry().encryptors.insert(hookKey(className, method), std::move(fn));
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
