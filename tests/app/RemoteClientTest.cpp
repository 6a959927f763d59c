#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// The example client in tools/ plays the shipped game live through --remote: its finger on the
// stick walks the boss, a bad line it sends is answered with an error, and closing its side ends
// the game cleanly.
TEST(RemoteClient, TheExampleClientWalksTheBossThroughStandardInput) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 here";
    const std::string command = std::string("python3 ") + GETAWAY_SOURCE_DIR + "/tools/remote_client.py --seconds 2 --binary " + GETAWAY_BINARY;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    const nlohmann::json result = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << out;
    EXPECT_GT(result.value("walked", 0.0), 1.0) << out;
    EXPECT_NE(result.value("error", std::string()).find("a finger's \"phase\" is down, move or up"), std::string::npos) << out;
    EXPECT_EQ(result.value("exitCode", -1), 0) << out;
}

} // namespace
