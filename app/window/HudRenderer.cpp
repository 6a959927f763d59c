#include "app/window/HudRenderer.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>

#include "app/window/DrawListRenderer.hpp"
#include "app/window/Font.hpp"
#include "engine/core/Gui.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/UiDrawList.hpp"

namespace {

constexpr float kFontSizes[3] = {20, 40, 80};

ImU32 toImColor(const eng::Color& c, float alpha = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

constexpr float kPi = glm::pi<float>();

enum class Look { Rect, Rounded, Circle, Ring, Triangle, Star, Gear, Pause, Hand, Cash, Coin, Gem, LevelPassed,
                  LevelCurrent, LevelComing, Portrait, Cross };

// A sprite name's look: the UI has no pictures, so names choose among shapes drawn here. Icons have
// their own colours, multiplied by the image's colour as a tint (white: as drawn).
Look lookOf(const std::string& sprite) {
    std::string n = sprite;
    for (char& ch : n) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    if (has("portrait")) return Look::Portrait;
    if (has("cross") || has("eliminated")) return Look::Cross;
    if (has("levelpassed")) return Look::LevelPassed;
    if (has("levelcurrent")) return Look::LevelCurrent;
    if (has("levelcoming")) return Look::LevelComing;
    if (has("gear") || has("settings")) return Look::Gear;
    if (has("pause")) return Look::Pause;
    if (has("hand") || has("finger") || has("pointer")) return Look::Hand;
    if (has("cash") || has("money") || has("bill")) return Look::Cash;
    if (has("coin")) return Look::Coin;
    if (has("gem") || has("diamond")) return Look::Gem;
    if (has("ring")) return Look::Ring;
    if (has("circle") || has("knob") || has("dot")) return Look::Circle;
    if (has("star")) return Look::Star;
    if (has("arrow") || has("triangle")) return Look::Triangle;
    if (has("round") || has("button") || has("panel") || has("background") || has("bar")) return Look::Rounded;
    return Look::Rect;
}

bool isRound(Look l) {
    return l == Look::Circle || l == Look::Ring || l == Look::Coin || l == Look::LevelPassed || l == Look::LevelCurrent ||
           l == Look::LevelComing;
}

ImU32 tinted(const ImVec4& tint, float r, float g, float b, float a = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r * tint.x, g * tint.y, b * tint.z, a * tint.w));
}

void ellipse(ImDrawList* list, ImVec2 c, ImVec2 h, ImU32 col) {
    list->PathClear();
    for (int i = 0; i < 40; ++i) {
        const float t = 2 * kPi * float(i) / 40;
        list->PathLineTo(ImVec2(c.x + std::cos(t) * h.x, c.y + std::sin(t) * h.y));
    }
    list->PathFillConvex(col);
}

void drawShape(ImDrawList* list, Look look, ImVec2 a, ImVec2 b, const ImVec4& tint) {
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2), h((b.x - a.x) / 2, (b.y - a.y) / 2);
    const float r = std::min(h.x, h.y);   // icons keep their shape, centred in the rectangle
    auto at = [&](float x, float y) { return ImVec2(c.x + x * r, c.y + y * r); };
    const ImU32 plain = tinted(tint, 1, 1, 1);
    switch (look) {
    case Look::Rect: list->AddRectFilled(a, b, plain); break;
    case Look::Rounded: list->AddRectFilled(a, b, plain, r * 0.5f); break;
    case Look::Circle: ellipse(list, c, h, plain); break;
    case Look::Ring: list->AddCircle(c, r * HudRenderer::kRingRadius, plain, 40, r * 0.25f); break;
    case Look::Triangle:   // points up
        list->AddTriangleFilled(ImVec2(c.x, a.y), ImVec2(b.x, b.y), ImVec2(a.x, b.y), plain);
        break;
    case Look::Star:
        for (int i = 0; i < 5; ++i) {
            auto tip = [&](float k, float radius) {
                const float t = -kPi / 2 + 2 * kPi * k / 5;
                return ImVec2(c.x + std::cos(t) * h.x * radius, c.y + std::sin(t) * h.y * radius);
            };
            list->AddTriangleFilled(c, tip(float(i), 1), tip(float(i) + 0.5f, 0.42f), plain);
            list->AddTriangleFilled(c, tip(float(i) + 0.5f, 0.42f), tip(float(i) + 1, 1), plain);
        }
        break;
    case Look::Gear: {
        const ImU32 body = tinted(tint, 0.93f, 0.93f, 0.95f);
        for (int i = 0; i < 8; ++i) {
            const float t = 2 * kPi * float(i) / 8;
            const ImVec2 d(std::cos(t), std::sin(t)), s(-d.y * 0.17f, d.x * 0.17f);
            list->AddQuadFilled(at(d.x * 0.55f + s.x, d.y * 0.55f + s.y), at(d.x * 0.98f + s.x, d.y * 0.98f + s.y),
                                at(d.x * 0.98f - s.x, d.y * 0.98f - s.y), at(d.x * 0.55f - s.x, d.y * 0.55f - s.y), body);
        }
        list->AddCircleFilled(c, r * 0.72f, body, 32);
        list->AddCircleFilled(c, r * 0.3f, tinted(tint, 0.45f, 0.47f, 0.52f), 24);
        break;
    }
    case Look::Pause:
        list->AddRectFilled(at(-0.5f, -0.75f), at(-0.12f, 0.75f), plain, r * 0.12f);
        list->AddRectFilled(at(0.12f, -0.75f), at(0.5f, 0.75f), plain, r * 0.12f);
        break;
    case Look::Hand: {
        // A pointing glove: a finger up from a palm, outlined so that it shows on light ground.
        const ImU32 line = tinted(tint, 0.15f, 0.15f, 0.18f), glove = tinted(tint, 1, 1, 1);
        const float o = r * 0.07f;
        list->AddRectFilled(at(-0.2f, -0.95f), at(0.1f, 0.2f), line, r * 0.18f);
        list->AddRectFilled(at(-0.5f, -0.15f), at(0.55f, 0.95f), line, r * 0.3f);
        list->AddRectFilled(ImVec2(at(-0.2f, -0.95f).x + o, at(-0.2f, -0.95f).y + o), ImVec2(at(0.1f, 0.2f).x - o, at(0.1f, 0.2f).y),
                            glove, r * 0.12f);
        list->AddRectFilled(ImVec2(at(-0.5f, -0.15f).x + o, at(-0.5f, -0.15f).y + o),
                            ImVec2(at(0.55f, 0.95f).x - o, at(0.55f, 0.95f).y - o), glove, r * 0.25f);
        list->AddRectFilled(ImVec2(at(-0.2f, -0.95f).x + o, at(-0.2f, -0.2f).y), ImVec2(at(0.1f, 0.2f).x - o, at(0.1f, 0.1f).y),
                            glove);
        break;
    }
    case Look::Cash: {
        list->AddRectFilled(a, b, tinted(tint, 0.3f, 0.72f, 0.36f), std::min(h.x, h.y) * 0.2f);
        const float inset = std::min(h.x, h.y) * 0.18f;
        list->AddRect(ImVec2(a.x + inset, a.y + inset), ImVec2(b.x - inset, b.y - inset), tinted(tint, 0.55f, 0.88f, 0.55f),
                      inset, 0, std::max(1.0f, inset * 0.5f));
        ellipse(list, c, ImVec2(std::min(h.x, h.y) * 0.45f, std::min(h.x, h.y) * 0.45f), tinted(tint, 0.2f, 0.55f, 0.27f));
        break;
    }
    case Look::Coin:
        list->AddCircleFilled(c, r, tinted(tint, 1, 0.78f, 0.18f), 40);
        list->AddCircle(c, r * 0.72f, tinted(tint, 0.85f, 0.58f, 0.08f), 40, r * 0.12f);
        break;
    case Look::Gem: {
        const ImU32 dark = tinted(tint, 0.2f, 0.65f, 0.95f), light = tinted(tint, 0.6f, 0.9f, 1);
        list->PathClear();
        for (ImVec2 p : {at(-0.9f, -0.2f), at(-0.45f, -0.65f), at(0.45f, -0.65f), at(0.9f, -0.2f), at(0, 0.8f)})
            list->PathLineTo(p);
        list->PathFillConvex(dark);
        list->AddQuadFilled(at(-0.9f, -0.2f), at(-0.45f, -0.65f), at(0.45f, -0.65f), at(0.9f, -0.2f), light);
        break;
    }
    case Look::LevelPassed: {
        // The level's number is written over the middle, so the tick goes on a badge at the lower
        // right, where it crosses no digit.
        const ImU32 green = tinted(tint, 0.3f, 0.75f, 0.35f);
        list->AddCircleFilled(c, r, green, 40);
        const ImVec2 badge = at(0.66f, 0.66f);
        const float b = r * 0.42f;
        list->AddCircleFilled(badge, b, plain, 24);
        auto inBadge = [&](float x, float y) { return ImVec2(badge.x + x * b, badge.y + y * b); };
        list->AddPolyline(std::array{inBadge(-0.5f, 0.02f), inBadge(-0.14f, 0.38f), inBadge(0.52f, -0.34f)}.data(), 3,
                          tinted(tint, 0.16f, 0.5f, 0.2f), 0, b * 0.34f);
        break;
    }
    case Look::LevelCurrent:
        list->AddCircleFilled(c, r, tinted(tint, 1, 0.6f, 0.15f), 40);
        list->AddCircle(c, r * 0.8f, plain, 40, r * 0.12f);
        break;
    case Look::LevelComing: list->AddCircleFilled(c, r, tinted(tint, 0.62f, 0.64f, 0.68f), 40); break;
    case Look::Portrait: break;   // drawn by drawPortrait, which needs the sprite's colours
    case Look::Cross: {
        // A bold X with a dark edge, so that it reads over any portrait.
        const ImU32 edge = tinted(tint, 0.1f, 0.02f, 0.02f), body = plain;
        for (int pass = 0; pass < 2; ++pass) {
            const float w = r * (pass == 0 ? 0.42f : 0.26f);
            const ImU32 col = pass == 0 ? edge : body;
            list->AddLine(at(-0.75f, -0.75f), at(0.75f, 0.75f), col, w);
            list->AddLine(at(0.75f, -0.75f), at(-0.75f, 0.75f), col, w);
        }
        break;
    }
    }
}

// "Portrait #shirt #skin #hair": a head and shoulders in a unit's colours; without colours, a grey
// silhouette for a slot that no target has taken.
ImVec4 hexColour(const std::string& word, ImVec4 fallback) {
    if (word.size() != 7 || word[0] != '#') return fallback;
    auto channel = [&](std::size_t i) { return float(std::stoi(word.substr(i, 2), nullptr, 16)) / 255.0f; };
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(word[i]))) return fallback;
    return ImVec4(channel(1), channel(3), channel(5), 1);
}

void drawPortrait(ImDrawList* list, const std::string& sprite, ImVec2 a, ImVec2 b, const ImVec4& tint) {
    ImVec4 colours[3] = {ImVec4(0.42f, 0.44f, 0.48f, 1), ImVec4(0.58f, 0.6f, 0.64f, 1), ImVec4(0.32f, 0.33f, 0.36f, 1)};
    std::size_t k = 0, at = sprite.find('#');
    while (at != std::string::npos && k < 3) {
        colours[k] = hexColour(sprite.substr(at, 7), colours[k]);
        ++k;
        at = sprite.find('#', at + 1);
    }
    auto col = [&](const ImVec4& c) { return tinted(tint, c.x, c.y, c.z, c.w); };
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
    const float r = std::min(b.x - a.x, b.y - a.y) / 2;
    list->PushClipRect(a, b, true);
    list->AddCircleFilled(ImVec2(c.x, b.y + r * 0.35f), r * 0.95f, col(colours[0]), 40);          // shoulders
    list->AddCircleFilled(ImVec2(c.x, c.y - r * 0.12f), r * 0.44f, col(colours[1]), 32);          // face
    list->AddRectFilled(ImVec2(c.x - r * 0.46f, c.y - r * 0.6f), ImVec2(c.x + r * 0.46f, c.y - r * 0.3f),
                        col(colours[2]), r * 0.2f);                                                // hair
    list->PopClipRect();
}

// A filled image: the part of its shape that fillAmount uncovers, growing from its origin.
void drawFilled(ImDrawList* list, const eng::UiDrawItem& it, Look look, const ImVec4& tint) {
    const ImU32 col = ImGui::ColorConvertFloat4ToU32(tint);
    using M = eng::Image::FillMethod;
    ImVec2 a(it.rect.min.x, it.rect.min.y), b(it.rect.max.x, it.rect.max.y);
    const float f = std::clamp(it.fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (it.fillMethod == M::Horizontal || it.fillMethod == M::Vertical) {
        ImVec2 ca = a, cb = b;
        if (it.fillMethod == M::Horizontal) {
            if (it.fillOrigin == 0) cb.x = a.x + (b.x - a.x) * f;
            else ca.x = b.x - (b.x - a.x) * f;
        } else {
            if (it.fillOrigin == 0) ca.y = b.y - (b.y - a.y) * f;   // from the bottom
            else cb.y = a.y + (b.y - a.y) * f;
        }
        list->PushClipRect(ca, cb, true);
        drawShape(list, look, a, b, tint);
        list->PopClipRect();
        return;
    }
    // Radial fills: a pie about a centre, clipped to the rectangle. Angles are on the screen (y
    // down), so growing angles turn clockwise; 0 points right, 90 down.
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
    const int o = std::clamp(it.fillOrigin, 0, 3);
    ImVec2 centre = c;
    float start = 0, sweep = 0;
    static const float origin[4] = {90, 180, 270, 0};   // bottom, left, top, right
    if (it.fillMethod == M::Radial360) {
        start = origin[o];
        sweep = 360;
    } else if (it.fillMethod == M::Radial180) {
        static const ImVec2 edge[4] = {{0.5f, 1}, {0, 0.5f}, {0.5f, 0}, {1, 0.5f}};
        centre = ImVec2(a.x + (b.x - a.x) * edge[o].x, a.y + (b.y - a.y) * edge[o].y);
        start = origin[o] + (it.fillClockwise ? 90 : -90);
        sweep = 180;
    } else {
        static const ImVec2 corner[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};   // bottom-left, top-left, ...
        centre = ImVec2(a.x + (b.x - a.x) * corner[o].x, a.y + (b.y - a.y) * corner[o].y);
        start = 270 + 90 * float(o) + (it.fillClockwise ? 0 : 90);
        sweep = 90;
    }
    if (!it.fillClockwise) sweep = -sweep;
    const float radius = 2 * std::hypot(b.x - a.x, b.y - a.y);
    const float end = start + sweep * f;
    const int steps = std::max(2, int(std::abs(sweep * f) / 6));
    list->PushClipRect(a, b, true);
    // The wedges share edges; anti-aliased fringes would show those edges as faint spokes.
    const ImDrawListFlags flags = list->Flags;
    list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    // The fan can be concave past half a turn; fill it as thin triangles from its centre. Round
    // shapes take wedges of their own outline around their middle; others a circle the clip cuts.
    const bool round = isRound(look);
    const ImVec2 hub = round ? c : centre;
    const ImVec2 reach = round ? ImVec2((b.x - a.x) / 2, (b.y - a.y) / 2) : ImVec2(radius, radius);
    auto rim = [&](int i) {
        const float t = glm::radians(start + (end - start) * float(i) / float(steps));
        return ImVec2(hub.x + std::cos(t) * reach.x, hub.y + std::sin(t) * reach.y);
    };
    for (int i = 0; i < steps; ++i) list->AddTriangleFilled(hub, rim(i), rim(i + 1), col);
    list->Flags = flags;
    list->PopClipRect();
}

// The outline's width at a text size: a 22nd of it, at least a pixel.
float outlineWidth(float px) { return std::max(1.0f, px / 22); }

// Text laid out in its rectangle: wrapped at the rectangle's width, each line placed by the alignment.
void drawText(ImDrawList* list, ImFont* font, const OutlineAtlas& outlines, const eng::UiDrawItem& it, const eng::Color& color) {
    const ImU32 col = toImColor(color);
    // Light text gets a dark outline and a drop shadow, so that it reads over a cream floor as over
    // the sky or a dark panel.
    const bool light = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b > 0.7f;
    // Eight copies of the letters round them make the outline, each at this opacity; they are baked
    // into one (OutlineAtlas).
    const ImU32 outline = ImGui::ColorConvertFloat4ToU32(ImVec4(0.1f, 0.08f, 0.06f, OutlineAtlas::kOpacity * color.a));
    const ImU32 shadow = ImGui::ColorConvertFloat4ToU32(ImVec4(0, 0, 0, 0.35f * color.a));
    const float drop = std::max(1.5f, it.fontSize / 14);
    const float px = it.fontSize;
    const float width = std::max(1.0f, it.rect.max.x - it.rect.min.x);
    const float scale = px / font->FontSize;
    struct Line { const char* begin; const char* end; float width; };
    std::vector<Line> lines;
    const char* s = it.text.c_str();
    const char* textEnd = s + it.text.size();
    while (s <= textEnd) {
        const char* nl = std::find(s, textEnd, '\n');
        const char* p = s;
        do {
            const char* wrap = font->CalcWordWrapPositionA(scale, p, nl, width);
            if (wrap == p) wrap = std::min(nl, p + 1);
            const char* e = wrap;
            while (e > p && (e[-1] == ' ')) --e;
            lines.push_back({p, e, font->CalcTextSizeA(px, FLT_MAX, 0, p, e).x});
            p = wrap;
            while (p < nl && *p == ' ') ++p;
        } while (p < nl);
        s = nl + 1;
    }
    // The alignments run UpperLeft, UpperCenter, UpperRight, MiddleLeft...
    const int a = int(it.alignment);
    const int column = a % 3, row = a / 3;   // 0 left/upper, 1 centre/middle, 2 right/lower
    const float total = px * float(lines.size());
    const float height = it.rect.max.y - it.rect.min.y;
    float y = it.rect.min.y + (row == 0 ? 0 : row == 1 ? (height - total) / 2 : height - total);
    for (const Line& l : lines) {
        const float x = it.rect.min.x + (column == 0 ? 0 : column == 1 ? (width - l.width) / 2 : width - l.width);
        if (light) {
            list->AddText(font, px, ImVec2(x + drop, y + drop), shadow, l.begin, l.end);
            outlines.addText(*list, *font, px, ImVec2(x, y), outline, l.begin, l.end);
        }
        list->AddText(font, px, ImVec2(x, y), col, l.begin, l.end);
        y += px;
    }
}

} // namespace

HudRenderer::~HudRenderer() {
    if (!context_) return;
    drawer_.reset();
    ImGui::DestroyContext(context_);
}

bool HudRenderer::init(std::string& error) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    for (int i = 0; i < 3; ++i) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;   // ImGui copies it all the same; the copies go once the atlas is baked
        // Glyphs are baked at three times their width by default, for placing small text between
        // pixels. The large sizes gain nothing visible from it; baked once they are a third of the
        // atlas, of its memory and of the start's font work.
        config.OversampleH = kFontSizes[i] >= 40 ? 1 : 2;
        fonts_[i] = io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(builtinFontData()), int(builtinFontSize()),
                                                   kFontSizes[i], &config);
        if (!fonts_[i]) {
            error = "the built-in font could not be read";
            return false;
        }
    }
    // The atlas as tall as its glyphs, not rounded up to a power of two, which left half of it empty.
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    // Draw lists may pass 65,536 vertices: each command then says where its own start.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.Fonts->Build();   // which gives the fonts their sizes
    std::vector<OutlineAtlas::FontOutline> outlined;
    for (const ImFont* f : fonts_) outlined.push_back({f, outlineWidth(f->FontSize)});
    outline_.build(*io.Fonts, outlined);
    drawer_ = std::make_unique<DrawListRenderer>();
    if (!drawer_->init(*io.Fonts, outline_, error)) return false;
    // The atlas is baked and in its texture: ImGui's copy of the TrueType file for every size
    // (2.3 MB) is no longer read.
    io.Fonts->ClearInputData();
    return true;
}

void HudRenderer::draw(eng::World& world, glm::ivec2 screen, float dt) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(screen.x), float(screen.y));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();

    auto fontFor = [&](float px) {
        for (int i = 0; i < 2; ++i)
            if (px <= kFontSizes[i]) return fonts_[i];
        return fonts_[2];
    };

    for (const eng::UiDrawItem& it : eng::collectUiDrawList(world)) {
        if (it.kind == eng::UiDrawItem::Kind::Text) {
            drawText(list, fontFor(it.fontSize), outline_, it, it.color);
            continue;
        }
        const Look look = lookOf(it.sprite);
        const ImVec4 tint(it.color.r, it.color.g, it.color.b, it.color.a);
        if (look == Look::Portrait) drawPortrait(list, it.sprite, ImVec2(it.rect.min.x, it.rect.min.y), ImVec2(it.rect.max.x, it.rect.max.y), tint);
        else if (it.imageType == eng::Image::Type::Filled) drawFilled(list, it, look, tint);
        else drawShape(list, look, ImVec2(it.rect.min.x, it.rect.min.y), ImVec2(it.rect.max.x, it.rect.max.y), tint);
    }

    if (const eng::Gui* gui = world.findService<eng::Gui>())
        for (const auto& label : gui->labels()) {
            const float px = float(label.fontSize);
            list->AddText(fontFor(px), px, ImVec2(label.position.x, label.position.y), toImColor(label.color),
                          label.text.c_str(), nullptr, label.size.x > 0 ? label.size.x : 0);
        }

    ImGui::Render();
    drawer_->draw(*ImGui::GetDrawData(), screen);
}
