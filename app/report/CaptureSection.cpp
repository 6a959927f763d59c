// "capture": the capture tool, when the level has one: whether it runs, which of its objects are
// hidden, the pose of the camera it moves, the end card, the hand and how often each effect played.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/presentation/RecordingController.hpp"

static nlohmann::json effectPlays(const eng::Ref<eng::ParticleEffect>& e) {
    return e ? nlohmann::json(e->playCount()) : nlohmann::json();
}

static nlohmann::json captureSection(GameSession& session) {
    const auto* tool = session.world().findObjectOfType<RecordingController>(true);
    if (!tool) return nullptr;
    nlohmann::json j = {{"on", tool->isActiveAndEnabled()}};
    nlohmann::json hidden = nlohmann::json::array();
    for (const auto& o : tool->gameobjectsToHide)
        if (o && !o->activeSelf()) hidden.push_back(o->name());
    j["hidden"] = hidden;
    if (const eng::Transform* cam = tool->cameraTransform.get())
        j["camera"] = {{"position", jsonVec(cam->localPosition())}, {"rotation", jsonVec(cam->localEulerAngles())}};
    if (const eng::Image* card = tool->endImage.get()) {
        const float scale = card->transform().localScale().x;
        j["endCard"] = {{"shown", card->gameObject().activeInHierarchy() && scale > 0.001f}, {"scale", scale}};
    }
    if (const eng::Image* hand = tool->handImage.get()) {
        const auto* rect = hand->gameObject().getComponent<eng::RectTransform>();
        const glm::vec3 at = rect ? rect->position() : glm::vec3(0);
        j["hand"] = {{"shown", hand->gameObject().activeInHierarchy()},
                     {"position", {at.x, at.y}},
                     {"scale", hand->transform().localScale().x}};
    }
    j["effects"] = {effectPlays(tool->particleSystem1), effectPlays(tool->particleSystem2), effectPlays(tool->particleSystem3)};
    return j;
}

GETAWAY_REPORT_SECTION("capture", captureSection);
