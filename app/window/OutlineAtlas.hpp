#pragma once
#include <vector>

#include <imgui.h>

// The dark outline of the HUD's light texts, baked once when the fonts are built. The outline is
// eight copies of each glyph, shifted by the outline's width round it and blended over each other;
// here those eight are composed into one coverage image per glyph, so that an outlined text is
// drawn as one copy of its glyphs instead of eight. Drawn with `opacity` per copy, the composed
// coverage `o` gives 1 - (1 - o) ^ (log(1 - opacity) / log(1 - kOpacity)): exactly the eight
// copies' where each glyph is wholly in or out, and at kOpacity exactly everywhere. Needs no
// OpenGL: the draw-list renderer puts the image into a texture.
class OutlineAtlas {
public:
    static constexpr int kCopies = 8;
    static constexpr float kOpacity = 0.75f;   // of each copy, the opacity the image is composed at
    // The directions of the eight copies, a unit of the outline's width long.
    static constexpr float kDirections[kCopies][2] = {{1, 0},  {0.7f, 0.7f},   {0, 1},  {-0.7f, 0.7f},
                                                      {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}};

    // Bakes the outline of every glyph of `fonts` (built into `atlas`, whose pixels it still holds),
    // `width` of the font's own pixels wide. Text drawn at another size has its outline scaled with it.
    struct FontOutline { const ImFont* font; float width; };
    void build(ImFontAtlas& atlas, const std::vector<FontOutline>& fonts);

    // The outline of a text, laid out glyph for glyph where ImDrawList::AddText puts the text itself
    // at `pos`, `px` pixels high, in `colour` (its alpha the opacity of each copy).
    void addText(ImDrawList& list, const ImFont& font, float px, ImVec2 pos, ImU32 colour, const char* begin,
                 const char* end) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& pixels() const { return pixels_; }
    // The texture the image went into; addText's glyphs name it.
    void setTexture(ImTextureID id) { texture_ = id; }
    void clearPixels() { pixels_ = {}; }   // once they are in the texture
    ImTextureID texture() const { return texture_; }

private:
    struct Glyph {
        ImVec2 min, max;     // font pixels from the pen, as ImFontGlyph's X0, Y0, X1, Y1
        ImVec2 uvMin, uvMax;
    };
    struct Baked {
        const ImFont* font;
        std::vector<Glyph> glyphs;   // by codepoint; those with nothing to draw empty
    };
    const Glyph* find(const ImFont& font, unsigned codepoint) const;

    std::vector<Baked> fonts_;
    std::vector<unsigned char> pixels_;
    int width_ = 0, height_ = 0;
    ImTextureID texture_ = nullptr;
};
