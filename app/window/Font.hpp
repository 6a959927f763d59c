#pragma once
#include <cstddef>

// DejaVu Sans, built into the program so that it needs no files beside it.
const unsigned char* builtinFontData();
std::size_t builtinFontSize();
