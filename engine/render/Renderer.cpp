#include "engine/render/Renderer.hpp"

namespace eng {

void Renderer::hideAsGhost() {
    ghost_ = true;   // before the switch, so that an onDisable hook already sees a ghost
    setEnabled(false);
}

void Renderer::show() {
    setEnabled(true);
    ghost_ = false;   // after the switch, so that an onEnable hook still sees the ghost it ends
}

float Renderer::drawOpacity() const {
    if (enabled()) return 1;
    return ghost_ ? kGhostOpacity : 0;
}

} // namespace eng
