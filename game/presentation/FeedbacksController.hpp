#pragma once
#include "engine/scene/Component.hpp"

namespace eng {
class FeedbackPlayer;
} // namespace eng

// The two prepared screen effects: the camera shake and the hit flash, played when the boss is hit
// and whenever the van takes damage.
class FeedbacksController : public eng::Component {
public:
    static FeedbacksController* instance;

    eng::Ref<eng::FeedbackPlayer> cameraShakeEffect;
    eng::Ref<eng::FeedbackPlayer> postProcessEffect;

    void PlayCameraShakeEffect();
    void PlayPostProcessEffect();

    ~FeedbacksController() override;

protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;
};
