/*
 * Checks the arithmetic that turns anchors, pivot, offsets and scale into screen rectangles, and
 * the way back from screen points to local ones. Most tests build a small canvas for a given
 * screen size, hang widgets on it and compare corners in UI space, where y grows upwards. The
 * expected numbers rest on a 720 x 1280 reference screen, at which one canvas unit is one pixel.
 * The scaler's own formula is tested apart, without a world.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.hpp"
#include "engine/services/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

namespace {

// Owns the world its pointers lead into, so widgets taken from add() must not be used once the
// Tree is gone.
struct Tree {
    eng::World w;
    eng::RectTransform* canvas = nullptr;
    eng::CanvasScaler* scaler = nullptr;

    explicit Tree(glm::ivec2 screen) {
        w.service<eng::Screen>().setSize(screen.x, screen.y);
        eng::GameObject* root = w.createObject("Canvas");
        canvas = root->addComponent<eng::RectTransform>();
        root->addComponent<eng::Canvas>();
        scaler = root->addComponent<eng::CanvasScaler>();
    }
    eng::RectTransform* add(eng::RectTransform* parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                            glm::vec2 pos, glm::vec2 sizeDelta) {
        eng::GameObject* o = w.createObject("Widget", &parent->gameObject());
        auto* r = o->addComponent<eng::RectTransform>();
        r->anchorMin = aMin;
        r->anchorMax = aMax;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = sizeDelta;
        return r;
    }
};

void expectRect(const eng::UiRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST(RectTransform, LaysOutAnchorsPivotAndSizeOnTheScaledCanvas) {
    struct Case {
        const char* what;
        glm::ivec2 screen;
        glm::vec2 aMin, aMax, pivot, pos, sizeDelta;
        glm::vec2 min, max;   // expected screen rectangle, UI space
    };
    // First case: the anchor is at x = 0.5 * 720 = 360 and half of the 200 width lies left of the
    // pivot, giving 260 to 460. Third case: the anchors span 720 x 640, and a negative sizeDelta
    // shrinks that to 700 x 600 about the centre, giving (10, 20) to (710, 620).
    const Case cases[] = {
        {"point anchor at the bottom centre", {720, 1280}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 50},
         {260, 100}, {460, 150}},
        {"twice the reference screen doubles everything", {1440, 2560}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100},
         {200, 50}, {520, 200}, {920, 300}},
        {"stretched anchors follow the parent", {720, 1280}, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, -40},
         {10, 20}, {710, 620}},
        {"top-right corner, pivot at the corner", {720, 1280}, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40},
         {610, 1230}, {710, 1270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t(c.screen);
        eng::RectTransform* r = t.add(t.canvas, c.aMin, c.aMax, c.pivot, c.pos, c.sizeDelta);
        expectRect(r->screenRect(), c.min, c.max);
        // position() is where the pivot lands, not the centre or a corner. In the first case that
        // is x = 260 + 200 * 0.5 = 360 and y = 100 + 50 * 0 = 100.
        const glm::vec2 pivotOnScreen = c.min + (c.max - c.min) * c.pivot;
        EXPECT_NEAR(r->position().x, pivotOnScreen.x, 1e-3f);
        EXPECT_NEAR(r->position().y, pivotOnScreen.y, 1e-3f);
    }
}

TEST(RectTransform, OffsetsMoveTheCornersAndKeepTheOthers) {
    Tree t({720, 1280});
    // The pivot is off centre in x, so a setter that ignored the pivot when resizing would shift
    // the opposite edge.
    eng::RectTransform* r = t.add(t.canvas, {0, 0}, {1, 1}, {0.25f, 0.5f}, {0, 0}, {0, 0});
    // Offsets are measured from the matching anchor corner: the maximum becomes 720 - 30 = 690 and
    // 1280 - 40 = 1240, while the minimum stays at (10, 20).
    r->setOffsetMin({10, 20});
    r->setOffsetMax({-30, -40});
    expectRect(r->screenRect(), {10, 20}, {690, 1240});
    EXPECT_NEAR(r->offsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(r->offsetMax().y, -40, 1e-4f);
    // The right edge alone moves, as a line-style bar does.
    r->setOffsetMax({-360, -40});
    expectRect(r->screenRect(), {10, 20}, {360, 1240});
}

TEST(RectTransform, NestedScaleAndPositionRoundTrip) {
    Tree t({720, 1280});
    eng::RectTransform* panel = t.add(t.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 400});
    panel->setLocalScale({2, 2, 1});
    eng::RectTransform* child = t.add(panel, {0, 0}, {0, 0}, {0.5f, 0.5f}, {50, 50}, {20, 20});
    // Panel pivot at (460, 640); its lower-left corner 200 units (400 px) away; the child 50 units in.
    expectRect(child->screenRect(), {60 + 100 - 20, 240 + 100 - 20}, {60 + 100 + 20, 240 + 100 + 20});

    // x and y are screen coordinates of the child's pivot, to be converted back through the
    // panel's scale of 2; z is returned as given.
    child->setPosition({300, 500, 7});
    EXPECT_NEAR(child->position().x, 300, 1e-3f);
    EXPECT_NEAR(child->position().y, 500, 1e-3f);
    EXPECT_FLOAT_EQ(child->position().z, 7);
    // Local points are counted from the pivot in unscaled units: (310 - 300) / 2 = 5 and (490 -
    // 500) / 2 = -5.
    const glm::vec2 local = child->screenToLocal({310, 490});
    EXPECT_NEAR(local.x, 5, 1e-4f);
    EXPECT_NEAR(local.y, -5, 1e-4f);
    EXPECT_NEAR(child->localToScreen(local).x, 310, 1e-3f);

    // A zero scale can't be inverted, so screenToLocal has to answer (0, 0) instead of dividing by
    // it.
    panel->setLocalScale({0, 0, 0});
    EXPECT_TRUE(child->screenRect().empty()) << "a widget under a zero scale covers nothing";
    EXPECT_EQ(child->screenToLocal({310, 490}), glm::vec2(0));
}

TEST(CanvasScaler, BlendsWidthAndHeightGeometrically) {
    struct Case {
        glm::vec2 screen;
        float match;
        float factor;
    };
    // Match 0 uses the width ratio alone and match 1 the height ratio alone. At 1440 x 1280 the
    // ratios are 2 and 1, so match 0.5 gives the square root of 2; a plain average would give 1.5.
    const Case cases[] = {
        {{720, 1280}, 0, 1}, {{1080, 1280}, 0, 1.5f}, {{1080, 1280}, 1, 1}, {{1080, 1920}, 0.5f, 1.5f},
        {{1440, 1280}, 0.5f, 1.41421356f},
    };
    eng::CanvasScaler s;
    for (const Case& c : cases) {
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.factorFor(c.screen), c.factor, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    s.uiScaleMode = eng::CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 3;
    // In this mode the screen size has no influence: even 100 x 100 yields the fixed factor.
    EXPECT_FLOAT_EQ(s.factorFor({100, 100}), 3);
}

} // namespace
