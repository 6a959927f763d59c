/*
 * Keeps the touching collider pairs from step to step and turns the differences into enter, stay
 * and exit hooks. A step runs as beginStep(), then touch() for what touches, then endStep(), which
 * sorts the pairs into events before it calls the first hook. An event goes through send(), which
 * serves both sides, and deliver(), which reaches the collider's object and its body's object. The
 * maps pairs_, byKey_ and byCollider_ describe the same contacts and must change together, as they
 * do in touch() and erase().
 */
#include "engine/physics/ContactDispatch.hpp"

#include <algorithm>

#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"

namespace eng {

void ContactDispatch::beginStep() {
    for (auto& [id, p] : pairs_) p.seen = false;
}

void ContactDispatch::touch(Collider& a, Collider& b, Kind kind) {
    // The key is ordered: the same two colliders given the other way round would open a second
    // contact.
    const Key key{&a, &b};
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        Pair& p = pairs_.at(it->second);
        p.seen = true;
        p.newKind = kind;
        return;
    }
    const std::uint64_t id = nextId_++;
    Pair p;
    p.a.reset(&a);
    p.b.reset(&b);
    p.kind = p.newKind = kind;
    p.seen = true;
    pairs_.emplace(id, std::move(p));
    byKey_.emplace(key, id);
    byCollider_.emplace(&a, id);
    byCollider_.emplace(&b, id);
}

void ContactDispatch::endStep() {
    struct Event {
        std::uint64_t id;
        Hook hook;
        Kind kind;
        Ref<Collider> a, b;
    };
    std::vector<Event> exits, rest;
    std::vector<std::uint64_t> gone;
    for (auto& [id, p] : pairs_) {
        if (!p.seen) {
            if (p.announced) exits.push_back({id, Hook::Exit, p.kind, p.a, p.b});
            // Erased after the loop, since erase() would invalidate its iterator, but before the
            // first hook, so touching() is already false inside the exit hooks.
            gone.push_back(id);
        } else if (!p.announced) {
            rest.push_back({id, Hook::Enter, p.newKind, p.a, p.b});
            p.kind = p.newKind;
        } else if (p.newKind != p.kind) {
            // A collider became a trigger (or stopped being one): the old contact ends, a new begins.
            exits.push_back({id, Hook::Exit, p.kind, p.a, p.b});
            p.kind = p.newKind;
            // The exit is already queued, so if a hook ends this contact before its new enter goes
            // out, endContactsOf() must not send another.
            p.announced = false;
            rest.push_back({id, Hook::Enter, p.kind, p.a, p.b});
        } else if (p.kind == Kind::Trigger) {
            rest.push_back({id, Hook::Stay, p.kind, p.a, p.b});
        }
    }
    for (std::uint64_t id : gone) erase(id);

    for (auto& e : exits)
        if (e.a && e.b) send(*e.a, *e.b, e.kind, Hook::Exit, e.id);
    for (auto& e : rest) {
        // An earlier hook may have ended this contact (and then sent its exit if it was announced).
        auto it = pairs_.find(e.id);
        if (it == pairs_.end() || !e.a || !e.b) continue;
        // Set before the call, so that a hook which ends the contact during its own enter still
        // causes the matching exit.
        if (e.hook == Hook::Enter) it->second.announced = true;
        else if (!it->second.announced) continue;
        send(*e.a, *e.b, e.kind, e.hook, e.id);
    }
}

void ContactDispatch::endContactsOf(Collider& c, bool withHooks) {
    std::vector<std::uint64_t> ids;
    auto [lo, hi] = byCollider_.equal_range(&c);
    for (auto it = lo; it != hi; ++it) ids.push_back(it->second);
    // The multimap gives the ids in no useful order; they rise as contacts begin, so sorting sends
    // the exits in that order.
    std::sort(ids.begin(), ids.end());
    std::vector<std::pair<Pair, bool>> ended;
    for (std::uint64_t id : ids) {
        auto it = pairs_.find(id);
        if (it == pairs_.end()) continue;
        // Every contact is copied out and erased before the first hook runs, because hooks may
        // call back into this class and change the maps.
        ended.emplace_back(it->second, it->second.announced);
        erase(id);
    }
    if (!withHooks) return;
    for (auto& [p, announced] : ended)
        if (announced && p.a && p.b) send(*p.a, *p.b, p.kind, Hook::Exit, 0);
}

bool ContactDispatch::touching(const Collider& a, const Collider& b) const {
    return byKey_.count({&a, &b}) || byKey_.count({&b, &a});
}

void ContactDispatch::erase(std::uint64_t id) {
    auto it = pairs_.find(id);
    if (it == pairs_.end()) return;
    // The addresses serve as lookup keys only and are not dereferenced here.
    const Collider* a = it->second.a.ptrUnchecked();
    const Collider* b = it->second.b.ptrUnchecked();
    byKey_.erase({a, b});
    for (const Collider* c : {a, b}) {
        auto [lo, hi] = byCollider_.equal_range(c);
        for (auto j = lo; j != hi; ++j)
            if (j->second == id) {
                byCollider_.erase(j);
                // The iterator j is invalid after the erase, so the loop must stop here.
                break;
            }
    }
    pairs_.erase(it);
}

void ContactDispatch::send(Collider& a, Collider& b, Kind kind, Hook hook, std::uint64_t id) {
    // Taken before the first delivery, because its hooks may destroy either collider.
    Ref<Collider> ra(&a), rb(&b);
    deliver(a, b, kind, hook);
    // The first side's hooks may have ended the contact (and sent its exits): then b hears no more of it.
    if (hook != Hook::Exit && !pairs_.count(id)) return;
    if (ra && rb) deliver(b, a, kind, hook);
}

void ContactDispatch::deliver(Collider& self, Collider& other, Kind kind, Hook hook) {
    Ref<Collider> rself(&self), rother(&other);
    GameObject& own = self.gameObject();
    // Looked up before any hook can change it. A body on the collider's own object adds no second
    // delivery.
    Rigidbody* body = self.attachedRigidbody();
    GameObject* bodyObject = body ? &body->gameObject() : nullptr;
    Ref<GameObject> rbody(bodyObject);
    deliverTo(own, other, kind, hook);
    if (bodyObject && bodyObject != &own && rbody && rother) deliverTo(*bodyObject, other, kind, hook);
}

void ContactDispatch::deliverTo(GameObject& receiver, Collider& other, Kind kind, Hook hook) {
    // Hooks may add or destroy components: work from a snapshot and check each one before its call.
    std::vector<Ref<Component>> comps;
    for (const auto& c : receiver.components()) comps.emplace_back(c.get());
    Ref<Collider> rother(&other);
    for (auto& rc : comps) {
        Component* c = rc.get();
        if (!c || !rother) continue;
        if (!c->live_ || !c->started_ || !c->isActiveAndEnabled()) continue;
        if (kind == Kind::Trigger) {
            if (hook == Hook::Enter) c->onTriggerEnter(other);
            else if (hook == Hook::Stay) c->onTriggerStay(other);
            else c->onTriggerExit(other);
        } else {
            // endStep() queues stays for triggers only, so a lasting collision calls nothing here.
            if (hook == Hook::Enter) c->onCollisionEnter(other);
            else if (hook == Hook::Exit) c->onCollisionExit(other);
        }
    }
}

} // namespace eng
