#include "main/TRVMainWindowPorts.h"

#include "core/TRVUtilHttp.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

TRVMainWindowPorts &TRVMainWindowPorts::shared()
{
    static SingletonHolder<TRVMainWindowPorts> holder;
    return holder.get();
}


void TRVMainWindowPorts::post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                              TRVLoginManager::PostFailure fail)
{
    if (m_poster) {
        m_poster(body, path, std::move(ok), std::move(fail));
        return;
    }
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
