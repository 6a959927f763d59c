#pragma once

namespace eng {

class GameObject;

// Told when something a mirror of the scene keeps may be out of date on a watched object: its world
// placement (its transform, an ancestor's or its parent changed) or its layer. A watcher is told once
// per change of placement until it reads the transform again, so it reads it when it catches up.
class ObjectWatcher {
public:
    virtual void objectChanged(GameObject& object) = 0;

protected:
    ~ObjectWatcher() = default;
};

} // namespace eng
