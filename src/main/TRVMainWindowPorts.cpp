/*
 * Gives the main window its process-wide ports. The messaging port is made on first use and, until
 * another is installed, only logs and records an unfilled hook. A POST goes through an installed
 * poster when one is set, else through TRVUtilHttp::postInfo.
 */
#include "main/TRVMainWindowPorts.h"

#include "core/TRVUtilHttp.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UnfilledHooks.h"

namespace {
class NoMessaging final : public TRVMainMessagingPort
{
public:
    // No session is connected here: the call only writes an info log and records the unfilled
    // hook.
    void connectServer(TRVMainWindowController *) override
    {
        TRVLogs::logLevelInfo(QStringLiteral("connectServer: no messaging session is available yet"), TRVLogs::TagMessaging);
        UnfilledHooks::note(QStringLiteral("TRVMainMessagingPort::connectServer"));
    }
};
}  // namespace

TRVMainWindowPorts &TRVMainWindowPorts::shared()
{
    static SingletonHolder<TRVMainWindowPorts> holder;
    return holder.get();
}

TRVMainMessagingPort &TRVMainWindowPorts::messaging()
{
    // Made on first use, so every caller gets a port and no null check is needed.
    if (!m_messaging)
        m_messaging = std::make_shared<NoMessaging>();
    return *m_messaging;
}

void TRVMainWindowPorts::post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                              TRVLoginManager::PostFailure fail)
{
    // An installed poster is given the callbacks as they were passed.
    if (m_poster) {
        m_poster(body, path, std::move(ok), std::move(fail));
        return;
    }
    // Otherwise the HTTP task argument is dropped, and an empty ok or fail is skipped, so callers
    // may leave either one unset.
    TRVUtilHttp::postInfo(
        body, path,
        [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            if (ok)
                ok(reply);
        },
        [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) {
            if (fail)
                fail(error);
        });
}
