/*
 * Checks that references inside a template copy are bound to that copy, whether it is instantiated
 * directly, nested in another template or placed in a scene. The fixture loads the same in-memory
 * files into a new world for each test, and expectSelfContained compares a crate's references with
 * the crate's own lid. Overrides and added children follow a different rule, which the shelf and
 * yard tests check: their paths start from the file that contains them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

class TestCrateLid : public eng::Component {
public:
    int value = 0;
    eng::Ref<eng::GameObject> owner;
};

class TestCrateLink : public eng::Component {
public:
    int power = 1;
    std::string label;
    eng::Ref<eng::GameObject> partner;
    eng::Ref<eng::Transform> partnerTransform;
    eng::Ref<TestCrateLid> lid;
    eng::TemplateRef spawn;
    // These counters are not registered as fields, so the JSON does not set them; they show which
    // hooks have run on this one instance.
    int created = 0, started = 0;

protected:
    void onCreate() override { ++created; }
    void onStart() override { ++started; }
};

} // namespace

// The quoted names are the keys used under "fields" and "overrides" in the JSON below, so a key
// has to be renamed in both places.
GETAWAY_COMPONENT(TestCrateLid, field("value", &TestCrateLid::value), field("owner", &TestCrateLid::owner));
GETAWAY_COMPONENT(TestCrateLink, field("power", &TestCrateLink::power), field("label", &TestCrateLink::label),
                  field("partner", &TestCrateLink::partner),
                  field("partnerTransform", &TestCrateLink::partnerTransform), field("lid", &TestCrateLink::lid),
                  field("spawn", &TestCrateLink::spawn));

namespace {

// A crate whose root points at its lid and whose lid points back at the root; a shelf that places two
// crates, one of them with an override pointing at the other (the shelf's file is read first, so the
// crate is loaded on demand while the shelf is being read).
const std::map<std::string, std::string> kFiles = {
    {"templates/TestCrate.json", R"({
        "name": "Crate",
        "components": [{"type": "TestCrateLink", "fields": {
            "power": 2, "label": "crate", "partner": {"ref": "Lid"}, "partnerTransform": {"ref": "Lid"},
            "lid": {"ref": "Lid"}, "spawn": {"template": "TestCrate"}}}],
        "children": [{"name": "Lid", "transform": {"position": [0, 1, 0]},
                      "components": [{"type": "TestCrateLid", "fields": {"value": 7, "owner": {"ref": ""}}}]}]
    })"},
    {"templates/TestBoxShelf.json", R"({
        "name": "Shelf",
        "components": [{"type": "TestCrateLink", "fields": {"partner": {"ref": "Top/Lid"}}}],
        "children": [
            {"template": "TestCrate", "name": "Top"},
            {"template": "TestCrate", "name": "Bottom", "transform": {"position": [0, -2, 0]},
             "overrides": {"": {"TestCrateLink": {"partner": {"ref": "Top"}}}}}
        ]
    })"},
    {"scenes/TestYard.json", R"({"objects": [
        {"name": "Beacon"},
        {"template": "TestCrate", "name": "Red",
         "overrides": {"": {"TestCrateLink": {"power": 5, "partner": {"ref": "Beacon"}}},
                       "Lid": {"TestCrateLid": {"value": 9}}},
         "children": [{"name": "Sticker",
                       "components": [{"type": "TestCrateLid", "fields": {"owner": {"ref": "Red/Lid"}}}]}]},
        {"template": "TestCrate", "name": "Plain", "transform": {"position": [3, 0, 0]}}
    ]})"},
};

class Templates : public ::testing::Test {
protected:
    static void expectSelfContained(eng::GameObject* crate) {
        SCOPED_TRACE(crate->name());
        auto* link = crate->getComponent<TestCrateLink>();
        eng::GameObject* lid = crate->find("Lid");
        // A failed ASSERT returns from this helper alone, and the calling test goes on. Both
        // checks come before the pointers are used below.
        ASSERT_NE(link, nullptr);
        ASSERT_NE(lid, nullptr);
        EXPECT_EQ(link->partner.get(), lid);
        // One path, Lid, is bound according to the type of the field: the object for partner, its
        // transform here, and its TestCrateLid for lid.
        EXPECT_EQ(link->partnerTransform.get(), &lid->transform());
        EXPECT_EQ(link->lid.get(), lid->getComponent<TestCrateLid>());
        EXPECT_EQ(lid->getComponent<TestCrateLid>()->owner.get(), crate);
    }

    // Members are initialised in the order of declaration, so content must stay above the world
    // that is built from it.
    std::shared_ptr<const eng::Content> content = eng::Content::fromFiles(kFiles);
    eng::World w{{1, content}};
};

TEST_F(Templates, EachCopyPointsIntoItself) {
    const eng::Template& crate = *content->findTemplate("TestCrate");
    eng::GameObject* holder = w.createObject("Holder");
    // Moving the holder off the origin separates local from world placement: the first copy keeps
    // its local zero and lands at x 10, while the second gets a world position and ignores the
    // holder's offset.
    holder->transform().setPosition({10, 0, 0});
    eng::GameObject* first = w.instantiate(crate, holder);
    eng::GameObject* second = w.instantiate(crate, glm::vec3(0, 0, 5), glm::quat(1, 0, 0, 0), holder);
    ASSERT_NE(first, second);
    expectSelfContained(first);
    expectSelfContained(second);
    EXPECT_EQ(first->parent(), holder);
    EXPECT_EQ(first->transform().position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(second->transform().position(), glm::vec3(0, 0, 5)) << "placed in world space";
    // The lid's local offset of 1 in y is added to the copy's world position (0, 0, 5).
    EXPECT_EQ(second->find("Lid")->transform().position(), glm::vec3(0, 1, 5));
    // A template reference leads to the shared template itself and is not redirected to the copy,
    // even when it names the template being copied.
    EXPECT_EQ(first->getComponent<TestCrateLink>()->spawn.get(), &crate);

    // Copies are independent: changing one leaves the other and the template alone.
    first->find("Lid")->getComponent<TestCrateLid>()->value = 100;
    EXPECT_EQ(second->find("Lid")->getComponent<TestCrateLid>()->value, 7);
    expectSelfContained(w.instantiate(crate));
}

TEST_F(Templates, CopyUnderAnInactiveParentWaitsForItsParent) {
    eng::GameObject* sleeper = w.createObject("Sleeper");
    sleeper->setActive(false);
    eng::GameObject* copy = w.instantiate(*content->findTemplate("TestCrate"), sleeper);
    auto* link = copy->getComponent<TestCrateLink>();
    w.frame(1.0f / 60);
    EXPECT_FALSE(copy->activeInHierarchy());
    // A whole frame has passed, yet creation is still pending, because the hook waits until the
    // object is active in the hierarchy.
    EXPECT_EQ(link->created, 0);
    sleeper->setActive(true);
    // Waking the parent runs the create hook inside setActive, before any frame; the start hook
    // waits for the next one.
    EXPECT_EQ(link->created, 1);
    w.frame(1.0f / 60);
    EXPECT_EQ(link->started, 1);
    expectSelfContained(copy);
}

TEST_F(Templates, NestedCopiesPointIntoTheirOwnCopy) {
    const eng::Template& shelf = *content->findTemplate("TestBoxShelf");
    eng::GameObject* a = w.instantiate(shelf);
    eng::GameObject* b = w.instantiate(shelf);
    // Two shelves are needed, since references wrongly bound to the first copy would go unnoticed
    // with a single one.
    for (eng::GameObject* s : {a, b}) {
        SCOPED_TRACE(s == a ? "first shelf" : "second shelf");
        eng::GameObject* top = s->find("Top");
        eng::GameObject* bottom = s->find("Bottom");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
        expectSelfContained(top);
        EXPECT_EQ(s->getComponent<TestCrateLink>()->partner.get(), top->find("Lid"));
        // Bottom's override was written in the shelf file: "Top" is the shelf's own child.
        EXPECT_EQ(bottom->getComponent<TestCrateLink>()->partner.get(), top);
        // The override replaces partner alone. The lid reference still comes from the crate's file
        // and stays inside Bottom, which is why expectSelfContained, with its check on partner, is
        // used for Top and not for Bottom.
        EXPECT_EQ(bottom->getComponent<TestCrateLink>()->lid.get(), bottom->find("Lid")->getComponent<TestCrateLid>());
        EXPECT_EQ(bottom->transform().localPosition(), glm::vec3(0, -2, 0));
    }
}

TEST_F(Templates, PlacementOverridesChangeThatPlacementOnly) {
    w.loadSceneNow("TestYard");
    eng::GameObject* red = w.findObject("Red");
    eng::GameObject* plain = w.findObject("Plain");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(plain, nullptr);

    auto* redLink = red->getComponent<TestCrateLink>();
    EXPECT_EQ(redLink->power, 5);
    EXPECT_EQ(redLink->label, "crate") << "fields not overridden keep the template's value";
    EXPECT_EQ(redLink->partner.get(), w.findObject("Beacon")) << "an override's path is a path of the scene";
    EXPECT_EQ(redLink->lid.get(), red->find("Lid")->getComponent<TestCrateLid>());
    // An override can address a child by its path: here 9 replaces the template's 7 on the lid.
    EXPECT_EQ(red->find("Lid")->getComponent<TestCrateLid>()->value, 9);
    ASSERT_NE(red->find("Sticker"), nullptr) << "children of the placement come after the template's";
    // The two children are the template's Lid and the added Sticker.
    EXPECT_EQ(red->children().size(), 2u);
    EXPECT_EQ(red->find("Sticker")->getComponent<TestCrateLid>()->owner.get(), red->find("Lid"))
        << "what a placement adds is written in the scene: its paths are paths of the scene";

    // Plain follows Red in the scene file, so a change written into the shared template by Red's
    // overrides would show here as 5.
    EXPECT_EQ(plain->getComponent<TestCrateLink>()->power, 2);
    expectSelfContained(plain);
    EXPECT_EQ(plain->transform().position(), glm::vec3(3, 0, 0));
    // A copy made after loading also has power 2, so the template kept its own value.
    EXPECT_EQ(w.instantiate(*content->findTemplate("TestCrate"))->getComponent<TestCrateLink>()->power, 2);
}

} // namespace
