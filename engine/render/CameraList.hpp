#pragma once
#include <vector>

#include "engine/scene/World.hpp"

namespace eng {

class Camera;

// The cameras enabled on active objects, in the order they were enabled. Camera::main is asked many
// times a frame (every world-to-screen point of the HUD); with one camera live, as in play, the list
// answers it without a walk over the whole scene.
class CameraList : public WorldService {
public:
    explicit CameraList(World&) {}
    void add(Camera* c);
    void remove(Camera* c);
    const std::vector<Camera*>& cameras() const { return cameras_; }

private:
    std::vector<Camera*> cameras_;
};

} // namespace eng
