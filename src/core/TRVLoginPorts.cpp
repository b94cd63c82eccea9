/*
 * Keeps the two application-layer callbacks, the signed-in-elsewhere question and the messaging
 * sign-out, in one process-wide holder. Setters replace them, and callers copy the current one
 * before calling it.
 */
#include "core/TRVLoginPorts.h"

#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

namespace {
struct Hooks
{
    TRVLoginUiHooks::KickingQuestion question;
    TRVLoginUiHooks::LogoutIM logoutIM;
};
Hooks &hooks()
{
    static SingletonHolder<Hooks> holder;
    return holder.get();
}
}  // namespace

void TRVLoginUiHooks::setKickingQuestion(KickingQuestion question) { hooks().question = std::move(question); }
void TRVLoginUiHooks::setLogoutIM(LogoutIM logout) { hooks().logoutIM = std::move(logout); }

void TRVLoginUiHooks::askKickingConfirm(const std::function<void()> &confirm)
{
    // A copy, so a setter run inside the modal question cannot destroy the function being called.
    const KickingQuestion q = hooks().question;
    if (!q) {
        TRVLogs::logLevelError(QStringLiteral("no signed-in-elsewhere question installed; the take-over is declined"),
                               TRVLogs::TagError);
        // Returning without running `confirm` leaves the take-over unconfirmed.
        return;
    }
    q(confirm);
}

void TRVLoginUiHooks::logoutIM()
{
    const LogoutIM fn = hooks().logoutIM;
    if (fn)
        fn();
}
