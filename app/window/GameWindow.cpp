#include "app/window/GameWindow.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "app/GameSession.hpp"
#include "app/window/HudRenderer.hpp"
#include "app/window/OpenAlSound.hpp"
#include "engine/audio/Sound.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Screen.hpp"

namespace {

constexpr int kDefaultFrameRate = 60;

int targetFrameRate(eng::World& world) {
    const int fps = world.service<eng::Screen>().targetFrameRate();
    return fps > 0 ? fps : kDefaultFrameRate;
}

// Where the logical screen sits inside a window of the given size: scaled to fit, centred.
struct Fit {
    glm::vec2 offset;
    float scale;
};
Fit fitInto(glm::vec2 window, glm::vec2 screen) {
    const float s = std::min(window.x / screen.x, window.y / screen.y);
    return {(window - screen * s) * 0.5f, s};
}

// Play mode hears the game on the default audio device; without one it plays on silently.
void openSound(eng::World& world) {
    std::string error;
    if (auto device = OpenAlSound::open(error)) {
        world.log().write("Sound: playing on " + device->deviceName());
        world.service<eng::Sound>().setBackend(std::move(device));
    } else {
        world.log().write("Sound: " + error + ", playing silently");
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds check for leaks at exit, and libraries under SDL keep allocations of their own
// that nobody frees (app/window/lsan-suppressions.txt names them). A leak from a library already
// unloaded (closing the window unloads the OpenGL driver) has no name to be suppressed by: every
// library loaded once the context is made stays loaded to the end.
void keepLibrariesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keepLibrariesLoaded() {}
#endif

} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return
#include "lsan-suppressions.inc"
        ;
}
#endif

std::unique_ptr<GameWindow> GameWindow::open(const WindowConfig& config, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->config_ = config;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!config.allowOffscreen && driver && std::string(driver) == "offscreen") {
        error = "cannot open a window: no display (set DISPLAY, or use --headless or --screenshot)";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);   // for drawing straight into the window

    // Portrait, as large as the display allows up to the logical size.
    float scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::min({1.0f, 0.92f * float(usable.w) / float(config.screen.x), 0.92f * float(usable.h) / float(config.screen.y)});
    const int width = std::max(64, int(float(config.screen.x) * scale));
    const int height = std::max(64, int(float(config.screen.y) * scale));
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    w->window_ = SDL_CreateWindow("Getaway Crew", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->gl_ = SDL_GL_CreateContext(w->window_);
    if (!w->gl_) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->gl_);
    keepLibrariesLoaded();
    SDL_GL_SetSwapInterval(0);   // frames are paced by the loop, not by the display
    int depthBits = 0;
    w->windowHasDepth_ = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 16;
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
    w->scene_ = std::make_unique<SceneRenderer>();
    if (!w->scene_->init(error)) return nullptr;
    w->hud_ = std::make_unique<HudRenderer>();
    if (!w->hud_->init(error)) return nullptr;
    // Every program is linked: the driver's compiler, with the library of built-in functions it
    // parsed for the first shader (6.6 MB), is not needed again.
    glReleaseShaderCompiler();
    return w;
}

GameWindow::~GameWindow() {
    if (gl_) {
        SDL_GL_MakeCurrent(window_, gl_);
        hud_.reset();
        release(sceneTarget_);
        release(screenTarget_);
        scene_.reset();   // its GL objects go while the context is current
        SDL_GL_DeleteContext(gl_);
    }
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (window_) SDL_DestroyWindow(window_);
    // SDL itself stays up until the process ends: SDL_Quit would unload the OpenGL driver with its
    // allocations stranded, which the leak checker of sanitizer builds reports.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameWindow::resize(Target& t, glm::ivec2 size) {
    if (t.fbo && t.size == size) return;
    release(t);
    t.size = size;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
}

void GameWindow::release(Target& t) {
    if (!t.fbo) return;
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

glm::vec2 GameWindow::toScreen(glm::vec2 p) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Fit fit = fitInto(glm::vec2(w, h), glm::vec2(config_.screen));
    return (p - fit.offset) / fit.scale;
}

int GameWindow::touchFinger(long long sdlFinger, bool create) {
    for (const Touch& t : touches_)
        if (t.sdl == sdlFinger) return t.finger;
    if (!create) return -1;
    // The lowest finger number not in use; the mouse is finger 0 while its button is down.
    auto taken = [&](int id) {
        return (id == 0 && mouseDown_) || std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.finger == id; });
    };
    int id = 0;
    while (taken(id)) ++id;
    touches_.push_back({sdlFinger, id});
    return id;
}

bool GameWindow::handleEvents(eng::Input& input) {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            input.keyDown(SDL_GetKeyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP: input.keyUp(SDL_GetKeyName(e.key.keysym.sym)); break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            input.fingerDown(0, toScreen({e.button.x, e.button.y}));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.mouseMove(toScreen({e.motion.x, e.motion.y}));
            if (mouseDown_) input.fingerMove(0, toScreen({e.motion.x, e.motion.y}));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            input.fingerUp(0, toScreen({e.button.x, e.button.y}));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            const glm::vec2 p = toScreen({e.tfinger.x * float(w), e.tfinger.y * float(h)});
            const int id = touchFinger(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) input.fingerDown(id, p);
            else if (e.type == SDL_FINGERMOTION) input.fingerMove(id, p);
            else {
                input.fingerUp(id, p);
                std::erase_if(touches_, [&](const Touch& t) { return t.sdl == e.tfinger.fingerId; });
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(pads_, [&](SDL_GameController* pad) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which) return false;
                SDL_GameControllerClose(pad);
                return true;
            });
            input.publish(eng::Input::kLeftStickPath, stick_ = glm::vec2(0));
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
            SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which);
            if (!pad) break;
            // The stick's y is up, like the on-screen stick's; SDL's axis grows downward. A small
            // dead zone keeps a resting stick from creeping.
            glm::vec2 v(float(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f,
                        -float(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.0f);
            v = glm::clamp(v, glm::vec2(-1), glm::vec2(1));
            if (glm::length(v) < 0.15f) v = glm::vec2(0);
            if (v != stick_) input.publish(eng::Input::kLeftStickPath, stick_ = v);
            break;
        }
        default: break;
        }
    }
    return open;
}

bool GameWindow::minimised() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED; }

void GameWindow::render(eng::World& world, float dt) {
    const glm::ivec2 screen = config_.screen;
    glm::ivec2 resolution = screen;
    if (const eng::Screen* s = world.findService<eng::Screen>()) resolution = glm::clamp(s->resolution(), glm::ivec2(16), glm::ivec2(8192));
    // A window of the logical screen's size is drawn into straight away: a picture of its own, to be
    // scaled into the window, would cost a full-screen copy every frame, as much as the scene.
    glm::ivec2 drawable(0);
    SDL_GL_GetDrawableSize(window_, &drawable.x, &drawable.y);
    direct_ = windowHasDepth_ && drawable == screen;
    if (direct_) release(screenTarget_);
    else resize(screenTarget_, screen);
    const unsigned picture = direct_ ? 0 : screenTarget_.fbo;
    const bool separate = resolution != screen;
    if (separate) resize(sceneTarget_, resolution);
    else release(sceneTarget_);

    glBindFramebuffer(GL_FRAMEBUFFER, separate ? sceneTarget_.fbo : picture);
    scene_->draw(world, separate ? resolution : screen);
    if (separate) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture);
        glBlitFramebuffer(0, 0, resolution.x, resolution.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, picture);
    glViewport(0, 0, screen.x, screen.y);
    hud_->draw(world, screen, dt);
    rendered_ = true;
}

void GameWindow::present() {
    if (!direct_) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        const Fit fit = fitInto(glm::vec2(w, h), glm::vec2(config_.screen));
        const glm::ivec2 lo(fit.offset), hi(fit.offset + glm::vec2(config_.screen) * fit.scale);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenTarget_.fbo);
        glBlitFramebuffer(0, 0, config_.screen.x, config_.screen.y, lo.x, lo.y, hi.x, hi.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    SDL_GL_SwapWindow(window_);
}

void GameWindow::finish() { glFinish(); }

bool GameWindow::savePng(const std::string& path, std::string& error) {
    const glm::ivec2 size = config_.screen;
    if (!rendered_) {
        error = "nothing has been rendered yet";
        return false;
    }
    std::vector<unsigned char> pixels(std::size_t(size.x) * std::size_t(size.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : screenTarget_.fbo);
    if (direct_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;   // the picture is opaque
    const int stride = size.x * 4;
    // OpenGL's rows run bottom to top; PNG's top to bottom. Encoded in memory and written here, because
    // stb's own file writer does not check its writes: a full disk would pass for success.
    std::string png;
    const auto append = [](void* out, void* data, int n) { static_cast<std::string*>(out)->append(static_cast<char*>(data), std::size_t(n)); };
    if (!stbi_write_png_to_func(append, &png, size.x, size.y, 4, pixels.data() + std::size_t(stride) * (size.y - 1), -stride)) {
        error = "cannot encode the screenshot";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
    const int savedErrno = errno;
    if (std::fclose(f) != 0 || !written) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : savedErrno);
        return false;
    }
    return true;
}

int runWindow(GameSession& session) {
    const Options& options = session.options();
    std::string error;
    WindowConfig config;
    config.screen = {options.screenWidth, options.screenHeight};
    config.allowOffscreen = !options.screenshotFile.empty();
    auto window = GameWindow::open(config, error);
    if (!window) {
        std::fprintf(stderr, "getaway: %s\n", error.c_str());
        return kExitRunFailure;
    }
    eng::World& world = session.world();
    auto& input = world.service<eng::Input>();
    const bool screenshot = !options.screenshotFile.empty();
    if (!screenshot) openSound(world);
    using Clock = std::chrono::steady_clock;
    for (long frame = 1;; ++frame) {
        const auto start = Clock::now();
        if (!window->handleEvents(input)) {
            if (!screenshot) return kExitDone;
            std::fprintf(stderr, "getaway: the window closed before the screenshot was taken\n");
            return kExitRunFailure;
        }
        // Every frame advances the game by one frame time of the target rate, as headless runs do,
        // so that a window plays the same game frame for frame.
        const int fps = targetFrameRate(world);
        const float dt = 1.0f / float(fps);
        session.frame(dt);
        const bool last = screenshot && frame >= options.frames;
        const bool shown = !window->minimised();
        if (shown || last) window->render(world, dt);
        // The picture is read before it is shown: a window drawn into straight away keeps it only
        // until then.
        if (last) {
            if (!window->savePng(options.screenshotFile, error)) {
                std::fprintf(stderr, "getaway: %s\n", error.c_str());
                return kExitRunFailure;
            }
            return kExitDone;
        }
        if (shown) window->present();
        if (options.seconds > 0 && world.time().unscaledTime >= options.seconds - 1e-9) return kExitDone;
        if (!screenshot) std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / fps));
    }
}
