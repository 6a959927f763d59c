#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Reflection.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {

// A list of calls wired in the level data ({"ref": "Van", "call": "TurnOffArrow"}), plus listeners
// added by code. invoke() runs them in order; a call whose target is gone is skipped.
class SceneEvent {
public:
    struct Call {
        Ref<GameObject> target;
        const TypeInfo* type = nullptr;   // the component type on the target that has the operation
        const OpInfo* op = nullptr;
        OpArg arg;
        Ref<GameObject> objectArg;        // for ArgKind::Object
    };

    void invoke() const;
    void addListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void removeAllListeners() { listeners_.clear(); }
    void addCall(Call c) { calls_.push_back(std::move(c)); }
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call>& calls() { return calls_; }
    bool empty() const { return calls_.empty() && listeners_.empty(); }

private:
    std::vector<Call> calls_;
    std::vector<std::function<void()>> listeners_;
};

// A template named in level data ("healthBarPrefab": {"template": "HealthBar"}); null when unset.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(const class Template* t) : t_(t) {}
    const class Template* get() const { return t_; }
    explicit operator bool() const { return t_ != nullptr; }
    operator const class Template&() const { return *t_; }

private:
    const class Template* t_ = nullptr;
};

} // namespace eng
