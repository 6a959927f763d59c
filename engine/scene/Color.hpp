#pragma once

namespace eng {

// A colour with components 0..1. Level data writes it as [r, g, b], [r, g, b, a] or "#RRGGBB[AA]".
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

} // namespace eng
