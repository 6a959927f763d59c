#include "engine/services/Haptics.hpp"

namespace eng {

void Haptics::play(HapticPreset preset) {
    if (enabled_ && backend_) backend_->play(preset, rumbleOf(preset));
}

Rumble Haptics::rumbleOf(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Failure: return {0.9f, 0.5f, 0.4f};       // a long, heavy shudder
    case HapticPreset::RigidImpact: return {0.3f, 1.0f, 0.06f};  // a short, hard knock
    }
    return {};
}

} // namespace eng
