#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/window/SceneRenderer.hpp"

class GameSession;
class HudRenderer;
struct SDL_Window;
struct _SDL_GameController;
namespace eng { class Input; class World; }

struct WindowConfig {
    glm::ivec2 screen{720, 1280};   // the logical screen: the HUD's pixels and the picture's shape
    bool hidden = false;            // for benchmarks: draw without showing a window
    // Accept SDL's offscreen video driver, which draws without any display. Right for screenshots
    // and benchmarks; for play it would be a window nobody can see, so it is refused.
    bool allowOffscreen = false;
};

// The desktop window: an SDL2 window with an OpenGL 3.3 core context. Each frame the scene is drawn
// at the game's resolution into an offscreen picture, scaled to the logical screen, the HUD drawn
// over it, and the result scaled to fit the window (letterboxed, the picture's shape kept).
class GameWindow {
public:
    // Null, with the reason in `error`, when no window can be had (no display, no OpenGL 3.3).
    static std::unique_ptr<GameWindow> open(const WindowConfig& config, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Takes the pending window events: mouse and touch as fingers, keys and the mouse position into
    // `input`, a game controller's left stick to its control path; F11 toggles full screen. False
    // once the window has been closed.
    bool handleEvents(eng::Input& input);
    bool minimised() const;

    void render(eng::World& world, float dt);   // draws the frame into the logical-screen picture
    void present();                             // shows the picture in the window (read it before)
    void finish();                              // waits until the GPU has drawn everything
    // Writes the last rendered picture (logical screen size) as a PNG.
    bool savePng(const std::string& path, std::string& error);
    const SceneRenderer::Stats& stats() const { return scene_->stats(); }

    // A point of the window (SDL window coordinates) as a point of the logical screen.
    glm::vec2 toScreen(glm::vec2 windowPoint) const;

private:
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        glm::ivec2 size{0};
    };
    GameWindow() = default;
    void resize(Target& t, glm::ivec2 size);
    void release(Target& t);
    int touchFinger(long long sdlFinger, bool create);

    WindowConfig config_;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<HudRenderer> hud_;
    Target sceneTarget_, screenTarget_;
    bool windowHasDepth_ = false;
    bool direct_ = false;     // the last frame was drawn straight into the window, not screenTarget_
    bool rendered_ = false;
    bool mouseDown_ = false;
    struct Touch { long long sdl; int finger; };
    std::vector<Touch> touches_;
    std::vector<_SDL_GameController*> pads_;
    glm::vec2 stick_{0};
};

// The windowed mode of the program: plays the session in a window at the target frame rate until the
// window closes (or --seconds of game time pass); with --screenshot, renders --frames frames, writes
// the last as a PNG and returns. Returns the exit code.
int runWindow(GameSession& session);
