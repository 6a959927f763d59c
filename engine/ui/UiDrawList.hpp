#pragma once
#include <string>
#include <vector>

#include "engine/scene/Color.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"

namespace eng {

class GameObject;
class World;

// How a button that is switched off (its own `interactable` false) looks: its graphic's colour times
// the shade, its alpha times the alpha.
constexpr float kOffButtonShade = 0.45f;
constexpr float kOffButtonAlpha = 0.6f;

// One thing to draw, in the renderer's terms. The renderer draws the items in order, each over the
// ones before it; everything it needs is here.
struct UiDrawItem {
    enum class Kind { Image, Text } kind = Kind::Image;
    const GameObject* object = nullptr;
    UiRect rect;          // pixels of the logical screen, origin top-left, y down (min is top-left)
    Color color;          // alpha already multiplied by the canvas groups above
    // Image
    std::string sprite;
    Image::Type imageType = Image::Type::Simple;
    Image::FillMethod fillMethod = Image::FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;   // clamped to 0..1
    // Text
    std::string text;
    float fontSize = 0;     // pixels
    Text::Alignment alignment = Text::Alignment::MiddleCenter;
};

// The whole UI of the world as drawing items, in drawing order (UiTree.hpp). Items that cannot be
// seen are left out: fully transparent ones, empty rectangles (a widget scaled to zero), empty texts.
std::vector<UiDrawItem> collectUiDrawList(World& world);

} // namespace eng
