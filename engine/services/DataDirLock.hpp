#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace eng {

// Only one program at a time plays from a data directory: two would each write the save from their
// own progress in memory, and the last writer would silently undo the other's wins and money.
// The lock is a flock on "getaway.lock" in the directory, which holds the id of the process that
// has it. The kernel lets go of it when the process ends, however it ends, so a killed program never
// leaves the directory locked; a file left behind with an old id locks nothing.
class DataDirLock {
public:
    static constexpr const char* kFileName = "getaway.lock";

    // Makes the directory when it is missing and takes its lock. Null when another process holds
    // it (the message names the directory and that process) or the lock cannot be taken. Where the
    // lock file cannot be made because the directory refuses writes (read-only, full, not ours),
    // `unwritable` is set: no save can be written there either, so the caller may play on unlocked.
    static std::unique_ptr<DataDirLock> acquire(const std::filesystem::path& dir, std::string& error, bool* unwritable = nullptr);

    ~DataDirLock();   // lets go of the lock
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    DataDirLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::filesystem::path path_;
};

} // namespace eng
