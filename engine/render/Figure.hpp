#pragma once
#include "engine/scene/Color.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

// A character drawn as a figure of primitives (head, body, arms, legs, a gun in the right hand),
// standing on its object's origin and facing its forward. Its pose follows the animator parameters
// of the character ("walk", "run", "aggressive", the "death" trigger...), see docs/rendering.md.
// It casts a soft blob shadow. The component's enabled flag switches drawing.
class Figure : public Component {
public:
    Color shirtColor{0.2f, 0.45f, 0.85f, 1};
    Color trouserColor{0.15f, 0.15f, 0.2f, 1};
    Color skinColor{0.93f, 0.75f, 0.6f, 1};
    Color hairColor{0.2f, 0.12f, 0.08f, 1};
    float height = 1.8f;
    bool holdsGun = true;
};

} // namespace eng
