#pragma once
// A small world with the persistent GameManager and SaveManager of the first scene, a data directory
// of its own and the analytics events collected, for the tests of game/state.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/Storage.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

namespace state_test {

// A fresh directory under the system's temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "getaway-state-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
        return out;
    }

private:
    std::filesystem::path path_;
};

// While it lives, no file of this process grows past `bytes`: a write past it fails as on a full
// disk (even for root, whom no folder's permissions stop).
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 64) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The scene: GameManager with its toggles under it, SaveManager with the save "test", and one scene
// object. `gameFields` and `saveFields` are merged over the scene-set values (JSON merge patch).
inline std::string stateScene(const std::string& gameFields = "{}", const std::string& saveFields = "{}",
                              const std::string& extraObjects = "") {
    nlohmann::json game = {
        {"isSoundOn", true}, {"isHapticOn", true}, {"levelNo", 1}, {"levelNoText", 1}, {"groupLevel", 1},
        {"specialLevel", 1}, {"currency", 0}, {"finalLevelNo", 4},
        {"soundToggles", {{{"ref", "GameManager/SoundOn"}}, {{"ref", "GameManager/SoundOff"}}}},
        {"hapticsToggles", {{{"ref", "GameManager/HapticsOn"}}, {{"ref", "GameManager/HapticsOff"}}}},
    };
    game.merge_patch(nlohmann::json::parse(gameFields));
    nlohmann::json save = {{"activeSave", {{"saveName", "test"}, {"playerSaveData", {{"CurrentCrewNumber", 2}}}}}};
    save.merge_patch(nlohmann::json::parse(saveFields));
    nlohmann::json scene = {{"objects", nlohmann::json::array()}};
    scene["objects"].push_back({{"name", "GameManager"},
                                {"persistent", true},
                                {"components", {{{"type", "GameManager"}, {"fields", game}}}},
                                {"children", {{{"name", "SoundOn"}}, {{"name", "SoundOff"}},
                                              {{"name", "HapticsOn"}}, {{"name", "HapticsOff"}}}}});
    scene["objects"].push_back({{"name", "SaveManager"},
                                {"persistent", true},
                                {"components", {{{"type", "SaveManager"}, {"fields", save}}}}});
    scene["objects"].push_back({{"name", "Street"}});
    if (!extraObjects.empty())
        for (auto& o : nlohmann::json::parse(extraObjects)) scene["objects"].push_back(o);
    return scene.dump();
}

struct StateWorld {
    TempDir dir;
    std::unique_ptr<eng::World> world;
    std::vector<eng::AnalyticsEvent> events;

    // Builds the world and loads the scene; `started` runs one frame, so that the start hooks
    // (and with them the load of the save file) have run. `templates` are more files of the level
    // data ("templates/Name.json" and its text).
    explicit StateWorld(const std::string& scene = stateScene(), bool started = true,
                        const std::optional<std::string>& fileBeforeStart = std::nullopt,
                        std::map<std::string, std::string> templates = {}) {
        templates["scenes/TestState.json"] = scene;
        auto content = eng::Content::fromFiles(templates);
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        world->service<eng::Storage>().setDataDir(dir.path());
        world->service<eng::Analytics>().setSink([this](const eng::AnalyticsEvent& e) { events.push_back(e); });
        if (fileBeforeStart) writeBytes(savePath(), *fileBeforeStart);
        world->loadSceneNow("TestState");
        if (started) frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    GameManager& gm() const { return *GameManager::instance; }
    SaveManager& sm() const { return *SaveManager::instance; }
    std::filesystem::path savePath(const std::string& name = "test") const { return dir.path() / (name + ".save"); }
    std::string saveFile(const std::string& name = "test") const { return readBytes(savePath(name)); }
    SaveData savedRecord(const std::string& name = "test") const {
        std::string error;
        auto r = SaveData::fromXml(saveFile(name), error);
        return r ? *r : SaveData{};
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.name);
        return out;
    }
};

} // namespace state_test
