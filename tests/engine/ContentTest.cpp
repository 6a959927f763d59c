/*
 * Feeds small in-memory projects, maps from file name to JSON text, to the content loader and
 * checks both outcomes: values arriving in live components, or an error that names file, place and
 * reason. A component, an enumeration and a record made for these tests are registered first, so
 * that the JSON can name them. The success test loads a scene into a world and reads the
 * components back. The fault tests go through loadFaults, which turns the thrown error into a list
 * of problems, and the case tables compare the first entry of that list, so they depend on the
 * order of reporting.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

// Registered below with one string for each enumerator, in the same order; the strings are what
// level data writes, and the fault for an unknown value lists them in that order.
enum class TestMood { Calm, Angry, Gone };

// The record used both alone and inside a list. Its defaults matter: a JSON record that leaves a
// key out must keep them, as {"name": "free"} keeps a cost of 0.
struct TestPrice {
    int cost = 0;
    std::string name;
};

} // namespace

GETAWAY_ENUM(TestMood, "Calm", "Angry", "Gone");
GETAWAY_RECORD(TestPrice, field("cost", &TestPrice::cost), field("name", &TestPrice::name));

namespace {

// Has a field for each form of value the loader is tested on. A new kind of field needs a member
// here, an entry in the registration below and a value in the first test.
class TestAllKinds : public eng::Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    // Two colours, because level data may write one in two ways: tint is read from a "#RRGGBB"
    // string and shade from a list of four numbers.
    eng::Color tint;
    eng::Color shade;
    TestMood mood = TestMood::Calm;
    std::vector<int> numbers;
    TestPrice price;
    std::vector<TestPrice> prices;
    // Written in JSON as {"ref": path}, where the path joins object names by slashes, as in
    // "B/Inner". This one accepts the object itself, while peer also demands that the object
    // carries a TestAllKinds, or the load reports a fault.
    eng::Ref<eng::GameObject> other;
    eng::Ref<TestAllKinds> peer;
    eng::TemplateRef prefab;
    eng::SceneEvent onDone;

    // The target of the events in these tests. Its int parameter decides what the loader accepts
    // as "arg": a string, or an integer too large for an int, is a fault at load time.
    void SetCount(int n) { count = n; }
};

} // namespace

// The strings are the keys that level data uses. A member left out here would make its key an
// "unknown field" fault, and without the op entry an event that calls SetCount would be refused as
// an unknown operation.
GETAWAY_COMPONENT(TestAllKinds, field("flag", &TestAllKinds::flag), field("count", &TestAllKinds::count),
                  field("speed", &TestAllKinds::speed), field("title", &TestAllKinds::title),
                  field("size", &TestAllKinds::size), field("offset", &TestAllKinds::offset),
                  field("tint", &TestAllKinds::tint), field("shade", &TestAllKinds::shade),
                  field("mood", &TestAllKinds::mood), field("numbers", &TestAllKinds::numbers),
                  field("price", &TestAllKinds::price), field("prices", &TestAllKinds::prices),
                  field("other", &TestAllKinds::other), field("peer", &TestAllKinds::peer),
                  field("prefab", &TestAllKinds::prefab), field("onDone", &TestAllKinds::onDone),
                  op("SetCount", &TestAllKinds::SetCount));

namespace {

using Files = std::map<std::string, std::string>;

// The faults that loading `files` reports, and in `text` the error's message. None, and a test
// failure, when the files load or the error names no fault.
std::vector<eng::ContentProblem> loadFaults(const Files& files, std::string* text = nullptr) {
    // Only ContentError is turned into a result. An exception of another type leaves the function
    // and fails the running test through the test framework.
    try {
        // The loaded content is dropped, since here only the throw matters.
        eng::Content::fromFiles(files);
    } catch (const eng::ContentError& e) {
        if (text) *text = e.what();
        // An empty list would look to the callers like a load without error, so it is recorded as
        // a failure here, where the message is still at hand.
        if (e.problems().empty()) ADD_FAILURE() << "an error that names no fault: " << e.what();
        return e.problems();
    }
    // Reached only when nothing was thrown. The failure is recorded without stopping the caller,
    // which gets an empty list and must check for that before it takes the first entry.
    ADD_FAILURE() << "loaded without an error";
    return {};
}

// Loads without a fault on its own, so in the override case the only thing wrong is the scene's
// override, and the fault must be placed in the scene and not in the template.
const char* kKit = R"({"name": "Kit", "components": [{"type": "TestAllKinds", "fields": {"count": 4}}]})";

TEST(Content, EveryKindOfFieldReadsFromLevelData) {
    // A refers to B and to B's child although both come later in the file, so references must
    // resolve whatever the order of the objects. B gives null for two references, and its other
    // fields are left at their defaults.
    auto content = eng::Content::fromFiles({
        {"templates/TestKit.json", kKit},
        {"scenes/TestKinds.json", R"({"objects": [
            {"name": "A", "components": [{"type": "TestAllKinds", "fields": {
                "flag": true, "count": -3, "speed": 2.5, "title": "Boss", "size": [1, 2], "offset": [1, 2, 3],
                "tint": "#FF8000", "shade": [0.25, 0.5, 0.75, 0.5], "mood": "Angry", "numbers": [1, 2, 3],
                "price": {"cost": 100, "name": "Crew"}, "prices": [{"cost": 1}, {"name": "free"}],
                "other": {"ref": "B/Inner"}, "peer": {"ref": "B"}, "prefab": {"template": "TestKit"},
                "onDone": [{"ref": "B", "call": "SetCount", "arg": 12}]}}]},
            {"name": "B", "components": [{"type": "TestAllKinds", "fields": {"other": null, "prefab": null}}],
             "children": [{"name": "Inner"}]}
        ]})"},
    });
    eng::World w({1, content});
    w.loadSceneNow("TestKinds");
    auto* a = w.findObject("A")->getComponent<TestAllKinds>();
    auto* b = w.findObject("B")->getComponent<TestAllKinds>();
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->count, -3);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->title, "Boss");
    EXPECT_EQ(a->size, glm::vec2(1, 2));
    EXPECT_EQ(a->offset, glm::vec3(1, 2, 3));
    // The hex pair 80 is 128, so green is 128 / 255, about 0.502. Six digits carry no alpha, which
    // therefore comes out as 1.
    EXPECT_EQ(a->tint, (eng::Color{1.0f, 128 / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(a->shade, (eng::Color{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_EQ(a->mood, TestMood::Angry);
    EXPECT_EQ(a->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->price.cost, 100);
    EXPECT_EQ(a->price.name, "Crew");
    ASSERT_EQ(a->prices.size(), 2u);
    EXPECT_EQ(a->prices[0].cost, 1);
    EXPECT_EQ(a->prices[1].name, "free");
    EXPECT_EQ(a->prices[1].cost, 0) << "a record's missing fields keep their defaults";
    EXPECT_EQ(a->other.get(), w.findObject("Inner"));
    EXPECT_EQ(a->peer.get(), b);
    // Compares identity, not contents: the field must point at the very template that the content
    // holds, not at a copy.
    EXPECT_EQ(a->prefab.get(), content->findTemplate("TestKit"));
    EXPECT_FALSE(b->other);
    EXPECT_FALSE(b->prefab);
    // The event was bound while loading; invoking it must run SetCount(12) on B's component. B's
    // data gives no count, so it stood at 0 and 12 can only come from this call.
    a->onDone.invoke();
    EXPECT_EQ(b->count, 12);
}

TEST(Content, EachKindOfFaultNamesTheFileThePlaceAndTheReason) {
    struct Case {
        const char* what;
        Files files;
        // The path runs from the root of the file through keys and list indexes counted from 0, so
        // "/objects/0/tag" is the tag of the first object. It is empty where the text cannot be
        // parsed, as there is then no tree to point into.
        std::string file, path;
        int line;   // 0: the parser knows none
        // Needs to be only a part of the reported reason, so the loader may add detail round it.
        std::string reason;
    };
    const std::string scene = "scenes/TestBad.json";
    // One object "A" with the given component fields, and a plain object "B".
    auto withFields = [&](const std::string& fields) {
        return Files{{scene, R"({"objects": [{"name": "A", "components": [{"type": "TestAllKinds", "fields": )" + fields +
                                 R"(}]}, {"name": "B"}]})"}};
    };
    const std::string fields = "/objects/0/components/0/fields";
    // Most rows break a single thing, so that the first fault is the expected one. The line
    // numbers follow from the \n in the texts: the trailing comma after "A" stands on the third
    // line, and the missing comma of the template shows at "children" on the second. An override's
    // empty object path appears in the fault's path as a quoted pair, "", so that the step stays
    // visible.
    const std::vector<Case> cases = {
        {"malformed JSON", {{scene, "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}}, scene, "", 3,
         "malformed JSON"},
        {"malformed template", {{"templates/TestBroken.json", "{\"name\": \"X\"\n  \"children\": []}"}},
         "templates/TestBroken.json", "", 2, "malformed JSON"},
        {"unknown component", {{scene, R"({"objects": [{"name": "A", "components": [{"type": "TestNoSuchKind"}]}]})"}},
         scene, "/objects/0/components/0/type", 0, "unknown component \"TestNoSuchKind\""},
        {"unknown field", withFields(R"({"nope": 1})"), scene, fields + "/nope", 0, "unknown field \"nope\""},
        {"wrong type", withFields(R"({"count": "three"})"), scene, fields + "/count", 0,
         "expected an integer, found a string"},
        {"wrong type in a list", withFields(R"({"numbers": [1, 2.5]})"), scene, fields + "/numbers/1", 0,
         "expected an integer, found a number"},
        {"wrong type in a record", withFields(R"({"price": {"cost": true}})"), scene, fields + "/price/cost", 0,
         "expected an integer, found a boolean"},
        {"wrong vector", withFields(R"({"offset": [1, 2]})"), scene, fields + "/offset", 0, "expected a 3-vector"},
        {"unknown enumeration value", withFields(R"({"mood": "Sleepy"})"), scene, fields + "/mood", 0,
         "unknown value \"Sleepy\" (one of: Calm, Angry, Gone)"},
        {"dangling reference", withFields(R"({"other": {"ref": "Nowhere"}})"), scene, fields + "/other", 0,
         "dangling reference: no object \"Nowhere\""},
        {"reference to an object without the component", withFields(R"({"peer": {"ref": "B"}})"), scene,
         fields + "/peer", 0, "\"B\" has no component of the type this field needs"},
        {"dangling reference deep down",
         {{scene, R"({"objects": [{"name": "A", "children": [{"name": "C", "components": [
             {"type": "TestAllKinds", "fields": {"other": {"ref": "A/D"}}}]}]}]})"}},
         scene, "/objects/0/children/0/components/0/fields/other", 0, "dangling reference: no object \"A/D\""},
        {"unknown operation", withFields(R"({"onDone": [{"ref": "A", "call": "Explode"}]})"), scene,
         fields + "/onDone/0/call", 0, "no component of \"A\" has an operation \"Explode\""},
        {"operation argument of the wrong type", withFields(R"({"onDone": [{"ref": "A", "call": "SetCount", "arg": "x"}]})"),
         scene, fields + "/onDone/0/arg", 0, "expected an integer, found a string"},
        {"event target missing", withFields(R"({"onDone": [{"ref": "Z", "call": "SetCount", "arg": 1}]})"), scene,
         fields + "/onDone/0/ref", 0, "dangling reference: no object \"Z\""},
        {"unknown template",
         {{scene, R"({"objects": [{"template": "TestNowhere", "name": "X",
             "components": [{"type": "TestAllKinds", "fields": {"count": 1}}], "children": [{"name": "C"}]}]})"}},
         scene, "/objects/0/template", 0, "unknown template \"TestNowhere\""},
        {"unknown tag", {{scene, R"({"objects": [{"name": "A", "tag": "Nope"}]})"}}, scene, "/objects/0/tag", 0,
         "unknown tag \"Nope\""},
        {"unknown layer", {{scene, R"({"objects": [{"name": "A", "layer": "Sky"}]})"}}, scene, "/objects/0/layer", 0,
         "unknown layer \"Sky\""},
        {"unknown key of an object", {{scene, R"({"objects": [{"name": "A", "colour": "red"}]})"}}, scene,
         "/objects/0/colour", 0, "unknown key \"colour\""},
        {"fault inside a template file",
         {{"templates/TestKit.json", R"({"name": "Kit", "components": [{"type": "TestAllKinds", "fields": {"count": 1.5}}]})"}},
         "templates/TestKit.json", "/components/0/fields/count", 0, "expected an integer, found a number"},
        {"fault in an override",
         {{"templates/TestKit.json", kKit},
          {scene, R"({"objects": [{"template": "TestKit", "overrides": {"": {"TestAllKinds": {"nope": 1}}}}]})"}},
         scene, "/objects/0/overrides/\"\"/TestAllKinds/nope", 0, "unknown field \"nope\""},
        {"missing first scene", {{"project.json", R"({"firstScene": "Nowhere"})"}}, "project.json", "/firstScene", 0,
         "no scene named \"Nowhere\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        const std::vector<eng::ContentProblem> faults = loadFaults(c.files, &text);
        // loadFaults has already recorded the failure; going on would call front() on an empty
        // vector, which is undefined. Skipping lets the remaining cases still run.
        if (faults.empty()) continue;
        const eng::ContentProblem& p = faults.front();
        EXPECT_EQ(p.file, c.file);
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.line, c.line);
        EXPECT_NE(p.reason.find(c.reason), std::string::npos) << p.reason;
        EXPECT_NE(text.find(c.file + (c.line ? ":" + std::to_string(c.line) : std::string())), std::string::npos) << text;
        // An empty path is found in any text, so this check has force only for cases that have a
        // place.
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
    }
}

// Level data from --content is outside input: whatever it holds is a fault with its place, never a
// crash, a stack overflow or minutes of work.
TEST(Content, HostileLevelDataIsAFaultWithItsPlace) {
    // Has no line, unlike the table of the test above: the loop only asks for a positive one where
    // the path is empty.
    struct Case {
        const char* what;
        Files files;
        std::string file, path;
        std::string reason;
    };
    const std::string scene = "scenes/TestBad.json";
    const std::string fields = "/objects/0/components/0/fields";
    // The second object can be replaced, so that A can point at a B that is itself faulty. The
    // fault expected is then B's own, at /objects/1, and following the reference must not trip
    // over it first.
    auto withFields = [&](const std::string& f, const std::string& b = R"({"name": "B"})") {
        return Files{{scene, R"({"objects": [{"name": "A", "components": [{"type": "TestAllKinds", "fields": )" + f +
                                 R"(}]}, )" + b + "]}"}};
    };
    // Builds the text in loops, not by recursion, so the test itself can go to any depth. Each
    // level opens an object and its child list, and the second loop closes them in turn: one level
    // gives N with the child Leaf.
    auto nested = [](int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += R"({"name": "N", "children": [)";
        s += R"({"name": "Leaf"})";
        for (int i = 0; i < levels; ++i) s += "]}";
        return s;
    };
    // Puts the separator before each copy but the first, since a trailing comma would be malformed
    // JSON and hide the fault that is wanted.
    auto many = [](int n, const std::string& one) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? ", " : "") + one;
        return s;
    };
    // Placing this makes 1001 objects, the root and its 1000 children. After 99 placements there
    // are 99099, within the limit of 100000; the hundredth would bring 100100, so the fault is
    // expected at index 99 although the scene lists 101.
    const std::string bigTemplate = R"({"name": "Big", "children": [)" + many(1000, R"({"name": "c"})") + "]}";
    // The numbers sit on different sides of several limits. 1e999 does not fit a double, so the
    // JSON reader itself refuses it and no path is known; 1e39 fits a double but not a float, so
    // the field is named. 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer,
    // and 4294967296 is 2^32, which would become 0 if it were cut to 32 bits. The nesting case
    // stops at 256 steps of "/children/0", far short of the 10000 levels written.
    const std::vector<Case> cases = {
        // Numbers and integers beyond what the fields hold.
        {"number beyond a double", withFields(R"({"speed": 1e999})"), scene, "", "number overflow"},
        {"number beyond a float", withFields(R"({"speed": 1e39})"), scene, fields + "/speed", "number out of range"},
        {"integer beyond 64 bits signed", withFields(R"({"count": 18446744073709551615})"), scene, fields + "/count",
         "integer out of range"},
        {"operation argument beyond an int", withFields(R"({"onDone": [{"ref": "A", "call": "SetCount", "arg": 4294967296}]})"),
         scene, fields + "/onDone/0/arg", "integer out of range"},
        {"place beyond the world", {{scene, R"({"objects": [{"name": "A", "transform": {"position": [0, 0, 1e6]}}]})"}},
         scene, "/objects/0/transform/position", "beyond the world's bounds"},
        {"size beyond the world", withFields(R"({"offset": [1e12, 1, 1]})"), scene, fields + "/offset",
         "beyond the world's bounds"},
        // A component of no known type, that a reference or an event of another object points at.
        {"reference to a component of an unknown type", withFields(R"({"peer": {"ref": "B"}})",
                                                                   R"({"name": "B", "components": [{"type": "TestNoSuchKind"}]})"),
         scene, "/objects/1/components/0/type", "unknown component"},
        {"reference to a component without a type", withFields(R"({"peer": {"ref": "B"}})",
                                                               R"({"name": "B", "components": [{"fields": {}}]})"),
         scene, "/objects/1/components/0", "expected a component"},
        {"event at a component of an unknown type", withFields(R"({"onDone": [{"ref": "B", "call": "SetCount", "arg": 1}]})",
                                                               R"({"name": "B", "components": [{"type": "TestNoSuchKind"}]})"),
         scene, "/objects/1/components/0/type", "unknown component"},
        // Sizes that would overflow the stack or take minutes and gigabytes.
        {"nesting too deep", {{scene, R"({"objects": [)" + nested(10000) + "]}"}}, scene,
         "/objects/0" + [] { std::string p; for (int i = 0; i < 256; ++i) p += "/children/0"; return p; }(),
         "nested deeper than 256 levels"},
        {"too many children", {{scene, R"({"objects": [{"name": "A", "children": [)" + many(100001, R"({"name": "c"})") + "]}]}"}},
         scene, "/objects/0/children", "more than 100000 objects"},
        {"too many objects through templates",
         {{"templates/TestBig.json", bigTemplate}, {scene, R"({"objects": [)" + many(101, R"({"template": "TestBig"})") + "]}"}},
         scene, "/objects/99/template", "more than 100000 objects"},
        // A fault in a template that places another template is named in its own file.
        {"fault after a nested placement",
         {{"templates/TestA.json", R"({"name": "A", "children": [{"template": "TestB"}, {"name": "C", "tag": "Nope"}]})"},
          {"templates/TestB.json", R"({"name": "B"})"}},
         "templates/TestA.json", "/children/1/tag", "unknown tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<eng::ContentProblem> faults = loadFaults(c.files);
        if (faults.empty()) continue;
        const eng::ContentProblem& p = faults.front();
        EXPECT_EQ(p.file, c.file);
        EXPECT_EQ(p.path, c.path);
        EXPECT_NE(p.reason.find(c.reason), std::string::npos) << p.reason;
        // Without a place in the tree the line is all that leads to the fault, so it must be
        // known, though the exact number is not fixed here.
        if (c.path.empty()) {
            EXPECT_GT(p.line, 0) << "a fault of the JSON reader names its line";
        }
    }
}

// The three faults are the unknown tag, the unknown field and the string given for an integer. Two
// of them share one component, so the loader has to go on within a component after a fault, not
// just from one object to the next.
TEST(Content, ReportsEveryFaultOfAFileAtOnce) {
    std::string text;
    const std::vector<eng::ContentProblem> faults = loadFaults({{"scenes/TestBad.json", R"({"objects": [
            {"name": "A", "tag": "Nope", "components": [{"type": "TestAllKinds", "fields": {"nope": 1, "count": "x"}}]}
        ]})"}}, &text);
    EXPECT_EQ(faults.size(), 3u) << text;
}

// A number a designer can write but the game cannot work with (a zero cell size, a negative radius,
// count, time or price) stops the load, named by file, place and the range it must keep to;
// ends of a range are inside it.
TEST(Content, NumbersOutOfTheirRangeAreFaultsThatNameTheRange) {
    struct Case {
        const char* what;
        std::string component;   // one component {"type": ..., "fields": ...} on the scene's object "A"
        // Unlike in the tables above, the reason is compared whole, so a change in the wording or
        // in how a number is printed fails the case.
        std::string path, reason;
    };
    const std::string at = "/objects/0/components/0/fields";
    // The path goes down to the single bad number, while the reason names the field that owns the
    // range. For a size of [1, 0, 1] the path ends in /size/1, the middle axis, yet the text
    // speaks of "size".
    const Case cases[] = {
        {"zero cell size", R"({"type": "NavMeshSurface", "fields": {"cellSize": 0}})", at + "/cellSize",
         "\"cellSize\" must be from 0.05 to 5, got 0"},
        {"negative radius", R"({"type": "NavMeshSurface", "fields": {"agentRadius": -1}})", at + "/agentRadius",
         "\"agentRadius\" must be from 0.05 to 50, got -1"},
        {"a whole number too large", R"({"type": "NavMeshAgent", "fields": {"avoidanceQuality": 4}})",
         at + "/avoidanceQuality", "\"avoidanceQuality\" must be from 0 to 3, got 4"},
        {"one axis of a size stored through its setter", R"({"type": "BoxCollider", "fields": {"size": [1, 0, 1]}})",
         at + "/size/1", "\"size\" must be from 0.01 to 10000, got 0"},
        {"negative delay", R"({"type": "Placement", "fields": {"_delayTime": -0.5}})", at + "/_delayTime",
         "\"_delayTime\" must be from 0 to 3600, got -0.5"},
        {"a count in a record in a list",
         R"({"type": "LevelManager", "fields": {"environments": [{"spawnableItemsAmount": 3}, {"spawnableItemsAmount": -3}]}})",
         at + "/environments/1/spawnableItemsAmount", "\"spawnableItemsAmount\" must be from 0 to 1000000, got -3"},
        {"one time in a list in a record",
         R"({"type": "CameraHolder", "fields": {"playingTransformState": {"smoothTimes": [10, 0, -5]}}})",
         at + "/playingTransformState/smoothTimes/2", "\"smoothTimes\" must be from 0 to 3600, got -5"},
        {"a negative price", R"({"type": "UpgradesManager", "fields": {"van": [{"Price": -80, "Health": 150}]}})",
         at + "/van/0/Price", "\"Price\" must be from 0 to 1000000000, got -80"},
        {"a field of a game rule", R"({"type": "GG_Manager", "fields": {"MembersHealth": 0}})", at + "/MembersHealth",
         "\"MembersHealth\" must be from 1 to 1000000000, got 0"},
    };
    const std::string scene = "scenes/TestRanges.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        // The component becomes the first of the first object, which is the place the prefix in at
        // stands for.
        const auto faults = loadFaults({{scene, R"({"objects": [{"name": "A", "components": [)" + c.component + "]}]}"}}, &text);
        if (faults.empty()) continue;
        EXPECT_EQ(faults.front().file, scene);
        EXPECT_EQ(faults.front().path, c.path);
        EXPECT_EQ(faults.front().reason, c.reason);
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }

    // The same in an override of a placed template, and at both ends of a range nothing is wrong.
    const Files placed = {{"templates/TestNav.json", R"({"name": "Nav", "components": [{"type": "NavMeshSurface"}]})"},
                          {scene, R"({"objects": [{"template": "TestNav", "overrides": {"": {"NavMeshSurface": {"cellSize": 5.5}}}}]})"}};
    const auto faults = loadFaults(placed);
    // Stops the test unless there is exactly one fault, which also guards the calls to front()
    // that follow.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.front().path, "/objects/0/overrides/\"\"/NavMeshSurface/cellSize");
    EXPECT_EQ(faults.front().reason, "\"cellSize\" must be from 0.05 to 5, got 5.5");
    // The values lie on the ends named in the faults above: 0.05 is the lowest cellSize and
    // agentRadius, and 3 the highest avoidanceQuality. A comparison that left the ends out would
    // make this load throw.
    EXPECT_NO_THROW(eng::Content::fromFiles({{scene, R"({"objects": [{"name": "A", "components": [
        {"type": "NavMeshSurface", "fields": {"cellSize": 0.05, "cellHeight": 5, "agentRadius": 0.05}},
        {"type": "NavMeshAgent", "fields": {"avoidanceQuality": 3, "stoppingDistance": 0}}]}]})"}}));
}

} // namespace
