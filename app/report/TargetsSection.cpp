// "targets": the current level's targets bar, slot by slot: who took it and whether it is marked.
#include <string>

#include "app/report/ReportSection.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/TargetBarObject.hpp"
#include "game/objectives/TargetsBar.hpp"

// The target's name with its gang's and site's, since every gang names its members alike.
static std::string targetName(const eng::GameObject& o) {
    std::string name = o.name();
    const eng::Transform* up = o.transform().parent();
    for (int i = 0; i < 2 && up; ++i, up = up->parent()) name = up->gameObject().name() + "/" + name;
    return name;
}

static nlohmann::json targetsSection(GameSession&) {
    const TargetsBar* bar = TargetsBar::Instance;
    if (!bar) return nullptr;
    nlohmann::json slots = nlohmann::json::array();
    for (const eng::Ref<TargetBarObject>& slot : bar->targetBarObjects) {
        nlohmann::json j = {{"name", nullptr}, {"eliminated", slot && slot->isEliminated()}};
        for (const eng::Ref<GM_Controller>& target : bar->gM_Controllers)
            if (target && slot && target->targetSlot() == slot.get()) j["name"] = targetName(target->gameObject());
        slots.push_back(std::move(j));
    }
    return {{"bar", bar->gameObject().name()}, {"slots", std::move(slots)}};
}

GETAWAY_REPORT_SECTION("targets", targetsSection);
