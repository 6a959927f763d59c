#include "app/window/HudRenderer.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>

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

enum class Look { Rect, Rounded, Circle, Triangle, Star };

// A sprite name's look: the UI has no pictures, so names choose among a few drawn shapes.
Look lookOf(const std::string& sprite) {
    std::string n = sprite;
    for (char& ch : n) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    if (has("circle") || has("knob") || has("dot") || has("ring")) return Look::Circle;
    if (has("star")) return Look::Star;
    if (has("arrow") || has("triangle")) return Look::Triangle;
    if (has("round") || has("button") || has("panel") || has("background") || has("bar")) return Look::Rounded;
    return Look::Rect;
}

void drawShape(ImDrawList* list, Look look, ImVec2 a, ImVec2 b, ImU32 col) {
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2), h((b.x - a.x) / 2, (b.y - a.y) / 2);
    switch (look) {
    case Look::Rect: list->AddRectFilled(a, b, col); break;
    case Look::Rounded: list->AddRectFilled(a, b, col, std::min(h.x, h.y) * 0.5f); break;
    case Look::Circle:
        list->PathClear();
        for (int i = 0; i < 40; ++i) {
            const float t = 2 * kPi * float(i) / 40;
            list->PathLineTo(ImVec2(c.x + std::cos(t) * h.x, c.y + std::sin(t) * h.y));
        }
        list->PathFillConvex(col);
        break;
    case Look::Triangle:   // points up
        list->AddTriangleFilled(ImVec2(c.x, a.y), ImVec2(b.x, b.y), ImVec2(a.x, b.y), col);
        break;
    case Look::Star:
        for (int i = 0; i < 5; ++i) {
            auto at = [&](float k, float r) {
                const float t = -kPi / 2 + 2 * kPi * k / 5;
                return ImVec2(c.x + std::cos(t) * h.x * r, c.y + std::sin(t) * h.y * r);
            };
            list->AddTriangleFilled(c, at(float(i), 1), at(float(i) + 0.5f, 0.42f), col);
            list->AddTriangleFilled(c, at(float(i) + 0.5f, 0.42f), at(float(i) + 1, 1), col);
        }
        break;
    }
}

// A filled image: the part of its shape that fillAmount uncovers, growing from its origin.
void drawFilled(ImDrawList* list, const eng::UiDrawItem& it, Look look, ImU32 col) {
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
        drawShape(list, look, a, b, col);
        list->PopClipRect();
        return;
    }
    // Radial fills: a pie about a centre, clipped to the rectangle. Angles are on the screen (y
    // down), so growing angles turn clockwise; 0 points right, 90 down.
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
    const int o = std::clamp(it.fillOrigin, 0, 3);
    ImVec2 centre = c;
    float start = 0, sweep = 0;
    if (it.fillMethod == M::Radial360) {
        static const float origin[4] = {90, 180, 270, 0};   // bottom, left, top, right
        start = origin[o];
        sweep = 360;
    } else if (it.fillMethod == M::Radial180) {
        static const float origin[4] = {90, 180, 270, 0};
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
    if (look == Look::Rect) {
        // The fan can be concave past half a turn; fill it as thin triangles from the centre.
        for (int i = 0; i < steps; ++i) {
            const float t0 = glm::radians(start + (end - start) * float(i) / float(steps));
            const float t1 = glm::radians(start + (end - start) * float(i + 1) / float(steps));
            list->AddTriangleFilled(centre, ImVec2(centre.x + std::cos(t0) * radius, centre.y + std::sin(t0) * radius),
                                    ImVec2(centre.x + std::cos(t1) * radius, centre.y + std::sin(t1) * radius), col);
        }
    } else {
        // Round shapes: wedges of the shape's own outline around its centre.
        const ImVec2 h((b.x - a.x) / 2, (b.y - a.y) / 2);
        for (int i = 0; i < steps; ++i) {
            const float t0 = glm::radians(start + (end - start) * float(i) / float(steps));
            const float t1 = glm::radians(start + (end - start) * float(i + 1) / float(steps));
            list->AddTriangleFilled(c, ImVec2(c.x + std::cos(t0) * h.x, c.y + std::sin(t0) * h.y),
                                    ImVec2(c.x + std::cos(t1) * h.x, c.y + std::sin(t1) * h.y), col);
        }
    }
    list->Flags = flags;
    list->PopClipRect();
}

// Text laid out in its rectangle: wrapped at the rectangle's width, each line placed by the alignment.
void drawText(ImDrawList* list, ImFont* font, const eng::UiDrawItem& it, ImU32 col) {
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
        list->AddText(font, px, ImVec2(x, y), col, l.begin, l.end);
        y += px;
    }
}

} // namespace

HudRenderer::~HudRenderer() {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    if (backendReady_) ImGui_ImplOpenGL3_Shutdown();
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
        config.FontDataOwnedByAtlas = false;   // the data lives in the program's read-only section
        fonts_[i] = io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(builtinFontData()), int(builtinFontSize()),
                                                   kFontSizes[i], &config);
        if (!fonts_[i]) {
            error = "the built-in font could not be read";
            return false;
        }
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the HUD renderer found no OpenGL 3.3";
        return false;
    }
    backendReady_ = true;
    return true;
}

void HudRenderer::draw(eng::World& world, glm::ivec2 screen, float dt) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(screen.x), float(screen.y));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();

    auto fontFor = [&](float px) {
        for (int i = 0; i < 2; ++i)
            if (px <= kFontSizes[i]) return fonts_[i];
        return fonts_[2];
    };

    for (const eng::UiDrawItem& it : eng::collectUiDrawList(world)) {
        const ImU32 col = toImColor(it.color);
        if (it.kind == eng::UiDrawItem::Kind::Text) {
            drawText(list, fontFor(it.fontSize), it, col);
            continue;
        }
        const Look look = lookOf(it.sprite);
        if (it.imageType == eng::Image::Type::Filled) drawFilled(list, it, look, col);
        else drawShape(list, look, ImVec2(it.rect.min.x, it.rect.min.y), ImVec2(it.rect.max.x, it.rect.max.y), col);
    }

    if (const eng::Gui* gui = world.findService<eng::Gui>())
        for (const auto& label : gui->labels()) {
            const float px = float(label.fontSize);
            list->AddText(fontFor(px), px, ImVec2(label.position.x, label.position.y), toImColor(label.color),
                          label.text.c_str(), nullptr, label.size.x > 0 ? label.size.x : 0);
        }

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
