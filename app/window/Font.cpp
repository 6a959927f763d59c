#include "app/window/Font.hpp"

// GETAWAY_FONT_FILE is the absolute path of the TrueType file, set by app/CMakeLists.txt.
__asm__(".section .rodata\n.balign 16\ngetaway_font:\n.incbin \"" GETAWAY_FONT_FILE "\"\ngetaway_font_end:\n.previous\n");
extern "C" const unsigned char getaway_font[];
extern "C" const unsigned char getaway_font_end[];

const unsigned char* builtinFontData() { return getaway_font; }
std::size_t builtinFontSize() { return std::size_t(getaway_font_end - getaway_font); }
