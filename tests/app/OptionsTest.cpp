/*
 * Feeds argument lists to parseOptions and checks what comes back: the options, an exit code and
 * the text on stderr. The tests go through one helper, which puts a program name in front and
 * captures the output. An accepted list gives options and code 0, a refused one gives no options,
 * code 2 and a message holding the flag, value or range at issue. Tests start the code at -1, a
 * value none of them expects, so a parser that left it unset would fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.hpp"

namespace {

// Takes the list by value because argv needs writable char pointers. Stdout is captured too, but
// dropped; only stderr reaches the caller, and only if err is given.
std::optional<Options> parse(std::vector<std::string> args, int& exitCode, std::string* err = nullptr) {
    args.insert(args.begin(), "getaway");
    // The pointers lead into the strings of args, so the program name has to be inserted before
    // they are gathered: a later insertion could move the strings.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto o = parseOptions(int(argv.size()), argv.data(), exitCode);
    const std::string e = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (err) *err = e;
    return o;
}

TEST(Options, ReadsEveryFlag) {
    int code = -1;
    // The content folder is "." because it has to exist: a missing one is refused.
    const auto o = parse({"--headless", "--seconds", "2.5", "--content", ".", "--data-dir", "/tmp/gd", "--seed", "42",
                          "--screen", "640x960", "--report", "r.json", "--scene", "Viewer", "--capture"},
                         code);
    ASSERT_TRUE(o);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(o->headless);
    EXPECT_DOUBLE_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->contentDir, ".");
    EXPECT_EQ(o->dataDir, "/tmp/gd");
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->screenWidth, 640);
    EXPECT_EQ(o->screenHeight, 960);
    EXPECT_EQ(o->reportFile, "r.json");
    EXPECT_EQ(o->scene, "Viewer");
    EXPECT_TRUE(o->capture);

    const auto defaults = parse({}, code);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_EQ(defaults->seed, 1u);
    EXPECT_EQ(defaults->screenWidth, 720);
    EXPECT_EQ(defaults->screenHeight, 1280);
    EXPECT_EQ(defaults->scene, "") << "the first scene";
    EXPECT_FALSE(defaults->capture);
    EXPECT_FALSE(defaults->autopilot);

    const auto demo = parse({"--headless", "--autopilot"}, code);
    ASSERT_TRUE(demo) << "the autopilot needs no --seconds: it plays until it has done what it knows";
    EXPECT_TRUE(demo->autopilot);
    EXPECT_DOUBLE_EQ(demo->seconds, 0);
}

TEST(Options, UnknownFlagsAndBadValuesExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* named;   // the message names the flag or the value
    };
    // A bare --headless is refused for want of --seconds, since nothing would end the run;
    // --autopilot lifts that need. Sizes must match in full: a leading zero, a sign or a third
    // number fails.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--seconds", "abc"}, "--seconds"},
        {{"--headless", "--seconds", "-1"}, "--seconds"},
        {{"--headless"}, "--seconds"},
        {{"--seed", "x"}, "--seed"},
        {{"--screen", "720by1280"}, "--screen"},
        {{"--screen", "0720x1280"}, "--screen"},
        {{"--screen", "720x-128"}, "--screen"},
        {{"--screen", "720x1280x2"}, "--screen"},
        {{"--screen", "9x1280"}, "--screen"},
        {{"--content", "/no/such/folder"}, "/no/such/folder"},
        {{"--input-script", "/no/such/script.jsonl"}, "/no/such/script.jsonl"},
        {{"--seconds"}, "--seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        int code = -1;
        std::string err;
        EXPECT_FALSE(parse(c.args, code, &err));
        EXPECT_EQ(code, 2);
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
    }
}

TEST(Options, ValuesNoRunCanUseAreRefusedWithTheirRangeSaidReadably) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // One side over 8192 is enough: 9000x100 has fewer pixels than the default 720x1280 and is
    // still refused. The seed 18446744073709551616 is one past the 64-bit maximum and would wrap
    // to 0.
    const Case cases[] = {
        // Would run no frame, or never end.
        {{"--headless", "--seconds", "NaN"}, "at most 86400"},
        {{"--headless", "--seconds", "inf"}, "at most 86400"},
        {{"--headless", "--seconds", "1e20"}, "at most 86400"},
        {{"--headless", "--seconds", "1e308"}, "at most 86400"},
        {{"--screenshot", "s.png", "--frames", "1000000000"}, "--frames"},
        // Would wrap silently.
        {{"--seed", "-1"}, "from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "from 0 to 18446744073709551615"},
        // Would not fit in memory.
        {{"--screen", "99999x99999"}, "8192"},
        {{"--screen", "9000x100"}, "8192"},
        // Would silently mean something else.
        {{"--data-dir", ""}, "--data-dir"},
        {{"--headless", "--seconds", "1", "--screenshot", "s.png"}, "--screenshot"},
    };
    for (const auto& c : cases) {
        std::string all;
        for (const auto& a : c.args) all += a + " ";
        SCOPED_TRACE(all);
        int code = -1;
        std::string err;
        EXPECT_FALSE(parse(c.args, code, &err));
        EXPECT_EQ(code, 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // The largest double written out in full has 309 digits, which alone would break this
        // limit.
        EXPECT_LT(err.size(), 300u) << "no 309-digit range";
    }
    // The limits themselves are accepted: the largest seed and 8192 on both sides.
    int code = -1;
    const auto most = parse({"--seed", "18446744073709551615", "--screen", "8192x8192"}, code);
    ASSERT_TRUE(most);
    EXPECT_EQ(most->seed, 18446744073709551615u);
    EXPECT_EQ(most->screenWidth, 8192);
}

// Help gives no options, just as an error does, so the exit code is what tells the two apart.
TEST(Options, HelpExitsWithZero) {
    int code = -1;
    EXPECT_FALSE(parse({"--help"}, code));
    EXPECT_EQ(code, 0);
}

} // namespace
