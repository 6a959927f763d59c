#pragma once
#include <string>

#include <epoxy/gl.h>

// A linked OpenGL program of a vertex and a fragment shader's sources, or 0 with the compiler's or
// the linker's message in `error`.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);
