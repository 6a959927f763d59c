/*
 * Two sources of level data stand behind one interface: files built into the program and files
 * under a root folder on disk. Both use the same '/'-separated names, so a name returned by list
 * can be passed to read and describe of the same store. Both list only what lies directly inside
 * the asked folder, in sorted order.
 */
#include "engine/scene/ContentStore.hpp"

#include <algorithm>
#include "engine/core/RegularFile.hpp"
#include "engine/scene/BuiltinContent.hpp"

namespace eng {

namespace {

// A level's files are tens of kilobytes; a file far larger is no level data.
constexpr std::size_t kMaxContentFileBytes = 4 << 20;

// True only for direct children: with folder "scenes", "scenes/Main.json" passes, while
// "scenes/old/Main.json" fails on its second slash and "scenes/" fails because nothing follows the
// slash.
bool inFolder(const std::string& name, const std::string& folder) {
    return name.size() > folder.size() + 1 && name.compare(0, folder.size(), folder) == 0 &&
           name[folder.size()] == '/' && name.find('/', folder.size() + 1) == std::string::npos;
}

class BuiltinStore : public ContentStore {
public:
    std::optional<std::string> read(const std::string& name) const override {
        for (const auto& f : builtinContentFiles())
            if (name == f.name) return std::string(f.begin, f.end);
        return std::nullopt;
    }
    std::vector<std::string> list(const std::string& folder) const override {
        std::vector<std::string> out;
        for (const auto& f : builtinContentFiles())
            if (inFolder(f.name, folder)) out.emplace_back(f.name);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string describe(const std::string& name) const override { return "content/" + name; }
};

class FolderStore : public ContentStore {
public:
    explicit FolderStore(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> read(const std::string& name) const override {
        std::string error;
        return RegularFile::read(root_ / name, kMaxContentFileBytes, error);
    }
    std::vector<std::string> list(const std::string& folder) const override {
        std::vector<std::string> out;
        std::error_code ec;
        // With the error code passed in, a folder that cannot be opened gives an empty list
        // instead of an exception.
        for (const auto& e : std::filesystem::directory_iterator(root_ / folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".json")
                out.push_back(folder + "/" + e.path().filename().string());
        // Directory iteration has no defined order, so sorting keeps the result the same from run
        // to run.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string describe(const std::string& name) const override { return (root_ / name).string(); }

private:
    std::filesystem::path root_;
};

} // namespace

std::unique_ptr<ContentStore> ContentStore::builtin() { return std::make_unique<BuiltinStore>(); }
std::unique_ptr<ContentStore> ContentStore::folder(std::filesystem::path root) {
    return std::make_unique<FolderStore>(std::move(root));
}

} // namespace eng
