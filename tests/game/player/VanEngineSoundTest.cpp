#include <gtest/gtest.h>

#include "engine/audio/Sound.hpp"
#include "engine/audio/SoundLoop.hpp"
#include "tests/game/player/VanWorld.hpp"

namespace {

// The engine loop of the shipped van template, with its tuning, on the test's van.
eng::SoundLoop& fitShippedEngine(VanController& van) {
    const nlohmann::json shipped = nlohmann::json::parse(state_test::readBytes(GETAWAY_SOURCE_DIR "/content/templates/Van.json"));
    nlohmann::json fields;
    for (const auto& child : shipped["children"])
        if (child["name"] == "Engine") fields = child["components"][0]["fields"];
    auto* loop = van.gameObject().addComponent<eng::SoundLoop>();
    loop->sound = fields.at("sound");
    loop->volume = fields.at("volume");
    loop->volumePerSpeed = fields.at("volumePerSpeed");
    loop->pitch = fields.at("pitch");
    loop->pitchPerSpeed = fields.at("pitchPerSpeed");
    loop->maxPitch = fields.at("maxPitch");
    return *loop;
}

} // namespace

// The van's engine idles quietly while the van stands and revs up, louder, as it drives off.
TEST(VanEngineSound, IdlesStandingAndRisesWithTheDrive) {
    van_test::VanWorld w;
    const eng::SoundLoop& engine = fitShippedEngine(w.van());
    w.steps(10);
    const auto& sound = w.world().service<eng::Sound>();
    ASSERT_EQ(sound.loops().size(), 1u);
    const eng::Sound::LoopState idle = sound.loops()[0];
    EXPECT_EQ(idle.name, "engine");
    EXPECT_LT(idle.volume, 0.6f);

    w.board();
    w.stick(0, 1);
    w.steps(150);
    const eng::Sound::LoopState flatOut = sound.loops()[0];
    EXPECT_GT(engine.speed(), 10);
    EXPECT_GT(flatOut.pitch, idle.pitch + 0.5f);
    EXPECT_FLOAT_EQ(flatOut.volume, 1);
    EXPECT_EQ(sound.count("engine").played, 1) << "one loop for the whole drive";

    w.stick(0, 0);
    w.steps(250);
    EXPECT_LT(sound.loops()[0].pitch, flatOut.pitch) << "back towards idle as the van slows";
}

// Every hit on the van sounds; the wreck's engine falls silent.
TEST(VanEngineSound, HitsSoundAndTheWreckIsSilent) {
    van_test::VanWorld w;
    const eng::SoundLoop& engine = fitShippedEngine(w.van());
    w.steps(2);
    const auto& sound = w.world().service<eng::Sound>();
    ASSERT_TRUE(engine.playing());
    w.van().PerformDamage(40);
    w.van().PerformDamage(40);
    EXPECT_TRUE(engine.playing());
    w.van().PerformDamage(40);
    EXPECT_EQ(sound.count("hit").played, 3);
    EXPECT_FALSE(engine.playing());
    EXPECT_TRUE(sound.loops().empty());
}
