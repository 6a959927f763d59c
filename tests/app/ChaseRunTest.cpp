#include <gtest/gtest.h>

#include "tests/app/ShippedGame.hpp"

namespace {

std::vector<std::string> events(const nlohmann::json& report) {
    std::vector<std::string> out;
    for (const auto& e : report["timeline"]) out.push_back(e["event"]);
    return out;
}

std::size_t indexOf(const std::vector<std::string>& got, const std::string& e) {
    return std::size_t(std::find(got.begin(), got.end(), e) - got.begin());
}

} // namespace

// From a fresh save the autopilot robs the first shop, which puts the chasing stars up; the boss's
// boarding then starts the chase: the police car turns up at a road point near him and chases, the
// rear guns come out with the crew and shoot back, and the police car is wrecked and comes back
// repaired at its station; parking at home sends it to its station. Read from the report, as a
// check from outside would. Whether the van is home before the wreck is repaired depends on the
// town's streets, so each is read at the moment it happens.
TEST(ChaseRun, AfterTheFirstRobberyTheBoardingStartsAChaseThatTheRearGunsWin) {
    ShippedGame game;
    // The shipped town with a police car of 60 health: the drive home from the first shop takes about
    // five seconds, and the guns wreck the car well within them whichever way home the van takes.
    state_test::TempDir temp;
    std::filesystem::copy(GETAWAY_SOURCE_DIR "/content", temp.path() / "content", std::filesystem::copy_options::recursive);
    const std::filesystem::path town = temp.path() / "content/towns/Level1.json";
    nlohmann::json j = nlohmann::json::parse(state_test::readBytes(town));
    j["police"]["health"] = 60;
    state_test::writeBytes(town, j.dump());
    game.options().contentDir = (temp.path() / "content").string();
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();

    nlohmann::json r, atWreck, atRespawn;
    bool gunsSeenOut = false;
    auto happened = [&](const char* e) { return indexOf(events(r), e) < events(r).size(); };
    for (double t = 1; t <= 120; t += 0.5) {
        r = game.runUntil(t);
        gunsSeenOut = gunsSeenOut || r["backGuns"]["shown"].get<bool>();
        if (atWreck.is_null() && happened("police wrecked")) atWreck = r;
        if (atRespawn.is_null() && happened("police respawned")) atRespawn = r;
        if (!atRespawn.is_null() && happened("parked home")) break;
    }
    const std::vector<std::string> got = events(r);
    ASSERT_FALSE(atWreck.is_null()) << r["timeline"].dump(1) << r["police"].dump(1);
    ASSERT_FALSE(atRespawn.is_null()) << r["timeline"].dump(1) << r["police"].dump(1);
    const std::size_t robbed = indexOf(got, "shop robbed");
    ASSERT_LT(robbed, got.size());
    EXPECT_LT(robbed, indexOf(got, "chasing stars shown"));
    const auto boardedAgain = std::find(got.begin() + long(robbed), got.end(), "boss boarded");
    EXPECT_LE(boardedAgain - got.begin(), long(indexOf(got, "chase started"))) << "the chase starts as the boss boards";
    EXPECT_EQ(std::count(got.begin(), got.end(), "chase started"), 1);
    EXPECT_LT(indexOf(got, "chase started"), indexOf(got, "police wrecked"));
    EXPECT_LT(indexOf(got, "police wrecked"), indexOf(got, "police respawned"));
    EXPECT_TRUE(gunsSeenOut);
    EXPECT_FALSE(atRespawn["backGuns"]["shown"].get<bool>()) << "stowed once the police car is a wreck";

    // The wreck comes back repaired, standing at its station.
    EXPECT_NE(atRespawn["police"]["state"], "chasing");
    EXPECT_FLOAT_EQ(atRespawn["police"]["health"].get<float>(), atRespawn["police"]["maxHealth"].get<float>());
    EXPECT_EQ(atRespawn["police"]["position"], r["police"]["position"]) << "where it stands at home";
    EXPECT_FALSE(atWreck["van"]["isDead"].get<bool>());
    EXPECT_LT(atWreck["van"]["health"].get<float>(), atWreck["van"]["maxHealth"].get<float>()) << "the police shot back";
    EXPECT_EQ(r["sound"]["played"]["siren"].get<int>(), 1);

    // The autopilot drove home: parking there sent the police to its station.
    EXPECT_LT(indexOf(got, "chase started"), indexOf(got, "police back to base"));
    EXPECT_LT(indexOf(got, "police back to base"), got.size());
    EXPECT_EQ(r["police"]["state"], "atBase");
    EXPECT_TRUE(r["police"]["backToBase"].get<bool>());
    EXPECT_FALSE(r["backGuns"]["shown"].get<bool>());
}
