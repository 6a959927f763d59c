#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/Timeline.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/TargetBarObject.hpp"
#include "game/objectives/TargetsBar.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

// A bar of `slots` slots, each with its picture and its (hidden) eliminated mark.
nlohmann::json barObject(int slots, bool active = true) {
    nlohmann::json bar = {{"name", "Bar"}, {"active", active}, {"children", nlohmann::json::array()}};
    nlohmann::json refs = nlohmann::json::array();
    for (int i = 0; i < slots; ++i) {
        const std::string slot = "Slot " + std::to_string(i);
        refs.push_back({{"ref", "Bar/" + slot}});
        bar["children"].push_back(
            {{"name", slot},
             {"components", {{{"type", "TargetBarObject"},
                              {"fields", {{"targetElimnated", {{"ref", "Bar/" + slot + "/Mark"}}},
                                          {"targetImage", {{"ref", "Bar/" + slot + "/Picture"}}}}}}}},
             {"children", {{{"name", "Picture"}, {"components", {{{"type", "Image"}, {"fields", {{"sprite", "Empty"}}}}}}},
                           {{"name", "Mark"}, {"active", false}}}}});
    }
    bar["components"] = {{{"type", "TargetsBar"}, {"fields", {{"targetBarObjects", refs}}}}};
    return bar;
}

// One slot as a template, its references from its own root.
const char* const kSlotTemplate = R"({
    "name": "Slot",
    "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [80, 80]}},
        {"type": "TargetBarObject", "fields": {"targetElimnated": {"ref": "Mark"}, "targetImage": {"ref": "Picture"}}}
    ],
    "children": [
        {"name": "Picture", "components": [{"type": "Image", "fields": {"sprite": "Empty"}}]},
        {"name": "Mark", "active": false}
    ]})";

// A bar of three slots laid out as the shipped one is, with the slot template to grow by.
nlohmann::json growingBar() {
    nlohmann::json bar = barObject(3);
    bar["components"].push_back({{"type", "RectTransform"}, {"fields", {{"sizeDelta", {288, 96}}}}});
    bar["components"][0]["fields"].update({{"slotTemplate", {{"template", "Slot"}}}, {"slotSpacing", 92}, {"maxWidth", 680}});
    for (int i = 0; i < 3; ++i)
        bar["children"][std::size_t(i)]["components"].push_back(
            {{"type", "RectTransform"}, {"fields", {{"anchoredPosition", {92 * (i - 1), 0}}, {"sizeDelta", {80, 80}}}}});
    return bar;
}

// A rival flagged as target, with one look whose picture is "Portrait <name>".
nlohmann::json targetObject(const std::string& name, bool boss = false) {
    return {{"name", name},
            {"components", {{{"type", "GM_Controller"},
                             {"fields", {{"_gangMemberTypes", {{{"ref", name + "/Look"}}}}, {"health", 10},
                                         {"isTarget", true}, {"isBoss", boss}}}}}},
            {"children", {{{"name", "Look"},
                           {"components", {{{"type", "GM_Type"}, {"fields", {{"isAvaliable", true}, {"_image", "Portrait " + name}}}}}}}}}};
}

// The bar comes first in the scene, so that it is the instance when the targets are created.
struct BarWorld {
    state_test::StateWorld state;

    explicit BarWorld(const nlohmann::json& objects, int objectiveCompleted = 0)
        : state(state_test::stateScene("{}",
                                       nlohmann::json{{"activeSave", {{"playerSaveData", {{"objectiveCompleted", objectiveCompleted}}}}}}.dump(),
                                       objects.dump()),
                true, std::nullopt, {{"templates/Slot.json", kSlotTemplate}}) {}

    eng::World& world() { return *state.world; }
    TargetsBar& bar() { return *TargetsBar::Instance; }
    TargetBarObject& slot(int i) { return *bar().targetBarObjects[std::size_t(i)]; }
    std::string picture(int i) { return slot(i).targetImage->sprite; }
    GM_Controller& unit(const std::string& name) { return *world().findObject(name)->getComponent<GM_Controller>(); }
    void kill(const std::string& name) { unit(name).PerformDamage(100, false); }
    std::vector<bool> marks() {
        std::vector<bool> out;
        for (std::size_t i = 0; i < bar().targetBarObjects.size(); ++i) out.push_back(slot(int(i)).isEliminated());
        return out;
    }
    std::size_t eliminations() { return world().service<eng::Timeline>().count("target eliminated"); }
};

// Targets take the slots in the order they are created; a death marks its own slot only.
TEST(TargetsBar, TargetsFillTheSlotsInOrderAndADeathMarksItsOwn) {
    BarWorld w(nlohmann::json::array({barObject(3), targetObject("A"), targetObject("B"), targetObject("C")}));
    EXPECT_EQ(w.picture(0), "Portrait A");
    EXPECT_EQ(w.picture(1), "Portrait B");
    EXPECT_EQ(w.picture(2), "Portrait C");
    EXPECT_EQ(w.bar().index, 3);
    EXPECT_EQ(w.unit("B").targetSlot(), &w.slot(1));

    w.kill("B");
    EXPECT_EQ(w.marks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(w.eliminations(), 1u);
}

// A target past the last slot is not shown, and its death marks no slot: not the last one, nor any
// other target's.
TEST(TargetsBar, ATargetBeyondTheLastSlotGetsNoneAndItsDeathMarksNothing) {
    BarWorld w(nlohmann::json::array({barObject(2), targetObject("A"), targetObject("B"), targetObject("C")}));
    EXPECT_EQ(w.unit("C").targetSlot(), nullptr);
    EXPECT_EQ(w.bar().gM_Controllers.size(), 2u);
    EXPECT_EQ(w.picture(1), "Portrait B");

    w.kill("C");
    EXPECT_EQ(w.marks(), (std::vector<bool>{false, false}));
    EXPECT_EQ(w.eliminations(), 0u);
    w.kill("A");
    EXPECT_EQ(w.marks(), (std::vector<bool>{true, false}));
}

// A bar with a slot template grows a slot for every target beyond its last, so that a level shows
// all its targets, in order. The row stays centred at its spacing; one that would be wider than the
// bar may grow is shrunk whole. The shops robbed before a restart mark grown slots as well.
TEST(TargetsBar, ABarWithASlotTemplateGrowsASlotForEveryTargetBeyondItsLast) {
    struct Case {
        int targets;
        int robbed;
        float scale;
    };
    const Case cases[] = {{3, 0, 1}, {5, 4, 1}, {9, 0, 680.0f / (9 * 92 + 12)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targets);
        nlohmann::json objects = nlohmann::json::array({growingBar()});
        for (int i = 0; i < c.targets; ++i) objects.push_back(targetObject("T" + std::to_string(i)));
        BarWorld w(objects, c.robbed);
        ASSERT_EQ(w.bar().targetBarObjects.size(), std::size_t(c.targets));
        const auto* bar = w.bar().gameObject().getComponent<eng::RectTransform>();
        EXPECT_FLOAT_EQ(bar->sizeDelta.x, (92.0f * float(c.targets) + 12) * c.scale);
        EXPECT_LE(bar->sizeDelta.x, 680.0f);
        for (int i = 0; i < c.targets; ++i) {
            const std::string name = "T" + std::to_string(i);
            EXPECT_EQ(w.picture(i), "Portrait " + name);
            EXPECT_EQ(w.unit(name).targetSlot(), &w.slot(i));
            const auto* rect = w.slot(i).gameObject().getComponent<eng::RectTransform>();
            EXPECT_FLOAT_EQ(rect->anchoredPosition.x, (float(i) - float(c.targets - 1) / 2) * 92 * c.scale) << i;
            EXPECT_FLOAT_EQ(rect->localScale().x, c.scale) << i;
        }

        w.state.frames(6);
        w.kill("T" + std::to_string(c.targets - 1));
        std::vector<bool> marks(std::size_t(c.targets), false);
        for (int i = 0; i < c.robbed; ++i) marks[std::size_t(i)] = true;
        marks.back() = true;
        EXPECT_EQ(w.marks(), marks);
    }
}

// With no bar on (a level without one), targets register nowhere and their deaths reach for nothing.
TEST(TargetsBar, WithoutABarTargetsRegisterNothing) {
    BarWorld w(nlohmann::json::array({barObject(3, false), targetObject("A")}));
    EXPECT_EQ(TargetsBar::Instance, nullptr);
    EXPECT_EQ(w.unit("A").targetSlot(), nullptr);
    w.kill("A");
    EXPECT_EQ(w.eliminations(), 0u);
}

// When the bar fills up, every boss among the registered targets moves to the end of the list; the
// slots keep their pictures.
TEST(TargetsBar, AFullBarPutsTheBossLastInItsListAndLeavesTheSlots) {
    BarWorld w(nlohmann::json::array({barObject(3), targetObject("Boss", true), targetObject("B"), targetObject("C")}));
    ASSERT_EQ(w.bar().gM_Controllers.size(), 3u);
    EXPECT_EQ(w.bar().gM_Controllers.back().get(), &w.unit("Boss"));
    EXPECT_EQ(w.bar().gM_Controllers.front().get(), &w.unit("C"));
    EXPECT_EQ(w.picture(0), "Portrait Boss");
    EXPECT_EQ(w.unit("Boss").targetSlot(), &w.slot(0));
}

// 0.1 s after the level starts, the bar marks one slot per shop robbed in this level, in slot order;
// more robberies than slots mark them all; a level with no targets shows no picture.
TEST(TargetsBar, AfterARestartTheRobbedShopsAreMarkedInSlotOrder) {
    struct Case {
        int robbed;
        std::vector<bool> marks;
    };
    const Case cases[] = {{0, {false, false, false}}, {2, {true, true, false}}, {5, {true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.robbed);
        BarWorld w(nlohmann::json::array({barObject(3)}), c.robbed);
        EXPECT_EQ(w.marks(), (std::vector<bool>{false, false, false})) << "not before 0.1 s";
        w.state.frames(6);
        EXPECT_EQ(w.marks(), c.marks);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w.picture(i), "Empty");
    }
}

} // namespace
