// The van's arrival at a robbery site in the shipped first level: the glide onto the parking box,
// its time-out, the crew getting out and the input coming back, and a second call while it runs.
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/objectives/VanGlide.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "game/state/GameManager.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// Drops the height, because the tests set the van down 0.02 above the box and distances are meant
// along the ground.
glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

// Runs the shipped game itself and takes the first site in AI_Manager's list, with the parking box
// found by name under its car placement. The pointers are borrowed from the running game and are
// valid while `game` and its level live.
struct Arrival {
    ShippedGame game;
    ObjectiveManager* site = nullptr;
    eng::GameObject* box = nullptr;
    VanController* van = nullptr;

    Arrival() {
        // An ASSERT would have to return from the function, which gtest does not allow in a
        // constructor, so a failed start is reported here and the constructor goes on.
        EXPECT_TRUE(game.start()) << game.error();
        game.runUntil(0.5);
        site = AI_Manager::instance->AllObjectives.front();
        box = site->CarPlacement->gameObject().find("CarParking");
        van = VanController::instance;
    }
    eng::World& world() { return game.session().world(); }
    double now() { return world().time().time; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game.session().frame(1.0f / 60);
    }
    std::size_t parked() { return world().service<eng::Timeline>().count("parked at site"); }
    // Frames until the van has parked (at most `limit`); -1 if it never did.
    int framesUntilParked(int limit) {
        // The event count is checked after each frame, so the result starts at 1. The van must not
        // have parked before the call, or the first frame would be taken for the arrival.
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (parked()) return i;
        }
        return -1;
    }
};

} // namespace

TEST(SiteArrival, TheVanGlidesOntoTheBoxEvenWhereTheOldTestWouldStopIt) {
    // Box at (30, 0, 40) and van at (50, 0, 0): both squared lengths are 2500, which once ended the
    // glide at once with the van 45 away.
    struct Case { glm::vec3 boxAt; glm::vec3 vanOffset; int atMostFrames; };
    // The limits add up the phases: 6 frames for the 0.1 s wait, up to 186 for a glide of at most
    // 3 s (180 frames and a little slack), and 2 to spare. A van already on the box needs no
    // glide, so its limit is just 8. An empty `boxAt` leaves the box where the level has it.
    for (const Case& c : {Case{{}, {5, 0, 0}, 6 + 186 + 2}, Case{{}, {0, 0, 0}, 6 + 2}, Case{{30, 0, 40}, {20, 0, -40}, 6 + 186 + 2}}) {
        Arrival a;
        if (c.boxAt != glm::vec3(0)) a.box->transform().setPosition(c.boxAt);
        const glm::vec3 target = a.box->transform().position();
        a.van->transform().setPosition(target + c.vanOffset + glm::vec3(0, 0.02f, 0));
        a.frames(1);
        // The arrival must leave the navigation agent as it found it, on or off, so its state is
        // noted before the call and compared at the end.
        const bool agentBefore = a.van->navMesh && a.van->navMesh->enabled();
        a.site->OnCarParked(a.box);
        EXPECT_FALSE(GameManager::instance->gameInputEnabled);
        EXPECT_FALSE(a.site->CarPlacement->gameObject().activeSelf());
        const int took = a.framesUntilParked(400);
        ASSERT_GT(took, 0);
        EXPECT_LE(took, c.atMostFrames) << c.vanOffset.x;
        EXPECT_LT(glm::distance(flat(a.van->transform().position()), flat(target)), VanGlide::kArrivalDistance + 1e-3f);
        // The input and the crew's getting out are checked two frames after the parking event, not
        // in the same frame.
        a.frames(2);
        EXPECT_TRUE(GameManager::instance->gameInputEnabled);
        EXPECT_TRUE(PlayerController::instance->onFoot);
        EXPECT_EQ(a.van->navMesh && a.van->navMesh->enabled(), agentBefore);
    }
}

// The box moves 0.5 per frame, 30 units a second, so the van does not catch up and the time limit
// has to end the glide. The van is then put on the box's current position and takes the rotation
// of the box's parent.
TEST(SiteArrival, ABoxThatKeepsMovingEndsTheGlideWhenItsTimeIsUpWithTheVanOnIt) {
    Arrival a;
    a.van->transform().setPosition(a.box->transform().position() + glm::vec3(6, 0.02f, 0));
    a.site->OnCarParked(a.box);
    int took = -1;
    for (int i = 1; i <= 400 && took < 0; ++i) {
        // Moved before the frame runs, so the final placement is measured against the position the
        // glide saw last.
        a.box->transform().setPosition(a.box->transform().position() + glm::vec3(0.5f, 0, 0));
        a.frames(1);
        if (a.parked()) took = i;
    }
    // 0.1 s before the glide starts, then 3 s of it.
    EXPECT_GE(took, 6 + 179);
    EXPECT_LE(took, 6 + 186);
    EXPECT_LT(glm::distance(flat(a.van->transform().position()), flat(a.box->transform().position())), 0.1f);
    EXPECT_EQ(a.van->transform().rotation(), a.box->transform().parent()->rotation());
}

TEST(SiteArrival, ASecondParkingCallDuringTheGlideIsIgnored) {
    Arrival a;
    a.van->transform().setPosition(a.box->transform().position() + glm::vec3(4, 0.02f, 0));
    a.site->OnCarParked(a.box);
    // Half a second, so the 0.1 s wait is over when the second call comes.
    a.frames(30);
    a.site->OnCarParked(a.box);
    // Five seconds, more than the 3.1 s a second arrival could take, so one that had been started
    // would show up as a second parking event.
    a.frames(300);
    EXPECT_EQ(a.parked(), 1u);
    EXPECT_TRUE(GameManager::instance->gameInputEnabled);
}

// OnCarParked is not called here: the van is set down 2.5 in front of the box, and the level's own
// trigger has to start the arrival. The arrow is switched on first, so finding it off afterwards
// shows that the arrival did it.
TEST(SiteArrival, DrivingIntoTheParkingSpotSwitchesTheRouteLineOffAndParks) {
    Arrival a;
    const glm::vec3 target = a.box->transform().position();
    a.van->showArrow = true;
    a.van->transform().setPosition(target + a.box->transform().parent()->forward() * 2.5f + glm::vec3(0, 0.02f, 0));
    ASSERT_GT(a.framesUntilParked(300), 0);
    EXPECT_FALSE(a.van->showArrow);
    EXPECT_LT(glm::distance(flat(a.van->transform().position()), flat(target)), 0.1f);
}
