// libFuzzer target for the level data reader. The input is a scene file; after a NUL byte (which no
// JSON text holds) comes a template the scene may place as "Fuzz". The game's layers and tags are
// known. Whatever the bytes, loading ends with the level data or a content error naming its file;
// level data that loads is built into a world and runs a frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/BuiltinContent.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

// The shipped project's layers and tags, without its first scene (not among the input's files).
std::string gameProject() {
    for (const auto& f : eng::builtinContentFiles())
        if (std::string(f.name) == "project.json") {
            auto project = nlohmann::json::parse(f.begin, f.end);
            project.erase("firstScene");
            return project.dump();
        }
    return "{}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string project = gameProject();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    std::map<std::string, std::string> files{{"project.json", project}, {"scenes/Fuzz.json", input.substr(0, nul)}};
    if (nul != std::string::npos) files["templates/Fuzz.json"] = input.substr(nul + 1);
    std::shared_ptr<const eng::Content> content;
    try {
        content = eng::Content::fromFiles(files);
    } catch (const eng::ContentError& e) {
        for (const auto& p : e.problems())
            if (!files.count(p.file)) {
                std::fprintf(stderr, "level data fuzz: a fault names no file of the input: \"%s\"\n", e.what());
                std::abort();
            }
        return 0;
    }
    eng::World world(eng::WorldConfig{1, content});
    world.loadSceneNow("Fuzz");
    world.frame(1.0f / 60);
    return 0;
}
