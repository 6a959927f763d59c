#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Where level data comes from: the copy built into the program, or a folder (--content DIR).
// Names are paths inside the content folder with '/' separators, e.g. "scenes/Main.json".
class ContentStore {
public:
    virtual ~ContentStore() = default;
    virtual std::optional<std::string> read(const std::string& name) const = 0;
    virtual std::vector<std::string> list(const std::string& folder) const = 0;   // sorted names
    virtual std::string describe(const std::string& name) const { return name; }

    static std::unique_ptr<ContentStore> builtin();
    static std::unique_ptr<ContentStore> folder(std::filesystem::path root);
};

} // namespace eng
