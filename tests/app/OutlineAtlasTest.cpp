#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui.h>

#include "app/window/Font.hpp"
#include "app/window/OutlineAtlas.hpp"

namespace {

// The built-in font at the HUD's three sizes, the small one baked wider than it shows, and the
// outlines baked from them: a single ImGui context without a window.
class OutlineAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        for (float size : {20.0f, 40.0f, 80.0f}) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;
            config.OversampleH = size >= 40 ? 1 : 2;
            fonts.push_back(io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(builtinFontData()), int(builtinFontSize()), size, &config));
        }
        io.Fonts->Build();   // which gives the fonts their sizes
        std::vector<OutlineAtlas::FontOutline> outlined;
        for (const ImFont* f : fonts) outlined.push_back({f, std::max(1.0f, f->FontSize / 22)});
        outlines.build(*io.Fonts, outlined);
        outlines.setTexture(reinterpret_cast<ImTextureID>(std::intptr_t(2)));   // a name for it, in place of a texture
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::intptr_t(1)));
        io.Fonts->GetTexDataAsAlpha8(&atlas, &atlasWidth, &atlasHeight);
        io.DisplaySize = ImVec2(800, 600);
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
    }

    // Bilinear, as the texture unit samples: texel centres at half-integers, nothing outside.
    static float sample(const unsigned char* image, int width, int height, ImVec2 uv) {
        const float s = uv.x * float(width) - 0.5f, t = uv.y * float(height) - 0.5f;
        const int i = int(std::floor(s)), j = int(std::floor(t));
        auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : float(image[y * width + x]) / 255; };
        const float fx = s - float(i), fy = t - float(j);
        return (at(i, j) * (1 - fx) + at(i + 1, j) * fx) * (1 - fy) + (at(i, j + 1) * (1 - fx) + at(i + 1, j + 1) * fx) * fy;
    }

    // What a draw list's quads of one texture leave uncovered at a point of the screen, each quad's
    // coverage blended at `opacity` over the others'.
    static float uncovered(const ImDrawList& list, ImTextureID texture, ImVec2 p, const unsigned char* image, int width, int height,
                           float opacity = 1) {
        float clear = 1;
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.TextureId != texture) continue;
            for (unsigned k = 0; k < cmd.ElemCount; k += 6) {
                const ImDrawVert& a = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k)])];
                const ImDrawVert& b = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k + 2)])];
                if (p.x < a.pos.x || p.y < a.pos.y || p.x >= b.pos.x || p.y >= b.pos.y) continue;
                const ImVec2 f((p.x - a.pos.x) / (b.pos.x - a.pos.x), (p.y - a.pos.y) / (b.pos.y - a.pos.y));
                clear *= 1 - opacity * sample(image, width, height, ImVec2(a.uv.x + (b.uv.x - a.uv.x) * f.x, a.uv.y + (b.uv.y - a.uv.y) * f.y));
            }
        }
        return clear;
    }

    ImGuiContext* context = nullptr;
    std::vector<ImFont*> fonts;
    OutlineAtlas outlines;
    unsigned char* atlas = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
};

// The quads a draw list holds for one texture, in their order.
struct Quad { ImVec2 min, max; };
std::vector<Quad> quadsOf(const ImDrawList& list, ImTextureID texture) {
    std::vector<Quad> quads;
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        if (cmd.TextureId == texture)
            for (unsigned k = 0; k < cmd.ElemCount; k += 6)
                quads.push_back({list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k)])].pos,
                                 list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k + 2)])].pos});
    return quads;
}

// A draw list of its own, clipped to a large screen, drawing with the font atlas.
struct List {
    ImDrawList list{ImGui::GetDrawListSharedData()};
    List() {
        list._ResetForNewFrame();
        list.PushClipRect(ImVec2(-1000, -1000), ImVec2(4000, 4000));
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    }
};

// A glyph's baked outline, drawn at its font's size from a whole pixel (where each pixel is a
// texel), is what eight copies of the glyph shifted round it by the outline's width give blended
// over each other, at every pixel of the outline and around it.
TEST_F(OutlineAtlasTest, AGlyphsOutlineIsItsEightShiftedCopiesBlended) {
    for (const ImFont* font : fonts)
        for (const char* glyph : {"W", "q", "@", "1", "/"}) {
            const float width = std::max(1.0f, font->FontSize / 22), px = font->FontSize;
            List text, outline;
            const ImVec2 pen(40, 30);
            text.list.AddText(font, px, pen, IM_COL32_WHITE, glyph);
            outlines.addText(outline.list, *font, px, pen, IM_COL32_WHITE, glyph, nullptr);
            const ImTextureID atlasId = ImGui::GetIO().Fonts->TexID;
            double worst = 0, inked = 0;
            for (float y = pen.y - 8.5f; y < pen.y + px + 8; y += 1)   // pixel centres
                for (float x = pen.x - 8.5f; x < pen.x + px + 8; x += 1) {
                    float clear = 1;
                    for (const auto& d : OutlineAtlas::kDirections)
                        clear *= uncovered(text.list, atlasId, ImVec2(x - d[0] * width, y - d[1] * width), atlas, atlasWidth, atlasHeight,
                                           OutlineAtlas::kOpacity);
                    const float got = 1 - uncovered(outline.list, outlines.texture(), ImVec2(x, y), outlines.pixels().data(),
                                                    outlines.width(), outlines.height());
                    worst = std::max(worst, double(std::abs(got - (1 - clear))));
                    inked += 1 - clear;
                }
            EXPECT_GT(inked, 2 * px) << glyph << " at " << px;   // the outline is there
            EXPECT_LT(worst, 0.01) << glyph << " at " << px;
        }
}

// At any size and place, each glyph's outline is centred on the glyph as ImGui draws it, from the
// pen's whole pixel, and reaches beyond it by more than the outline's width on every side.
TEST_F(OutlineAtlasTest, AnOutlineLiesRoundItsTextAtAnySize) {
    struct Case { int font; float px; ImVec2 at; const char* text; };
    const Case cases[] = {{0, 20, {10.3f, 20.7f}, "Level 12"}, {0, 14, {3, 4}, "$1,250"}, {1, 30, {100.5f, 40.2f}, "Rob the shop"},
                          {1, 40, {7.9f, 300}, "W\xc3\xa9 9"}, {2, 48, {51.1f, 200.6f}, "DRAG TO MOVE"}, {2, 110, {33.3f, 12}, "Wq&@"}};
    for (const Case& c : cases) {
        const ImFont* font = fonts[std::size_t(c.font)];
        List text, outline;
        text.list.AddText(font, c.px, c.at, IM_COL32_WHITE, c.text);
        outlines.addText(outline.list, *font, c.px, c.at, IM_COL32_WHITE, c.text, nullptr);
        const auto glyphs = quadsOf(text.list, ImGui::GetIO().Fonts->TexID), around = quadsOf(outline.list, outlines.texture());
        ASSERT_EQ(around.size(), glyphs.size()) << c.text;
        const float width = std::max(1.0f, font->FontSize / 22) * c.px / font->FontSize;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const Quad& g = glyphs[i];
            const Quad& o = around[i];
            EXPECT_NEAR(o.min.x + o.max.x, g.min.x + g.max.x, 1e-3) << c.text << " glyph " << i;
            EXPECT_NEAR(o.min.y + o.max.y, g.min.y + g.max.y, 1e-3) << c.text << " glyph " << i;
            EXPECT_GT(g.min.x - o.min.x, width) << c.text << " glyph " << i;
            EXPECT_GT(g.min.y - o.min.y, width) << c.text << " glyph " << i;
        }
    }
}

} // namespace
