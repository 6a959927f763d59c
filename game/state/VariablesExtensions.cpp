/*
 * Formats amounts for display and forwards haptic presets to the engine's service. Rounding picks
 * a unit by size, and fixedPoint then rounds on a string of decimal digits and inserts the
 * locale's separator, so its output is not meant for the save file.
 */
#include "game/state/VariablesExtensions.hpp"

#include <clocale>
#include <cmath>

#include "engine/scene/World.hpp"
#include "game/state/DecimalDigits.hpp"

namespace {

std::string decimalSeparator() {
    const std::lconv* lc = std::localeconv();
    return lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when every digit was 9: "99" has become "00" and now turns into "100".
    digits.insert(digits.begin(), '1');
}

} // namespace

// For 1.25 with one decimal, D is 1250000 and the shift is -5: two digits stay, the next is 5, so
// "12" goes up to "13" and the result is "1.3".
std::string VariablesExtensions::fixedPoint(float v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Seven significant digits: v = D * 10^(e - 6) for the 7-digit integer D.
    auto [digits, exponent] = DecimalDigits::of(v, 7);

    // N = D * 10^shift, rounded half away from zero: the amount in units of the last decimal.
    const int shift = exponent - 6 + decimals;
    if (shift >= 0) {
        digits.append(std::size_t(shift), '0');
    } else if (-shift > int(digits.size())) {
        // The amount is below a tenth of the last decimal's unit, so it cannot round up.
        digits = "0";
    } else {
        const std::size_t keep = digits.size() - std::size_t(-shift);
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        // 0.5 with no decimals keeps no digits, yet increment needs a "0" to raise to "1".
        if (digits.empty()) digits = "0";
        if (up) increment(digits);
    }
    const auto nonZero = digits.find_first_not_of('0');
    const bool zero = nonZero == std::string::npos;
    digits = zero ? "0" : digits.substr(nonZero);

    if (decimals > 0) {
        // Pads so that a digit stands before the separator: "5" with one decimal becomes "05",
        // then "0.5".
        if (digits.size() <= std::size_t(decimals)) digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - std::size_t(decimals), decimalSeparator());
    }
    // No "-0": an amount that rounds to nothing reads as 0.
    return (v < 0 && !zero ? "-" : "") + digits;
}

// Below a thousand either way the amount is shown whole; beyond that it is divided and given one
// decimal, so -1500 reads "-1.5K". NaN fails every comparison and gives an empty string.
std::string VariablesExtensions::Rounding(float roundingValues) {
    const float v = roundingValues;
    if (v > -1000.0f && v < 1000.0f) return fixedPoint(v, 0);
    struct Range {
        float divisor;
        const char* suffix;
    };
    const float trillion = 1e12f;
    Range range;
    if (v >= 1000.0f && v < 1000000.0f) range = {1000.0f, "K"};
    else if (v >= 1000000.0f && v < 1000000000.0f) range = {1000000.0f, "M"};
    else if (v >= 1000000000.0f && v < trillion) range = {1000000000.0f, "B"};
    else if (v >= trillion) range = {trillion, "T"};
    else if (v > -1000000.0f && v <= -1000.0f) range = {1000.0f, "K"};
    else if (v > -1000000000.0f && v <= -1000000.0f) range = {1000000.0f, "M"};
    else if (v > -trillion && v <= -1000000000.0f) range = {1000000000.0f, "B"};
    else if (v <= -trillion) range = {trillion, "T"};
    else return {};   // not a number
    return fixedPoint(v / range.divisor, 1) + range.suffix;
}

void VariablesExtensions::HapticFeedback(eng::World& world, eng::HapticPreset hapticTypes) {
    world.service<eng::Haptics>().play(hapticTypes);
}
