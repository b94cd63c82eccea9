#pragma once
// The answer of one call of the request catalogue (TRVMeetingService), captured for a test, and
// the wait for it (Qt events and the virtual scheduler's due tasks run meanwhile).

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/TRVMeetingService.h"

#include <optional>

namespace TestSupport {

struct ServiceAnswer
{
    bool done = false;
    bool flag = false;
    QString message;
    std::optional<RequestModel> model;
};

/// A response block that fills `a`.
inline TRVMeetingService::Response captureAnswer(ServiceAnswer &a)
{
    return [&a](bool flag, const QString &message, const std::optional<RequestModel> &model) {
        a.done = true;
        a.flag = flag;
        a.message = message;
        a.model = model;
    };
}

/// Runs events and due virtual tasks until `a` is answered or the real-time guard runs out.
inline bool waitForAnswer(ServiceAnswer &a, int timeoutMs = 10000)
{
    return spinUntil(
        [&] {
            scheduler().runPending();
            return a.done;
        },
        timeoutMs);
}

}  // namespace TestSupport
