/*
 * Hands out ring-tone players from a maker that the module announces when it is loaded. make tries
 * to load the module at most once per process, keeps the failure reason in the shared state, and
 * logs that reason on every call that stays silent.
 */
#include "messaging/TRVRingTone.h"

#include "platform/ModuleFile.h"
#include "platform/TRVLogs.h"

#include <cmath>

namespace {

struct State
{
    TRVRingTone::Maker maker;
    bool tried = false;
    QString error;
};

State &state()
{
    // Code, not session state: the announced maker stays for the process, like the pages'.
    static State s;
    return s;
}

}  // namespace

void TRVRingTone::announce(Maker maker) { state().maker = std::move(maker); }

double TRVRingTone::clampVolume(double volume)
{
    // NaN and both infinities give 0, so +inf is silent rather than full; 3.0 gives 1 and -0.5
    // gives 0.
    if (!std::isfinite(volume) || volume < 0)
        return 0;
    return volume > 1 ? 1 : volume;
}

std::unique_ptr<TRVRingTonePlayer> TRVRingTone::make(double volume, QString *why)
{
    State &s = state();
    if (!s.maker && !s.tried) {
        s.tried = true;
        // An empty result means the module loaded; loading it runs its registrar, which fills
        // s.maker through announce.
        s.error = ModuleFile::load(ModuleFile::pathNextToExecutable(QString::fromLatin1(kFileName)));
        if (s.error.isEmpty() && !s.maker)
            s.error = QStringLiteral("%1 announced no player").arg(QLatin1String(kFileName));
    }
    if (!s.maker) {
        const QString reason = s.error.isEmpty() ? QStringLiteral("no ring tone player") : s.error;
        TRVLogs::logLevelError(QStringLiteral("ring tone: silent (%1)").arg(reason), TRVLogs::TagMessaging);
        if (why)
            *why = reason;
        return nullptr;
    }
    return s.maker(QString::fromLatin1(kSource), clampVolume(volume));
}

void TRVRingTone::setMakerForTesting(Maker maker, bool loaded)
{
    State &s = state();
    s.maker = std::move(maker);
    s.tried = true;
    s.error = loaded ? QString() : QStringLiteral("%1 is missing").arg(QLatin1String(kFileName));
}
