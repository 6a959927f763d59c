// getaway-sounds DIR: writes every sound of the game as DIR/<name>.wav (16-bit mono), loops played
// twice over so that their seam can be heard. For listening to the sounds and checking their levels
// (scripts/sound-levels).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/SoundSynth.hpp"
#include "game/presentation/SoundBank.hpp"

namespace {

void put(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xFF));
}

bool writeWav(const std::filesystem::path& path, const eng::SoundClip& clip, int repeats) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto frames = std::uint32_t(clip.samples.size()) * std::uint32_t(repeats);
    const std::uint32_t data = frames * 2;
    out.write("RIFF", 4);
    put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);                                   // the format chunk's size
    put(out, 1, 2);                                    // PCM
    put(out, 1, 2);                                    // mono
    put(out, std::uint32_t(clip.sampleRate), 4);
    put(out, std::uint32_t(clip.sampleRate) * 2, 4);   // bytes per second
    put(out, 2, 2);                                    // bytes per frame
    put(out, 16, 2);                                   // bits per sample
    out.write("data", 4);
    put(out, data, 4);
    for (int r = 0; r < repeats; ++r)
        for (float s : clip.samples) put(out, std::uint32_t(std::uint16_t(std::int16_t(std::lround(s * 32767.0f)))), 2);
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: getaway-sounds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& [name, patch] : SoundBank::patches()) {
        const eng::SoundClip clip = eng::SoundSynth::render(patch);
        const auto path = dir / (name + ".wav");
        if (!writeWav(path, clip, clip.loops ? 2 : 1)) {
            std::fprintf(stderr, "getaway-sounds: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}
