// getaway: plays in a window, or headless for tests and checks. See README.md for the flags.
#include <clocale>
#include <cstdio>

#include "app/GameSession.hpp"
#include "app/HeadlessRunner.hpp"
#include "app/Options.hpp"
#include "app/report/ReportSection.hpp"

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto options = parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    // The user's locale, for the money text's decimal separator. After the command line, whose
    // numbers are written with "."; files never depend on it.
    std::setlocale(LC_ALL, "");

    std::string error;
    auto session = GameSession::create(*options, error);
    if (!session) {
        std::fprintf(stderr, "getaway: %s\n", error.c_str());
        return 2;
    }
    if (!options->headless) {
        std::fprintf(stderr, "getaway: this build has no window yet; run with --headless --seconds S\n");
        return 2;
    }
    runHeadless(*session, options->seconds);
    if (!options->reportFile.empty() && !writeReport(*session, options->reportFile, error)) {
        std::fprintf(stderr, "getaway: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
