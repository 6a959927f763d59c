#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class Image;
}

// One slot of the targets bar: the target's picture and the mark shown once the target is dead.
class TargetBarObject : public eng::Component {
public:
    eng::Ref<eng::GameObject> targetElimnated;   // inactive until the target dies
    eng::Ref<eng::Image> targetImage;

    bool isEliminated() const;
    void markEliminated();
};
