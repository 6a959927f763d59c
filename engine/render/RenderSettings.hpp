#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/render/SkyMaterial.hpp"
#include "engine/scene/Color.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

// How the scene looks around its objects: sky, fog, light. One per scene, on any object; the
// renderer uses the first active, enabled one, or these defaults when there is none.
class RenderSettings : public Component {
public:
    Color skyColor{0.33f, 0.62f, 0.93f, 1};       // overhead
    Color horizonColor{0.78f, 0.88f, 0.97f, 1};   // the sky at eye level
    bool fog = true;
    Color fogColor{0.78f, 0.88f, 0.97f, 1};
    float fogStart = 40;                           // distance from the camera where fog begins
    float fogEnd = 160;                            // and where it hides everything
    Color ambientColor{0.45f, 0.47f, 0.52f, 1};    // light from everywhere
    Color sunColor{1, 0.96f, 0.88f, 1};
    glm::vec3 sunDirection{-0.4f, -1, 0.55f};      // the way the sunlight travels

    std::string skyMaterial;                       // the name of the sky material last set, if any

    // Takes the sky's colours and its light from a sky material.
    void setSkyMaterial(const SkyMaterial& m);

    static const RenderSettings* find(const World& world);
    static RenderSettings* find(World& world);
};

} // namespace eng
