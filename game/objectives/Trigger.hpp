#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/SceneEvent.hpp"

// Turns the contacts of the collider on its object into two events, entry and exit, for the objects
// whose tag is allowed. The wired calls of OnEnterTrigger and OnExitTrigger run first, then the
// listeners added by code, which receive the touching object.
class Trigger : public eng::Component {
public:
    using Listener = std::function<void(eng::GameObject*)>;

    bool _useTagsLimit = false;
    std::vector<std::string> _allowedTags;   // empty entries are skipped
    eng::SceneEvent OnEnterTrigger;
    eng::SceneEvent OnExitTrigger;

    void addEnterListener(Listener l) { enterListeners_.push_back(std::move(l)); }
    void addExitListener(Listener l) { exitListeners_.push_back(std::move(l)); }

    void OnEnter(eng::GameObject* object);
    void OnExit(eng::GameObject* object);
    // An empty list lets everything through; a list of only empty entries lets nothing through.
    bool CheckGOTag(const eng::GameObject& object) const;

protected:
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    void onCollisionEnter(eng::Collider& other) override;
    void onCollisionExit(eng::Collider& other) override;

private:
    bool allows(const eng::GameObject& object) const;
    static void raise(const eng::SceneEvent& event, const std::vector<Listener>& listeners, eng::GameObject* object);

    std::vector<Listener> enterListeners_;
    std::vector<Listener> exitListeners_;
};
