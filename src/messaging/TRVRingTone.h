#pragma once
// The invitation ring tone: our own resources/sounds/ring.wav (made by
// scripts/make-ring-tone.py), played in a loop while a ringing window is up.
//
// The player itself (Qt Multimedia's QSoundEffect) lives in a module of its own,
// libtalvorine-ringtone.so, loaded by ModuleFile at the first ring, so the executable links no Qt
// Multimedia and a start that never rings never loads it. The module announces its maker when its
// code is mapped in (tests link it in). Without the module the window rings silently and the
// reason is logged once per ring.
//
// Volume is clamped to 0..1 (1 is the player's full volume). Main thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TRVRingTonePlayer
{
public:
    virtual ~TRVRingTonePlayer() = default;
    /// Starts (or resumes) the endless loop.
    virtual void play() = 0;
    virtual void pause() = 0;
    /// Stops and rewinds to the start.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual double volume() const = 0;
};

class TRVRingTone
{
public:
    static constexpr const char *kFileName = "libtalvorine-ringtone.so";
    static constexpr const char *kSource = "qrc:/sounds/ring.wav";

    using Maker = std::function<std::unique_ptr<TRVRingTonePlayer>(const QString &source, double volume)>;
    /// Called by the module's static object when its code is mapped in.
    static void announce(Maker maker);
    /// A looping player of the ring tone at `volume` (clamped), or null with `why` set when the
    /// module is missing or not loadable. Loads the module at the first call.
    static std::unique_ptr<TRVRingTonePlayer> make(double volume, QString *why = nullptr);
    static double clampVolume(double volume);
    /// Tests: replace the announced maker (empty: behave as if no module could be loaded).
    static void setMakerForTesting(Maker maker, bool loaded = true);
};

/// The module's registrar.
struct TRVRingToneRegistrar
{
    explicit TRVRingToneRegistrar(TRVRingTone::Maker maker) { TRVRingTone::announce(std::move(maker)); }
};
