/*
 * Checks that the calls listed for an event in scene or template JSON reach the named operations
 * in file order and with their arguments. Sink components append lines to one process-wide list,
 * which the fixture empties before and after each test, so a test can compare the whole list. The
 * component types are registered between the two anonymous namespaces, and the JSON uses the
 * registered names. Each test builds a world from in-memory content, finds the source component
 * and invokes its event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

// Writes every call it receives, with its argument, into a shared list.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

class TestEventSink : public eng::Component {
public:
    void Ping() { note("Ping"); }
    // A null object is written as a word instead of being dereferenced, so the JSON null argument
    // can be checked like the others.
    void TakeObject(eng::GameObject* o) { note("TakeObject " + (o ? o->name() : std::string("null"))); }
    void TakeInt(int i) { note("TakeInt " + std::to_string(i)); }
    // std::to_string prints six decimals, so the JSON integer 3 is recorded as 3.000000.
    void TakeFloat(float f) { note("TakeFloat " + std::to_string(f)); }
    void TakeBool(bool b) { note(b ? "TakeBool true" : "TakeBool false"); }
    void TakeText(const std::string& t) { note("TakeText " + t); }

private:
    // The name is read when the call arrives, so an object renamed after loading is recorded under
    // its new name.
    void note(const std::string& s) { calls().push_back(gameObject().name() + ": " + s); }
};

// A second type with an operation of the same name, to be told apart by "component".
class TestEventOtherSink : public eng::Component {
public:
    void Ping() { calls().push_back(gameObject().name() + ": other Ping"); }
};

class TestEventSource : public eng::Component {
public:
    eng::SceneEvent onPress;
};

} // namespace

GETAWAY_COMPONENT(TestEventSink, op("Ping", &TestEventSink::Ping), op("TakeObject", &TestEventSink::TakeObject),
                  op("TakeInt", &TestEventSink::TakeInt), op("TakeFloat", &TestEventSink::TakeFloat),
                  op("TakeBool", &TestEventSink::TakeBool), op("TakeText", &TestEventSink::TakeText));
GETAWAY_COMPONENT(TestEventOtherSink, op("Ping", &TestEventOtherSink::Ping));
GETAWAY_COMPONENT(TestEventSource, field("onPress", &TestEventSource::onPress));

namespace {

class SceneEvents : public ::testing::Test {
protected:
    void SetUp() override { calls().clear(); }
    void TearDown() override { calls().clear(); }
};

TEST_F(SceneEvents, CallOperationsWithEachKindOfArgumentInOrder) {
    // Both holds two components with a Ping. The entry that names a component reaches
    // TestEventOtherSink; the entry without one reaches TestEventSink, which is listed first on
    // the object.
    auto content = eng::Content::fromFiles({{"scenes/TestButtons.json", R"({"objects": [
        {"name": "Button", "components": [{"type": "TestEventSource", "fields": {"onPress": [
            {"ref": "Sink", "call": "Ping"},
            {"ref": "Sink", "call": "TakeObject", "arg": {"ref": "Button"}},
            {"ref": "Sink", "call": "TakeObject", "arg": null},
            {"ref": "Sink", "call": "TakeInt", "arg": -4},
            {"ref": "Sink", "call": "TakeFloat", "arg": 3},
            {"ref": "Sink", "call": "TakeBool", "arg": true},
            {"ref": "Sink", "call": "TakeText", "arg": "open"},
            {"ref": "Both", "call": "Ping", "component": "TestEventOtherSink"},
            {"ref": "Both", "call": "Ping"}
        ]}}]},
        {"name": "Sink", "components": [{"type": "TestEventSink"}]},
        {"name": "Both", "components": [{"type": "TestEventSink"}, {"type": "TestEventOtherSink"}]}
    ]})"}});
    eng::World w({1, content});
    w.loadSceneNow("TestButtons");
    auto& event = w.findObject("Button")->getComponent<TestEventSource>()->onPress;
    int listened = 0;
    // Listeners added in code run after the nine calls from the file, so this line comes last. The
    // capture is by reference, so listened must outlive the last invoke.
    event.addListener([&] {
        ++listened;
        calls().push_back("listener");
    });
    event.invoke();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Sink: Ping", "Sink: TakeObject Button", "Sink: TakeObject null",
                                                 "Sink: TakeInt -4", "Sink: TakeFloat 3.000000", "Sink: TakeBool true",
                                                 "Sink: TakeText open", "Both: other Ping", "Both: Ping", "listener"}));

    // A call whose target is gone is skipped; the rest still run.
    calls().clear();
    // Seven of the nine calls aim at Sink, so two calls and the listener remain.
    w.destroyNow(w.findObject("Sink"));
    event.invoke();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Both: other Ping", "Both: Ping", "listener"}));
    EXPECT_EQ(listened, 2);
}

TEST_F(SceneEvents, InATemplateCopyTheyCallIntoThatCopy) {
    auto content = eng::Content::fromFiles({{"templates/TestPanel.json", R"({"name": "Panel",
        "components": [{"type": "TestEventSource", "fields": {"onPress": [
            {"ref": "Lamp", "call": "TakeObject", "arg": {"ref": ""}}]}}],
        "children": [{"name": "Lamp", "components": [{"type": "TestEventSink"}]}]})"}});
    eng::World w({1, content});
    const eng::Template& panel = *content->findTemplate("TestPanel");
    eng::GameObject* left = w.instantiate(panel);
    eng::GameObject* right = w.instantiate(panel);
    left->setName("Left");
    right->setName("Right");
    // The calls still arrive after this rename, although the template names its target Lamp: the
    // reference is bound to the object and is not looked up by name at each invoke.
    left->find("Lamp")->setName("Left lamp");
    right->getComponent<TestEventSource>()->onPress.invoke();
    left->getComponent<TestEventSource>()->onPress.invoke();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Lamp: TakeObject Right", "Left lamp: TakeObject Left"}));
}

} // namespace
