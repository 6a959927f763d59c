#include "engine/services/DataDirLock.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// The process id the holder wrote, or "" when it has not written one yet (it takes the lock first)
// or the file holds no number.
std::string holderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "";
    std::string_view id(text, std::size_t(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.remove_suffix(1);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos) return "";
    return std::string(id);
}

std::string inUse(const std::filesystem::path& dir, const std::string& holder) {
    return "the data directory " + dir.string() + " is in use by another getaway (" +
           (holder.empty() ? std::string("its process id is not written yet") : "process " + holder) +
           "); close that one first, or give this one another --data-dir";
}

} // namespace

std::unique_ptr<DataDirLock> DataDirLock::acquire(const std::filesystem::path& dir, std::string& error, bool* unwritable) {
    if (unwritable) *unwritable = false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        error = "cannot create the data directory " + dir.string() + (ec ? ": " + ec.message() : "");
        return nullptr;
    }
    auto path = dir / kFileName;
    // Never through a link, and never waiting on a FIFO planted at the name.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int why = errno;
        error = "cannot open the lock file " + path.string() + ": " + std::strerror(why);
        // The folder exists, so a missing entry means it cannot hold new files (as /proc's do not).
        const bool refused = why == EACCES || why == EPERM || why == EROFS || why == ENOSPC || why == EDQUOT || why == ENOENT;
        if (unwritable) *unwritable = refused;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "cannot lock the data directory: " + path.string() + " is no regular file";
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        error = why == EWOULDBLOCK ? inUse(dir, holderOf(fd))
                                   : "cannot lock the data directory with " + path.string() + ": " + std::strerror(why);
        ::close(fd);
        return nullptr;
    }
    // Without the id the lock holds all the same; a second program then says the id is not written.
    const std::string id = std::to_string(::getpid()) + "\n";
    const bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, id.data(), id.size(), 0) == ssize_t(id.size());
    static_cast<void>(named);
    return std::unique_ptr<DataDirLock>(new DataDirLock(fd, std::move(path)));
}

DataDirLock::~DataDirLock() {
    // An empty file says nobody plays here; closing is what lets go of the lock.
    const bool emptied = ::ftruncate(fd_, 0) == 0;
    static_cast<void>(emptied);
    ::close(fd_);
}

} // namespace eng
