// "input": the action "Move", the fingers down, and the stick as the player sees it.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/player/OnScreenStickCustom.hpp"
#include "game/player/PlayerController.hpp"

static nlohmann::json inputSection(GameSession& session) {
    eng::World& w = session.world();
    const eng::Input& input = w.service<eng::Input>();
    const glm::vec2 move = input.readAction("Move");
    // Without a player isTouched is null, which keeps that case apart from a player who is not
    // being touched.
    nlohmann::json j = {
        {"move", {move.x, move.y}},
        {"fingers", input.fingers().size()},
        {"isTouched", PlayerController::instance ? nlohmann::json(PlayerController::instance->isTouched) : nullptr},
    };
    // The stick key is missing altogether when no stick is found.
    if (const auto* stick = w.findObjectOfType<OnScreenStickCustom>()) {
        const eng::RectTransform* ring = stick->joystickBackgroundRect.get();
        const eng::RectTransform* knob = stick->handle.get();
        // The ring counts as shown by its scale, not by its active flag: a zero in either x or y
        // means hidden. The knob's position is measured from its anchor, not from the screen's
        // corner.
        j["stick"] = {
            {"ringShown", ring && ring->localScale().x != 0 && ring->localScale().y != 0},
            {"knob", knob ? nlohmann::json{knob->anchoredPosition.x, knob->anchoredPosition.y} : nlohmann::json()},
        };
    }
    return j;
}

GETAWAY_REPORT_SECTION("input", inputSection);
