// getaway: plays in a window, or headless for tests and checks. See README.md for the flags.
#include <clocale>
#include <cstdio>

#include "app/GameSession.hpp"
#include "app/HeadlessRunner.hpp"
#include "app/Options.hpp"
#include "app/report/ReportSection.hpp"
#include "app/window/GameWindow.hpp"

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto options = parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    // The user's locale, for the money text's decimal separator. After the command line, whose
    // numbers are written with "."; files never depend on it.
    std::setlocale(LC_ALL, "");

    std::string error;
    ExitCode failure = kExitDone;
    auto session = GameSession::create(*options, error, &failure);
    if (!session) {
        std::fprintf(stderr, "getaway: %s\n", error.c_str());
        return failure;
    }
    HeadlessRun run;
    if (options->headless) run = runHeadless(*session, options->seconds);
    else if (const int code = runWindow(*session); code != 0) return code;
    // The report is written on a failed run too: it shows where it went wrong.
    if (!options->reportFile.empty() && !writeReport(*session, options->reportFile, error)) {
        std::fprintf(stderr, "getaway: %s\n", error.c_str());
        return kExitRunFailure;
    }
    if (!run.failure.empty()) {
        std::fprintf(stderr, "getaway: %s\n", run.failure.c_str());
        return kExitRunFailure;
    }
    return kExitDone;
}
