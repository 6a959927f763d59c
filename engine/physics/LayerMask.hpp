#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/scene/Codec.hpp"

namespace eng {

// A set of layers, bit n for layer n, as raycasts take it. In level data: a list of layer names,
// ["Ground", "Building"]; [] is no layer.
struct LayerMask {
    std::uint32_t bits = 0;

    bool contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
    static LayerMask everything() { return {0xFFFFFFFFu}; }
};

template <> struct Codec<LayerMask> {
    static Store<LayerMask> parse(const json& j, ParseContext& c) {
        if (!j.is_array()) return typeError<LayerMask>(c, "a list of layer names", j);
        const auto& layers = c.layerNames();
        LayerMask m;
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ParseContext::Segment s(c, std::to_string(i));
            const std::string name = j[i].is_string() ? j[i].get<std::string>() : "";
            const auto it = std::find(layers.begin(), layers.end(), name);
            if (it == layers.end() || it - layers.begin() >= 32) {
                c.error("unknown layer \"" + name + "\" (layers are listed in project.json)");
                ok = false;
                continue;
            }
            m.bits |= 1u << (it - layers.begin());
        }
        if (!ok) return {};
        return [m](LayerMask& f, BuildContext&) { f = m; };
    }
};

} // namespace eng
