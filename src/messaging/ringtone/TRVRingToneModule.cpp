// The ring tone's Qt Multimedia side: built into libtalvorine-ringtone.so (and linked into tests).

#include "messaging/TRVRingTone.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

// Wraps one QSoundEffect per player, set to the given source and volume and looping without end.
class SoundEffectPlayer final : public TRVRingTonePlayer
{
public:
    SoundEffectPlayer(const QString &source, double volume)
    {
        m_effect.setSource(QUrl(source));
        m_effect.setLoopCount(QSoundEffect::Infinite);
        m_effect.setVolume(volume);
    }
    void play() override { m_effect.play(); }
    void pause() override { m_effect.stop(); }
    void stop() override { m_effect.stop(); }
    bool isPlaying() const override { return m_effect.isPlaying(); }
    double volume() const override { return m_effect.volume(); }

private:
    QSoundEffect m_effect;
};

// Built when the library's static objects are initialised, so loading the module is enough to
// announce this maker; each call makes a fresh player.
const TRVRingToneRegistrar registrar([](const QString &source, double volume) -> std::unique_ptr<TRVRingTonePlayer> {
    return std::make_unique<SoundEffectPlayer>(source, volume);
});

}  // namespace
