#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace eng {

// Reads a file that comes from outside the program (a save, level data, an input script) without
// trusting what stands at the path: only a regular file is read, it is opened without blocking (a
// FIFO or a device never hangs the reader), and a file over `maxBytes` is refused before it is read.
// Failures come back as nothing, with the reason in `error`.
class RegularFile {
public:
    enum class Links { Follow, Refuse };   // Refuse: a symbolic link at the path is an error

    static std::optional<std::string> read(const std::filesystem::path& path, std::size_t maxBytes, std::string& error,
                                           Links links = Links::Follow);
};

} // namespace eng
