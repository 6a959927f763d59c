// getaway: plays in a window, or headless for tests and checks. See README.md for the flags.
#include <clocale>
#include <csignal>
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
    // A reader of the live mode's output that goes away, or a file-size limit reached by a save,
    // would otherwise end the program on the spot, with no report and a temporary file left behind:
    // ignored, they come back as failed writes, which every writer handles and the report shows.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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
    // The game went on without saving, as a player's should; the caller learns it here.
    if (!session->progressSaved()) {
        std::fprintf(stderr, "getaway: the latest progress is not saved in %s (the report's \"save\" section says why)\n",
                     session->dataDir().c_str());
        return kExitNotSaved;
    }
    return kExitDone;
}
