#include "engine/ui/UiSpace.hpp"

#include "engine/render/Camera.hpp"
#include "engine/services/Screen.hpp"

namespace eng {

glm::vec2 uiPointFromScreen(World& world, glm::vec2 p) {
    return {p.x, float(world.service<Screen>().height()) - p.y};
}

// Flipping y is its own inverse.
glm::vec2 screenPointFromUi(World& world, glm::vec2 p) { return uiPointFromScreen(world, p); }

namespace {

// Finding the main camera walks the scene; a HUD with hundreds of world-following widgets asks for it
// hundreds of times a frame. The camera found is kept for the rest of the frame's phase (the same
// frame and physics step) while it stays active and enabled.
class MainCameraCache : public WorldService {
public:
    explicit MainCameraCache(World& world) : world_(world) {}
    const Camera* get() {
        const Time& t = world_.time();
        const bool samePhase = t.frameCount == frame_ && t.fixedTime == fixedTime_;
        if (!samePhase || (camera_.get() != nullptr) != found_ || (camera_ && !camera_->isActiveAndEnabled())) {
            Camera* c = Camera::main(world_);
            camera_.reset(c);
            found_ = c != nullptr;
            frame_ = t.frameCount;
            fixedTime_ = t.fixedTime;
        }
        return camera_.get();
    }

private:
    World& world_;
    Ref<Camera> camera_;
    bool found_ = false;
    std::int64_t frame_ = -1;
    double fixedTime_ = -1;
};

} // namespace

glm::vec3 worldToUiPoint(World& world, const glm::vec3& p) {
    const Screen& screen = world.service<Screen>();
    const glm::vec2 size(float(screen.width()), float(screen.height()));
    const Camera* camera = world.service<MainCameraCache>().get();
    if (!camera) return {size * 0.5f, 0.0f};
    const glm::vec3 s = camera->worldToScreenPoint(p, size);
    return {s.x, size.y - s.y, s.z};
}

} // namespace eng
