// empty_window: the least any window of the game does, to measure what the game adds to it. Opens an
// SDL2 window of the game's logical size with an OpenGL 3.3 core context, double-buffered with a
// depth buffer as the game asks, clears it once, shows it, waits for the drawing and exits. No shader
// is compiled. start_bench launches it beside the game (BM_StartEmptyWindow); for its memory:
//   xvfb-run -a -s "-screen 0 1280x1440x24" /usr/bin/time -f %M build/release/bench/empty_window
#include <SDL.h>

#include <cstdio>

namespace {

using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
using FinishFn = void (*)();
constexpr unsigned kColorAndDepth = 0x4000 | 0x100;   // GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT

} // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("empty window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
        return 1;
    }
    // Through SDL, so that nothing but SDL is linked: the driver is loaded as the game's is.
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
    clearColor(0.2f, 0.3f, 0.4f, 1);
    clear(kColorAndDepth);
    SDL_GL_SwapWindow(window);
    finish();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
