#pragma once
#include "engine/scene/Component.hpp"

namespace eng {

// The base of every component the scene renderer draws at its object: MeshRenderer, Figure,
// LineRenderer, ParticleEffect. The enabled flag is the drawing switch.
//
// A renderer hidden as a ghost is switched off like any other, so every rule that reads the switch
// sees it off, but the window still draws it see-through at `kGhostOpacity`: scenery hidden between
// the camera and the player stays readable as the wall the player stops against. Switching the
// renderer on by any means ends the ghost.
class Renderer : public Component {
public:
    static constexpr float kGhostOpacity = 0.25f;

    void hideAsGhost();          // switches drawing off and marks the renderer a ghost
    void show();                 // switches drawing on
    bool isGhost() const { return ghost_ && !enabled(); }
    // 1 for a renderer that is on, kGhostOpacity for a ghost, 0 for one that is off. The object's
    // own activity is the caller's to check.
    float drawOpacity() const;

protected:
    void onEnable() override { ghost_ = false; }
    // In an onEnable hook, before Renderer::onEnable: whether this switch-on ends a ghost.
    bool leavingGhost() const { return ghost_; }

private:
    bool ghost_ = false;
};

} // namespace eng
