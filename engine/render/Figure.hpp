#pragma once
#include "engine/scene/Color.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

class Animator;

// A character drawn as a figure of primitives (head, body, arms, legs, a gun in the right hand),
// standing on its object's origin and facing its forward. It casts a soft blob shadow. The
// component's enabled flag switches drawing.
//
// Its pose follows the Animator on its object (or the nearest one above it): bools "walk", "run"
// and "sprint", "aggressive" or the weight of layer 1 (aiming, pointed by the floats "aim_vertical"
// and "aim_horizontal"), the weight of layer 2 (flinching from a hit, away from "hit_angle") and of
// layer 3 (firing). The figure plays the animator's one-shot triggers: after its late-frame hook has
// seen "death" it lies dead (falling the way "death_id" says) until it sees "reset", and "damage"
// makes it flinch once; it consumes all three, as a playing animation would, in every mode, so
// that headless and windowed runs stay the same game.
class Figure : public Renderer {
public:
    Color shirtColor{0.2f, 0.45f, 0.85f, 1};
    Color trouserColor{0.15f, 0.15f, 0.2f, 1};
    Color skinColor{0.93f, 0.75f, 0.6f, 1};
    Color hairColor{0.2f, 0.12f, 0.08f, 1};
    float height = 1.8f;
    bool holdsGun = true;

    const Animator* animator() const;
    bool isDead() const { return dead_; }
    int deathId() const { return deathId_; }
    double diedAt() const { return diedAt_; }   // scaled game time of the last "death"
    bool wasHurt() const { return hurt_; }       // it has seen a "damage" since it was enabled
    double hurtAt() const { return hurtAt_; }   // scaled game time of the last "damage"

protected:
    void onLateFrame() override;
    void onDisable() override;

private:
    bool dead_ = false;
    int deathId_ = 0;
    double diedAt_ = 0;
    bool hurt_ = false;
    double hurtAt_ = 0;
};

} // namespace eng
