#pragma once
#include <string>

// SDL2 is opened when the first window is, not when the program starts: a headless run never loads
// it nor the forty-odd audio, X11 and Wayland libraries that Debian's SDL2 brings with it, which
// would be most of such a run's start. The window code calls SDL's functions as usual; the ones it
// uses are defined in SdlLibrary.cpp and forward to the library opened here. A call to an SDL
// function not listed there fails to link: add it to the list.
class SdlLibrary {
public:
    // The library's handle, opened on first use; null (with the reason in error()) when it cannot be.
    static void* handle();
    static const std::string& error();
    // The named function of the library, or null.
    static void* symbol(const char* name);
};
