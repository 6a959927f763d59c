#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/World.hpp"

namespace eng {

// Files in the game's persistent data directory. The program sets the directory (--data-dir); until
// one is set nothing is read or written, so a test never touches a player's files by accident.
// Names are plain file names inside the directory ("progress.save"). Failures come back as false or
// nothing, with the reason in `error` when asked for.
class Storage : public WorldService {
public:
    explicit Storage(World& world) : world_(world) {}

    // Creates the directory when it is missing. False (and no directory in use) when that fails.
    bool setDataDir(const std::filesystem::path& dir, std::string* error = nullptr);
    const std::filesystem::path& dataDir() const { return dir_; }
    bool hasDataDir() const { return !dir_.empty(); }
    std::filesystem::path pathOf(std::string_view name) const;

    // The files here are small: anything larger is refused unread.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    bool exists(std::string_view name) const;   // anything at all stands at the name, a link too
    // Only a regular file, not through a link, of at most kMaxFileBytes.
    std::optional<std::string> read(std::string_view name, std::string* error = nullptr) const;

    // Replaces the file as a whole or not at all: the bytes go to a new temporary file beside it
    // ("<name>.tmp-" and six characters, made exclusively), are flushed to the disk, and the
    // temporary file is renamed over the old one. A crash at any point leaves either the old file or
    // the new one; a failure removes the temporary file. A write the system refuses (a full disk, a
    // read-only folder, a file-size limit) is a failure like any other. Without `error` the caller
    // keeps no reason, so the first such failure of the run goes to the log.
    bool write(std::string_view name, std::string_view bytes, std::string* error = nullptr);
    // Every write that failed, whoever asked for it, and why the last one did ("" for none).
    int failedWrites() const { return failedWrites_; }
    const std::string& lastWriteError() const { return lastWriteError_; }

    bool remove(std::string_view name);   // false when there was nothing to remove or it failed

    // The names of the regular files in the directory (not links), in no particular order.
    std::vector<std::string> fileNames() const;

    // Whether `name` is a temporary file of write() for the file `target` ("<target>.tmp-" and six
    // letters or digits).
    static bool isTemporaryOf(std::string_view name, std::string_view target);
    // A write's temporary file lives for the moments of one write; one left longer was cut short by
    // a kill or a power cut and is never renamed. Removes the temporary files of every target that
    // `ours` accepts which were last changed at least `minAge` ago, so that a write in progress (of
    // another run on the same directory) keeps its file. Returns the names removed.
    static constexpr std::chrono::seconds kStaleAfter{10};
    std::vector<std::string> removeStaleTemporaries(const std::function<bool(std::string_view target)>& ours,
                                                    std::chrono::seconds minAge = kStaleAfter);

    // Renames a file to "<name>.<why>-<UTC time>" (e.g. progress.save.unreadable-20261223T101500Z),
    // so that it is kept but no longer in the way. Returns the new name.
    std::optional<std::string> moveAside(std::string_view name, std::string_view why, std::string* error = nullptr);

private:
    bool replace(const std::filesystem::path& path, std::string_view bytes, std::string& error);
    void noteFailure(const std::string& error, bool callerTold);

    World& world_;
    std::filesystem::path dir_;
    int failedWrites_ = 0;
    std::string lastWriteError_;
    bool untoldLogged_ = false;
};

} // namespace eng
