// libFuzzer target for the live mode's line reader (--remote). Whatever bytes arrive, in whatever
// pieces, every line is counted once, every answer is one valid JSON object with an "error" naming
// a line already read, in order, and the events read feed into the input service.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/RemoteLink.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "remote line fuzz: %s\n", what.c_str());
    std::abort();
}

// The lines the bytes hold: each newline ends one, and a last piece without its newline is one too.
std::uint64_t linesIn(const std::string& bytes) {
    const auto newlines = std::uint64_t(std::count(bytes.begin(), bytes.end(), '\n'));
    return newlines + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

// Each answer is checked as it is parsed: nlohmann refuses bytes that are not UTF-8.
void checkAnswers(const std::string& text, std::uint64_t lines) {
    std::uint64_t last = 0;
    for (std::size_t start = 0, nl; start < text.size(); start = nl + 1) {
        nl = text.find('\n', start);
        if (nl == std::string::npos) fail("an answer without its newline");
        const auto answer = nlohmann::json::parse(text.substr(start, nl - start), nullptr, false);
        if (!answer.is_object() || answer.size() != 1 || !answer.contains("error") || !answer["error"].is_string())
            fail("not an error answer: " + text.substr(start, nl - start));
        unsigned long long line = 0;
        if (std::sscanf(answer["error"].get<std::string>().c_str(), "input line %llu: ", &line) != 1)
            fail("an answer that names no line");
        if (line <= last || line > lines) fail("an answer out of order, or for a line never sent");
        last = line;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int fds[2];
    if (::pipe(fds) != 0) fail("no pipe");
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    char* text = nullptr;
    std::size_t textSize = 0;
    std::FILE* out = ::open_memstream(&text, &textSize);
    static const auto content = eng::Content::fromFiles({{"scenes/Empty.json", R"({"objects": []})"}});
    eng::World world(eng::WorldConfig{1, content});
    auto& input = world.service<eng::Input>();
    std::uint64_t read = 0;
    {
        RemoteLink link(fds[0], out, 1);
        // The first byte picks the size of the pieces the bytes arrive in, one piece a frame.
        const std::size_t piece = size > 0 ? 1 + data[0] % 97 : 1;
        for (std::size_t at = 0; at < size;) {
            const ssize_t n = ::write(fds[1], bytes.data() + at, std::min(piece, size - at));
            if (n > 0) at += std::size_t(n);
            link.beforeFrame(input);
            input.beginFrame();
        }
        ::close(fds[1]);
        for (int frame = 0; frame < 1000 && !link.closed(); ++frame) {
            link.beforeFrame(input);
            input.beginFrame();
        }
        if (!link.closed()) fail("the end of input was never seen");
        read = link.linesRead();
    }
    ::close(fds[0]);
    std::fclose(out);
    const std::string answers(text, textSize);
    std::free(text);
    if (read != linesIn(bytes)) fail("lines counted: " + std::to_string(read) + ", sent: " + std::to_string(linesIn(bytes)));
    checkAnswers(answers, read);
    return 0;
}
