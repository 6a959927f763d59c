#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/window/DrawListRenderer.hpp"
#include "app/window/OutlineAtlas.hpp"

struct ImFont;
struct ImGuiContext;
namespace eng { class World; }

// Draws the HUD over the picture with Dear ImGui's draw lists: the engine's GUI overlay labels, in
// the built-in font, at the logical screen's pixels. Needs a current OpenGL 3.3 context.
class HudRenderer {
public:
    // The middle of a "ring" look's stroke, as a share of the smaller half side of its rectangle: a
    // layout that wants a ring of radius R gives it a rectangle 2 R / kRingRadius across.
    static constexpr float kRingRadius = 0.85f;

    HudRenderer() = default;
    ~HudRenderer();
    HudRenderer(const HudRenderer&) = delete;
    HudRenderer& operator=(const HudRenderer&) = delete;

    bool init(std::string& error);
    // Into the bound framebuffer, which is `screen` pixels of the logical screen.
    void draw(eng::World& world, glm::ivec2 screen, float dt);

private:
    ImGuiContext* context_ = nullptr;
    ImFont* fonts_[3] = {};   // baked at three sizes; text is drawn from the nearest larger one
    OutlineAtlas outline_;                       // the light texts' outlines, baked from the fonts
    std::unique_ptr<DrawListRenderer> drawer_;   // ImGui's draw lists onto the framebuffer
};
