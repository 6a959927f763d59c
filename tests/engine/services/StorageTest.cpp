/*
 * Checks that saves are replaced whole or not at all, that reads refuse anything but a regular
 * file of modest size, and that failures are reported. Tests point the storage service at a
 * temporary folder with setDataDir, then use names relative to it. A write goes to a temporary
 * file first, so several tests count the folder's entries to prove that none stays behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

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
    // One entry means that a.save is there and both writes cleaned up their temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(storage.dataDir()), {}), 1);

    // A write that cannot finish leaves the old file as it was, and no temporary file.
    std::string error;
    {
        // The old content, 6 bytes, is under this limit of 8, while the new text needs 31.
        state_test::FullDisk full(8);
        EXPECT_FALSE(storage.write("a.save", "third and too long for the disk", &error));
    }
    // The reason names the temporary file, which shows that the write failed there, before a.save
    // was touched.
    EXPECT_NE(error.find("a.save.tmp-"), std::string::npos) << error;
    EXPECT_EQ(storage.read("a.save"), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(storage.dataDir()), {}), 1);
}

TEST(Storage, NeverReadsOrWritesThroughWhatIsPlantedInTheFolder) {
    TempDir dir;
    const auto outside = dir.path() / "outside.txt";
    eng::World w;
    auto& storage = w.service<eng::Storage>();
    ASSERT_TRUE(storage.setDataDir(dir.path() / "data"));
    const auto at = storage.pathOf("a.save");
    struct Case {
        const char* what;
        std::function<void()> plant;
        // Part of the expected error text, so that a case refused for the wrong reason fails too.
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ::mkfifo(at.c_str(), 0600); }, "not a regular file"},   // reading it would block
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", at); }, "symbolic link"},
        {"a link outside", [&] { std::filesystem::create_symlink(outside, at); }, "symbolic link"},
        {"a folder", [&] { std::filesystem::create_directory(at); }, "not a regular file"},
        {"a file over 1 MiB", [&] { state_test::writeBytes(at, std::string((1 << 20) + 1, 'x')); }, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state_test::writeBytes(outside, "outside");
        c.plant();
        std::string error;
        // A planted entry still counts as existing, so a caller can tell a save that is refused
        // from one that is absent.
        EXPECT_TRUE(storage.exists("a.save"));
        EXPECT_FALSE(storage.read("a.save", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The folder case may need a recursive delete; for a link this removes the link and leaves
        // its target.
        std::filesystem::remove_all(at);
    }
    // A link where the temporary file used to go: written through, it would let a save land outside.
    std::filesystem::create_symlink(outside, storage.pathOf("a.save.tmp"));
    // The write must pick another temporary name than the planted one and leave a regular file at
    // a.save.
    ASSERT_TRUE(storage.write("a.save", "progress"));
    EXPECT_EQ(state_test::readBytes(outside), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(at));
    EXPECT_EQ(storage.read("a.save"), "progress");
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
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(aside->rfind("a.save.unreadable-", 0), 0u) << *aside;
        // The returned name is relative to the data folder, so it can be passed straight back to
        // read.
        EXPECT_EQ(storage.read(*aside), "bytes " + std::to_string(i));
        names.push_back(*aside);
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_FALSE(storage.exists("a.save"));
    // With no file to move there is no new name, and the result is empty.
    EXPECT_FALSE(storage.moveAside("missing.save", "unreadable"));
}

TEST(Storage, WithoutADataDirectoryNothingIsWritten) {
    eng::World w;
    auto& storage = w.service<eng::Storage>();
    EXPECT_FALSE(storage.write("a.save", "x"));
    EXPECT_FALSE(storage.exists("a.save"));
    EXPECT_FALSE(storage.read("a.save"));
    // Looks in the working directory, where a bare relative name would land if the missing folder
    // were ignored.
    EXPECT_FALSE(std::filesystem::exists("a.save"));
}

// Every refused write is counted for the report; one whose caller asked no reason is logged, once.
TEST(Storage, RefusedWritesAreCountedAndTheUntoldOnesLoggedOnce) {
    TempDir dir;
    eng::World w;
    auto& storage = w.service<eng::Storage>();
    ASSERT_TRUE(storage.setDataDir(dir.path()));
    std::string error;
    {
        state_test::FullDisk full(8);
        EXPECT_FALSE(storage.write("a.save", "too long for the disk", &error));
        EXPECT_TRUE(w.log().lines().empty()) << "the caller has the reason";
        EXPECT_FALSE(storage.write("a.cache", "too long for the disk"));
        EXPECT_FALSE(storage.write("b.cache", "too long for the disk"));
    }
    // All three refusals count, including the first, whose caller received the reason.
    EXPECT_EQ(storage.failedWrites(), 3);
    // The last error follows the newest refusal, b.cache, while the log keeps the first one
    // without an error argument, a.cache.
    EXPECT_NE(storage.lastWriteError().find("b.cache.tmp-"), std::string::npos) << storage.lastWriteError();
    ASSERT_EQ(w.log().lines().size(), 1u);
    EXPECT_TRUE(w.log().contains("a.cache.tmp-"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(storage.dataDir()), {}), 0);
}
