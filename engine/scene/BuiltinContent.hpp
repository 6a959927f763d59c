#pragma once
#include <vector>

namespace eng {

// The level data linked into the program (generated from content/ at build time).
struct BuiltinFile {
    const char* name;
    const char* begin;
    const char* end;
};
const std::vector<BuiltinFile>& builtinContentFiles();

} // namespace eng
