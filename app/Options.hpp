#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Limits of the command line's numbers: past them a run would never end, or not fit in memory.
inline constexpr double kMaxSeconds = 86400;   // a day of game time
inline constexpr int kMaxFrames = 100000;
inline constexpr int kMaxScreenSide = 8192;

// What the command line asked for.
struct Options {
    bool headless = false;
    double seconds = 0;            // headless: game seconds to run (0: until the window closes)
    std::string contentDir;        // empty: the level data built into the program
    std::string dataDir;           // empty: $XDG_DATA_HOME/getaway-crew
    std::uint64_t seed = 1;
    int screenWidth = 720, screenHeight = 1280;
    std::string reportFile;
    std::string inputScript;
    std::string screenshotFile;
    int frames = 0;                // with --screenshot: frames to render first
    std::string scene;             // empty: the level data's first scene
    bool capture = false;          // switch on the capture tool (GameManager.isCapturing)
    bool autopilot = false;        // a player made of code plays (app/autopilot)
    bool remote = false;           // live mode: events from standard input, state lines to standard output
    int remoteEvery = 30;          // frames between state lines
};

// Parses the command line. Returns the options, or nothing after printing help (exitCode 0) or an
// error naming the flag (exitCode 2).
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);
