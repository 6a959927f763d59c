#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/services/DataDirLock.hpp"
#include "tests/game/state/StateWorld.hpp"

using state_test::TempDir;

namespace {
std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TEST(DataDirLock, OneHolderAtATimeAndTheOthersAreToldWho) {
    TempDir dir;
    const auto data = dir.path() / "data";
    std::string error;
    auto first = eng::DataDirLock::acquire(data, error);   // makes the folder too
    ASSERT_TRUE(first) << error;
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(contents(data / "getaway.lock"), pid + "\n");

    // A second open of the file is a second holder, even in the same process; that is no folder
    // refusing writes, which a caller may play on from.
    bool unwritable = true;
    EXPECT_FALSE(eng::DataDirLock::acquire(data, error, &unwritable));
    EXPECT_FALSE(unwritable);
    EXPECT_NE(error.find(data.string()), std::string::npos) << error;
    EXPECT_NE(error.find("in use by another getaway (process " + pid + ")"), std::string::npos) << error;
    EXPECT_TRUE(eng::DataDirLock::acquire(dir.path() / "other", error)) << "another folder is free";

    first.reset();
    EXPECT_EQ(contents(data / "getaway.lock"), "");
    EXPECT_TRUE(eng::DataDirLock::acquire(data, error)) << error;
}

// A holder that is killed leaves its id in the file but no lock: the kernel let go of it.
TEST(DataDirLock, AKilledHolderLeavesNoLockBehind) {
    TempDir dir;
    const auto data = dir.path() / "data";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        auto held = eng::DataDirLock::acquire(data, why);
        const char done = held ? 'y' : 'n';
        if (::write(ready[1], &done, 1) != 1) ::_exit(2);
        ::pause();   // until killed, the lock still held
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ASSERT_EQ(done, 'y');
    std::string error;
    EXPECT_FALSE(eng::DataDirLock::acquire(data, error));
    EXPECT_NE(error.find("process " + std::to_string(child)), std::string::npos) << error;

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(contents(data / "getaway.lock"), std::to_string(child) + "\n") << "the id is left";
    EXPECT_TRUE(eng::DataDirLock::acquire(data, error)) << error;
}

TEST(DataDirLock, NeverOpensThroughWhatIsPlantedAtItsName) {
    TempDir dir;
    const auto outside = dir.path() / "outside.txt";
    std::ofstream(outside) << "keep";
    struct Case {
        const char* what;
        void (*plant)(const std::filesystem::path& at, const std::filesystem::path& outside);
    };
    const Case cases[] = {
        {"link", [](const auto& at, const auto& out) { std::filesystem::create_symlink(out, at); }},
        {"fifo", [](const auto& at, const auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"folder", [](const auto& at, const auto&) { std::filesystem::create_directory(at); }},
    };
    for (const Case& c : cases) {
        const auto data = dir.path() / c.what;
        std::filesystem::create_directories(data);
        c.plant(data / "getaway.lock", outside);
        std::string error;
        EXPECT_FALSE(eng::DataDirLock::acquire(data, error)) << c.what;
        EXPECT_NE(error.find((data / "getaway.lock").string()), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(contents(outside), "keep");
}

// A folder that cannot hold a new file (as /proc's, even for root) is no lock held by another: the
// caller is told so, and saving there fails as on a full disk.
TEST(DataDirLock, AFolderThatRefusesTheFileIsToldApartFromOneInUse) {
    std::string error;
    bool unwritable = false;
    EXPECT_FALSE(eng::DataDirLock::acquire("/proc/self", error, &unwritable));
    EXPECT_TRUE(unwritable) << error;
    EXPECT_NE(error.find("/proc/self/getaway.lock"), std::string::npos) << error;
}
