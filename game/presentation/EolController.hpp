#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

// The end of the level's confetti: it goes off once, when the level is won or, before that, the
// first time the boss walks into the trigger over the last shop's pad. The win comes where the gang
// boss falls and nobody walks anywhere after it, so the trigger alone would leave it unseen.
class EolController : public eng::Component {
public:
    static EolController* instance;

    bool isTriggered = false;
    eng::Ref<eng::GameObject> confettiHolder;   // the confetti effects, hidden until then

    ~EolController() override;

protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    void burst(const char* cause);
};
