// The shipped HUD as a player sees it, on the tall phone screen it was laid out for and on a taller
// one: the pieces that show together stay on the screen and clear of each other (the targets bar at
// the widest it grows to). Read from the
// widgets' rectangles on the screen, so a piece moved in the level data is caught wherever it lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/objectives/TargetsBar.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

struct Piece {
    std::string name;
    eng::UiRect rect;
};

bool overlap(const eng::UiRect& a, const eng::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string describe(const Piece& p) {
    return p.name + " (" + std::to_string(int(p.rect.min.x)) + "," + std::to_string(int(p.rect.min.y)) + ")-(" +
           std::to_string(int(p.rect.max.x)) + "," + std::to_string(int(p.rect.max.y)) + ")";
}

TEST(HudLayout, PiecesShownTogetherStayOnTheScreenAndClearOfEachOther) {
    const glm::ivec2 screens[] = {{720, 1280}, {1080, 2340}};
    for (const glm::ivec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        ShippedGame game;
        game.options().screenWidth = screen.x;
        game.options().screenHeight = screen.y;
        ASSERT_TRUE(game.start()) << game.error();
        game.runUntil(0.1);
        eng::World& world = game.session().world();
        auto piece = [&](const std::string& path) {
            const eng::GameObject* o = world.findObject(path.substr(0, path.find('/')));
            if (o && path.find('/') != std::string::npos) o = o->find(path.substr(path.find('/') + 1));
            const auto* rect = o ? o->getComponent<eng::RectTransform>() : nullptr;
            EXPECT_TRUE(rect) << path;
            return Piece{path, rect ? rect->screenRect() : eng::UiRect{}};
        };
        // The gang's bonus popup comes up as the last gang of a level is wiped, with the winning panel.
        ASSERT_TRUE(PlayerCanvas::instance && PlayerCanvas::instance->DeadEnemiesPopup);
        eng::GameObject* popup = world.instantiate(*PlayerCanvas::instance->DeadEnemiesPopup.get(), &PlayerCanvas::instance->gameObject());
        const Piece bonus{"bonus popup", popup->getComponent<eng::RectTransform>()->screenRect()};

        const Piece objective = piece("HUD/Objectives/ObjectiveExplore");
        // A town with more targets grows its bar up to the bar's widest; it must fit there too.
        eng::GameObject* bar = world.findObject("HUD")->find("Targets/Level 1");
        ASSERT_TRUE(bar && bar->getComponent<TargetsBar>());
        bar->getComponent<eng::RectTransform>()->sizeDelta.x = bar->getComponent<TargetsBar>()->maxWidth;
        const Piece targets = piece("HUD/Targets/Level 1");
        std::vector<Piece> playing = {
            piece("GameManager/SettingsCanvas/Buttons/SettingsButton"), piece("GameManager/SettingsCanvas/Buttons/PauseButton"),
            piece("HUD/Layouts/Group/LevelText"), piece("HUD/Layouts/Group/LevelBar"), objective, targets,
            piece("HUD/PlayerCanvas/ChasingStars"), bonus,
        };
        for (int i = 1; i <= 5; ++i) playing.push_back(piece("HUD/Layouts/Group/LevelRow/Level" + std::to_string(i)));
        // The money panel of the game's currency, the one shown.
        ASSERT_TRUE(MainCanvas::instance);
        for (const auto& panel : MainCanvas::instance->currencyPanels)
            if (panel && panel->activeSelf()) playing.push_back(Piece{"money " + panel->name(), panel->getComponent<eng::RectTransform>()->screenRect()});
        EXPECT_EQ(playing.size(), 14u) << "one money panel shows";
        for (const Piece& p : playing) {
            EXPECT_GE(p.rect.min.x, 0) << describe(p);
            EXPECT_LE(p.rect.max.x, float(screen.x)) << describe(p);
            for (const Piece& q : playing) {
                if (&p < &q) {
                    EXPECT_FALSE(overlap(p.rect, q.rect)) << describe(p) << " and " << describe(q);
                }
            }
        }
        for (const char* panel : {"Winning", "Losing"}) {
            SCOPED_TRACE(panel);
            const Piece title = piece(std::string("HUD/") + panel + "/Title");
            const Piece button = piece(std::string("HUD/") + panel + (panel == std::string("Winning") ? "/Next" : "/Retry"));
            for (const Piece& under : {bonus, targets, objective, button})
                EXPECT_FALSE(overlap(title.rect, under.rect)) << describe(title) << " and " << describe(under);
        }
    }
}

} // namespace
