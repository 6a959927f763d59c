/*
 * Drives the level's chain of objectives through coroutines that share one index, currentIndex_.
 * Once the save and the level are loaded, the list's types are copied, objectives the world has
 * already done are settled, and the current one is shown on the panel and given to the arrow. A
 * matching report pays the reward, then a routine blanks the objective's type, advances and saves
 * the position, waits, and lets another routine pick the next. The list belongs to LevelController
 * and the position to the save; small helpers fetch both and give null while the owner is absent.
 */
#include "game/objectives/ObjectivesPanelManager.hpp"

#include "engine/audio/Sound.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/ClipPlayer.hpp"
#include "engine/ui/Text.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/objectives/MansionManager.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/DoorController.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "game/presentation/LevelController.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

ObjectivesPanelManager* ObjectivesPanelManager::instance = nullptr;

namespace {

// Points at LevelController's own vector, not a copy, so setting an entry's type to None changes
// the level's list itself.
std::vector<ObjectivesData>* levelList() {
    return LevelController::instance ? &LevelController::instance->objectivesDatas : nullptr;
}

int levelListLength() {
    const std::vector<ObjectivesData>* list = levelList();
    return list ? int(list->size()) : 0;
}

PlayerSaveData* progress() { return SaveManager::instance ? &SaveManager::instance->activeSave.playerSaveData : nullptr; }

// Both kinds are done by robbing a site, so both count when objectives are matched against the
// number of shops robbed.
bool isRobbery(ObjectivesData::ObjectiveType type) {
    return type == ObjectivesData::ObjectiveType::RobShop || type == ObjectivesData::ObjectiveType::FightTheBoss;
}

} // namespace

// The pointer is cleared only while it still names this object: a manager created later has
// already put itself there and must stay reachable.
ObjectivesPanelManager::~ObjectivesPanelManager() {
    if (instance == this) instance = nullptr;
}

void ObjectivesPanelManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Null before loading and after the chain has run out (index -1), which is how reports and arrow
// checks are ignored at those times.
ObjectivesData* ObjectivesPanelManager::currentObjective() const {
    std::vector<ObjectivesData>* list = levelList();
    if (!list || currentIndex_ < 0 || currentIndex_ >= int(list->size())) return nullptr;
    return &(*list)[std::size_t(currentIndex_)];
}

eng::Routine ObjectivesPanelManager::LoadingObjective() {
    co_await eng::until([] {
        return SaveManager::instance && SaveManager::instance->hasLoaded && GameManager::instance &&
               GameManager::instance->hasLoadedLevel;
    });
    // The copy must be taken before catchUp runs, since completing an objective blanks its type in
    // the list. Without it, robberies already completed would no longer be counted for later
    // entries.
    loadedTypes_.clear();
    if (const std::vector<ObjectivesData>* list = levelList())
        for (const ObjectivesData& o : *list) loadedTypes_.push_back(o.objectiveType);
    PlayerSaveData* save = progress();
    if (!save) co_return;
    // Raises the limit to the list's length by one a frame: a limit of 2 with 5 objectives takes
    // three frames. It is not lowered when the list is shorter, hence the separate check against
    // the length below.
    while (save->objectiveMaxNumber < levelListLength()) {
        save->objectiveMaxNumber += 1;
        co_await eng::nextFrame();
        // The save is fetched again because SaveManager may have gone while the routine was
        // suspended.
        save = progress();
        if (!save) co_return;
    }
    catchUp();
    isObjectiveAvailabe = save->objectiveNumber < save->objectiveMaxNumber && save->objectiveNumber < levelListLength();
    if (!isObjectiveAvailabe) co_return;
    currentIndex_ = save->objectiveNumber;
    CheckArrow();
    showCurrent();
}

void ObjectivesPanelManager::showCurrent() {
    const ObjectivesData* current = currentObjective();
    if (!current) return;
    if (objectiveDescriptionText) objectiveDescriptionText->text = current->objectiveDescription;
    playPanelClip("Objective New Animation");
    world().service<eng::Timeline>().record("objective shown", {{"number", currentIndex_},
                                                                {"type", ObjectivesData::typeName(current->objectiveType)},
                                                                {"text", current->objectiveDescription}});
}

void ObjectivesPanelManager::playPanelClip(const char* clip) {
    if (!MainCanvas::instance || !MainCanvas::instance->objectiveExploringPanel) return;
    if (eng::ClipPlayer* player = MainCanvas::instance->objectiveExploringPanel->getComponent<eng::ClipPlayer>()) player->play(clip);
}

// None is refused explicitly because a completed objective carries that type until the next is
// picked; otherwise a report of None would match it and pay again.
void ObjectivesPanelManager::CheckObjectve(ObjectivesData::ObjectiveType objectiveType) {
    const ObjectivesData* current = currentObjective();
    if (current && current->objectiveType == objectiveType && objectiveType != ObjectivesData::ObjectiveType::None)
        ObjectiveComplete();
}

void ObjectivesPanelManager::ObjectiveComplete() {
    ObjectivesData* current = currentObjective();
    if (!current || !GameManager::instance) return;
    // The reward is added before CompleteObjective is started, so that the save made there comes
    // after both the payment and the new position.
    GameManager::instance->currency += current->reward;
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    world().service<eng::Timeline>().record("objective completed", {{"number", currentIndex_}, {"reward", current->reward}});
    world().service<eng::Sound>().play("objective");
    startRoutine(CompleteObjective());
}

// During the two-second wait currentIndex_ still names the finished objective, whose type is now
// None. A further report of the old type therefore matches nothing and cannot pay the reward
// twice.
eng::Routine ObjectivesPanelManager::CompleteObjective() {
    if (ObjectivesData* current = currentObjective()) current->objectiveType = ObjectivesData::ObjectiveType::None;
    if (PlayerSaveData* save = progress()) {
        save->objectiveNumber += 1;
        SaveManager::instance->Save();
    }
    playPanelClip("Objective Complete Animation");
    co_await eng::seconds(2);
    startRoutine(SettingNewObjective());
}

void ObjectivesPanelManager::SetNewObjective() { startRoutine(SettingNewObjective()); }

eng::Routine ObjectivesPanelManager::SettingNewObjective() {
    catchUp();
    const PlayerSaveData* save = progress();
    // With no robbery site left the chain stops even if the list has more entries; the saved
    // position stays where it is.
    const bool sitesLeft = AI_Manager::instance && !AI_Manager::instance->AllObjectives.empty();
    isObjectiveAvailabe = save && save->objectiveNumber < save->objectiveMaxNumber && sitesLeft &&
                          save->objectiveNumber < levelListLength();
    if (!isObjectiveAvailabe) {
        // With no current objective, later reports fall through currentObjective's null.
        currentIndex_ = -1;
        co_return;
    }
    currentIndex_ = save->objectiveNumber;
    showCurrent();
    CheckArrow();
}

// Completes, as a report would, each objective from the saved position on that the world has already
// done, then saves once: the money and the position reach the disk together, so that a run killed
// in between can never pay an objective twice. The timeline marks these completions as settled.
void ObjectivesPanelManager::catchUp() {
    PlayerSaveData* save = progress();
    std::vector<ObjectivesData>* list = levelList();
    if (!save || !list || !GameManager::instance) return;
    bool settled = false;
    // The position is tested afresh after each step, so one robbery can settle both itself and the
    // escape behind it. With RobShop, EscapePolice, RobShop and one shop robbed, entry 0 passes (0
    // < 1), entry 1 passes if no escape is pending (1 <= 1), and entry 2 stops the loop (1 < 1
    // fails).
    while (save->objectiveNumber >= 0 && save->objectiveNumber < int(list->size()) && alreadyDone(save->objectiveNumber)) {
        ObjectivesData& done = (*list)[std::size_t(save->objectiveNumber)];
        GameManager::instance->currency += done.reward;
        done.objectiveType = ObjectivesData::ObjectiveType::None;
        world().service<eng::Timeline>().record(
            "objective completed", {{"number", save->objectiveNumber}, {"reward", done.reward}, {"settled", true}});
        save->objectiveNumber += 1;
        settled = true;
    }
    if (!settled) return;
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    // SaveManager::instance needs no check here: save came from it, and nothing has suspended
    // since.
    SaveManager::instance->Save();
}

// The k-th robbery objective of the list (k from 0) is the robbery of the k-th site, and the save
// counts the shops robbed this level (objectiveCompleted), so it is done when k < that count. An
// escape belongs to the robbery before it: once that is done and nothing is left to escape from (no
// chase, the mansion's parking spot off) the escape is done too. A level always starts again at home
// with no chase, so such an escape could never be reported.
bool ObjectivesPanelManager::alreadyDone(int index) const {
    using T = ObjectivesData::ObjectiveType;
    const PlayerSaveData* save = progress();
    if (!save || index < 0 || index >= int(loadedTypes_.size())) return false;
    const int shopsRobbed = save->objectiveCompleted;
    const T type = loadedTypes_[std::size_t(index)];
    const int robberies = robberiesBefore(index);
    if (isRobbery(type)) return robberies < shopsRobbed;
    // An escape with no robbery before it in the list is not settled here; it has to be reported.
    return type == T::EscapePolice && robberies > 0 && robberies <= shopsRobbed && !escapePending();
}

// Counts robberies strictly before index, so for a robbery entry the result is its own number k,
// from 0, and for an escape it is how many robberies must have been done.
int ObjectivesPanelManager::robberiesBefore(int index) const {
    int n = 0;
    for (int i = 0; i < index && i < int(loadedTypes_.size()); ++i) n += isRobbery(loadedTypes_[std::size_t(i)]) ? 1 : 0;
    return n;
}

// Whether the last robbery's escape can still be reported: the police still chase the van, or the
// mansion's parking spot waits for it.
bool ObjectivesPanelManager::escapePending() const {
    // A missing mansion, parking spot or canvas counts as nothing to escape from, which lets
    // catchUp settle the escape.
    const MansionManager* mansion = MansionManager::instance;
    const bool parkingOn = mansion && mansion->mansionPlacement && mansion->mansionPlacement->gameObject().activeInHierarchy();
    const PlayerCanvas* canvas = PlayerCanvas::instance;
    const bool chased = canvas && canvas->ChasingStars && canvas->ChasingStars->activeSelf();
    return parkingOn || chased;
}

void ObjectivesPanelManager::CheckArrow() {
    using T = ObjectivesData::ObjectiveType;
    PlayerController* boss = PlayerController::instance;
    const ObjectivesData* current = currentObjective();
    if (!boss || !current) return;
    const T type = current->objectiveType;
    const bool robbery = type == T::RobShop || type == T::FightTheBoss;
    const bool upgrade = type == T::UpgradeWeapon || type == T::UpgradeCrew || type == T::UpgradeCar;
    // An escape or an already completed objective leaves the arrow as it is.
    if (!robbery && !upgrade) return;
    // Inside the mansion a robbery starts with the van, while an upgrade is done on the spot.
    // Outside, both kinds lead to the shop of the first site in AllObjectives.
    if (boss->inMansion) {
        if (robbery && VanController::instance) boss->arrowTarget.reset(&VanController::instance->transform());
        if (upgrade) pointAtUpgrades(*boss);
        return;
    }
    // An arrow already leading to the mansion door is kept, so a check made on the way home does
    // not turn the boss toward the next shop.
    if (arrowOnMansionDoor(*boss)) return;
    AI_Manager* ai = AI_Manager::instance;
    if (!ai || ai->AllObjectives.empty() || !ai->AllObjectives.front()) return;
    const ObjectiveManager& site = *ai->AllObjectives.front();
    if (site.ShopePlacement) boss->arrowTarget.reset(&site.ShopePlacement->transform());
}

void ObjectivesPanelManager::pointAtUpgrades(PlayerController& boss) {
    if (MansionManager::instance && MansionManager::instance->upgrades) boss.arrowTarget.reset(MansionManager::instance->upgrades.get());
}

// The mansion door is the one DoorController of the level.
bool ObjectivesPanelManager::arrowOnMansionDoor(const PlayerController& boss) const {
    if (!boss.arrowTarget) return false;
    for (const DoorController* door : world().findObjectsOfType<DoorController>())
        if (&door->transform() == boss.arrowTarget.get()) return true;
    return false;
}

void ObjectivesPanelManager::CallResourcesEvent() {
    // Iterates over a copy, so a listener may add or clear listeners while it is called; such
    // changes take effect from the next raise.
    const auto listeners = onResourcesCollected;
    for (const auto& l : listeners) l(*this);
}

// currentIndex_ and loadedTypes_ are not fields here because LoadingObjective rebuilds them from
// the save and the level's list.
GETAWAY_COMPONENT(ObjectivesPanelManager,
    field("isObjectiveAvailabe", &ObjectivesPanelManager::isObjectiveAvailabe),
    field("objectiveDescriptionText", &ObjectivesPanelManager::objectiveDescriptionText),
    op("SetNewObjective", &ObjectivesPanelManager::SetNewObjective),
    op("CallResourcesEvent", &ObjectivesPanelManager::CallResourcesEvent),
    op("CheckArrow", &ObjectivesPanelManager::CheckArrow));
