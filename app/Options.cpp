/*
 * Turns the command line into an Options, or into a message and an exit code. Each flag's
 * validator sees its text during the parse, while rules that join several flags are tested
 * afterwards, when all values are known. The screen size is held as text and split into its two
 * sides only after the parse.
 */
#include "app/Options.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include <CLI/CLI.hpp>

namespace {

// A number above `least` and at most `most`, finite, written out whole; the message says the range.
CLI::Validator numberAbove(double least, double most, const std::string& what) {
    // A validator answers with an empty string to accept and with the message to refuse. The
    // limits are captured by copy, because the check runs after this function has returned.
    return CLI::Validator(
        [=](std::string& s) {
            char* end = nullptr;
            const double v = std::strtod(s.c_str(), &end);
            // strtod stops at the first character it cannot use, so "3s" leaves `end` on the "s".
            // Empty text needs its own test, as `end` is then already at the terminator. The
            // negated range also refuses "nan", which strtod accepts.
            if (s.empty() || *end != '\0' || !(v > least && v <= most))
                return "expected " + what + " above " + fmt::format("{:g}", least) + " and at most " +
                       fmt::format("{:g}", most) + ", found \"" + s + "\"";
            return std::string();
        },
        what);
}

// The seed: a whole number from 0 to 2^64 - 1, without a sign.
CLI::Validator seedNumber() {
    return CLI::Validator(
        [](std::string& s) {
            std::uint64_t v = 0;
            // from_chars takes no leading blank or plus sign, and no minus for an unsigned type. A
            // number past 64 bits sets r.ec, and "12abc" leaves r.ptr short of the end.
            const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
                return "expected a whole number from 0 to 18446744073709551615, found \"" + s + "\"";
            return std::string();
        },
        "SEED");
}

// One side of --screen: 2 to 4 digits without a leading zero, at most kMaxScreenSide. Read by hand
// rather than with <regex>, whose code g++ 12 warns about in optimised sanitizer builds.
bool readScreenSide(std::string_view text, int& side) {
    // Two digits with a first digit from 1 to 9 make 10 the smallest side. 9999 passes here and
    // fails at kMaxScreenSide below.
    if (text.size() < 2 || text.size() > 4 || text.front() < '1' || text.front() > '9') return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), side);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && side <= kMaxScreenSide;
}

// Splits at the first "x", so in "10x20x30" the height's text is "20x30" and is refused. The width
// may already be written when the height fails.
bool readScreen(const std::string& s, int& width, int& height) {
    const auto x = s.find('x');
    return x != std::string::npos && readScreenSide(std::string_view(s).substr(0, x), width) &&
           readScreenSide(std::string_view(s).substr(x + 1), height);
}

} // namespace

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App app{"Getaway Crew: rob the shops, flee the police, grow the crew.", "getaway"};
    std::string screen = "720x1280";
    app.add_flag("--headless", o.headless, "Run without a window, as fast as the machine allows");
    app.add_option("--seconds", o.seconds, "Game seconds to run headless")
        ->check(numberAbove(0, kMaxSeconds, "a number of seconds"));
    app.add_option("--content", o.contentDir, "Read the level data from this folder")->check(CLI::ExistingDirectory);
    // An empty folder is refused because resolveDataDir takes an empty name to mean the default
    // one.
    app.add_option("--data-dir", o.dataDir, "Where the save file and the analytics log live")
        ->check(CLI::Validator([](std::string& s) { return s.empty() ? std::string("expected a folder, found \"\"") : ""; },
                               "DIR"));
    app.add_option("--seed", o.seed, "Seed of the shared random generator")->check(seedNumber());
    app.add_option("--screen", screen, "Logical screen size WxH")
        ->check(CLI::Validator([](std::string& s) {
            // Throwaway values: this only checks the text, and the sides are stored after the
            // parse.
            int w = 0, h = 0;
            return readScreen(s, w, h) ? std::string() : "expected WxH with sides from 10 to 8192, e.g. 720x1280";
        }, "WxH"));
    app.add_option("--report", o.reportFile, "Write a JSON summary of the game at exit");
    app.add_option("--input-script", o.inputScript, "Feed recorded input from a JSON-lines file")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshotFile, "Render, write a PNG of the last frame and exit");
    app.add_option("--frames", o.frames, "Frames to render before the screenshot")->check(CLI::Range(1, kMaxFrames));
    app.add_option("--scene", o.scene, "Start in this scene of the level data instead of the first (e.g. Viewer)");
    app.add_flag("--capture", o.capture, "Switch on the capture keys for recording clips");
    app.add_flag("--autopilot", o.autopilot, "Let a player made of code play the levels through the stick (a demo; headless without --seconds, until every town is won)");
    app.add_flag("--remote", o.remote, "Live mode: input events (the input-script format without t) from standard input, state lines to standard output");
    app.add_option("--remote-every", o.remoteEvery, "With --remote: frames between state lines")->check(CLI::PositiveNumber);
    // CallForHelp is itself a ParseError, so its handler has to come first, or asking for help
    // would end as an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exitCode = app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "getaway: %s\nRun 'getaway --help' for the flags.\n", e.what());
        exitCode = 2;
        return std::nullopt;
    }
    // The result needs no check: the text is either the default or one the validator has accepted.
    readScreen(screen, o.screenWidth, o.screenHeight);
    // Zero seconds means the flag was not given, since its validator refuses 0. Without any of the
    // three, runHeadless would work out 0 frames and return at once.
    if (o.headless && o.seconds <= 0 && !o.autopilot && !o.remote) {
        std::fprintf(stderr, "getaway: --headless needs --seconds S (the game time to run), --autopilot or --remote\n");
        exitCode = 2;
        return std::nullopt;
    }
    if (o.headless && !o.screenshotFile.empty()) {
        std::fprintf(stderr, "getaway: --headless draws nothing, so it takes no --screenshot\n");
        exitCode = 2;
        return std::nullopt;
    }
    // The range of --frames starts at 1, so 0 means it was left out: --screenshot alone renders 60
    // frames, and with --frames 5 it stays at 5.
    if (!o.screenshotFile.empty() && o.frames <= 0) o.frames = 60;
    exitCode = 0;
    return o;
}
