/*
 * Loads the shipped boss and camera rig templates into a small scene built in memory and checks
 * their wiring and their first movement. The fixture reads the templates from the content folder,
 * places them under a level controller, keeps saves in a temporary directory and collects
 * analytics events in a list. The tests advance the world themselves in fixed steps, take one step
 * before looking at anything, and reach the boss, rig and game state through static instances.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/animation/Animator.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Figure.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/CameraHolder.hpp"
#include "game/presentation/FeedbacksController.hpp"
#include "game/presentation/LevelController.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

// The stream is not checked, so a missing file comes back as an empty string; for project.json the
// JSON parser then throws.
std::string contentFile(const std::string& name) {
    std::ifstream in(std::string(GETAWAY_SOURCE_DIR) + "/content/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped tags and layers, with the test's scene first.
std::string projectFile() {
    auto project = nlohmann::json::parse(contentFile("project.json"));
    // TestRig is the only scene handed to the content, so the project's first scene has to name
    // it.
    project["firstScene"] = "TestRig";
    return project.dump();
}

// The shipped boss and camera rig, placed by a level controller that starts the boss at (2, 0, 3).
struct ShippedRig : ::testing::Test {
    // Declared before the world so that it is destroyed after it, since the world's storage points
    // here.
    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;
    std::vector<eng::AnalyticsEvent> events;

    void SetUp() override {
        const std::string scene = state_test::stateScene(R"({"gameInputEnabled": false})", "{}", R"([
            {"name": "Level", "components": [{"type": "LevelController", "fields": {"playerPos": [2, 0, 3], "maxCrew": 3}}],
             "children": [{"template": "Boss"}, {"template": "CameraRig"}]}
        ])");
        auto content = eng::Content::fromFiles({{"project.json", projectFile()},
                                                {"scenes/TestRig.json", scene},
                                                {"templates/Boss.json", contentFile("templates/Boss.json")},
                                                {"templates/HealthBar.json", contentFile("templates/HealthBar.json")},
                                                {"templates/CameraRig.json", contentFile("templates/CameraRig.json")}});
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        world->service<eng::Storage>().setDataDir(dir.path());
        // Attached before the scene loads, so events sent during loading are collected too.
        world->service<eng::Analytics>().setSink([this](const eng::AnalyticsEvent& e) { events.push_back(e); });
        world->loadSceneNow("TestRig");
    }
    // One frame per fixed step, so n steps are n times 0.02 s of game time.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world->frame(eng::Time::kFixedStep);
    }
};

TEST_F(ShippedRig, TheBossIsWiredAndStartsInsideTheMansionWithTheRigOnHim) {
    steps(1);
    PlayerController* boss = PlayerController::instance;
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->gameObject().name(), "Boss");
    EXPECT_EQ(boss->gameObject().tag(), "Player");
    EXPECT_TRUE(boss->Rb && boss->playerInput && boss->animator && boss->characterHolder);
    EXPECT_TRUE(boss->Rb->freezeRotationX && boss->Rb->freezeRotationY && boss->Rb->freezeRotationZ);
    EXPECT_EQ(boss->capsuleCollider.get(), boss->gameObject().getComponent<eng::CapsuleCollider>());
    EXPECT_NE(boss->animator->getComponent<eng::Figure>(), nullptr) << "the animator's object is the drawn figure";
    EXPECT_TRUE(boss->inMansion);
    // (2, 0, 3) is the level controller's playerPos, so this shows that the controller placed the
    // boss. It is read after a single step, with no stick input yet.
    EXPECT_NEAR(glm::distance(boss->transform().position(), glm::vec3(2, 0, 3)), 0, 1e-4);

    CameraHolder* rig = CameraHolder::instance;
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->gameObject().name(), "CameraRig");
    EXPECT_EQ(rig->target.get(), &boss->transform());
    ASSERT_TRUE(rig->mainCamera);
    EXPECT_EQ(eng::Camera::main(*world), rig->mainCamera.get());
    EXPECT_EQ(rig->mainCamera->gameObject().parent(), &rig->gameObject());
    EXPECT_EQ(rig->playingTransformState.stepCount, 2);
    for (const auto* record : {&rig->playingTransformState, &rig->eolTransformState, &rig->winningTransformState,
                               &rig->losingTransformState}) {
        SCOPED_TRACE(record->cameraState);
        // Steps are counted from 0 up to and including stepCount, so a record needs one entry more
        // than its count: a stepCount of 2 needs 3 entries. A shorter list in any of the four
        // arrays would leave the last step without a value.
        const auto need = std::size_t(record->stepCount) + 1;
        EXPECT_GE(record->positionSteps.size(), need);
        EXPECT_GE(record->rotationSteps.size(), need);
        EXPECT_GE(record->fieldOfViewSteps.size(), need);
        EXPECT_GE(record->smoothTimes.size(), need);
    }
    EXPECT_GE(rig->playingTransformState.positionSteps.size(), 3u);
    ASSERT_NE(FeedbacksController::instance, nullptr);
    EXPECT_TRUE(FeedbacksController::instance->cameraShakeEffect && FeedbacksController::instance->postProcessEffect);
}

// Two seconds of the stick held up: the level starts, the boss walks up the z axis facing it, and the
// rig comes after him.
TEST_F(ShippedRig, TheStickHeldUpStartsTheLevelAndTheRigFollowsTheBoss) {
    steps(1);
    PlayerController* boss = PlayerController::instance;
    const glm::vec3 start = boss->transform().position();
    // Published once and not released, so the stick stays at half deflection for all the steps
    // that follow.
    world->service<eng::Input>().publish(eng::Input::kLeftStickPath, {0, 0.5f});
    steps(100);

    EXPECT_EQ(GameManager::instance->playingState, GameManager::PlayingState::Playing);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "level_started");
    EXPECT_EQ(events.back().level, 1);
    const glm::vec3 moved = boss->transform().position() - start;
    // Half deflection gives half the walking speed, and 100 steps of 0.02 s make the factor 2. The
    // speed is read from the boss himself, so tuning the template does not break the check; the
    // tolerance leaves room for the start of the walk.
    EXPECT_NEAR(moved.z, 0.5f * boss->WalkingSpeed * 2, 0.1f);
    EXPECT_NEAR(moved.x, 0, 1e-3);
    EXPECT_GT(glm::dot(boss->characterHolder->forward(), glm::vec3(0, 0, 1)), 0.99f);
    EXPECT_TRUE(boss->animator->getBool("walk"));
    EXPECT_LT(glm::distance(CameraHolder::instance->transform().position(), boss->transform().position()), 0.5f);
}

} // namespace
