#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/services/Haptics.hpp"

// The enumerations several components share, and two small helpers. Never instantiated.
class VariablesExtensions {
public:
    VariablesExtensions() = delete;

    // How the level counters advance on a win; also the index of the HUD layout that is shown.
    enum class GameCanvasType : std::int32_t { GroupLevel = 0, IndivisualLevel = 1, CustomLevel = 2 };
    // The HUD currency panel; Cash amounts are shown with a leading "$".
    enum class CurrencyType : std::int32_t { Coins = 0, Gems = 1, Cash = 2, None = 3 };
    enum class ControlType : std::int32_t { Drag = 0, Joystick = 1, Tap = 2 };
    enum class LevelType : std::int32_t { Free = 0, Path = 1 };
    enum class UpgradeType : std::int32_t { Upgrade1 = 0, Upgrade2 = 1 };

    // The short money text: 999, 1.5K, -2.5M, 3.0B, 1.0T; the empty text for NaN. Uses the decimal
    // separator of the process locale (LC_NUMERIC).
    static std::string Rounding(float roundingValues);

    // Plays the preset at once. The haptics setting acts through the service's global switch, so a
    // muted game plays nothing.
    static void HapticFeedback(eng::World& world, eng::HapticPreset hapticTypes);

    // Fixed-point text of v with `decimals` decimals, halves away from zero, in the process locale's
    // decimal separator. Like the platform's number formatting, v is first taken to seven
    // significant digits (what a single-precision number holds), then rounded.
    static std::string fixedPoint(float v, int decimals);
};

GETAWAY_ENUM(VariablesExtensions::GameCanvasType, "GroupLevel", "IndivisualLevel", "CustomLevel");
GETAWAY_ENUM(VariablesExtensions::CurrencyType, "Coins", "Gems", "Cash", "None");
GETAWAY_ENUM(VariablesExtensions::ControlType, "Drag", "Joystick", "Tap");
GETAWAY_ENUM(VariablesExtensions::LevelType, "Free", "Path");
GETAWAY_ENUM(VariablesExtensions::UpgradeType, "Upgrade1", "Upgrade2");
