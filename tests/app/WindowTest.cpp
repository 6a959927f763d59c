#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

// How to reach a display: the one we are given, else a virtual one through xvfb-run, else none (the
// program may still draw through SDL's offscreen driver).
std::string displayPrefix() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return "";
    if (std::system("command -v xvfb-run > /dev/null 2>&1") == 0) return "xvfb-run -a -s '-screen 0 1280x1440x24' ";
    return "";
}

struct Picture {
    int width = 0, height = 0;
    std::size_t colours = 0;     // distinct colours in a sample of the pixels
    double changes = 0;          // fraction of neighbouring sampled pixels that differ
};

Picture readPng(const fs::path& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    std::set<unsigned> seen;
    long differ = 0, pairs = 0;
    for (int y = 0; y < p.height; y += 7)
        for (int x = 0; x + 1 < p.width; x += 5) {
            const unsigned char* a = data + (std::size_t(y) * p.width + x) * 3;
            seen.insert(unsigned(a[0]) << 16 | unsigned(a[1]) << 8 | a[2]);
            differ += a[0] != a[3] || a[1] != a[4] || a[2] != a[5];
            ++pairs;
        }
    stbi_image_free(data);
    p.colours = seen.size();
    p.changes = pairs ? double(differ) / double(pairs) : 0;
    return p;
}

class Window : public ::testing::TestWithParam<std::pair<const char*, std::pair<int, int>>> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("getaway-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The window plays a few frames with a finger dragged across the screen, then writes the last frame.
TEST_P(Window, ScreenshotShowsTheFirstSceneAtTheLogicalScreenSize) {
    const std::string prefix = displayPrefix();
    std::ofstream(dir / "finger.jsonl") << "{\"t\":0.1,\"finger\":0,\"phase\":\"down\",\"x\":360,\"y\":900}\n"
                                           "{\"t\":0.3,\"finger\":0,\"phase\":\"move\",\"x\":360,\"y\":780}\n"
                                           "{\"t\":0.5,\"finger\":0,\"phase\":\"up\",\"x\":360,\"y\":780}\n";
    const auto [flags, size] = GetParam();
    const std::string cmd = "cd '" + dir.string() + "' && " + prefix + "'" GETAWAY_BINARY "' --data-dir data " +
                            "--input-script finger.jsonl --screenshot shot.png --frames 40 " + flags +
                            " > out.txt 2> err.txt";
    const int status = std::system(cmd.c_str());
    std::ifstream err(dir / "err.txt");
    std::stringstream errText;
    errText << err.rdbuf();
    if (errText.str().find("cannot open a window") != std::string::npos ||
        errText.str().find("OpenGL") != std::string::npos)
        GTEST_SKIP() << "no display to draw on (no DISPLAY, no xvfb-run, no offscreen driver): " << errText.str();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errText.str();

    const Picture p = readPng(dir / "shot.png");
    EXPECT_EQ(p.width, size.first);
    EXPECT_EQ(p.height, size.second);
    // A blank or one-colour frame has a handful of colours and no edges; the scene has hundreds.
    EXPECT_GT(p.colours, 100u);
    EXPECT_GT(p.changes, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Screens, Window,
                         ::testing::Values(std::pair{"", std::pair{720, 1280}},
                                           std::pair{"--screen 450x800", std::pair{450, 800}}));

} // namespace
