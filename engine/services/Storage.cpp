/*
 * Keeps named files in one data directory and reports failures as text rather than by throwing
 * them. Operations by name first check that a directory is set, so setDataDir has to succeed
 * before anything can be read or written. Writes go through replace, which fills a temporary file
 * beside the target and renames it over the old one. A program killed in between leaves that
 * temporary behind, and removeStaleTemporaries clears it later by recognising the name pattern.
 * Failed writes are also counted and remembered, whether or not the caller asked for the message.
 */
#include "engine/services/Storage.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/RegularFile.hpp"

namespace eng {

namespace {

// Callers may pass null when they don't want the reason.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Reads errno, so call it straight after the failing call, before another one can overwrite the
// value.
std::string systemError(const std::string& what, const std::filesystem::path& p) {
    return what + " " + p.string() + ": " + std::strerror(errno);
}

// A single write may take only part of the bytes, so this loops over the rest and retries when a
// signal interrupts. On false, errno still tells the caller why.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Fixed width from year down to second, so stamps sort by time as plain text; the 16 characters
// fit the buffer.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

} // namespace

bool Storage::setDataDir(const std::filesystem::path& dir, std::string* error) {
    // Cleared first, so that after a failure the previous directory is no longer in use.
    dir_.clear();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        setError(error, "cannot create the data directory " + dir.string() + (ec ? ": " + ec.message() : ""));
        return false;
    }
    dir_ = dir;
    return true;
}

std::filesystem::path Storage::pathOf(std::string_view name) const { return dir_ / std::filesystem::path(name); }

bool Storage::exists(std::string_view name) const {
    if (!hasDataDir()) return false;
    // Whatever stands there counts, a link to nowhere too: it is read (and refused), never written over.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(pathOf(name), ec));
}

std::optional<std::string> Storage::read(std::string_view name, std::string* error) const {
    if (!hasDataDir()) {
        setError(error, "no data directory");
        return std::nullopt;
    }
    std::string why;
    auto bytes = RegularFile::read(pathOf(name), kMaxFileBytes, why, RegularFile::Links::Refuse);
    if (!bytes) setError(error, why);
    return bytes;
}

bool Storage::write(std::string_view name, std::string_view bytes, std::string* error) {
    // Stands as the reason when replace is never reached.
    std::string why = "no data directory";
    if (hasDataDir() && replace(pathOf(name), bytes, why)) return true;
    setError(error, why);
    noteFailure(why, error != nullptr);
    return false;
}

void Storage::noteFailure(const std::string& error, bool callerTold) {
    ++failedWrites_;
    lastWriteError_ = error;
    // The flag is tested second on purpose: a failure the caller was told about does not use up
    // the one log line.
    if (!callerTold && !std::exchange(untoldLogged_, true))
        world_.log().write("Storage: " + error + "; the game plays on without that file (later failures go unlogged)");
}

bool Storage::replace(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    // A name of our own that nothing stands at: mkostemp creates it exclusively, so that a link or a
    // file planted beside the save is never written through.
    std::string tempName = path.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    const std::filesystem::path temp = tempName;
    if (fd < 0) {
        error = systemError("cannot create", temp);
        return false;
    }
    // The first failure decides the message: later steps run or report only while ok holds. The
    // close is the exception and runs regardless, so the descriptor is released.
    bool ok = writeAll(fd, bytes);
    if (!ok) error = systemError("cannot write", temp);
    // The bytes must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0) {
        error = systemError("cannot flush", temp);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = systemError("cannot close", temp);
        ok = false;
    }
    // Both names are in the same folder, so the rename swaps the file in one step: a reader finds
    // the old content or the new, never a mix.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = systemError("cannot replace", path);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename lives in the folder: flush it too, so that a power cut cannot bring back the old file.
    const int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// False means either that nothing was removed because no such file exists or that removal failed.
bool Storage::remove(std::string_view name) {
    if (!hasDataDir()) return false;
    std::error_code ec;
    return std::filesystem::remove(pathOf(name), ec);
}

std::vector<std::string> Storage::fileNames() const {
    std::vector<std::string> out;
    if (!hasDataDir()) return out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == std::filesystem::file_type::regular) out.push_back(it->path().filename().string());
    return out;
}

// For target "save.json", "save.json.tmp-a1B2c3" matches: 9 + 5 + 6 = 20 characters, with letters
// or digits at the end.
bool Storage::isTemporaryOf(std::string_view name, std::string_view target) {
    constexpr std::string_view mark = ".tmp-";
    constexpr std::size_t kRandom = 6;   // what mkostemp puts in place of its XXXXXX
    if (target.empty() || name.size() != target.size() + mark.size() + kRandom || !name.starts_with(target) ||
        name.substr(target.size(), mark.size()) != mark)
        return false;
    for (char c : name.substr(target.size() + mark.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::vector<std::string> Storage::removeStaleTemporaries(const std::function<bool(std::string_view target)>& ours,
                                                         std::chrono::seconds minAge) {
    std::vector<std::string> removed;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::string& name : fileNames()) {
        // The last mark counts, since a target's own name may contain one.
        const auto mark = name.rfind(".tmp-");
        if (mark == std::string::npos) continue;
        const std::string_view target = std::string_view(name).substr(0, mark);
        if (!isTemporaryOf(name, target) || !ours(target)) continue;
        std::error_code ec;
        const auto changed = std::filesystem::last_write_time(pathOf(name), ec);
        // A recent temporary may belong to a write still under way. With a minAge of 60 seconds,
        // one changed 30 seconds ago stays, as does one whose time lies in the future.
        if (ec || now - changed < minAge) continue;
        if (std::filesystem::remove(pathOf(name), ec)) removed.push_back(name);
    }
    return removed;
}

std::optional<std::string> Storage::moveAside(std::string_view name, std::string_view why, std::string* error) {
    if (!hasDataDir()) {
        setError(error, "no data directory");
        return std::nullopt;
    }
    // The new name keeps the old one as its prefix; further moves within the same second get "-2",
    // "-3" and so on. A free name is sought because rename would silently replace an existing
    // file.
    const std::string base = std::string(name) + "." + std::string(why) + "-" + utcStamp();
    std::string target = base;
    std::error_code ec;
    // Two in the same second keep both.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(pathOf(target), ec)); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(pathOf(name), pathOf(target), ec);
    if (ec) {
        setError(error, "cannot move " + pathOf(name).string() + " aside: " + ec.message());
        return std::nullopt;
    }
    return target;
}

} // namespace eng
