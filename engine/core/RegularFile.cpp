/*
 * Reads a whole file through one descriptor, so that the type check, the size check and the reads
 * all concern the same open file even if the path is replaced meanwhile. The size from fstat
 * refuses a large file early and sets the first buffer; the read loop then enforces the limit
 * again on the bytes that really arrive.
 */
#include "engine/core/RegularFile.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::optional<std::string> RegularFile::read(const std::filesystem::path& path, std::size_t maxBytes, std::string& error,
                                             Links links) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const Fd f{::open(path.c_str(), flags)};
    if (f.fd < 0) {
        error = errno == ELOOP && links == Links::Refuse ? path.string() + " is a symbolic link"
                                                         : "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // O_NONBLOCK lets the open return on a FIFO without a writer, so the type can be checked here
    // before any read.
    struct stat st{};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path.string() + " is not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    if (std::uintmax_t(st.st_size) > maxBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t used = 0;
    // The size may change while reading: read to the end, one byte past the limit at most.
    for (;;) {
        // A full buffer does not prove the end of the file, so it grows and reads again until read
        // returns 0. With a limit of 100 and a 10-byte file, it grows to 101.
        if (used == bytes.size()) {
            if (bytes.size() > maxBytes) {
                error = tooLarge;
                return std::nullopt;
            }
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + path.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        used += std::size_t(n);
    }
    bytes.resize(used);
    return bytes;
}

} // namespace eng
