#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class Animator;
class Renderer;
class Transform;
} // namespace eng

// The pair of guns at the van's back. Stowed, the van shows them folded (the two renderers); out,
// their holders are shown, each with its SingleBackWeaponController that aims and fires on its own.
// They come out once the crew has boarded with the police chasing, and go in when the chase ends.
class BackWeaponController : public eng::Component {
public:
    static BackWeaponController* instance;

    eng::Ref<eng::Animator> left;
    eng::Ref<eng::Animator> right;
    eng::Ref<eng::Renderer> leftRenderer;
    eng::Ref<eng::Renderer> rightRenderer;
    eng::Ref<eng::Transform> leftHolder;
    eng::Ref<eng::Transform> rightHolder;

    void RunWeapons();
    void TurnOffWeapons();
    // Out: the holders are shown.
    bool weaponsOut() const;

    ~BackWeaponController() override;

protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;

private:
    void setOut(bool out);
};
