#include "app/window/OutlineAtlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <imgui_internal.h>

namespace {

constexpr int kImageWidth = 1024;   // wider, if a glyph's outline needs it

// Where a glyph's coverage lies in the font atlas, in texels, and how many texels a font pixel is.
struct Source {
    const unsigned char* atlas;
    int stride;
    int x, y, w, h;
    float perPixelX, perPixelY;
};

// Multiplies `clear` (the glyph's outline image, `margin` texels wider than the glyph on each side)
// by what one copy of the glyph, moved by `shift` texels, leaves uncovered at `opacity`. The copy
// is what its quad draws: the glyph's coverage sampled bilinearly, as the texture unit does, and
// nothing outside the quad. `glyph` is its coverage with a border of two zero texels.
void blendCopy(std::vector<float>& clear, int width, int height, int marginX, int marginY, const std::vector<float>& glyph, int w,
               int h, float shiftX, float shiftY, float opacity) {
    const int stride = w + 4;
    // Texel (i, j) of the image has its centre at (i - margin + 0.5) in the glyph's texels; the copy
    // samples the glyph at that less the shift, inside the quad only.
    const float s0 = float(-marginX) - shiftX, t0 = float(-marginY) - shiftY;   // sample at texel 0, less a half
    const int i0 = int(std::floor(s0)), j0 = int(std::floor(t0));
    const float fx = s0 - float(i0), fy = t0 - float(j0);
    const float w00 = (1 - fx) * (1 - fy) * opacity, w10 = fx * (1 - fy) * opacity, w01 = (1 - fx) * fy * opacity, w11 = fx * fy * opacity;
    // The texels whose sample point lies in the quad: 0 <= i + s0 + 0.5 < w.
    const int iFrom = std::max(0, int(std::ceil(-s0 - 0.5f))), iTo = std::min(width, int(std::ceil(float(w) - s0 - 0.5f)));
    const int jFrom = std::max(0, int(std::ceil(-t0 - 0.5f))), jTo = std::min(height, int(std::ceil(float(h) - t0 - 0.5f)));
    for (int j = jFrom; j < jTo; ++j) {
        // Glyph texels (i + i0, j + j0) and their right and lower neighbours, through the border.
        const float* row = glyph.data() + std::ptrdiff_t(j + j0 + 2) * stride + (i0 + 2);
        const float* below = row + stride;
        float* out = clear.data() + std::ptrdiff_t(j) * width;
        for (int i = iFrom; i < iTo; ++i)
            out[i] *= 1 - (w00 * row[i] + w10 * row[i + 1] + w01 * below[i] + w11 * below[i + 1]);
    }
}

// Rows of rectangles, left to right, a new row under the tallest of the last; one texel between all.
class ShelfPacker {
public:
    explicit ShelfPacker(int width) : width_(width) {}
    ImVec2 place(int w, int h) {
        if (x_ + w + 1 > width_) {
            x_ = 0;
            y_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        const ImVec2 at(float(x_ + 1), float(y_ + 1));
        x_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
        return at;
    }
    int height() const { return y_ + rowHeight_ + 2; }

private:
    int width_, x_ = 0, y_ = 0, rowHeight_ = 0;
};

} // namespace

void OutlineAtlas::build(ImFontAtlas& atlas, const std::vector<FontOutline>& fonts) {
    unsigned char* coverage = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    atlas.GetTexDataAsAlpha8(&coverage, &atlasWidth, &atlasHeight);

    // First where every glyph's outline goes, then the image of that size, then the outlines.
    struct Job { Source source; float radiusX, radiusY; int marginX, marginY; ImVec2 at; };
    std::vector<Job> jobs;
    int widest = 0;   // of the glyphs, with room for the widest outline
    for (const FontOutline& f : fonts)
        for (const ImFontGlyph& g : f.font->Glyphs) widest = std::max(widest, int((g.U1 - g.U0) * float(atlasWidth)) + int(8 * f.width) + 8);
    width_ = std::max(kImageWidth, widest + 2);
    ShelfPacker packer(width_);
    fonts_.clear();
    for (const FontOutline& f : fonts) {
        Baked baked{f.font, {}};
        for (const ImFontGlyph& g : f.font->Glyphs) {
            if (!g.Visible || g.X1 <= g.X0 || g.Y1 <= g.Y0) continue;
            Source s{coverage, atlasWidth, int(std::lround(g.U0 * float(atlasWidth))), int(std::lround(g.V0 * float(atlasHeight))), 0, 0, 1, 1};
            s.w = int(std::lround(g.U1 * float(atlasWidth))) - s.x;
            s.h = int(std::lround(g.V1 * float(atlasHeight))) - s.y;
            s.perPixelX = float(s.w) / (g.X1 - g.X0);   // glyphs of small sizes are baked wider than they show
            s.perPixelY = float(s.h) / (g.Y1 - g.Y0);
            Job job{s, f.width * s.perPixelX, f.width * s.perPixelY, 0, 0, {}};
            job.marginX = int(std::ceil(job.radiusX)) + 1;   // the reach of the copies, and of bilinear filtering
            job.marginY = int(std::ceil(job.radiusY)) + 1;
            job.at = packer.place(s.w + 2 * job.marginX, s.h + 2 * job.marginY);
            const ImVec2 margin(float(job.marginX) / s.perPixelX, float(job.marginY) / s.perPixelY);
            if (baked.glyphs.size() <= g.Codepoint) baked.glyphs.resize(g.Codepoint + 1);
            baked.glyphs[g.Codepoint] = {ImVec2(g.X0 - margin.x, g.Y0 - margin.y), ImVec2(g.X1 + margin.x, g.Y1 + margin.y), job.at,
                                         ImVec2(job.at.x + float(s.w + 2 * job.marginX), job.at.y + float(s.h + 2 * job.marginY))};
            jobs.push_back(job);
        }
        fonts_.push_back(std::move(baked));
    }

    height_ = packer.height();
    pixels_.assign(std::size_t(width_) * std::size_t(height_), 0);
    std::vector<float> glyph, clear;
    for (const Job& job : jobs) {
        const Source& src = job.source;
        glyph.assign(std::size_t(src.w + 4) * std::size_t(src.h + 4), 0);
        for (int j = 0; j < src.h; ++j)
            for (int i = 0; i < src.w; ++i)
                glyph[std::size_t(j + 2) * std::size_t(src.w + 4) + std::size_t(i + 2)] =
                    float(src.atlas[std::size_t(src.y + j) * std::size_t(src.stride) + std::size_t(src.x + i)]) / 255.0f;
        const int w = src.w + 2 * job.marginX, h = src.h + 2 * job.marginY;
        clear.assign(std::size_t(w) * std::size_t(h), 1.0f);
        for (const auto& d : kDirections)
            blendCopy(clear, w, h, job.marginX, job.marginY, glyph, src.w, src.h, d[0] * job.radiusX, d[1] * job.radiusY, kOpacity);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                pixels_[std::size_t(int(job.at.y) + j) * std::size_t(width_) + std::size_t(int(job.at.x) + i)] =
                    static_cast<unsigned char>((1 - clear[std::size_t(j) * std::size_t(w) + std::size_t(i)]) * 255 + 0.5f);
    }
    for (Baked& f : fonts_)
        for (Glyph& g : f.glyphs) {
            g.uvMin = ImVec2(g.uvMin.x / float(width_), g.uvMin.y / float(height_));
            g.uvMax = ImVec2(g.uvMax.x / float(width_), g.uvMax.y / float(height_));
        }
}

const OutlineAtlas::Glyph* OutlineAtlas::find(const ImFont& font, unsigned codepoint) const {
    for (const Baked& f : fonts_)
        if (f.font == &font) {
            if (codepoint >= f.glyphs.size()) return nullptr;
            const Glyph& g = f.glyphs[codepoint];
            return g.max.x > g.min.x ? &g : nullptr;
        }
    return nullptr;
}

void OutlineAtlas::addText(ImDrawList& list, const ImFont& font, float px, ImVec2 pos, ImU32 colour, const char* begin,
                           const char* end) const {
    // As ImFont::RenderText places glyphs: from the pen's whole pixel, each glyph advancing it, a new
    // line at '\n', skipping what lies outside the clip rectangle.
    if (!end) end = begin + std::strlen(begin);
    const ImVec2 clipMin = list.GetClipRectMin(), clipMax = list.GetClipRectMax();
    const float scale = px / font.FontSize;
    const float left = float(int(pos.x));
    float x = left, y = float(int(pos.y));
    struct Quad { ImVec2 a, b, uvA, uvB; };
    std::vector<Quad> quads;
    for (const char* s = begin; s < end && y <= clipMax.y;) {
        unsigned c = static_cast<unsigned char>(*s);
        if (c < 0x80) ++s;
        else {
            s += ImTextCharFromUtf8(&c, s, end);
            if (c == 0) break;
        }
        if (c == '\n') {
            x = left;
            y += font.FontSize * scale;
            continue;
        }
        if (c == '\r') continue;
        const ImFontGlyph* g = font.FindGlyph(ImWchar(c));
        if (!g) continue;
        if (g->Visible && x + g->X0 * scale <= clipMax.x && x + g->X1 * scale >= clipMin.x)
            if (const Glyph* o = find(font, g->Codepoint))
                quads.push_back({ImVec2(x + o->min.x * scale, y + o->min.y * scale), ImVec2(x + o->max.x * scale, y + o->max.y * scale),
                                 o->uvMin, o->uvMax});
        x += g->AdvanceX * scale;
    }
    if (quads.empty()) return;
    list.PushTextureID(texture_);
    list.PrimReserve(int(quads.size()) * 6, int(quads.size()) * 4);
    for (const Quad& q : quads) list.PrimRectUV(q.a, q.b, q.uvA, q.uvB, colour);
    list.PopTextureID();
}
