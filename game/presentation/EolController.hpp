#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

// The end-of-level trigger: the first time the boss walks in, the confetti goes off.
class EolController : public eng::Component {
public:
    static EolController* instance;

    bool isTriggered = false;
    eng::Ref<eng::GameObject> confettiHolder;   // the confetti effects, hidden until then

    ~EolController() override;

protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;
    void onTriggerEnter(eng::Collider& other) override;
};
