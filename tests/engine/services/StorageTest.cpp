#include <gtest/gtest.h>

#include "engine/services/Storage.hpp"
#include "tests/game/state/StateWorld.hpp"

using state_test::TempDir;

TEST(Storage, ReplacesAFileWholeAndLeavesNothingElse) {
    TempDir dir;
    eng::World w;
    auto& storage = w.service<eng::Storage>();
    ASSERT_TRUE(storage.setDataDir(dir.path() / "new" / "deeper"));   // made when missing
    ASSERT_TRUE(storage.write("a.save", "first version, longer"));
    ASSERT_TRUE(storage.write("a.save", "second"));
    EXPECT_EQ(storage.read("a.save"), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(storage.dataDir()), {}), 1);

    // A write that cannot finish leaves the old file as it was.
    std::filesystem::create_directory(storage.pathOf("a.save.tmp"));
    std::string error;
    EXPECT_FALSE(storage.write("a.save", "third", &error));
    EXPECT_NE(error.find("a.save.tmp"), std::string::npos) << error;
    EXPECT_EQ(storage.read("a.save"), "second");
}

TEST(Storage, MovesAFileAsideUnderANameThatSaysWhy) {
    TempDir dir;
    eng::World w;
    auto& storage = w.service<eng::Storage>();
    ASSERT_TRUE(storage.setDataDir(dir.path()));
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {   // twice in the same second: both kept
        ASSERT_TRUE(storage.write("a.save", "bytes " + std::to_string(i)));
        auto aside = storage.moveAside("a.save", "unreadable");
        ASSERT_TRUE(aside);
        EXPECT_EQ(aside->rfind("a.save.unreadable-", 0), 0u) << *aside;
        EXPECT_EQ(storage.read(*aside), "bytes " + std::to_string(i));
        names.push_back(*aside);
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_FALSE(storage.exists("a.save"));
    EXPECT_FALSE(storage.moveAside("missing.save", "unreadable"));
}

TEST(Storage, WithoutADataDirectoryNothingIsWritten) {
    eng::World w;
    auto& storage = w.service<eng::Storage>();
    EXPECT_FALSE(storage.write("a.save", "x"));
    EXPECT_FALSE(storage.exists("a.save"));
    EXPECT_FALSE(storage.read("a.save"));
    EXPECT_FALSE(std::filesystem::exists("a.save"));
}
