/*
 * Runs the Sound service and the SoundLoop component inside a small world and checks what reaches
 * the audio device. Sounds are defined as synthesized patches, played by name, and brought up to
 * date as the world advances in frames of 1/60 s. A recording device stands in for real output and
 * keeps the last values it was given for each voice, so tests can read gain, pitch and position
 * after a frame. Some tests attach it only after loops have started, because the service also has
 * to count and time sounds without a device.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Sound.hpp"
#include "engine/audio/SoundLoop.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/scene/World.hpp"

namespace {

using Wave = eng::SynthVoice::Wave;

// A device that remembers what it was told.
struct RecordingDevice : eng::SoundBackend {
    struct Voice {
        std::string name;
        bool loop = false;
        glm::vec3 position{0};
        bool positional = false;
        // Gain and pitch start at -1, a value no test expects, so a voice that was started but not
        // updated can't pass for a correct one.
        float gain = -1, pitch = -1;
        bool stopped = false;
    };
    std::vector<std::string> loaded;
    // A voice's handle is its index here. Stopped voices are marked and not erased, so handles
    // stay valid and the list keeps the order of starts.
    std::vector<Voice> voices;
    float master = 1;
    glm::vec3 listener{0};

    void load(const std::string& name, const eng::SoundClip& clip) override {
        // A clip without samples is left out, so a name in this list also shows that its patch was
        // rendered to something.
        if (!clip.samples.empty()) loaded.push_back(name);
    }
    int start(const std::string& name, bool loop) override {
        voices.push_back({name, loop});
        return int(voices.size()) - 1;
    }
    void update(int v, const glm::vec3& position, bool positional, float gain, float pitch) override {
        voices[std::size_t(v)].position = position;
        voices[std::size_t(v)].positional = positional;
        voices[std::size_t(v)].gain = gain;
        voices[std::size_t(v)].pitch = pitch;
    }
    void stop(int v) override { voices[std::size_t(v)].stopped = true; }
    void setListener(const glm::vec3& position, const glm::vec3&, const glm::vec3&) override { listener = position; }
    void setMasterGain(float gain) override { master = gain; }
};

eng::SynthPatch blip(float seconds) {
    // The hold takes what attack and release leave: 0.1 - 0.015 = 0.085 s, so the stages add up to
    // the length asked for. The length must be at least 0.015 s, or the hold turns negative.
    return {{{.wave = Wave::Sine, .attack = 0.005f, .hold = seconds - 0.015f, .release = 0.01f, .frequency = 880}}, 0.5f};
}

eng::SynthPatch hum() {
    // No attack or release, so the loop has no fade at its ends. The voice holds for 1.1 s.
    eng::SynthPatch p{{{.wave = Wave::Saw, .attack = 0, .hold = 1.1f, .release = 0, .frequency = 80}}, 0.4f};
    p.loop = true;
    return p;
}

// A world with a main camera at the origin looking along +z, a "blip" of 0.1 s and a "hum" loop.
struct SoundWorld {
    std::unique_ptr<eng::World> world;
    eng::Sound* sound = nullptr;
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();

    // The extra text is spliced into the JSON array right after the camera object, so it must
    // begin with a comma or be empty.
    explicit SoundWorld(const std::string& extraObjects = "") {
        const std::string scene = R"({"objects": [
            {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]})" + extraObjects + "]}";
        auto content = eng::Content::fromFiles({{"project.json", R"({"tags": ["MainCamera"]})"}, {"scenes/S.json", scene}});
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        sound = &world->service<eng::Sound>();
        // Both sounds are defined before the scene loads, so that a SoundLoop in the scene finds
        // its sound when it starts.
        sound->define("blip", blip(0.1f));
        sound->define("hum", hum());
        world->loadSceneNow("S");
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
};

} // namespace

TEST(Sound, PositionalVolumeFallsWithDistanceFromTheCamera) {
    SoundWorld s;
    s.sound->setBackend(s.device);
    s.world->findObject("Eye")->transform().setPosition({0, 10, 0});
    s.frames(1);
    EXPECT_EQ(s.device->listener, glm::vec3(0, 10, 0));
    // The distances must stay in rising order, with kNearDistance between 10 and 40, because each
    // gain is compared with the one before it.
    const float distances[] = {0, 10, eng::Sound::kNearDistance, 40, 80, 160};
    // Starts above full volume, so the first comparison passes for a gain of 1.
    float last = 2;
    for (float d : distances) {
        SCOPED_TRACE(d);
        s.sound->play("blip", {0, 10, d});
        s.frames(1);
        const float gain = s.device->voices.back().gain;
        EXPECT_FLOAT_EQ(gain, eng::Sound::distanceGain(d));
        EXPECT_LE(gain, last);
        EXPECT_TRUE(s.device->voices.back().positional);
        last = gain;
    }
    EXPECT_FLOAT_EQ(eng::Sound::distanceGain(eng::Sound::kNearDistance), 1);
    EXPECT_FLOAT_EQ(eng::Sound::distanceGain(2 * eng::Sound::kNearDistance), 0.5f);
    // A sound of the HUD plays at the listener, wherever that is.
    s.sound->play("blip");
    // No frame runs between the play and these checks, so the voice must get its first gain from
    // play() itself.
    EXPECT_FALSE(s.device->voices.back().positional);
    EXPECT_FLOAT_EQ(s.device->voices.back().gain, 1);

    // A loop that drives away grows quieter frame by frame; so does one the camera leaves behind.
    const auto loop = s.sound->startLoop("hum", {0, 10, 20});
    // The loop is the newest voice. Its index is kept because the checks below follow this same
    // voice through several frames.
    const std::size_t v = s.device->voices.size() - 1;
    s.sound->updateLoop(loop, {0, 10, 60}, 0.5f, 1.5f);
    s.frames(1);
    EXPECT_FLOAT_EQ(s.device->voices[v].gain, 0.5f * eng::Sound::distanceGain(60));
    EXPECT_FLOAT_EQ(s.device->voices[v].pitch, 1.5f);
    s.world->findObject("Eye")->transform().setPosition({0, 10, -60});
    s.frames(1);
    // The camera at z = -60 is 120 from the loop at z = 60. updateLoop() isn't called again, so
    // the service must work out the gain anew from the position and volume it was last given.
    EXPECT_FLOAT_EQ(s.device->voices[v].gain, 0.5f * eng::Sound::distanceGain(120));
}

TEST(Sound, WithoutADeviceEveryPlayIsCountedAndLastsAsLongAsItWouldSound) {
    SoundWorld s;
    EXPECT_FALSE(s.sound->deviceOpen());
    s.sound->play("blip", {1, 2, 3});
    s.sound->play("blip");
    s.sound->play("no such sound");
    const auto loop = s.sound->startLoop("hum", {0, 0, 5});
    EXPECT_EQ(s.sound->count("blip").played, 2);
    EXPECT_EQ(s.sound->count("no such sound").played, 1);
    EXPECT_EQ(s.sound->count("hum").played, 1);
    // Two blips and the hum.
    EXPECT_EQ(s.sound->playingNow(), 3u);   // the unknown one-shot has no voice
    const auto unknownLoop = s.sound->startLoop("no such loop", {0, 0, 5});
    EXPECT_NE(unknownLoop, 0) << "its owner still gets a loop to hold and stop";
    s.sound->stopLoop(unknownLoop);
    s.frames(5);                             // 0.083 s: the blips of 0.1 s still sound
    EXPECT_EQ(s.sound->playingNow(), 3u);
    // Seven frames in all, 0.117 s, which is past the blips' 0.1 s.
    s.frames(2);
    EXPECT_EQ(s.sound->playingNow(), 1u);   // only the loop
    s.sound->stopLoop(loop);
    EXPECT_EQ(s.sound->playingNow(), 0u);
    EXPECT_TRUE(s.world->log().lines().empty()) << "a silent run writes no sound lines";

    // A device that comes later takes over the loops already running and every sound defined.
    s.sound->startLoop("hum", {0, 0, 5});
    s.sound->setBackend(s.device);
    EXPECT_TRUE(s.sound->deviceOpen());
    EXPECT_EQ(s.device->loaded, (std::vector<std::string>{"blip", "hum"}));
    ASSERT_EQ(s.device->voices.size(), 1u);
    EXPECT_TRUE(s.device->voices[0].loop);
    // Read without a frame in between: the handover itself must set the gain. At 5 units from the
    // camera that gain is full.
    EXPECT_FLOAT_EQ(s.device->voices[0].gain, 1);
}

TEST(Sound, MutingSilencesNewPlaysAtOnceAndTheDeviceFromTheNextFrame) {
    SoundWorld s;
    s.sound->setBackend(s.device);
    s.sound->startLoop("hum", {0, 0, 5});
    s.sound->setMuted(true);
    // setMuted() has two effects at different times: this play is silenced at once, while muted()
    // and the device's master gain change on the next frame.
    s.sound->play("blip");
    EXPECT_FALSE(s.sound->muted()) << "the frame in progress is not cut off";
    EXPECT_EQ(s.device->master, 1);
    EXPECT_EQ(s.sound->count("blip").silenced, 1);
    EXPECT_EQ(s.device->voices.size(), 1u) << "a silenced play starts no voice";
    s.frames(1);
    EXPECT_TRUE(s.sound->muted());
    EXPECT_EQ(s.device->master, 0);
    EXPECT_EQ(s.sound->playingNow(), 1u) << "the loop runs on, unheard";
    // A loop started while muted is counted as silenced. The first hum, started before muting, was
    // counted as played, hence 1 and not 2 below.
    s.sound->startLoop("hum", {0, 0, 5});
    EXPECT_EQ(s.sound->count("hum").silenced, 1);

    s.sound->setMuted(false);
    s.frames(1);
    EXPECT_EQ(s.device->master, 1);
    s.sound->play("blip");
    // The blip played while muted went into the silenced count, so this is the first one counted
    // as played.
    EXPECT_EQ(s.sound->count("blip").played, 1);
}

// Overlapping copies of one sound are capped, in a frame and at once; every play is still counted.
TEST(Sound, ABurstOfOneSoundIsAllCountedButSoundsFewCopies) {
    SoundWorld s;
    s.sound->setBackend(s.device);
    // Five plays with no frame between them meet the limit per frame; the three that follow, one
    // to a frame, meet the limit on copies sounding together.
    for (int i = 0; i < 5; ++i) s.sound->play("blip", {0, 0, 1});
    EXPECT_EQ(s.sound->count("blip").played, 5);
    EXPECT_EQ(s.sound->playingNow(), std::size_t(eng::Sound::kMaxStartsPerFrame));
    s.frames(1);
    for (int i = 0; i < 3; ++i) {   // within the blip's 0.1 s
        s.sound->play("blip", {0, 0, 1});
        s.frames(1);
    }
    EXPECT_EQ(s.sound->count("blip").played, 8);
    // Four frames have passed, 0.067 s, so no blip has ended by itself. The number is held down by
    // stopping old copies, not by their running out.
    EXPECT_EQ(s.sound->playingNow(), std::size_t(eng::Sound::kMaxSameSound));
    EXPECT_TRUE(s.device->voices[0].stopped) << "the oldest made room";
    s.sound->play("hum");   // another sound is not held back
    EXPECT_EQ(s.sound->playingNow(), std::size_t(eng::Sound::kMaxSameSound) + 1);
}

TEST(SoundLoop, FollowsItsObjectRisesWithSpeedAndWaitsForMinimumSpeed) {
    SoundWorld s(R"(,
        {"name": "Van", "transform": {"position": [0, 0, 10]}, "components": [{"type": "SoundLoop", "fields": {
            "sound": "hum", "volume": 0.4, "volumePerSpeed": 0.1, "pitch": 0.8, "pitchPerSpeed": 0.05, "maxPitch": 1.2}}]},
        {"name": "Police", "transform": {"position": [0, 0, 10]}, "components": [{"type": "SoundLoop", "fields": {
            "sound": "hum", "minSpeed": 2}}]})");
    // The scene was loaded without a device, so the van's loop is already running and becomes
    // voice 0 here.
    s.sound->setBackend(s.device);
    auto* van = s.world->findObject("Van");
    auto* police = s.world->findObject("Police");
    auto* engine = van->getComponent<eng::SoundLoop>();
    auto* siren = police->getComponent<eng::SoundLoop>();
    EXPECT_TRUE(engine->playing());
    EXPECT_FALSE(siren->playing()) << "standing still";
    ASSERT_EQ(s.device->voices.size(), 1u);
    EXPECT_FLOAT_EQ(s.device->voices[0].pitch, 0.8f);

    // Both drive off at 6 units a second for a second.
    for (int i = 0; i < 60; ++i) {
        // 0.1 units a frame at 60 frames a second is 6 units a second, above the siren's minSpeed
        // of 2.
        for (auto* o : {van, police}) o->transform().setPosition(o->transform().position() + glm::vec3(0.1f, 0, 0));
        s.frames(1);
    }
    EXPECT_NEAR(engine->speed(), 6, 0.1f);
    EXPECT_TRUE(siren->playing());
    // Taken only after the drive: the siren's start appends a voice, which can move the vector's
    // elements and leave an earlier reference dangling.
    const auto& hum = s.device->voices[0];
    // 0.8 + 0.05 x 6 = 1.1, still below the maxPitch of 1.2.
    EXPECT_NEAR(hum.pitch, 1.1f, 0.01f);
    EXPECT_FLOAT_EQ(hum.position.x, van->transform().position().x);
    EXPECT_NEAR(hum.gain, 1.0f, 0.01f) << "0.4 + 0.1 x 6, near the camera";

    // Standing still again: the siren stops, the engine idles; a disabled loop is silent.
    s.frames(60);
    EXPECT_FALSE(siren->playing());
    EXPECT_NEAR(s.device->voices[0].pitch, 0.8f, 0.01f);
    // Disabling must stop the voice at once, as no frame runs before the checks. Enabling again is
    // given a frame and starts a new voice, which adds to the play count.
    engine->setEnabled(false);
    EXPECT_TRUE(s.device->voices[0].stopped);
    EXPECT_EQ(s.sound->playingNow(), 0u);
    engine->setEnabled(true);
    s.frames(1);
    EXPECT_TRUE(engine->playing());
    engine->stop();
    EXPECT_FALSE(engine->playing());
    EXPECT_EQ(s.sound->count("hum").played, 3);   // the engine twice, the siren once
}
