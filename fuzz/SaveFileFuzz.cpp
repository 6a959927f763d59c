// libFuzzer target for the save file's reader. Whatever the bytes, reading them ends with a record or
// a reason; a record read is written back as a file that reads back to the same record, and its
// name is valid UTF-8 (the report writes it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/state/SaveData.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "save file fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto record = SaveData::fromXml(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!record) {
        if (error.empty()) fail("a refused file gives no reason");
        return 0;
    }
    (void)nlohmann::json(record->saveName).dump();   // throws on invalid UTF-8: a finding
    const std::string written = record->toXml();
    const auto again = SaveData::fromXml(written, error);
    if (!again) fail(("a written record does not read back: " + error).c_str());
    if (again->toXml() != written) fail("a written record reads back different");
    return 0;
}
