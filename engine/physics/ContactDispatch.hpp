#pragma once
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Ref.hpp"

namespace eng {

class Collider;
class Component;
class GameObject;

// Turns the pairs of colliders that touch, step by step, into the trigger and collision hooks of
// the components on both sides (see Collider for the rules). The physics world reports every pair
// that touches in a step between beginStep() and endStep(); endStep() sends exits for the pairs that
// no longer touch, then enters for new pairs and stays for lasting trigger pairs, in the order the
// pairs first touched. A hook may disable colliders or deactivate objects: their contacts end at once
// through endContactsOf(), and nothing is ever sent about a collider that no longer exists.
class ContactDispatch {
public:
    enum class Kind { Trigger, Collision };

    void beginStep();
    // A pair touching in this step; a and b in a stable order (the same every step).
    void touch(Collider& a, Collider& b, Kind kind);
    void endStep();

    // Ends every contact of `c` now: exit hooks on both sides when `withHooks` (c still exists).
    void endContactsOf(Collider& c, bool withHooks);

    std::size_t contactCount() const { return pairs_.size(); }
    bool touching(const Collider& a, const Collider& b) const;

private:
    enum class Hook { Enter, Stay, Exit };
    struct Pair {
        Ref<Collider> a, b;
        Kind kind = Kind::Collision;
        Kind newKind = Kind::Collision;
        bool announced = false;   // the enter hooks have been sent
        bool seen = false;        // touching in the current step
    };
    using Key = std::pair<const Collider*, const Collider*>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
        }
    };

    void erase(std::uint64_t id);
    void send(Collider& a, Collider& b, Kind kind, Hook hook, std::uint64_t id);
    static void deliver(Collider& self, Collider& other, Kind kind, Hook hook);
    static void deliverTo(GameObject& receiver, Collider& other, Kind kind, Hook hook);

    std::map<std::uint64_t, Pair> pairs_;   // by id: the order in which the pairs began
    std::unordered_map<Key, std::uint64_t, KeyHash> byKey_;
    std::unordered_multimap<const Collider*, std::uint64_t> byCollider_;
    std::uint64_t nextId_ = 1;
};

} // namespace eng
