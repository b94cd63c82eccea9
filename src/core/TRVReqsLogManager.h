#pragma once
// The slow-request log: operations that took longer than one second (service requests, sign-in
// steps, page loads) are collected and sent in batches to the quality-feedback collection.
// Off until the server configuration switches it on ("config/getConfig": "EnableTrace").
//
// A batch is the form field "List" holding the records, written with indexed brackets
// ("List[0][Code]=200&List[0][Type]=0..."; see docs/WIRE_FORMATS.md). The pending list is bounded.

#include "core/TRVSessionManager.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <optional>

class TRVReqsLogManager
{
public:
    static TRVReqsLogManager &sharedManager();

    static constexpr qint64 kThresholdMs = 1000;   // longer than this is recorded
    static constexpr qint64 kBatchDelayMs = 5000;  // first send 5 s after the first record
    static constexpr int kMaxPending = 500;        // oldest records give way beyond this

    bool isOpenLog() const;
    void setIsOpenLog(bool on);
    qint64 TraceInterval() const;
    void setTraceInterval(qint64 v);
    bool isStarting() const;
    QVariantList requestArray() const;

    /// Milliseconds since 1970.
    qint64 getCurrentTimeStamp() const;

    /// A service request: "Code" (the error's code, or 200), "Type", "UserTime", "RequestUrl",
    /// "TimeStamp".
    void reportHanderWithTask(const QVariantMap &params, const std::shared_ptr<TRVHttpTask> &task, qint64 type,
                              qint64 startTime, const std::optional<TRVHttpError> &error);
    /// A page load: "Type", "UserTime", "RequestUrl", "TimeStamp".
    void reportHanderWithWebViewUrl(const QVariant &ignored, const QString &url, qint64 type, qint64 startTime);
    /// A step with a result code: "Type", "UserTime", "Message", "Code", "TimeStamp".
    void reportHanderMsg(const QString &message, qint64 type, qint64 startTime, qint64 code);

    /// Applies a "config/getConfig" reply: with Code 0 and "EnableTrace" in Data, sets the switch
    /// and TraceInterval.
    void applyServerConfig(const QVariant &reply);

    void startTimer();
    void reportData();

private:
    void append(QVariantMap record);

    mutable std::mutex m_mutex;
    bool m_isOpenLog = false;
    qint64 m_traceInterval = 0;
    bool m_isStarting = false;
    QVariantList m_requestArray;
};
