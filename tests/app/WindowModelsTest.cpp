#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "app/window/FigureModel.hpp"
#include "app/window/ParticleModel.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

// The lowest and highest points of a figure's parts, from the corners of each part's box.
std::pair<float, float> heightRange(const std::vector<FigurePart>& parts) {
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const auto& p : parts) {
        const float h = p.shape == eng::MeshShape::Capsule ? 1.0f : 0.5f;
        for (int i = 0; i < 8; ++i) {
            const glm::vec4 c(i & 1 ? 0.5f : -0.5f, i & 2 ? h : -h, i & 4 ? 0.5f : -0.5f, 1);
            const float y = (p.local * c).y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    return {lo, hi};
}

TEST(WindowFigure, StandsOnItsFeetAtItsHeightAndLiesDownWhenDead) {
    eng::Figure f;
    f.height = 2;
    const auto [lo, hi] = heightRange(buildFigure(f, {}, 0));
    EXPECT_NEAR(lo, 0, 0.1);
    EXPECT_NEAR(hi, 2, 0.2);

    for (int deathId = 0; deathId < 3; ++deathId) {
        PoseInputs dead;
        dead.dead = true;
        dead.deathId = deathId;
        dead.deathTime = 2;
        EXPECT_LT(heightRange(buildFigure(f, dead, 0)).second, 0.7f) << "death " << deathId;
    }
}

TEST(WindowFigure, OnlyAMovingFigureChangesWithTime) {
    eng::Figure f;
    auto legsAt = [&](const PoseInputs& pose, float t) { return buildFigure(f, pose, t)[0].local; };
    EXPECT_EQ(legsAt({}, 0), legsAt({}, 0.3f));
    PoseInputs walking;
    walking.walk = true;
    EXPECT_NE(legsAt(walking, 0), legsAt(walking, 0.15f));
    PoseInputs aiming;
    aiming.aggressive = true;
    EXPECT_NE(buildFigure(f, aiming, 0)[5].local, buildFigure(f, {}, 0)[5].local) << "the gun arm comes up";
}

const char* kScene = R"({"objects": [
  {"name": "Fire", "components": [{"type": "ParticleEffect", "fields": {"kind": "Fire", "loop": true}}]},
  {"name": "Cash", "components": [{"type": "ParticleEffect", "fields": {"kind": "CashBurst"}}]}
]})";

struct WindowParticles : ::testing::Test {
    void SetUp() override {
        content = eng::Content::fromFiles({{"scenes/Test.json", kScene}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        w->loadSceneNow("Test");
    }
    std::vector<ParticleSprite> sprites(const char* name) {
        std::vector<ParticleSprite> out;
        collectParticles(*w->findObject(name)->getComponent<eng::ParticleEffect>(), glm::mat4(1), out);
        return out;
    }
    std::shared_ptr<const eng::Content> content;
    std::unique_ptr<eng::World> w;
};

TEST_F(WindowParticles, FireKeepsABoundedCrowdAndTheSameStateDrawsTheSameParticles) {
    for (int i = 0; i < 120; ++i) w->frame(1.0f / 60);
    const auto a = sprites("Fire"), b = sprites("Fire");
    ASSERT_FALSE(a.empty());
    // 45 a second living 0.9 s: about 40 at a time, however long it burns.
    EXPECT_LE(a.size(), 42u);
    EXPECT_GE(a.size(), 38u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
    for (const auto& p : a) EXPECT_GE(p.position.y, -0.01f) << "fire rises";
}

TEST_F(WindowParticles, BurstIsGoneOnceItsParticlesHaveLivedAndReplaysDifferently) {
    auto* cash = w->findObject("Cash")->getComponent<eng::ParticleEffect>();
    w->frame(0.05f);
    const auto first = sprites("Cash");
    EXPECT_FALSE(first.empty());
    for (int i = 0; i < 40; ++i) w->frame(0.05f);
    EXPECT_TRUE(sprites("Cash").empty());
    cash->play();
    w->frame(0.05f);
    const auto again = sprites("Cash");
    ASSERT_FALSE(again.empty());
    EXPECT_NE(again[0].position, first[0].position) << "each play scatters its own way";
}

} // namespace
