#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/Sound.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

eng::GameObject* findActive(eng::GameObject& o, const std::string& name) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.name() == name) return &o;
    for (eng::GameObject* child : o.children())
        if (eng::GameObject* hit = findActive(*child, name)) return hit;
    return nullptr;
}

// A finger down and up on the centre of the shown widget of that name, then two frames.
void tap(GameSession& session, const std::string& name) {
    eng::World& world = session.world();
    eng::GameObject* widget = nullptr;
    for (eng::Canvas* canvas : world.findObjectsOfType<eng::Canvas>())
        if (!widget) widget = findActive(canvas->gameObject(), name);
    ASSERT_NE(widget, nullptr) << name << " is not shown";
    const glm::vec2 at = eng::screenPointFromUi(world, widget->getComponent<eng::RectTransform>()->screenRect().center());
    auto& input = world.service<eng::Input>();
    input.fingerDown(0, at);
    session.frame(1.0f / 60);
    input.fingerUp(0, at);
    session.frame(1.0f / 60);
    session.frame(1.0f / 60);
}

// The next run starts with the sound setting off, as if the player had switched it off.
void switchSoundOffInTheSave(ShippedGame& game) {
    game.stop();
    const auto path = game.dataDir() / "progress.save";
    std::string error;
    std::optional<SaveData> save = SaveData::fromXml(state_test::readBytes(path), error);
    ASSERT_TRUE(save) << error;
    save->playerSaveData.isSoundOn = false;
    state_test::writeBytes(path, save->toXml());
}

} // namespace

// The report of a headless run: what was played while the sound was on, what was asked for after the
// settings switched it off, and, in the next run, nothing heard at all.
TEST(SoundRun, TheReportCountsWhatWasHeardAndTheSettingKeepsTheNextRunSilent) {
    ShippedGame game;
    ASSERT_TRUE(game.start()) << game.error();
    game.runUntil(0.5);
    tap(game.session(), "SettingsButton");
    tap(game.session(), "Sound");
    tap(game.session(), "Close");
    nlohmann::json sound = game.runUntil(1.5)["sound"];
    EXPECT_EQ(sound["deviceOpen"], false);
    EXPECT_EQ(sound["muted"], true);
    EXPECT_EQ(sound["played"]["tap"], 2);     // the gear, and the sound button as it switched off
    EXPECT_EQ(sound["silenced"]["tap"], 1);   // the close button
    EXPECT_EQ(sound["played"]["engine"], 1) << "the van's engine, from the start";
    EXPECT_GE(sound["playingNow"], 1);

    ASSERT_TRUE(game.start()) << game.error();
    sound = game.runUntil(1)["sound"];
    EXPECT_EQ(sound["muted"], true);
    EXPECT_EQ(sound["played"], nlohmann::json::object()) << "nothing heard";
    EXPECT_EQ(sound["silenced"]["engine"], 1);
}

// The shipped game driven by the autopilot: one engine loop for the whole run, revving up on the
// drive to the first site. With the sound setting off (saved by an earlier run) the same drive revs
// the same loop unheard.
TEST(SoundRun, TheVansEngineRevsOnTheDriveHeardOnlyWithTheSoundOn) {
    ShippedGame game;
    game.options().autopilot = true;
    nlohmann::json heard;
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        ASSERT_TRUE(game.start()) << game.error();
        const auto& sound = game.session().world().service<eng::Sound>();
        float idle = 0, highest = 0;
        for (int frame = 0; frame < 60 * 9; ++frame) {
            game.session().frame(1.0f / 60);
            const auto loops = sound.loops();
            ASSERT_EQ(loops.size(), 1u) << "frame " << frame;
            if (frame == 0) idle = loops[0].pitch;
            highest = std::max(highest, loops[0].pitch);
        }
        EXPECT_GT(highest, idle + 0.4f);
        const nlohmann::json report = buildReport(game.session())["sound"];
        EXPECT_EQ(report["muted"], !soundOn);
        // The same run asks for the same sounds: one engine loop, and whatever the site's fight
        // plays; with the sound off none of them is heard.
        if (soundOn) heard = report["played"];
        EXPECT_EQ(heard["engine"], 1);
        EXPECT_EQ(report[soundOn ? "played" : "silenced"], heard);
        EXPECT_EQ(report[soundOn ? "silenced" : "played"], nlohmann::json::object());
        if (soundOn) switchSoundOffInTheSave(game);
    }
}

namespace {

// The shipped game from a new player's save, played by the autopilot until it has done all it does
// (the first robbery's fight, the drive, and whatever follows), then the report. A first short run
// writes the save; with `soundOn` false its sound setting is switched off before the run.
nlohmann::json autopilotRun(bool soundOn) {
    ShippedGame game;
    EXPECT_TRUE(game.start()) << game.error();
    game.runUntil(0.1);
    if (soundOn) game.stop();
    else switchSoundOffInTheSave(game);
    game.options().autopilot = true;
    EXPECT_TRUE(game.start()) << game.error();
    nlohmann::json r;
    for (double t = 5; t <= 180 && game.session().autopilot()->rounds() == 0; t += 5) r = game.runUntil(t);
    EXPECT_TRUE(game.session().autopilot()->rounds() > 0) << r["timeline"].dump(1);
    return game.runUntil(r["time"].get<double>() + 0.5);
}

int count(const nlohmann::json& report, const std::string& event) {
    int n = 0;
    for (const auto& e : report["timeline"]) n += e["event"] == event;
    return n;
}

} // namespace

// The autopilot's run from a fresh save: the first robbery's fight, the drive home and the gun
// bought there, each sounding as often as it happens; with the sound setting off the same run asks
// for exactly the same sounds and none of them is heard.
TEST(SoundRun, AFightADriveAndAPurchaseSoundAsOftenAsTheyHappenAndNotAtAllWithTheSoundOff) {
    const nlohmann::json on = autopilotRun(true);
    const nlohmann::json& played = on["sound"]["played"];
    EXPECT_EQ(on["sound"]["silenced"], nlohmann::json::object());
    EXPECT_EQ(played.value("fall", 0), count(on, "unit died"));
    EXPECT_GT(played.value("shot", 0), 0);
    EXPECT_GT(played.value("hit", 0), 0);
    EXPECT_EQ(played["engine"], 1) << "the van's one engine loop";
    EXPECT_EQ(played.value("siren", 0), count(on, "chase started")) << "the police car's siren, once a chase";
    EXPECT_EQ(played.value("objective", 0), count(on, "objective completed"));
    EXPECT_EQ(played.value("purchase", 0), count(on, "upgrade bought"));
    EXPECT_GE(count(on, "upgrade bought"), 1) << "the run buys the gun at home";
    EXPECT_GE(played.value("tap", 0), count(on, "upgrade bought")) << "each BUY pressed";

    const nlohmann::json off = autopilotRun(false);
    EXPECT_EQ(off["timeline"], on["timeline"]) << "the sound setting changes nothing in the game";
    EXPECT_EQ(off["sound"]["muted"], true);
    EXPECT_EQ(off["sound"]["played"], nlohmann::json::object()) << "nothing heard";
    EXPECT_EQ(off["sound"]["silenced"], played);
}
