/*
 * Opens SDL2 at run time and defines the SDL functions the window code calls as forwarders into
 * it. The first lookup opens the library, and the handle, or the reason for failure, is kept for
 * the rest of the process. Each forwarder finds its target on its own first call and reuses that
 * pointer afterwards. The forwarders made by the macro abort when their target cannot be found, so
 * a caller must check the result of SDL_Init before using them.
 */
#include "app/window/SdlLibrary.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <SDL.h>

namespace {

struct Opened {
    void* handle = nullptr;
    std::string error;
};

const Opened& opened() {
    // A function-local static runs this once, even with several threads calling; a failed open is
    // remembered too and not tried again.
    static const Opened o = [] {
        Opened r;
        // RTLD_NOW makes unresolved symbols fail here, where they can be reported, instead of at a
        // later call. RTLD_LOCAL keeps the library's names out of the global scope.
        r.handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!r.handle) {
            // dlerror clears its message when read and may return null, so it is read once and
            // checked before it becomes a string.
            const char* why = dlerror();
            r.error = std::string("cannot load SDL2: ") + (why ? why : "unknown reason");
        }
        return r;
    }();
    return o;
}

// A function every window needs: without it the library is not the SDL2 this program was built for.
void* required(const char* name) {
    void* f = SdlLibrary::symbol(name);
    if (!f) {
        std::fprintf(stderr, "getaway: SDL2 has no %s\n", name);
        std::abort();
    }
    return f;
}

} // namespace

void* SdlLibrary::handle() { return opened().handle; }
const std::string& SdlLibrary::error() { return opened().error; }
// A null handle must not reach dlsym: on Linux it equals RTLD_DEFAULT, which searches the global
// scope instead of this library.
void* SdlLibrary::symbol(const char* name) { return handle() ? dlsym(handle(), name) : nullptr; }

// SDL_Init and SDL_GetError work without the library, so that a window that cannot open says why;
// every other function is called only once SDL_Init has succeeded.
extern "C" int SDLCALL SDL_Init(Uint32 flags) {
    static auto* fn = reinterpret_cast<decltype(&SDL_Init)>(SdlLibrary::symbol("SDL_Init"));
    return fn ? fn(flags) : -1;
}

extern "C" const char* SDLCALL SDL_GetError(void) {
    static auto* fn = reinterpret_cast<decltype(&SDL_GetError)>(SdlLibrary::symbol("SDL_GetError"));
    // The pointer stays valid because the string lives in the static result of opened().
    return fn ? fn() : SdlLibrary::error().c_str();
}

// ARGS carries its own parentheses: with (interval), the call becomes fn(interval). The pointer's
// type comes from the declaration in SDL.h, so PARAMS and R must agree with it.
#define GETAWAY_SDL_FUNCTION(R, NAME, PARAMS, ARGS)                                  \
    extern "C" R SDLCALL NAME PARAMS {                                               \
        static auto* fn = reinterpret_cast<decltype(&NAME)>(required(#NAME));        \
        return fn ARGS;                                                              \
    }

GETAWAY_SDL_FUNCTION(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
GETAWAY_SDL_FUNCTION(const char*, SDL_GetCurrentVideoDriver, (void), ())
GETAWAY_SDL_FUNCTION(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
GETAWAY_SDL_FUNCTION(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                     (title, x, y, w, h, flags))
GETAWAY_SDL_FUNCTION(void, SDL_DestroyWindow, (SDL_Window * window), (window))
GETAWAY_SDL_FUNCTION(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
GETAWAY_SDL_FUNCTION(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
GETAWAY_SDL_FUNCTION(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
GETAWAY_SDL_FUNCTION(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
GETAWAY_SDL_FUNCTION(int, SDL_GL_GetAttribute, (SDL_GLattr attr, int* value), (attr, value))
GETAWAY_SDL_FUNCTION(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
GETAWAY_SDL_FUNCTION(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
GETAWAY_SDL_FUNCTION(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
GETAWAY_SDL_FUNCTION(int, SDL_GL_SetSwapInterval, (int interval), (interval))
GETAWAY_SDL_FUNCTION(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
GETAWAY_SDL_FUNCTION(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
GETAWAY_SDL_FUNCTION(int, SDL_PollEvent, (SDL_Event * event), (event))
GETAWAY_SDL_FUNCTION(const char*, SDL_GetKeyName, (SDL_Keycode key), (key))
GETAWAY_SDL_FUNCTION(SDL_GameController*, SDL_GameControllerOpen, (int joystickIndex), (joystickIndex))
GETAWAY_SDL_FUNCTION(void, SDL_GameControllerClose, (SDL_GameController * pad), (pad))
GETAWAY_SDL_FUNCTION(SDL_GameController*, SDL_GameControllerFromInstanceID, (SDL_JoystickID id), (id))
GETAWAY_SDL_FUNCTION(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * pad, SDL_GameControllerAxis axis),
                     (pad, axis))
GETAWAY_SDL_FUNCTION(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * pad), (pad))
GETAWAY_SDL_FUNCTION(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick))
