#include "engine/services/Analytics.hpp"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace eng {

void Analytics::gameplayStarted() { send("gameplay_started"); }
void Analytics::levelStarted(int levelNo) { send("level_started", levelNo); }
void Analytics::levelCompleted() { send("level_completed"); }
void Analytics::levelFailed() { send("level_failed"); }
void Analytics::gameEnded() { send("game_ended"); }

void Analytics::send(const char* name, std::optional<int> level) {
    if (sink_) sink_({name, level, world_.time().time});
}

Analytics::Sink Analytics::appendJsonLines(std::filesystem::path file, Log& log) {
    struct State {
        int fd = -1;
        bool failing = false;   // a failure has been logged; the next one is not
        ~State() {
            if (fd >= 0) ::close(fd);
        }
    };
    auto state = std::make_shared<State>();
    return [state, file = std::move(file), &log](const AnalyticsEvent& e) {
        auto fail = [&](const std::string& why) {
            if (!std::exchange(state->failing, true)) log.write("Analytics: events lost: " + why);
        };
        if (state->fd < 0) {
            // Not through a link, and only into a regular file: the log stays inside the data directory.
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            struct stat st{};
            if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                fail(fd < 0 ? "cannot append to " + file.string() + ": " + std::strerror(errno)
                            : file.string() + " is not a regular file");
                if (fd >= 0) ::close(fd);
                return;
            }
            state->fd = fd;
        }
        nlohmann::json line;
        line["event"] = e.name;
        if (e.level) line["level"] = *e.level;
        line["time"] = e.time;
        const std::string text = line.dump() + '\n';
        // One write per line, appended whole or not at all: a write cut short by a full disk or a
        // file-size limit is taken back, so that the log never holds half a line.
        const off_t end = ::lseek(state->fd, 0, SEEK_END);
        const ssize_t n = ::write(state->fd, text.data(), text.size());
        if (n > 0 && n != ssize_t(text.size()) && end >= 0) (void)::ftruncate(state->fd, end);
        if (n != ssize_t(text.size())) {
            fail("cannot append to " + file.string() + (n < 0 ? std::string(": ") + std::strerror(errno) : std::string(": cut short")));
            return;
        }
        if (std::exchange(state->failing, false)) log.write("Analytics: appending to " + file.string() + " works again");
    };
}

} // namespace eng
