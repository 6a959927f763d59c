#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/game/state/StateWorld.hpp"

namespace fs = std::filesystem;

namespace {

// How to reach a display: the one we are given, else a virtual one through xvfb-run, else none (the
// program may still draw through SDL's offscreen driver).
std::string displayPrefix() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return "";
    // Tests run side by side: each looks for a free display number from its own start, or two may
    // pick the same one and one server fails.
    if (std::system("command -v xvfb-run > /dev/null 2>&1") == 0)
        return "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 1280x1440x24' ";
    return "";
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const { return rgb.data() + (std::size_t(y) * width + x) * 3; }
    std::size_t colours() const {   // distinct colours in a sample of the pixels
        std::set<unsigned> seen;
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 5) seen.insert(unsigned(at(x, y)[0]) << 16 | unsigned(at(x, y)[1]) << 8 | at(x, y)[2]);
        return seen.size();
    }
    double changes() const {        // fraction of neighbouring sampled pixels that differ
        long differ = 0, pairs = 0;
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x + 1 < width; x += 5, ++pairs) differ += !std::equal(at(x, y), at(x, y) + 3, at(x + 1, y));
        return pairs ? double(differ) / double(pairs) : 0;
    }
};

// Runs the built program with a display in a folder of its own and reads the screenshot it writes.
class Window : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }

    // False (the test skipped) when no display can be had at all.
    bool screenshot(const std::string& flags, Picture& p) {
        // A few rasteriser threads are plenty for one picture, and keep the sanitizer's exit-time walk
        // over the program's threads short.
        const std::string cmd = "cd '" + dir.string() + "' && LP_NUM_THREADS=4 " + displayPrefix() + "'" GETAWAY_BINARY "' --data-dir data " +
                                "--screenshot shot.png " + flags + " > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "err.txt");
        std::stringstream err;
        err << in.rdbuf();
        if (err.str().find("cannot open a window") != std::string::npos || err.str().find("OpenGL") != std::string::npos) {
            skipped = "no display to draw on (no DISPLAY, no xvfb-run, no offscreen driver): " + err.str();
            return false;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err.str();
        int channels = 0;
        unsigned char* data = stbi_load((dir / "shot.png").c_str(), &p.width, &p.height, &channels, 3);
        EXPECT_NE(data, nullptr) << "no PNG written";
        if (!data) return true;
        p.rgb.assign(data, data + std::size_t(p.width) * p.height * 3);
        stbi_image_free(data);
        return true;
    }

    state_test::TempDir temp;
    const fs::path dir = temp.path();
    std::string skipped;
};

struct ScreenCase {
    const char* flags;
    int width, height;
};

class WindowScreens : public Window, public ::testing::WithParamInterface<ScreenCase> {};

// The window plays a few frames with a finger dragged across the screen, then writes the last frame.
TEST_P(WindowScreens, ScreenshotShowsTheFirstSceneAtTheLogicalScreenSize) {
    write("finger.jsonl", "{\"t\":0.1,\"finger\":0,\"phase\":\"down\",\"x\":360,\"y\":900}\n"
                          "{\"t\":0.3,\"finger\":0,\"phase\":\"move\",\"x\":360,\"y\":780}\n"
                          "{\"t\":0.5,\"finger\":0,\"phase\":\"up\",\"x\":360,\"y\":780}\n");
    Picture p;
    if (!screenshot(std::string("--input-script finger.jsonl --frames 40 ") + GetParam().flags, p)) GTEST_SKIP() << skipped;
    EXPECT_EQ(p.width, GetParam().width);
    EXPECT_EQ(p.height, GetParam().height);
    // A blank or one-colour frame has a handful of colours and no edges; the scene has hundreds.
    EXPECT_GT(p.colours(), 100u);
    EXPECT_GT(p.changes(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowScreens,
                         ::testing::Values(ScreenCase{"", 720, 1280}, ScreenCase{"--screen 450x800", 450, 800}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A red box to the camera's right, a blue widget in the top-left corner, sky elsewhere: each must
// land where the scene and the layout put it, the right way round and the right way up.
TEST_F(Window, ShapesAndWidgetsLandWhereTheSceneAndTheLayoutPutThem) {
    write("content/project.json", R"({"firstScene": "Main", "tags": ["MainCamera"]})");
    write("content/scenes/Main.json", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Sky", "components": [{"type": "RenderSettings", "fields": {"fog": false, "skyColor": "#FFFFFF", "horizonColor": "#FFFFFF"}}]},
      {"name": "Box", "transform": {"position": [2, 0, 10]}, "components": [
        {"type": "MeshRenderer", "fields": {"color": [1, 0, 0], "size": [2, 2, 0.2]}}]},
      {"name": "Hidden", "transform": {"position": [-2, 0, 10]}, "components": [
        {"type": "MeshRenderer", "enabled": false, "fields": {"color": [0, 1, 0], "size": [2, 2, 0.2]}}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Corner", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [200, 100]}},
          {"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]}]}
    ]})");
    Picture p;
    if (!screenshot("--content content --frames 3", p)) GTEST_SKIP() << skipped;
    ASSERT_EQ(p.width, 720);
    ASSERT_EQ(p.height, 1280);
    auto isRed = [](const unsigned char* c) { return c[0] > 120 && c[1] < 40 && c[2] < 40; };
    EXPECT_TRUE(isRed(p.at(580, 640))) << "the box, right of the centre";
    EXPECT_FALSE(isRed(p.at(140, 640))) << "nothing on the left";
    EXPECT_LT(std::abs(p.at(140, 640)[0] - p.at(140, 640)[1]), 40) << "a disabled renderer draws nothing";
    const unsigned char* corner = p.at(20, 20);
    EXPECT_TRUE(corner[2] > 200 && corner[0] < 40 && corner[1] < 40) << "the widget, at the top left";
    const unsigned char* below = p.at(20, 140);
    EXPECT_GT(below[0], 200) << "sky under the widget";
}

// The HUD draws a panel's plain colour and a text's glyphs by different programs: the panel must
// keep its exact colour, and the text must show as letters on it (neither solid blocks where the
// glyphs' boxes are, nor nothing).
TEST_F(Window, AHudTextShowsAsLettersOnItsPanel) {
    write("content/project.json", R"({"firstScene": "Main", "tags": ["MainCamera"]})");
    write("content/scenes/Main.json", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Sky", "components": [{"type": "RenderSettings", "fields": {"fog": false, "skyColor": "#FF0000", "horizonColor": "#FF0000"}}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [400, 200]}},
          {"type": "Image", "fields": {"color": [1, 1, 1, 1]}}], "children": [
          {"name": "Label", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}},
            {"type": "Text", "fields": {"text": "HMW", "fontSize": 80, "color": [0, 0, 0, 1]}}]}]}]}
    ]})");
    Picture p;
    if (!screenshot("--content content --frames 3", p)) GTEST_SKIP() << skipped;
    const unsigned char* plain = p.at(390, 190);
    EXPECT_TRUE(plain[0] == 255 && plain[1] == 255 && plain[2] == 255) << "the panel's own colour, exactly";
    int ink = 0, paper = 0, pixels = 0;
    for (int y = 74; y < 124; ++y)   // the letters' box, centred in the panel: a third of it is ink
        for (int x = 117; x < 286; ++x, ++pixels) {
            const unsigned char* c = p.at(x, y);
            ink += c[0] < 60 && c[1] < 60 && c[2] < 60;
            paper += c[0] > 200 && c[1] > 200 && c[2] > 200;
        }
    EXPECT_GT(ink, pixels / 6) << "the letters are drawn";
    EXPECT_GT(paper, pixels / 3) << "between and inside the letters the panel shows";
}

// Under a night's light a plain shape is dark, and an emissive one (a lamp's bulb) keeps its colour.
TEST_F(Window, AnEmissiveShapeShinesInTheDark) {
    write("content/project.json", R"({"firstScene": "Main", "tags": ["MainCamera"]})");
    write("content/scenes/Main.json", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Night", "components": [{"type": "RenderSettings", "fields": {"fog": false, "skyColor": "#000000", "horizonColor": "#000000",
        "ambientColor": [0.1, 0.1, 0.15], "sunColor": [0.1, 0.1, 0.2]}}]},
      {"name": "Bulb", "transform": {"position": [2, 0, 10]}, "components": [
        {"type": "MeshRenderer", "fields": {"color": [1, 0.9, 0.6], "size": [2, 2, 0.2], "emissive": true}}]},
      {"name": "Plain", "transform": {"position": [-2, 0, 10]}, "components": [
        {"type": "MeshRenderer", "fields": {"color": [1, 0.9, 0.6], "size": [2, 2, 0.2]}}]}
    ]})");
    Picture p;
    if (!screenshot("--content content --frames 3", p)) GTEST_SKIP() << skipped;
    const unsigned char* bulb = p.at(580, 640);
    const unsigned char* plain = p.at(140, 640);
    EXPECT_GT(bulb[0], 240);
    EXPECT_GT(bulb[1], 215);
    EXPECT_LT(plain[0], 80) << "lit by the night";
}

// A renderer hidden by the camera's collider is switched off but still drawn, see-through: the sky
// shows through the wall, tinted by it.
TEST_F(Window, AGhostIsDrawnSeeThrough) {
    write("content/project.json", R"({"firstScene": "Main", "tags": ["MainCamera"]})");
    write("content/scenes/Main.json", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Sky", "components": [{"type": "RenderSettings", "fields": {"fog": false, "skyColor": "#FFFFFF", "horizonColor": "#FFFFFF"}}]},
      {"name": "Volume", "transform": {"position": [0, 0, 10]}, "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 1, 1]}},
        {"type": "CameraCollider"}]},
      {"name": "Wall", "transform": {"position": [0, 0, 10]}, "components": [
        {"type": "MeshRenderer", "fields": {"color": [0, 0.8, 0], "size": [4, 4, 0.2]}},
        {"type": "BoxCollider", "fields": {"size": [4, 4, 0.2]}}]}
    ]})");
    Picture p;
    if (!screenshot("--content content --frames 5", p)) GTEST_SKIP() << skipped;
    const unsigned char* face = p.at(360, 640);
    EXPECT_GT(face[0], 120) << "the sky shows through";
    EXPECT_GT(face[1] - face[0], 20) << "tinted by the wall";
}

// How far a picture is from one it must look like: the mean difference per channel and the share of
// pixels that changed colour (some channel more than 40 apart).
struct Likeness { double meanDifference = 0, changedShare = 0; };
Likeness compare(const Picture& p, const fs::path& reference) {
    Picture want;
    int channels = 0;
    unsigned char* data = stbi_load(reference.c_str(), &want.width, &want.height, &channels, 3);
    EXPECT_NE(data, nullptr) << reference;
    if (!data) return {255, 1};
    want.rgb.assign(data, data + std::size_t(want.width) * want.height * 3);
    stbi_image_free(data);
    EXPECT_EQ(p.width, want.width);
    EXPECT_EQ(p.height, want.height);
    if (p.rgb.size() != want.rgb.size()) return {255, 1};
    double sum = 0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
        int worst = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const int d = std::abs(int(p.rgb[i + k]) - int(want.rgb[i + k]));
            sum += d;
            worst = std::max(worst, d);
        }
        far += worst > 40;
    }
    return {sum / double(p.rgb.size()), double(far) / double(p.rgb.size() / 3)};
}

// The renderer's look is kept while its insides change for speed: a scene with every shape, every
// pattern, fog, the sky, a figure and a shadow must match the picture it made before, but for the
// small differences of arithmetic done in another order or at another stage.
TEST_F(Window, TheLookOfEveryShapeAndPatternStaysAsItWas) {
    const fs::path source = fs::path(GETAWAY_SOURCE_DIR) / "tests/data/render";
    Picture p;
    if (!screenshot("--content '" + source.string() + "' --frames 3 --screen 360x640", p)) GTEST_SKIP() << skipped;
    const Likeness l = compare(p, source / "look.png");
    EXPECT_LT(l.meanDifference, 2.5) << "mean difference per channel";
    EXPECT_LT(l.changedShare, 0.01) << "share of pixels that changed colour";
}

// So is the HUD's text: light texts of every size (outlined and shadowed, one of them half faded) and
// a dark one over a light panel, against the picture drawn when each outline was eight copies of its
// text. The outline's edge pixels may move by up to a pixel: the copies were each put at a whole
// pixel, the outline now lies exactly round its text.
TEST_F(Window, TheLookOfTheHudsTextStaysAsItWas) {
    const fs::path source = fs::path(GETAWAY_SOURCE_DIR) / "tests/data/hud";
    Picture p;
    if (!screenshot("--content '" + source.string() + "' --frames 3 --screen 360x640", p)) GTEST_SKIP() << skipped;
    const Likeness l = compare(p, source / "hud.png");
    EXPECT_LT(l.meanDifference, 2.5) << "mean difference per channel";
    EXPECT_LT(l.changedShare, 0.025) << "share of pixels that changed colour";
}

// A screenshot that was asked for ends as it says: exit 0 with the picture written (the leak checker
// of sanitizer builds passing the OpenGL driver's own allocations), or 1 with the reason.
TEST_F(Window, AScreenshotIsWrittenOrTheRunFailsSayingWhy) {
    auto run = [&](const std::string& prefix, const std::string& file, std::string& err) {
        const std::string cmd = "cd '" + dir.string() + "' && LP_NUM_THREADS=4 " + prefix + "'" GETAWAY_BINARY
                                "' --data-dir data --frames 3 --screen 360x640 --screenshot " + file + " > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "err.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        err = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string err;
    const int offscreen = run("env -u DISPLAY SDL_VIDEODRIVER=offscreen ", "off.png", err);
    if (err.find("cannot open a window") != std::string::npos || err.find("OpenGL") != std::string::npos)
        GTEST_SKIP() << "no offscreen OpenGL here: " << err;
    EXPECT_EQ(offscreen, 0) << err;
    EXPECT_TRUE(fs::is_regular_file(dir / "off.png"));

    EXPECT_EQ(run(displayPrefix(), "/dev/full", err), 1);
    EXPECT_NE(err.find("cannot write /dev/full"), std::string::npos) << err;
}

} // namespace

namespace {

// The loudest sample of a 16-bit WAV file, as a fraction of full scale; -1 when it cannot be read.
double wavPeak(const std::string& bytes) {
    for (std::size_t i = 12; i + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + i + 4, 4);
        if (bytes.compare(i, 4, "data") == 0) {
            int peak = 0;
            for (std::size_t k = i + 8; k + 2 <= std::min(bytes.size(), i + 8 + size); k += 2) {
                std::int16_t v = 0;
                std::memcpy(&v, bytes.data() + k, 2);
                peak = std::max(peak, std::abs(int(v)));
            }
            return peak / 32768.0;
        }
        i += 8 + size;
    }
    return -1;
}

} // namespace

// A second of play in the window, heard through OpenAL Soft's file writer as the sound device: the
// van's engine idles audibly from the start; with the sound setting off in the save the device
// gets silence.
TEST_F(Window, TheGameIsHeardOnTheSoundDeviceUnlessTheSettingIsOff) {
    if (!std::getenv("DISPLAY") && std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no display";
    write("alsoft.conf", "[general]\ndrivers=wave\nsample-type=int16\ndither=false\n[wave]\nfile=" + (dir / "out.wav").string() + "\n");
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        if (!soundOn) {
            const std::string save = state_test::readBytes(dir / "data/progress.save");
            const std::string on = "<isSoundOn>true</isSoundOn>";
            ASSERT_NE(save.find(on), std::string::npos) << save;
            state_test::writeBytes(dir / "data/progress.save", std::string(save).replace(save.find(on), on.size(), "<isSoundOn>false</isSoundOn>"));
        }
        fs::remove(dir / "out.wav");
        const std::string cmd = "cd '" + dir.string() + "' && ALSOFT_CONF=alsoft.conf LP_NUM_THREADS=4 " + displayPrefix() + "'" GETAWAY_BINARY
                                "' --data-dir data --seconds 1 > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        const std::string err = state_test::readBytes(dir / "err.txt");
        if (err.find("cannot open a window") != std::string::npos) GTEST_SKIP() << err;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
        ASSERT_NE(err.find("Sound: playing on"), std::string::npos) << err;
        const double peak = wavPeak(state_test::readBytes(dir / "out.wav"));
        ASSERT_GE(peak, 0) << "no sound written";
        if (soundOn) {
            EXPECT_GT(peak, 0.01) << "the engine is heard";
            EXPECT_LT(peak, 1.0) << "and not clipped";
        } else {
            EXPECT_EQ(peak, 0) << "nothing reaches the device";
        }
    }
}
