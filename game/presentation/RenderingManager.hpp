#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

// Switches far-away objects off by their distance to the van. Each object is judged by where it
// stood when the manager was created, so it suits scenery that stays put. checkDitance runs only when
// the level data binds it (a scene event); the frame hook does nothing.
class RenderingManager : public eng::Component {
public:
    std::vector<glm::vec3> objectsPos;            // where each of `objects` stood at creation
    std::vector<eng::Ref<eng::GameObject>> objects;
    float distanceToRender = 0;                   // the farthest an object stays on
    eng::Ref<eng::Transform> van;
    int runEvery = 30;                            // for the level designer; nothing reads it

    void checkDitance();
    int switchedOff() const;                      // objects off after the last check

protected:
    void onCreate() override;
    void onStart() override;
};
