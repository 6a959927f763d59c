#include "game/objectives/TargetsBar.hpp"

#include <algorithm>
#include <utility>

#include "engine/scene/Codec.hpp"
#include "engine/ui/Image.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/TargetBarObject.hpp"
#include "game/state/SaveManager.hpp"

TargetsBar* TargetsBar::Instance = nullptr;

TargetsBar::~TargetsBar() {
    if (Instance == this) Instance = nullptr;
}

void TargetsBar::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TargetsBar::onStart() { startRoutine(waitDealy()); }

TargetBarObject* TargetsBar::TargetAdded(GM_Controller* gM_Controller, const std::string& _sprite) {
    if (index < 0 || std::size_t(index) >= targetBarObjects.size()) return nullptr;
    TargetBarObject* slot = targetBarObjects[std::size_t(index)];
    if (slot && slot->targetImage) slot->targetImage->sprite = _sprite;
    ++index;
    gM_Controllers.emplace_back(gM_Controller);
    if (targetBarObjects.size() == gM_Controllers.size()) swapBoss();
    return slot;
}

void TargetsBar::swapBoss() {
    if (gM_Controllers.empty()) return;
    for (std::size_t i = 0; i < gM_Controllers.size(); ++i)
        if (gM_Controllers[i] && gM_Controllers[i]->isBoss) std::swap(gM_Controllers[i], gM_Controllers.back());
}

eng::Routine TargetsBar::waitDealy() {
    co_await eng::seconds(0.1);
    const int robbed = SaveManager::instance ? SaveManager::instance->activeSave.playerSaveData.objectiveCompleted : 0;
    for (int i = 0; i < robbed && std::size_t(i) < targetBarObjects.size(); ++i)
        if (TargetBarObject* slot = targetBarObjects[std::size_t(i)]) slot->markEliminated();
}

GETAWAY_COMPONENT(TargetsBar,
    field("targetBarObjects", &TargetsBar::targetBarObjects),
    field("gM_Controllers", &TargetsBar::gM_Controllers),
    field("index", &TargetsBar::index));
