#include "game/objectives/ObjectiveManager.hpp"

#include "engine/scene/Codec.hpp"
#include "game/combat/GG_Manager.hpp"

void ObjectiveManager::SetFirst() {
    if (gG_Manager) gG_Manager->TurnOn();
}

GETAWAY_COMPONENT(ObjectiveManager,
    field("cashAmount", &ObjectiveManager::cashAmount),
    field("shopIsRobbed", &ObjectiveManager::shopIsRobbed),
    field("CarPlacement", &ObjectiveManager::CarPlacement),
    field("ShopePlacement", &ObjectiveManager::ShopePlacement),
    field("moneyDebries", &ObjectiveManager::moneyDebries),
    field("gG_Manager", &ObjectiveManager::gG_Manager),
    field("borders", &ObjectiveManager::borders),
    field("bossObjective", &ObjectiveManager::bossObjective),
    op("SetFirst", &ObjectiveManager::SetFirst));
