/*
 * Collects slow requests and page loads and posts them in batches to the quality-feedback
 * endpoint. Each report method returns early unless logging is on and the elapsed time exceeds
 * kThresholdMs, then hands a record to append, which caps the pending list at kMaxPending and
 * calls startTimer. startTimer keeps at most one delayed flush pending through m_isStarting;
 * reportData takes the whole list under the mutex and posts it, and a successful post rearms the
 * timer for records gathered meanwhile. All shared state sits behind m_mutex.
 */
#include "core/TRVReqsLogManager.h"

#include "core/LogRedaction.h"
#include "core/RequestModel.h"
#include "core/TRVUtilHttp.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QJsonDocument>

TRVReqsLogManager &TRVReqsLogManager::sharedManager()
{
    static SingletonHolder<TRVReqsLogManager> holder;
    return holder.get();
}

bool TRVReqsLogManager::isOpenLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isOpenLog;
}

void TRVReqsLogManager::setIsOpenLog(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isOpenLog = on;
}

qint64 TRVReqsLogManager::TraceInterval() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_traceInterval;
}

void TRVReqsLogManager::setTraceInterval(qint64 v)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_traceInterval = v;
}

bool TRVReqsLogManager::isStarting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isStarting;
}

QVariantList TRVReqsLogManager::requestArray() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requestArray;
}

qint64 TRVReqsLogManager::getCurrentTimeStamp() const
{
    return Clock::instance().nowMs();
}

void TRVReqsLogManager::append(QVariantMap record)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requestArray.append(record);
        // Removing from the front drops the oldest records and keeps the newest.
        while (m_requestArray.size() > kMaxPending)
            m_requestArray.removeFirst();
    }
    // Called after the lock is released, since startTimer locks the same non-recursive mutex.
    startTimer();
}

void TRVReqsLogManager::reportHanderWithTask(const QVariantMap &, const std::shared_ptr<TRVHttpTask> &task,
                                             qint64 type, qint64 startTime, const std::optional<TRVHttpError> &error)
{
    if (!isOpenLog())
        return;
    const qint64 used = getCurrentTimeStamp() - startTime;
    // Only a duration strictly above the threshold is recorded; one equal to it is ignored.
    if (used <= kThresholdMs)
        return;
    // Without an error the record carries Code 200, otherwise the error's code.
    append({{QStringLiteral("Code"), error ? qint64(error->code) : qint64(200)},
            {QStringLiteral("Type"), type},
            {QStringLiteral("UserTime"), used},
            {QStringLiteral("RequestUrl"), task ? task->currentUrl().toString() : QString()},
            {QStringLiteral("TimeStamp"), startTime}});
}

void TRVReqsLogManager::reportHanderWithWebViewUrl(const QVariant &, const QString &url, qint64 type,
                                                   qint64 startTime)
{
    if (!isOpenLog())
        return;
    const qint64 used = getCurrentTimeStamp() - startTime;
    if (used <= kThresholdMs)
        return;
    append({{QStringLiteral("Type"), type},
            {QStringLiteral("UserTime"), used},
            {QStringLiteral("RequestUrl"), url},
            {QStringLiteral("TimeStamp"), startTime}});
}

void TRVReqsLogManager::reportHanderMsg(const QString &message, qint64 type, qint64 startTime, qint64 code)
{
    if (!isOpenLog())
        return;
    const qint64 used = getCurrentTimeStamp() - startTime;
    if (used <= kThresholdMs)
        return;
    append({{QStringLiteral("Type"), type},
            {QStringLiteral("UserTime"), used},
            {QStringLiteral("Message"), message.isNull() ? QStringLiteral("") : message},
            {QStringLiteral("Code"), code},
            {QStringLiteral("TimeStamp"), startTime}});
}

void TRVReqsLogManager::applyServerConfig(const QVariant &reply)
{
    const QVariantMap map = reply.toMap();
    if (!RequestModel::isSuccess(reply))
        return;
    const QVariantMap data = map.value(QStringLiteral("Data")).toMap();
    // A reply without "EnableTrace" leaves both settings unchanged.
    if (!data.contains(QStringLiteral("EnableTrace")))
        return;
    const QVariant enable = data.value(QStringLiteral("EnableTrace"));
    // A string enables logging when it is "true" in any case or a non-zero number, so "TRUE" and
    // "1" switch it on while "false" and "0" switch it off; other types go through
    // QVariant::toBool.
    const bool on = enable.userType() == QMetaType::QString
                        ? (enable.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
                           enable.toString().toLongLong() != 0)
                        : enable.toBool();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isOpenLog = on;
    // A missing "TraceInterval" sets 0.
    m_traceInterval = data.value(QStringLiteral("TraceInterval")).toLongLong();
}

void TRVReqsLogManager::startTimer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An empty list arms nothing.
        if (m_isStarting || m_requestArray.isEmpty())
            return;
        m_isStarting = true;
    }
    Scheduler::instance().after(kBatchDelayMs, [] {
        auto &self = TRVReqsLogManager::sharedManager();
        {
            std::lock_guard<std::mutex> lock(self.m_mutex);
            // Cleared before the flush is queued, so a record appended from here on can arm the
            // next timer.
            self.m_isStarting = false;
        }
        Scheduler::instance().async([] { TRVReqsLogManager::sharedManager().reportData(); });
    });
}

void TRVReqsLogManager::reportData()
{
    QVariantList batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_requestArray.isEmpty())
            return;
        // Swapping empties the member in one step under the lock, so records appended while the
        // post runs gather in a fresh list.
        batch.swap(m_requestArray);
    }
    const QVariantMap body{{QStringLiteral("List"), batch}};
    if (TRVLogs::wouldLog(TRVLogs::TagMeetingControl))
        TRVLogs::logLevelInfo(QStringLiteral("requestArray:") + LogRedaction::describe(batch, LogRedaction::Context::Reply),
                              TRVLogs::TagMeetingControl);
    TRVUtilHttp::post(
        body, QStringLiteral("CollectLog/QualityFeedback"),
        [](const std::shared_ptr<TRVHttpTask> &, const QVariant &) {
            // Rearms only when records arrived meanwhile, since startTimer returns on an empty
            // list.
            TRVReqsLogManager::sharedManager().startTimer();
        },
        [](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) {
            // The batch is dropped; the next slow request starts a new one.
        });
}
