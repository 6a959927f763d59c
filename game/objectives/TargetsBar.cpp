/*
 * Gives targets their slots in the order they register and sets each slot's picture, copying a
 * template when the row runs out. Targets and slots are separate lists: index points at the next
 * free slot, and reordering the targets leaves the slots alone. Shortly after the start, a routine
 * reads the save and marks that many slots from the left.
 */
#include "game/objectives/TargetsBar.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/TargetBarObject.hpp"
#include "game/state/SaveManager.hpp"

TargetsBar* TargetsBar::Instance = nullptr;

TargetsBar::~TargetsBar() {
    // A newer bar may have taken Instance in its onCreate, so an older one clears it only while it
    // still points to itself.
    if (Instance == this) Instance = nullptr;
}

void TargetsBar::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TargetsBar::onStart() { startRoutine(waitDealy()); }

TargetBarObject* TargetsBar::TargetAdded(GM_Controller* gM_Controller, const std::string& _sprite) {
    if (index >= 0 && std::size_t(index) == targetBarObjects.size() && slotTemplate) addSlot();
    // Leaving here keeps index and gM_Controllers unchanged, so a target without a slot is not
    // registered either.
    if (index < 0 || std::size_t(index) >= targetBarObjects.size()) return nullptr;
    TargetBarObject* slot = targetBarObjects[std::size_t(index)];
    if (slot && slot->targetImage) slot->targetImage->sprite = _sprite;
    ++index;
    gM_Controllers.emplace_back(gM_Controller);
    // Waits until the targets fill the row; a target that grows the row fills it again, so the
    // boss is then moved back to the end.
    if (targetBarObjects.size() == gM_Controllers.size()) swapBoss();
    return slot;
}

TargetBarObject* TargetsBar::addSlot() {
    eng::GameObject* copy = world().instantiate(slotTemplate, &gameObject());
    TargetBarObject* slot = copy ? copy->getComponent<TargetBarObject>() : nullptr;
    if (!slot) {   // a template without a slot in it: no use, and not to be tried again
        if (copy) world().destroy(copy);
        slotTemplate = eng::TemplateRef();
        return nullptr;
    }
    copy->setName("Slot " + std::to_string(targetBarObjects.size() + 1));
    targetBarObjects.emplace_back(slot);
    fitSlots();
    return slot;
}

// One row, centred on the bar, at the bar's spacing; a row wider than maxWidth is scaled down whole.
void TargetsBar::fitSlots() {
    const float n = float(targetBarObjects.size());
    // With the default sizes, seven slots need 656 and keep scale 1; eight need 748, so everything
    // shrinks by 680 / 748, about 0.91.
    const float width = n * slotSpacing + kPadding;
    const float scale = width > maxWidth ? maxWidth / width : 1.0f;
    if (auto* bar = gameObject().getComponent<eng::RectTransform>()) bar->sizeDelta.x = width * scale;
    for (std::size_t i = 0; i < targetBarObjects.size(); ++i) {
        TargetBarObject* slot = targetBarObjects[i];
        auto* rect = slot ? slot->gameObject().getComponent<eng::RectTransform>() : nullptr;
        if (!rect) continue;
        // Measured from the middle of the row: three slots at scale 1 and spacing 92 land at -92,
        // 0 and 92.
        rect->anchoredPosition.x = (float(i) - (n - 1) / 2) * slotSpacing * scale;
        rect->setLocalScale({scale, scale, 1});
    }
}

void TargetsBar::swapBoss() {
    if (gM_Controllers.empty()) return;
    for (std::size_t i = 0; i < gM_Controllers.size(); ++i)
        if (gM_Controllers[i] && gM_Controllers[i]->isBoss) std::swap(gM_Controllers[i], gM_Controllers.back());
}

eng::Routine TargetsBar::waitDealy() {
    // Targets that register during this wait can still grow the row, so their slots exist when the
    // marks are set.
    co_await eng::seconds(0.1);
    const int robbed = SaveManager::instance ? SaveManager::instance->activeSave.playerSaveData.objectiveCompleted : 0;
    for (int i = 0; i < robbed && std::size_t(i) < targetBarObjects.size(); ++i)
        if (TargetBarObject* slot = targetBarObjects[std::size_t(i)]) slot->markEliminated();
}

GETAWAY_COMPONENT(TargetsBar,
    field("targetBarObjects", &TargetsBar::targetBarObjects),
    field("gM_Controllers", &TargetsBar::gM_Controllers),
    field("index", &TargetsBar::index, range(0, 1e6)),
    field("slotTemplate", &TargetsBar::slotTemplate),
    field("slotSpacing", &TargetsBar::slotSpacing, range(0, 100000)),
    field("maxWidth", &TargetsBar::maxWidth, range(1, 100000)));
