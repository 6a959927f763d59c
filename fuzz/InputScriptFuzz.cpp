// libFuzzer target for the input-script reader. Whatever the text, reading it ends with the events
// or an error naming the script; every event read has a finite time and place, and all of them feed
// into the input service.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/InputScript.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "input script fuzz: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    try {
        script = InputScript::parse(text, "fuzz.jsonl");
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).find("fuzz.jsonl") == std::string::npos) fail(std::string("no source named: ") + e.what());
        return 0;
    }
    double last = 0;
    for (const auto& ev : script.events()) {
        if (!std::isfinite(ev.t)) fail("an event at no finite time");
        if (!std::isfinite(ev.position.x) || !std::isfinite(ev.position.y)) fail("an event at no finite place");
        last = std::max(last, ev.t);
    }
    static const auto content = eng::Content::fromFiles({{"scenes/Empty.json", R"({"objects": []})"}});
    eng::World world(eng::WorldConfig{1, content});
    auto& input = world.service<eng::Input>();
    for (const auto& ev : script.events()) script.feed(input, ev.t);
    script.feed(input, last + 1);
    return 0;
}
