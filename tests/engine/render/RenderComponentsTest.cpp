/*
 * Loads one scene from JSON and checks the render components through their public state, without
 * drawing anything. Each test gets a fresh world from the fixture, finds its objects by name and
 * steps time in frames of 0.05 s by default. Effects, flashes, figures and doors are checked at
 * chosen moments of their run; the figure and the door are driven by triggers set on an Animator
 * above them. The camera tests cover which camera is the main one and the mapping between world
 * and screen.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Figure.hpp"
#include "engine/render/FullScreenFlash.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/SlidingDoor.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

// The untagged camera comes first, so choosing the main camera by order alone would pick the wrong
// one. Smoke starts inactive, and the figure and the door sit on children of the objects that hold
// their animators.
const char* kScene = R"({"objects": [
  {"name": "Spare Camera", "transform": {"position": [0, 50, 0]}, "components": [{"type": "Camera"}]},
  {"name": "Eye", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
   "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 200}}]},
  {"name": "Settings", "components": [{"type": "RenderSettings", "fields": {"fog": false, "fogColor": "#336699", "fogEnd": 90}}]},
  {"name": "Tank", "transform": {"position": [3, 0, 0], "scale": [2, 2, 2]}, "components": [
    {"type": "MeshRenderer", "fields": {"shape": "Cylinder", "color": [1, 0, 0], "texture": "stripes", "size": [1, 2, 1], "offset": [0, 1, 0], "blobShadow": true}},
    {"type": "LineRenderer", "fields": {"points": [[0, 0, 0], [1, 0, 0]], "width": 0.2, "useWorldSpace": false}}]},
  {"name": "Guard", "components": [{"type": "Figure", "fields": {"height": 2, "holdsGun": false}}]},
  {"name": "Sparks", "components": [{"type": "ParticleEffect", "fields": {"kind": "CashBurst", "duration": 0.5}}]},
  {"name": "Smoke", "active": false, "components": [{"type": "ParticleEffect", "fields": {"kind": "Fire", "loop": true}}]},
  {"name": "Hit", "components": [{"type": "FullScreenFlash", "fields": {"color": [1, 0, 0, 0.8], "duration": 0.4}}]},
  {"name": "Rival", "components": [{"type": "Animator"}], "children": [{"name": "Model", "components": [{"type": "Figure"}]}]},
  {"name": "Van", "components": [{"type": "Animator"}], "children": [
    {"name": "Door", "transform": {"position": [1, 1, 0]}, "components": [{"type": "SlidingDoor", "fields": {"openOffset": [0, 0, -2], "seconds": 0.5}}]}]}
]})";

struct Render : ::testing::Test {
    void SetUp() override {
        content = eng::Content::fromFiles({{"project.json", R"({"tags": ["MainCamera"]})"}, {"scenes/Test.json", kScene}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        w->loadSceneNow("Test");
    }
    // The name must belong to an object that findObject() can find, as the result is used without
    // a null check.
    template <class T> T* get(const char* name) { return w->findObject(name)->getComponent<T>(); }
    void frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) w->frame(dt);
    }
    // Declared before the world, so it is destroyed after it: members go in reverse order.
    std::shared_ptr<const eng::Content> content;
    std::unique_ptr<eng::World> w;
};

TEST_F(Render, LevelDataFillsTheComponents) {
    auto* mesh = get<eng::MeshRenderer>("Tank");
    EXPECT_EQ(mesh->shape, eng::MeshShape::Cylinder);
    // The scene gives three numbers for the color; the alpha left out reads as 1.
    EXPECT_EQ(mesh->color, (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(mesh->texture, "stripes");
    EXPECT_EQ(mesh->size, glm::vec3(1, 2, 1));
    EXPECT_TRUE(mesh->blobShadow);
    EXPECT_FLOAT_EQ(get<eng::Camera>("Eye")->fieldOfView, 50);
    EXPECT_FLOAT_EQ(get<eng::Figure>("Guard")->height, 2);
    const eng::RenderSettings* rs = eng::RenderSettings::find(*w);
    ASSERT_NE(rs, nullptr);
    EXPECT_FALSE(rs->fog);
    EXPECT_FLOAT_EQ(rs->fogEnd, 90);
    EXPECT_EQ(get<eng::ParticleEffect>("Sparks")->kind, eng::ParticleKind::CashBurst);

    // A local-space line follows its object: (1, 0, 0) of a doubled object at x = 3 is x = 5.
    const auto points = get<eng::LineRenderer>("Tank")->worldPoints();
    ASSERT_EQ(points.size(), 2u);
    // Scale first, then position: 1 x 2 + 3 = 5.
    EXPECT_NEAR(points[1].x, 5, 1e-5);
}

TEST_F(Render, MainCameraIsTheTaggedOneWhileItIsOn) {
    auto* eye = get<eng::Camera>("Eye");
    EXPECT_EQ(eng::Camera::main(*w), eye);
    eye->setEnabled(false);
    auto* spare = get<eng::Camera>("Spare Camera");
    EXPECT_EQ(eng::Camera::main(*w), spare);
    // Switching off the object counts the same as disabling the camera. With both cameras out
    // there is no main camera, and callers get null.
    spare->gameObject().setActive(false);
    EXPECT_EQ(eng::Camera::main(*w), nullptr);
    // Back on, in the other order: the tag decides again, not the order they came back in.
    eye->setEnabled(true);
    EXPECT_EQ(eng::Camera::main(*w), eye);
    spare->gameObject().setActive(true);
    EXPECT_EQ(eng::Camera::main(*w), eye);
    eye->gameObject().setActive(false);
    EXPECT_EQ(eng::Camera::main(*w), spare);
}

TEST_F(Render, WorldToScreenKeepsRightOnTheRightAndUpAtTheTop) {
    const eng::Camera* cam = get<eng::Camera>("Eye");   // at (0, 2, -10), looking along +z
    const glm::vec2 screen(720, 1280);
    // Screen y grows downwards, so a point above the camera's axis has height -1 and lands below
    // 640.
    struct Case { glm::vec3 world; int side; int height; };   // -1 left/upper, 0 centre, 1 right/lower
    const Case cases[] = {{{0, 2, 0}, 0, 0}, {{3, 2, 0}, 1, 0}, {{-3, 2, 0}, -1, 0}, {{0, 5, 0}, 0, -1}, {{0, -1, 0}, 0, 1}};
    for (const auto& c : cases) {
        const glm::vec3 p = cam->worldToScreenPoint(c.world, screen);
        SCOPED_TRACE(testing::Message() << "world " << c.world.x << "," << c.world.y << " -> " << p.x << "," << p.y);
        // z is the depth along the view direction: from z = -10 to the plane z = 0 is 10 for each
        // case, however far to the side the point lies.
        EXPECT_NEAR(p.z, 10, 1e-4);
        if (c.side == 0) EXPECT_NEAR(p.x, 360, 0.01);
        else EXPECT_EQ(p.x > 360, c.side > 0);
        if (c.height == 0) EXPECT_NEAR(p.y, 640, 0.01);
        else EXPECT_EQ(p.y > 640, c.height > 0);
    }
    // The point is 10 units behind the camera. The sign of z is what tells it from a point in
    // front.
    EXPECT_LT(cam->worldToScreenPoint({0, 2, -20}, screen).z, 0) << "behind the camera";

    // The ray through a projected point passes through the point.
    const glm::vec3 target(2, 3.5f, 6);
    const glm::vec3 s = cam->worldToScreenPoint(target, screen);
    glm::vec3 origin, dir;
    cam->screenPointToRay({s.x, s.y}, screen, origin, dir);
    const glm::vec3 toTarget = target - origin;
    // Taking away the part of toTarget that runs along dir leaves the distance from the point to
    // the ray. This holds only if dir has length 1.
    EXPECT_LT(glm::length(toTarget - dir * glm::dot(toTarget, dir)), 1e-3);
}

TEST_F(Render, BurstEmitsForItsDurationAndPlaysUntilItsLastParticleDies) {
    auto* fx = get<eng::ParticleEffect>("Sparks");
    EXPECT_TRUE(fx->isEmitting()) << "plays on awake";
    frames(5);
    EXPECT_TRUE(fx->isEmitting()) << "through its 0.5 s, not one frame";
    // Read at 0.25 s, while the effect still emits: for a burst, stoppedAt() gives the planned end
    // of emission in advance.
    EXPECT_FLOAT_EQ(fx->stoppedAt(), 0.5f);
    frames(6);   // 0.55 s > 0.5 s of emission
    EXPECT_FALSE(fx->isEmitting());
    EXPECT_TRUE(fx->isPlaying());
    // The division is cut to a whole number, so one more frame is added to be sure the lifetime is
    // passed. Particles emitted last, at 0.5 s, are gone by then.
    frames(int(eng::ParticleEffect::lifetime(eng::ParticleKind::CashBurst) / 0.05f) + 1);
    EXPECT_FALSE(fx->isPlaying());
    const auto plays = fx->playCount();
    fx->play();
    EXPECT_TRUE(fx->isEmitting());
    // play() starts over at once, with no frame in between, even on an effect that has run out.
    EXPECT_EQ(fx->age(), 0);
    EXPECT_EQ(fx->playCount(), plays + 1);
}

TEST_F(Render, LoopingEffectEmitsUntilStoppedAndStartsWhenItsObjectDoes) {
    eng::GameObject* smoke = nullptr;
    // Smoke is inactive, so it is looked for among the world's roots, which list inactive objects
    // too.
    for (eng::GameObject* r : w->roots())
        if (r->name() == "Smoke") smoke = r;
    ASSERT_NE(smoke, nullptr);
    auto* fire = smoke->getComponent<eng::ParticleEffect>();
    EXPECT_FALSE(fire->isPlaying()) << "an inactive object's effect waits";
    smoke->setActive(true);
    // 5 s of running, to show that a looping effect does not end by itself.
    frames(100);
    EXPECT_TRUE(fire->isEmitting());
    fire->stop();
    // A loop has no planned end, so stop() sets it to the current age. Particles already in the
    // air live on, which the frames below wait out.
    EXPECT_FLOAT_EQ(fire->stoppedAt(), fire->age());
    frames(int(eng::ParticleEffect::lifetime(eng::ParticleKind::Fire) / 0.05f) + 1);
    EXPECT_FALSE(fire->isPlaying());
}

TEST_F(Render, FlashFadesOverItsDurationInUnscaledTime) {
    auto* flash = get<eng::FullScreenFlash>("Hit");
    EXPECT_EQ(flash->opacity(), 0);
    flash->play();
    // The flash starts at the alpha of its color, before a frame has run.
    EXPECT_FLOAT_EQ(flash->opacity(), 0.8f);
    w->time().timeScale = 0;   // a paused game still fades
    frames(4);                 // 0.2 s of 0.4
    // Half of the duration has passed, so half of the alpha is left: 0.8 x 0.5 = 0.4.
    EXPECT_NEAR(flash->opacity(), 0.4f, 1e-4);
    // Nine frames, 0.45 s, take it past its 0.4 s.
    frames(5);
    EXPECT_EQ(flash->opacity(), 0);
    EXPECT_FALSE(flash->isPlaying());
}

TEST_F(Render, FigurePlaysTheDeathAndResetTriggersOfItsCharactersAnimator) {
    auto* animator = get<eng::Animator>("Rival");
    auto* figure = w->findObject("Rival")->find("Model")->getComponent<eng::Figure>();
    EXPECT_EQ(figure->animator(), animator) << "the nearest animator above the model";
    frames(2);
    // Set before the trigger and in the same frame, so the figure finds the id in place when it
    // plays the death.
    animator->setInteger("death_id", 2);
    animator->setTrigger("death");
    frames(1);
    EXPECT_TRUE(figure->isDead());
    EXPECT_EQ(figure->deathId(), 2);
    EXPECT_FALSE(animator->isTriggerSet("death")) << "played, so consumed";
    EXPECT_NEAR(figure->diedAt(), w->time().time, 1e-9);
    frames(5);
    EXPECT_TRUE(figure->isDead()) << "stays down";
    // Being dead outlasts the trigger that caused it; only this second trigger brings the figure
    // back up.
    animator->setTrigger("reset");
    frames(1);
    EXPECT_FALSE(figure->isDead());
}

TEST_F(Render, SlidingDoorFollowsTheVansTriggersOverItsTime) {
    auto* animator = get<eng::Animator>("Van");
    // A reference to the live transform, so each check below reads the door's current place.
    auto& door = w->findObject("Van")->find("Door")->transform();
    frames(1);
    animator->setTrigger("isOpening");
    frames(5);   // 0.25 s of 0.5: half way, and eased
    // Easing that is the same at both ends has covered half the way at half the time: -2 x 0.5 =
    // -1. The check therefore fixes the midpoint, not the shape of the curve.
    EXPECT_NEAR(door.localPosition().z, -1, 1e-4);
    frames(10);
    // At 0.75 s the slide is over and the door must rest exactly at its start (1, 1, 0) plus
    // openOffset, with no rounding left from the easing.
    EXPECT_EQ(door.localPosition(), glm::vec3(1, 1, -2));
    animator->setTrigger("isClosing");
    frames(20);
    // Closing must return to the exact starting place, or a door used repeatedly would drift.
    EXPECT_EQ(door.localPosition(), glm::vec3(1, 1, 0));
}

} // namespace
