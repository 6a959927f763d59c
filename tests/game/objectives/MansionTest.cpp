// The van's return home in the shipped first level: the mansion's parking spot, the glide and its
// arrival test, a second parking call while it runs, the crew getting out and walking to its places
// and healing, the van's reset putting the crew at its places, the escape objective, the next site's
// parking spot; the boss healing as he walks in; and the level's three upgrade stations with their
// prices.
#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/WeaponController.hpp"
#include "game/objectives/MansionManager.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/objectives/UpgradePrefab.hpp"
#include "game/objectives/VanGlide.hpp"
#include "game/objectives/UpgradesManager.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/DoorController.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "game/presentation/LevelController.hpp"
#include "game/state/GameManager.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

struct Home {
    ShippedGame game;
    MansionManager* home = nullptr;
    eng::GameObject* box = nullptr;
    VanController* van = nullptr;

    Home() {
        EXPECT_TRUE(game.start()) << game.error();
        game.runUntil(0.5);
        home = MansionManager::instance;
        box = home->mansionPlacement->gameObject().find("MansionParking");
        van = VanController::instance;
    }
    eng::World& world() { return game.session().world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game.session().frame(1.0f / 60);
    }
    std::size_t count(const char* event) { return world().service<eng::Timeline>().count(event); }
    void putVanBy(const glm::vec3& offset) {
        van->transform().setPosition(box->transform().position() + offset + glm::vec3(0, 0.02f, 0));
        frames(1);
    }
    // Frames until the van has parked at home (at most `limit`); -1 if it never did.
    int framesUntilParked(int limit) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (count("parked home")) return i;
        }
        return -1;
    }
    std::vector<GM_Controller*> crew() {
        std::vector<GM_Controller*> out;
        for (GM_Controller* m : CrewManager::instance->playerGang->groupMemebers) out.push_back(m);
        return out;
    }
};

} // namespace

TEST(Mansion, TheParkingSpotShowsWhenTheVanIsSentHome) {
    Home h;
    EXPECT_FALSE(h.home->mansionPlacement->gameObject().activeSelf());
    h.home->BakcToMansion();
    EXPECT_TRUE(h.home->mansionPlacement->gameObject().activeSelf());
}

// The old arrival test compared the two positions' distances from the world origin: a van 45 away
// with the same distance from the origin as the box stopped at once.
TEST(Mansion, TheVanGlidesOntoTheBoxAndEveryoneGetsOut) {
    struct Case { glm::vec3 boxAt; glm::vec3 vanOffset; int atMostFrames; };
    for (const Case& c : {Case{{}, {5, 0, 0}, 6 + 186 + 2}, Case{{30, 0, 40}, {20, 0, -40}, 6 + 186 + 2}}) {
        Home h;
        h.home->BakcToMansion();
        if (c.boxAt != glm::vec3(0)) h.box->transform().setPosition(c.boxAt);
        h.putVanBy(c.vanOffset);
        h.home->OnCarParked(h.box);
        EXPECT_FALSE(GameManager::instance->gameInputEnabled);
        EXPECT_FALSE(h.home->mansionPlacement->gameObject().activeSelf()) << "the spot goes off at once";
        EXPECT_TRUE(PlayerController::instance->cantFight);
        const int took = h.framesUntilParked(400);
        ASSERT_GT(took, 0);
        EXPECT_LE(took, c.atMostFrames);
        EXPECT_LT(glm::distance(flat(h.van->transform().position()), flat(h.box->transform().position())),
                  VanGlide::kArrivalDistance + 1e-3f);
        h.frames(2);
        EXPECT_TRUE(GameManager::instance->gameInputEnabled);
        EXPECT_TRUE(PlayerController::instance->onFoot);
        EXPECT_EQ(h.count("crew out"), 1u);
    }
}

// The crew climbs out through the van's body and walks off to its places: the parked van is not
// shoved along (it once slid 3 m into the boss's way to the door).
TEST(Mansion, TheCrewGettingOutDoesNotShoveTheVan) {
    Home h;
    while (h.crew().size() < 4) CrewManager::instance->CreateNewCrew();
    h.putVanBy({0, 0, 0});
    for (GM_Controller* m : h.crew()) m->transform().setPosition(h.van->transform().position());   // riding in it
    h.home->OnCarParked(h.box);
    ASSERT_GT(h.framesUntilParked(400), 0);
    const glm::vec3 parked = h.van->transform().position();
    h.frames(60 * 3);
    EXPECT_LT(glm::distance(flat(h.van->transform().position()), flat(parked)), 0.05f);
}

// The crew's places are in the house, farther from the parking spot than a member steps out of the
// van and behind its front wall: every member walks on, round by the door, to his own place and
// stands there.
TEST(Mansion, TheCrewWalksOnFromTheVanToItsPlacesInTheHouse) {
    Home h;
    while (h.crew().size() < 6) CrewManager::instance->CreateNewCrew();
    h.frames(2);   // the new members start
    h.putVanBy({0, 0, 0});
    for (GM_Controller* m : h.crew()) {
        m->transform().setPosition(h.van->transform().position());
        ASSERT_TRUE(m->AIcontroller->GoToVan(*h.van)) << "aboard";
    }
    h.home->OnCarParked(h.box);
    ASSERT_GT(h.framesUntilParked(400), 0);
    h.frames(60 * 12);
    const std::vector<GM_Controller*> crew = h.crew();
    for (std::size_t i = 0; i < crew.size(); ++i) {
        const glm::vec2 place = flat(h.home->GangPos[i]->position());
        ASSERT_GT(glm::distance(place, flat(h.box->transform().position())), 5.0f) << "beyond the step out of the van";
        EXPECT_LT(glm::distance(flat(crew[i]->transform().position()), place), 1.0f) << "member " << i;
        EXPECT_EQ(crew[i]->AIcontroller->aIState, GM_AI::AIState::idle);
    }
    EXPECT_EQ(h.count("crew at place"), crew.size());
    EXPECT_FALSE(h.world().log().contains("Did not reached"));
}

// Resetting the van (the boss came home on foot, the van far away) brings it back to where the level
// put it and stands the crew at its places in the house: idle, still, not running, whatever each
// member was doing and wherever he was.
TEST(Mansion, ResettingTheVanPutsTheCrewAtItsPlaces) {
    using AI = GM_AI::AIState;
    Home h;
    while (h.crew().size() < 4) CrewManager::instance->CreateNewCrew();
    h.frames(2);   // the new members start
    const glm::vec3 away = h.box->transform().position() + glm::vec3(0, 0, 20);
    h.van->transform().setPosition(away);
    const std::vector<GM_Controller*> crew = h.crew();
    const AI doing[] = {AI::fighting, AI::followingBoss, AI::chasing, AI::awaitingOrders};
    for (std::size_t i = 0; i < crew.size(); ++i) {
        GM_AI& ai = *crew[i]->AIcontroller;
        crew[i]->transform().setPosition(away + glm::vec3(float(i) * 2, 0, 0));
        ai.aIState = doing[i];
        ai.navMeshAgent->setDestination(away + glm::vec3(0, 0, 30));
        ai.animator->setBool("run", true);
    }
    h.frames(1);
    h.van->ResetCar();
    EXPECT_LT(glm::distance(flat(h.van->transform().position()), flat(h.van->mansionPos)), 0.05f);
    auto atPlaces = [&](const char* when) {
        for (std::size_t i = 0; i < crew.size(); ++i)
            EXPECT_LT(glm::distance(flat(crew[i]->transform().position()), flat(h.home->GangPos[i]->position())), 0.1f)
                << "member " << i << ", " << when;
    };
    atPlaces("at once");
    for (GM_Controller* m : crew) {
        EXPECT_EQ(m->AIcontroller->aIState, AI::idle);
        EXPECT_FALSE(m->AIcontroller->animator->getBool("run"));
    }
    h.frames(30);
    atPlaces("half a second later");
}

// Parking during a chase: the stars go and the police car turns for its station at once; with the
// crew out the van's rear guns are in.
TEST(Mansion, ParkingDuringAChaseEndsItAndTheRearGunsGoIn) {
    Home h;
    PoliceController& police = *PoliceController::instance;
    police.SetTarget();
    BackWeaponController::instance->RunWeapons();
    ASSERT_TRUE(PlayerCanvas::instance && PlayerCanvas::instance->ChasingStars);
    PlayerCanvas::instance->ChasingStars->setActive(true);
    ASSERT_TRUE(BackWeaponController::instance->weaponsOut());
    h.putVanBy({3, 0, 0});
    h.home->OnCarParked(h.box);
    EXPECT_FALSE(police.chasing);
    EXPECT_TRUE(police.backToBase);
    EXPECT_EQ(police._target.get(), police.policeStation.get());
    EXPECT_FALSE(PlayerCanvas::instance->ChasingStars->activeSelf());
    EXPECT_EQ(h.count("police back to base"), 1u);
    ASSERT_GT(h.framesUntilParked(400), 0);
    h.frames(2);
    EXPECT_FALSE(BackWeaponController::instance->weaponsOut());
}

TEST(Mansion, ASecondParkingCallDuringTheGlideIsIgnored) {
    Home h;
    h.home->BakcToMansion();
    h.putVanBy({4, 0, 0});
    h.home->OnCarParked(h.box);
    h.frames(30);
    h.home->OnCarParked(h.box);
    h.frames(300);
    EXPECT_EQ(h.count("parked home"), 1u);
    EXPECT_EQ(h.count("crew out"), 1u);
    EXPECT_TRUE(GameManager::instance->gameInputEnabled);
    EXPECT_FALSE(h.home->arriving());
}

// Parking with three hurt members and one unhurt heals the three and leaves the fourth alone.
TEST(Mansion, ParkingHealsTheHurtCrewAndLeavesTheUnhurtAlone) {
    Home h;
    while (h.crew().size() < 4) CrewManager::instance->CreateNewCrew();
    h.frames(2);   // the new members start
    std::vector<GM_Controller*> crew = h.crew();
    for (int i = 0; i < 3; ++i) crew[std::size_t(i)]->health = crew[std::size_t(i)]->maxHealth() * 0.5f;
    h.putVanBy({0, 0, 0});
    h.home->OnCarParked(h.box);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(crew[std::size_t(i)]->isRunning(crew[std::size_t(i)]->healMe)) << i;
    EXPECT_FALSE(crew[3]->isRunning(crew[3]->healMe));
    const auto& healed = h.world().service<eng::Timeline>().entries();
    ASSERT_EQ(h.count("crew healed"), 1u);
    for (const auto& e : healed)
        if (e.event == "crew healed") {
            EXPECT_EQ(e.fields["members"], 3);
        }
    h.frames(60 * 12);
    for (GM_Controller* m : crew) EXPECT_TRUE(m->isHealthFull());
}

// With the escape objective current, parking completes it and pays its reward; with another one the
// chain stays where it is. The boss's arrow turns to the door and the next site's spot goes on.
TEST(Mansion, ParkingCompletesTheEscapeObjectiveAndShowsTheNextSitesSpot) {
    for (bool escapeCurrent : {false, true}) {
        SCOPED_TRACE(escapeCurrent);
        Home h;
        h.game.runUntil(1);
        ObjectivesPanelManager& chain = *ObjectivesPanelManager::instance;
        if (escapeCurrent) {
            chain.CheckObjectve(ObjectivesData::ObjectiveType::RobShop);
            h.game.runUntil(3.5);
        }
        ASSERT_NE(chain.currentObjective(), nullptr);
        ASSERT_EQ(chain.currentObjective()->objectiveType == ObjectivesData::ObjectiveType::EscapePolice, escapeCurrent);
        Placement* nextSpot = AI_Manager::instance->AllObjectives.front()->CarPlacement.get();
        nextSpot->gameObject().setActive(false);
        const float money = GameManager::instance->currency;
        const std::size_t completed = h.count("objective completed");
        h.putVanBy({0, 0, 0});
        h.home->OnCarParked(h.box);
        EXPECT_EQ(h.count("objective completed") - completed, escapeCurrent ? 1u : 0u);
        EXPECT_FLOAT_EQ(GameManager::instance->currency, money + (escapeCurrent ? 100.0f : 0.0f));
        EXPECT_EQ(PlayerController::instance->arrowTarget.get(), &h.home->doorController->transform());
        EXPECT_TRUE(nextSpot->gameObject().activeSelf());
    }
}

TEST(Mansion, ParkingWithNoSiteLeftShowsNoSpotAndRunsTheRest) {
    Home h;
    std::vector<Placement*> spots;
    for (auto& site : AI_Manager::instance->AllObjectives) {
        spots.push_back(site->CarPlacement.get());
        site->CarPlacement->gameObject().setActive(false);
    }
    AI_Manager::instance->AllObjectives.clear();
    h.putVanBy({2, 0, 0});
    h.home->OnCarParked(h.box);
    ASSERT_GT(h.framesUntilParked(400), 0);
    h.frames(2);
    for (Placement* p : spots) EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_TRUE(PlayerController::instance->onFoot);
}

// The mansion's trigger volume heals the boss on entry if he is hurt, and only then.
TEST(Mansion, TheBossWalkingInHurtStartsHealingAndAtFullHealthNone) {
    for (bool hurt : {false, true}) {
        SCOPED_TRACE(hurt);
        Home h;
        PlayerController& boss = *PlayerController::instance;
        GM_Controller& unit = *boss.controller;
        eng::Transform& t = boss.transform();
        const glm::vec3 inside = t.position();
        t.setPosition(inside + glm::vec3(0, 0, 30));
        h.frames(3);
        if (hurt) unit.health = unit.maxHealth() * 0.5f;
        t.setPosition(inside);
        h.frames(3);
        EXPECT_EQ(unit.isRunning(unit.healMe), hurt);
    }
}

// Level data: the three stations show prices from the level's rows; the first robbery's cash and its
// objective's reward pay for the cheapest first level of each kind.
TEST(Mansion, TheFirstLevelsStationsSellAFirstUpgradeAfterTheFirstRobbery) {
    Home h;
    UpgradesManager& shop = *UpgradesManager::Instance;
    ASSERT_FALSE(shop.crews.empty());
    ASSERT_FALSE(shop.Weapon.empty());
    ASSERT_FALSE(shop.van.empty());
    EXPECT_GE(int(shop.crews.size()), LevelController::instance->maxCrew - 1);
    const ObjectiveManager& first = *AI_Manager::instance->AllObjectives.front();
    const float afterRobbery = float(first.cashAmount) + LevelController::instance->objectivesDatas.front().reward;
    EXPECT_LE(float(shop.Weapon.front().Price), afterRobbery) << "the chain asks for a gun next";
    EXPECT_LE(float(shop.van.front().Price), afterRobbery);
    EXPECT_LE(float(shop.crews.front().Price), afterRobbery);

    GameManager::instance->currency = afterRobbery;
    shop.CheckAvalibailty();
    for (UpgradePrefab* s : {shop.CrewUpgrade.get(), shop.WeaponUpgrade.get(), shop.VanUpgrade.get()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->button->interactable) << s->gameObject().name();
        EXPECT_FALSE(s->price->text.empty());
        EXPECT_FALSE(s->maxPanel->activeSelf());
    }
}

// The buttons of the shipped stations buy: the gun's damage reaches the boss's weapon and the van's
// full and current health both take the row's health.
TEST(Mansion, TheStationButtonsBuyAndTheBossAndTheVanTakeTheNewValues) {
    Home h;
    UpgradesManager& shop = *UpgradesManager::Instance;
    GameManager::instance->currency = 5000;
    h.van->health = 10;
    shop.WeaponUpgrade->button->onClick.invoke();
    shop.VanUpgrade->button->onClick.invoke();
    shop.CrewUpgrade->button->onClick.invoke();
    EXPECT_FLOAT_EQ(PlayerController::instance->controller->weaponController->weaponDamage, shop.Weapon.front().Damage);
    EXPECT_FLOAT_EQ(h.van->health, shop.van.front().Health);
    EXPECT_FLOAT_EQ(h.van->_health, shop.van.front().Health);
    EXPECT_EQ(h.crew().size(), 2u);
    EXPECT_FLOAT_EQ(GameManager::instance->currency,
                    5000.0f - float(shop.Weapon.front().Price + shop.van.front().Price + shop.crews.front().Price));
}
