#include "app/Options.hpp"

#include <cstdio>
#include <regex>

#include <CLI/CLI.hpp>

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App app{"Getaway Crew: rob the shops, flee the police, grow the crew.", "getaway"};
    std::string screen = "720x1280";
    app.add_flag("--headless", o.headless, "Run without a window, as fast as the machine allows");
    app.add_option("--seconds", o.seconds, "Game seconds to run headless")->check(CLI::PositiveNumber);
    app.add_option("--content", o.contentDir, "Read the level data from this folder")->check(CLI::ExistingDirectory);
    app.add_option("--data-dir", o.dataDir, "Where the save file and the analytics log live");
    app.add_option("--seed", o.seed, "Seed of the shared random generator");
    app.add_option("--screen", screen, "Logical screen size WxH")
        ->check(CLI::Validator([](std::string& s) {
            return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? std::string()
                                                                                       : "expected WxH, e.g. 720x1280";
        }, "WxH"));
    app.add_option("--report", o.reportFile, "Write a JSON summary of the game at exit");
    app.add_option("--input-script", o.inputScript, "Feed recorded input from a JSON-lines file")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshotFile, "Render, write a PNG of the last frame and exit");
    app.add_option("--frames", o.frames, "Frames to render before the screenshot")->check(CLI::PositiveNumber);
    app.add_option("--scene", o.scene, "Start in this scene of the level data instead of the first (e.g. Viewer)");
    app.add_flag("--capture", o.capture, "Switch on the capture keys for recording clips");
    app.add_flag("--autopilot", o.autopilot, "Let a player made of code play through the stick (a demo)");
    app.add_flag("--remote", o.remote, "Live mode: input events (the input-script format without t) from standard input, state lines to standard output");
    app.add_option("--remote-every", o.remoteEvery, "With --remote: frames between state lines")->check(CLI::PositiveNumber);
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
    std::sscanf(screen.c_str(), "%dx%d", &o.screenWidth, &o.screenHeight);
    if (o.headless && o.seconds <= 0 && !o.autopilot && !o.remote) {
        std::fprintf(stderr, "getaway: --headless needs --seconds S (the game time to run), --autopilot or --remote\n");
        exitCode = 2;
        return std::nullopt;
    }
    if (!o.screenshotFile.empty() && o.frames <= 0) o.frames = 60;
    exitCode = 0;
    return o;
}
