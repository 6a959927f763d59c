/*
 * Gives the rest of the game one shared place to play the camera shake and the post-process
 * effect, each skipped when it is not set.
 */
#include "game/presentation/FeedbacksController.hpp"

#include "engine/render/FeedbackPlayer.hpp"
#include "engine/scene/Codec.hpp"

FeedbacksController* FeedbacksController::instance = nullptr;

// Leaves the pointer alone if another instance has taken it over since.
FeedbacksController::~FeedbacksController() {
    if (instance == this) instance = nullptr;
}

void FeedbacksController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void FeedbacksController::PlayCameraShakeEffect() {
    if (cameraShakeEffect) cameraShakeEffect->play();
}

void FeedbacksController::PlayPostProcessEffect() {
    if (postProcessEffect) postProcessEffect->play();
}

GETAWAY_COMPONENT(FeedbacksController,
    field("cameraShakeEffect", &FeedbacksController::cameraShakeEffect),
    field("postProcessEffect", &FeedbacksController::postProcessEffect),
    op("PlayCameraShakeEffect", &FeedbacksController::PlayCameraShakeEffect),
    op("PlayPostProcessEffect", &FeedbacksController::PlayPostProcessEffect));
