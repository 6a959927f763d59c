#pragma once
#include <memory>

#include "engine/scene/World.hpp"

namespace eng {

// The vibration presets the game plays.
enum class HapticPreset { Failure, RigidImpact };

// What a preset feels like on a rumble motor: strengths 0..1 of the low- and high-frequency motors
// and how long they run.
struct Rumble {
    float lowFrequency = 0;
    float highFrequency = 0;
    float seconds = 0;
};

// Where vibrations go: the desktop window plugs in a game-controller rumble; tests record. play() is
// called on the main thread and must return at once.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void play(HapticPreset preset, const Rumble& rumble) = 0;
};

// A back end that does nothing, for headless runs and machines without a controller.
class SilentHaptics : public HapticsBackend {
public:
    void play(HapticPreset, const Rumble&) override {}
};

// Haptic feedback with one global switch: while it is off, play() does nothing at all. On by
// default; the game's haptics setting drives it. Without a back end nothing is played.
class Haptics : public WorldService {
public:
    explicit Haptics(World&) {}

    void play(HapticPreset preset);
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    void setBackend(std::shared_ptr<HapticsBackend> backend) { backend_ = std::move(backend); }
    const std::shared_ptr<HapticsBackend>& backend() const { return backend_; }

    static Rumble rumbleOf(HapticPreset preset);

private:
    bool enabled_ = true;
    std::shared_ptr<HapticsBackend> backend_;
};

} // namespace eng
