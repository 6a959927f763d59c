#include "engine/services/Storage.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace eng {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string systemError(const std::string& what, const std::filesystem::path& p) {
    return what + " " + p.string() + ": " + std::strerror(errno);
}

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
    std::error_code ec;
    return std::filesystem::exists(pathOf(name), ec);
}

std::optional<std::string> Storage::read(std::string_view name, std::string* error) const {
    if (!hasDataDir()) {
        setError(error, "no data directory");
        return std::nullopt;
    }
    const auto path = pathOf(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, systemError("cannot open", path));
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        setError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return std::move(s).str();
}

bool Storage::write(std::string_view name, std::string_view bytes, std::string* error) {
    if (!hasDataDir()) {
        setError(error, "no data directory");
        return false;
    }
    const auto path = pathOf(name);
    auto temp = path;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, systemError("cannot create", temp));
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok) setError(error, systemError("cannot write", temp));
    if (ok && ::fsync(fd) != 0) {
        setError(error, systemError("cannot flush", temp));
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        setError(error, systemError("cannot close", temp));
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        setError(error, systemError("cannot replace", path));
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

bool Storage::remove(std::string_view name) {
    if (!hasDataDir()) return false;
    std::error_code ec;
    return std::filesystem::remove(pathOf(name), ec);
}

std::optional<std::string> Storage::moveAside(std::string_view name, std::string_view why, std::string* error) {
    if (!hasDataDir()) {
        setError(error, "no data directory");
        return std::nullopt;
    }
    const std::string base = std::string(name) + "." + std::string(why) + "-" + utcStamp();
    std::string target = base;
    std::error_code ec;
    // Two in the same second keep both.
    for (int n = 2; std::filesystem::exists(pathOf(target), ec); ++n) target = base + "-" + std::to_string(n);
    std::filesystem::rename(pathOf(name), pathOf(target), ec);
    if (ec) {
        setError(error, "cannot move " + pathOf(name).string() + " aside: " + ec.message());
        return std::nullopt;
    }
    return target;
}

} // namespace eng
