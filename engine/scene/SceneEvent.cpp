#include "engine/scene/SceneEvent.hpp"

#include "engine/scene/Component.hpp"

namespace eng {

void SceneEvent::invoke() const {
    // Copies: a call may change this event (a listener removing itself, a reload).
    const auto calls = calls_;
    const auto listeners = listeners_;
    for (const auto& c : calls) {
        GameObject* target = c.target.get();
        if (!target || !c.op) continue;
        for (const auto& comp : target->components()) {
            if (!c.type->isInstance(*comp)) continue;
            OpArg arg = c.arg;
            if (arg.kind == ArgKind::Object) arg.object = c.objectArg.get();
            c.op->call(*comp, arg);
            break;
        }
    }
    for (const auto& f : listeners) f();
}

} // namespace eng
