/*
 * Checks the lists of figure parts and particle sprites that the renderer draws from. The simplest
 * figure tests fill in the pose by hand; the others load a small scene from JSON text and run
 * frames, so that the animator or the effect moves on by itself. For a figure, readPose then turns
 * its state into pose inputs and buildFigure turns those into parts; for an effect,
 * collectParticles appends its sprites. What a test sees depends on how many frames it ran first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "app/window/FigureModel.hpp"
#include "app/window/ParticleModel.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

// The lowest and highest points of a figure's parts, from the corners of each part's box.
std::pair<float, float> heightRange(const std::vector<FigurePart>& parts) {
    // The limits start inverted so that the first corner sets both; an empty list would come back
    // inverted.
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const auto& p : parts) {
        // A capsule's mesh reaches 1 up and down from its middle, the other shapes 0.5.
        const float h = p.shape == eng::MeshShape::Capsule ? 1.0f : 0.5f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the sides: i = 5 gives x 0.5, y -h, z 0.5. The 1 in w
            // lets the part's translation count.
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

    // For each of the three deaths even the highest corner must lie below 0.7, about a third of
    // the standing height.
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
    // Looks at part 0 alone, so the test relies on the order in which buildFigure lists the parts;
    // the aiming check below relies on part 5 in the same way.
    auto legsAt = [&](const PoseInputs& pose, float t) { return buildFigure(f, pose, t)[0].local; };
    EXPECT_EQ(legsAt({}, 0), legsAt({}, 0.3f));
    PoseInputs walking;
    walking.walk = true;
    EXPECT_NE(legsAt(walking, 0), legsAt(walking, 0.15f));
    PoseInputs aiming;
    aiming.aim = 1;
    EXPECT_NE(buildFigure(f, aiming, 0)[5].local, buildFigure(f, {}, 0)[5].local) << "the gun arm comes up";
}

// A character posed by its animator, as the renderer reads it `seconds` after the parameters are set.
struct PosedFigure {
    // Runs one frame before the parameters are set, then frames of 1/60 s until the given seconds
    // are over: 0.2 is about twelve of them.
    explicit PosedFigure(const std::function<void(eng::Animator&)>& set, float seconds = 0.05f) {
        content = eng::Content::fromFiles({{"scenes/Test.json", R"({"objects": [
          {"name": "Model", "components": [{"type": "Animator"}, {"type": "Figure"}]}]})"}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        w->loadSceneNow("Test");
        w->frame(1.0f / 60);
        set(*w->findObject("Model")->getComponent<eng::Animator>());
        for (float t = 0; t < seconds; t += 1.0f / 60) w->frame(1.0f / 60);
    }
    // The figure's parts at a moment of the walk cycle and the shots (6 a second: a kick at 1/24 s).
    std::vector<FigurePart> parts(float time = 1.0f / 24) const {
        // The pose is read at the world's own time, but the parts are built for the moment asked
        // for, so one can look at different points of a shot without running more frames.
        const auto& figure = *w->findObject("Model")->getComponent<eng::Figure>();
        return buildFigure(figure, readPose(figure, w->time().time), time);
    }
    // Declared before the world, so it is destroyed after it.
    std::shared_ptr<const eng::Content> content;
    std::unique_ptr<eng::World> w;
};

// Compares part by part in list order, allowing 1e-3 on each matrix element. A differing number of
// parts is a different pose, as when a muzzle flash is added.
bool samePose(const std::vector<FigurePart>& a, const std::vector<FigurePart>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (std::abs(a[i].local[c][r] - b[i].local[c][r]) > 1e-3f) return false;
    return true;
}

// Every parameter the viewer's buttons set shows: each pose differs from the one it is compared with.
TEST(WindowFigure, EachAnimationParameterChangesThePose) {
    using Set = std::function<void(eng::Animator&)>;
    const Set none = [](eng::Animator&) {};
    const Set aim = [](eng::Animator& a) { a.setLayerWeight(1, 1); };
    const Set hurt = [](eng::Animator& a) { a.setLayerWeight(2, 1); };
    // The pose in "against" holds whatever the parameter needs in order to show. "aim up", for
    // one, is compared with plain aiming, so that the layer's weight alone cannot make the
    // difference.
    struct Case {
        const char* name;
        Set set, against;
    };
    const Case cases[] = {
        {"walk", [](eng::Animator& a) { a.setBool("walk", true); }, none},
        {"run", [](eng::Animator& a) { a.setBool("run", true); }, [](eng::Animator& a) { a.setBool("walk", true); }},
        {"sprint", [](eng::Animator& a) { a.setBool("sprint", true); }, [](eng::Animator& a) { a.setBool("run", true); }},
        {"aim weight", aim, none},
        {"aim up", [](eng::Animator& a) { a.setLayerWeight(1, 1); a.setFloat("aim_vertical", 0.8f); }, aim},
        {"aim right", [](eng::Animator& a) { a.setLayerWeight(1, 1); a.setFloat("aim_horizontal", 0.8f); }, aim},
        {"aggressive", [](eng::Animator& a) { a.setBool("aggressive", true); }, none},
        {"fire", [](eng::Animator& a) { a.setLayerWeight(3, 1); }, none},
        {"damage layer", hurt, none},
        {"hit from the left", [](eng::Animator& a) { a.setLayerWeight(2, 1); a.setFloat("hit_angle", -1); },
         [](eng::Animator& a) { a.setLayerWeight(2, 1); a.setFloat("hit_angle", 1); }},
        {"damage trigger", [](eng::Animator& a) { a.setTrigger("damage"); }, none},
        {"death", [](eng::Animator& a) { a.setTrigger("death"); }, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both figures run for 0.2 s and are built for the same moment, which leaves the
        // parameters as the only difference. That is also early enough to catch the flinch of the
        // damage trigger.
        EXPECT_FALSE(samePose(PosedFigure(c.set, 0.2f).parts(), PosedFigure(c.against, 0.2f).parts()));
    }
}

TEST(WindowFigure, ShotsFlashAtTheMuzzleAndAHitTriggerIsOneFlinch) {
    const auto firing = [](eng::Animator& a) { a.setLayerWeight(3, 1); };
    const std::size_t standing = PosedFigure([](eng::Animator&) {}).parts().size();
    // Six shots a second make a cycle of 1/6 s: 1/24 s is a quarter of the way through it, 0.125 s
    // three quarters. The flash counts as one extra part.
    EXPECT_EQ(PosedFigure(firing).parts(1.0f / 24).size(), standing + 1) << "the flash at the top of a kick";
    EXPECT_EQ(PosedFigure(firing).parts(0.125f).size(), standing) << "none between shots";

    const auto hit = [](eng::Animator& a) { a.setTrigger("damage"); };
    const PosedFigure flinching(hit, 0.2f);
    EXPECT_FALSE(flinching.w->findObject("Model")->getComponent<eng::Animator>()->isTriggerSet("damage")) << "consumed";
    // The two worlds have run for different times, 0.6 s and 0.05 s, so this also needs the
    // standing pose not to drift with the world's clock.
    EXPECT_TRUE(samePose(PosedFigure(hit, 0.6f).parts(), PosedFigure([](eng::Animator&) {}).parts())) << "over by 0.45 s";
}

// Only the fire is set to loop; the other two are bursts that the tests follow from the start of
// the scene.
const char* kScene = R"({"objects": [
  {"name": "Fire", "components": [{"type": "ParticleEffect", "fields": {"kind": "Fire", "loop": true}}]},
  {"name": "Cash", "components": [{"type": "ParticleEffect", "fields": {"kind": "CashBurst"}}]},
  {"name": "Confetti", "components": [{"type": "ParticleEffect", "fields": {"kind": "Confetti", "size": 1.6}}]}
]})";

// Loads the scene but runs no frame, so each test counts its time from its own first frame.
struct WindowParticles : ::testing::Test {
    void SetUp() override {
        content = eng::Content::fromFiles({{"scenes/Test.json", kScene}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        w->loadSceneNow("Test");
    }
    std::vector<ParticleSprite> sprites(const char* name, const glm::mat4& placement = glm::mat4(1)) {
        std::vector<ParticleSprite> out;
        collectParticles(*w->findObject(name)->getComponent<eng::ParticleEffect>(), placement, out);
        return out;
    }
    std::shared_ptr<const eng::Content> content;
    std::unique_ptr<eng::World> w;
};

TEST_F(WindowParticles, FireKeepsABoundedCrowdAndTheSameStateDrawsTheSameParticles) {
    // Two seconds, more than twice a particle's 0.9 s, so that the crowd has reached its full
    // size: 45 * 0.9 = 40.5.
    for (int i = 0; i < 120; ++i) w->frame(1.0f / 60);
    const auto a = sprites("Fire"), b = sprites("Fire");
    ASSERT_FALSE(a.empty());
    // 45 a second living 0.9 s: about 40 at a time, however long it burns.
    EXPECT_LE(a.size(), 42u);
    EXPECT_GE(a.size(), 38u);
    ASSERT_EQ(a.size(), b.size());
    // Exact equality is meant: collecting sprites must neither move particles nor draw new random
    // numbers.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
    for (const auto& p : a) EXPECT_GE(p.position.y, -0.01f) << "fire rises";
}

TEST_F(WindowParticles, BurstIsGoneOnceItsParticlesHaveLivedAndReplaysDifferently) {
    auto* cash = w->findObject("Cash")->getComponent<eng::ParticleEffect>();
    w->frame(0.05f);
    const auto first = sprites("Cash");
    EXPECT_FALSE(first.empty());
    // Another 2 s, by which time the whole burst must have died out.
    for (int i = 0; i < 40; ++i) w->frame(0.05f);
    EXPECT_TRUE(sprites("Cash").empty());
    cash->play();
    w->frame(0.05f);
    const auto again = sprites("Cash");
    ASSERT_FALSE(again.empty());
    // Both samples are taken 0.05 s into their play, so the difference comes from the scatter and
    // not from age.
    EXPECT_NE(again[0].position, first[0].position) << "each play scatters its own way";
}

// Confetti 1.5 above the ground, seen from a camera 8 up: the throw opens a wide cloud that stays
// under the camera, the paper then flutters down slowly for seconds and ends lying on the ground.
TEST_F(WindowParticles, ConfettiOpensAWideCloudThatFluttersDownToTheGround) {
    // Lifts the throw to 1.5, so the sprite heights below are measured from the ground at 0.
    const glm::mat4 placement = glm::translate(glm::mat4(1), glm::vec3(0, 1.5f, 0));
    // Runs on to the given scene time, so calls must come in rising order. The 1e-4 keeps rounding
    // in the summed frame times from adding one frame too many.
    auto at = [&](float seconds) {
        while (w->time().sceneTime < seconds - 1e-4) w->frame(0.05f);
        return sprites("Confetti", placement);
    };
    const auto opened = at(0.8f);
    ASSERT_GE(opened.size(), 100u);
    // The outermost pieces decide: the highest one, and the one farthest sideways from the line
    // straight up through the throw.
    float top = 0, wide = 0;
    for (const auto& p : opened) {
        top = std::max(top, p.position.y);
        wide = std::max(wide, std::hypot(p.position.x, p.position.z));
    }
    EXPECT_LT(top, 8.0f) << "under the camera";
    EXPECT_GT(top, 4.0f);
    EXPECT_GT(wide, 3.5f) << "a cloud, not a column";

    // The two are initialised from left to right, so the sample at 2.5 s is taken before the world
    // moves on to 2.6 s. Equal sizes let index i stand for the same piece in both.
    const auto falling = at(2.5f), later = at(2.6f);
    ASSERT_EQ(falling.size(), later.size());
    int aloft = 0;
    for (std::size_t i = 0; i < falling.size(); ++i) {
        // Pieces this low have landed or are about to, and would say nothing about the speed of
        // the fall.
        if (falling[i].position.y < 0.5f) continue;
        ++aloft;
        // 0.3 over the 0.1 s between the samples allows a fall of at most 3 units a second.
        EXPECT_LT(falling[i].position.y - later[i].position.y, 0.3f) << "paper drifts, it does not drop";
    }
    EXPECT_GT(aloft, int(falling.size()) / 2) << "most still in the air";

    const auto settled = at(4.6f);   // the pieces still alive are 4.2 s old or more
    // Without any pieces left the loop below would pass without checking anything.
    ASSERT_FALSE(settled.empty());
    for (const auto& p : settled) EXPECT_NEAR(p.position.y, 0.03f, 1e-3f) << "lies on the ground";
}

} // namespace
