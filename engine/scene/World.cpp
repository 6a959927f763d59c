/*
 * Drives a scene of objects and their components from creation to destruction, one frame at a
 * time. Template and scene trees are built without hooks, then attached, which lists their
 * components and activates them: creation hooks, then enable hooks, with start hooks queued for
 * the next runStarts. The frame passes walk the flat list components_, while objects_ owns the
 * objects and roots_ gives the scene order for searches. Queued destroys and requested scene loads
 * wait for the end of the frame. Since a hook may add or free things, several loops go by index or
 * check life tokens before touching a pointer.
 */
#include "engine/scene/World.hpp"

#include <algorithm>

#include "engine/scene/BuildContext.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/ObjectBlueprint.hpp"

namespace eng {

namespace {

// Parents come before children. With activeOnly, an inactive object cuts off its whole subtree.
void collectComponents(GameObject* o, std::vector<Component*>& out, bool activeOnly) {
    if (activeOnly && !o->activeInHierarchy()) return;
    for (const auto& c : o->components()) out.push_back(c.get());
    for (GameObject* child : o->children()) collectComponents(child, out, activeOnly);
}

} // namespace

// random_ can read config_.seed because config_ is declared before it and so is initialised first.
World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
    layers_ = config_.content ? config_.content->layers() : std::vector<std::string>{"Default"};
}

World::~World() {
    // Tear down without hooks: the game is over, nothing may run any more.
    for (auto& o : objects_)
        for (auto& c : o->components_) routines_.stopAllOf(c.get());
    // Cleared here rather than by member destruction, which would free services_ first, as it is
    // declared after objects_. This way components go while services, routines and log still
    // exist.
    objects_.clear();
}

// ---------------------------------------------------------------- the frame

void World::frame(float dt) {
    if (dt < 0) dt = 0;
    routines_.setInFrame(true);
    time_.unscaledDeltaTime = dt;
    // With timeScale 0.5 and dt 0.02, deltaTime is 0.01 while the unscaled clock still advances by
    // 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;
    time_.sceneTime += time_.deltaTime;

    // Services by index, here and below: a hook may make a service (a button's restart makes the
    // tween service), which grows the list.
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->beginFrame();
    runStarts();
    physicsSteps();
    runStarts();
    eachLive([](Component* c) { c->onFrame(); });
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->afterFrameHooks(time_.deltaTime);
    routines_.run(RoutineScheduler::Pass::Frame);
    eachLive([](Component* c) { c->onLateFrame(); });
    eachLive([](Component* c) { c->onGui(); });
    routines_.run(RoutineScheduler::Pass::EndOfFrame);
    processDestroys();
    // The name is taken out before loading, so a scene requested by a hook of the new scene stays
    // pending until the end of the next frame. There is one slot: the last request of a frame
    // wins.
    if (!pendingScene_.empty()) loadSceneNow(std::exchange(pendingScene_, {}));
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->endFrame();
    // Slots may move only here, when no hook pass is walking the list. A list of 100 is compacted
    // from 26 nulls on.
    if (nullComponents_ > components_.size() / 4) compactComponents();
    ++time_.frameCount;
    routines_.setInFrame(false);
}

void World::physicsSteps() {
    const float frameDelta = time_.deltaTime;
    // Time left over carries into later frames: with a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01.
    accumulator_ += frameDelta;
    int steps = 0;
    // A hair of slack, so that 50 steps of 0.02 s fit into one second of float frame times.
    while (accumulator_ + 1e-7 >= Time::kFixedStep && steps < Time::kMaxStepsPerFrame) {
        accumulator_ -= Time::kFixedStep;
        ++steps;
        time_.inPhysicsStep = true;
        // Step hooks read the step length from deltaTime; the frame's own value is put back after
        // the loop.
        time_.deltaTime = time_.fixedDeltaTime;
        time_.fixedTime += Time::kFixedStep;
        eachLive([](Component* c) { c->onPhysicsStep(); });
        for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->physicsStep(Time::kFixedStep);
        routines_.run(RoutineScheduler::Pass::PhysicsStep);
        // Components enabled during this step get their start hook before the next step reaches
        // them.
        runStarts();
        time_.inPhysicsStep = false;
    }
    // A frame too long to catch up drops the rest instead of spiralling.
    if (steps == Time::kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, double(Time::kFixedStep));
    // The slack can take a step up to 1e-7 early, leaving a tiny negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;
    time_.deltaTime = frameDelta;
}

// Goes by index because a hook may grow components_ and move its storage. Each pointer is read
// just before use, so one destroyed earlier in the pass is seen as null. The bound n holds because
// entries are only nulled here, not removed.
template <class F> void World::eachLive(F&& hook) {
    // Components added during the pass wait for the next one; destroyed ones leave a null.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && c->started_) hook(c);
    }
}

// The size is read anew each round, so starts queued by a start hook run in the same call. Entries
// are null where unregisterComponent took out a destroyed component.
void World::runStarts() {
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->live_) continue;   // a disabled one is queued again when enabled
        // Set before the hook, so a component that disables and enables itself in onStart is not
        // queued again.
        c->started_ = true;
        c->onStart();
    }
    startQueue_.clear();
}

void World::queueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    startQueue_.push_back(c);
}

// ---------------------------------------------------------------- activation

void World::registerComponent(Component* c) {
    // The index lets unregisterComponent find the entry without a search; compactComponents must
    // keep it current.
    c->slot_ = components_.size();
    components_.push_back(c);
    ++componentCount_;
}

// Brings a built tree into the world. It sets the activity flags, registers every component,
// inactive ones included, lists the root if it has no parent, and activates the tree if it is
// active.
void World::attach(GameObject* root) {
    std::vector<GameObject*> stack{root};
    const bool parentActive = root->parent_ ? root->parent_->activeInHierarchy_ : true;
    root->activeInHierarchy_ = parentActive && root->activeSelf_;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->attached_ = true;
        for (auto& c : o->components_) registerComponent(c.get());
        // Pushed in reverse, so the first child is popped first and components_ follows the order
        // of the scene.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
            (*it)->activeInHierarchy_ = o->activeInHierarchy_ && (*it)->activeSelf_;
            stack.push_back(*it);
        }
    }
    if (!root->parent_) setRoot(root, true);
    if (root->activeInHierarchy_) {
        root->activeInHierarchy_ = false;   // activate() does the transition with its hooks
        activate(root);
    }
}

void World::activate(GameObject* o) { activate(std::vector<GameObject*>{o}); }

// Works in passes over all trees: flags and collection, then creation hooks, then enable hooks. A
// tree that is switched off, or lies under an inactive parent, is skipped.
void World::activate(const std::vector<GameObject*>& trees) {
    std::vector<Component*> comps;
    for (GameObject* o : trees) {
        // Flags first, for the whole subtree, so that hooks see a consistent hierarchy.
        std::vector<GameObject*> stack{o};
        const bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
        if (!(parentActive && o->activeSelf_)) continue;
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->activeInHierarchy_ = true;
            for (GameObject* child : g->children_)
                if (child->activeSelf_) stack.push_back(child);
        }
        collectComponents(o, comps, true);
    }
    // Shared tokens outlive their components, so a hook may free a component further down the
    // list. The token must be tested before the pointer is used.
    const std::vector<std::shared_ptr<LifeToken>> tokens = [&] {
        std::vector<std::shared_ptr<LifeToken>> t;
        for (Component* c : comps) t.push_back(c->token_);
        return t;
    }();
    // Every creation hook before any enable hook: singletons exist before anyone looks for them.
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        // A disabled component still gets its creation hook; only the enable pass below looks at
        // enabled_.
        if (!tokens[i]->alive || c->created_ || !c->owner_->activeInHierarchy_) continue;
        c->created_ = true;
        c->onCreate();
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (!tokens[i]->alive || !c->enabled_ || c->live_ || !c->owner_->activeInHierarchy_) continue;
        enableComponent(c);
    }
}

void World::deactivate(GameObject* o) {
    std::vector<Component*> comps;
    // Must come before the flags are cleared, since collecting active components afterwards would
    // find none.
    collectComponents(o, comps, true);
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->activeInHierarchy_ = false;
        for (GameObject* child : g->children_) stack.push_back(child);
    }
    for (Component* c : comps) {
        routines_.stopAllOf(c);
        disableComponent(c);
    }
}

void World::enableComponent(Component* c) {
    if (c->live_ || c->destroying_) return;
    if (!c->created_) {
        // Covers a component that was not created by activate(). Its onCreate may switch itself or
        // its object off, hence the second check below.
        c->created_ = true;
        c->onCreate();
    }
    if (!c->enabled_ || !c->owner_->activeInHierarchy_) return;
    // Set before onEnable, so a nested call returns at the top instead of running the hook twice.
    // disableComponent clears it before its hook for the same reason.
    c->live_ = true;
    c->onEnable();
    queueStart(c);
}

void World::disableComponent(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    c->onDisable();
}

// ---------------------------------------------------------------- objects

GameObject* World::createObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects_.back().get();
    // The object's index in objects_, by which destroyTree removes it without a search.
    o->slot_ = objects_.size() - 1;
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    attach(o);
    return o;
}

// Builds objects recursively without running component life-cycle hooks or registering anything;
// the caller resolves b and then attaches the root. scopes is passed by value, so each subtree
// extends its own copy.
GameObject* World::buildTree(const ObjectBlueprint& blueprint, GameObject* parent, BuildContext& b,
                             std::vector<GameObject*> scopes) {
    objects_.push_back(std::make_unique<GameObject>(*this, blueprint.name));
    GameObject* o = objects_.back().get();
    o->slot_ = objects_.size() - 1;
    o->setTag(blueprint.tag);
    o->setLayer(blueprint.layer);
    o->setActive(blueprint.active);   // not attached yet: flags only
    o->transform().setLocalPosition(blueprint.position);
    o->transform().setLocalRotation(blueprint.rotation);
    o->transform().setLocalScale(blueprint.scale);
    if (parent) o->setParent(parent, false);
    // Innermost template first: in a scene, an object of template B nested in template A sees B,
    // A, then the null that loadSceneNow passes in.
    if (blueprint.templateRoot) scopes.insert(scopes.begin(), o);
    for (const auto& cs : blueprint.components) {
        auto c = cs.type->make();
        Component* raw = c.get();
        c->setEnabled(cs.enabled);
        o->components_.push_back(std::move(c));
        raw->owner_ = o;
        raw->type_ = cs.type;
        b.setScopes(scopes);
        for (const auto& f : cs.fields) (*f.apply)(*raw, b);
    }
    for (const auto& child : blueprint.children) buildTree(child, o, b, scopes);
    return o;
}

GameObject* World::instantiate(const Template& t, GameObject* parent) { return copyTemplate(t, parent, nullptr, nullptr); }

GameObject* World::instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                               GameObject* parent) {
    return copyTemplate(t, parent, &position, &rotation);
}

GameObject* World::copyTemplate(const Template& t, GameObject* parent, const glm::vec3* position,
                                const glm::quat* rotation) {
    BuildContext b(*this);
    GameObject* root = buildTree(t.root, nullptr, b, {});
    if (parent) root->setParent(parent, false);
    // World placement is set after parenting, because it is worked out against the parent.
    // Attaching comes last, so the first hooks already see the final placement and resolved
    // fields.
    if (position) root->transform().setPosition(*position);
    if (rotation) root->transform().setRotation(*rotation);
    b.resolveAll();
    attach(root);
    return root;
}

void World::destroy(GameObject* o, float delay) {
    if (!o || o->destroyed_) return;
    if (delay > 0) {
        // Due by scaled time: at timeScale 0.5, a delay of 2 takes 4 unscaled seconds. The token
        // tells later whether the object is still there.
        delayedDestroys_.push_back({o->token_, o, time_.time + delay});
        return;
    }
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
    destroyQueue_.push_back(o);
}

void World::destroy(Component* c) {
    if (!c || c->destroying_) return;
    // Besides barring a second queueing, this keeps enableComponent from enabling it again before
    // it goes.
    c->destroying_ = true;
    componentDestroyQueue_.push_back(c);
}

// Hooks run and the memory is freed before this returns, so pointers into the tree are dead
// afterwards.
void World::destroyNow(GameObject* o) {
    if (o && !o->destroyed_) destroyTree(o);
}

void World::processDestroys() {
    // Delayed ones that are due join this frame's destroys.
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        auto& p = delayedDestroys_[i];
        if (!p.token->alive) {
            delayedDestroys_.erase(delayedDestroys_.begin() + std::ptrdiff_t(i));
        } else if (time_.time + 1e-6 >= p.at) {
            // Copied out first, because the erase invalidates p. destroy() then puts the object in
            // the queue drained below.
            GameObject* o = p.object;
            delayedDestroys_.erase(delayedDestroys_.begin() + std::ptrdiff_t(i));
            destroy(o);
        } else {
            ++i;
        }
    }
    // Components first, then objects; a hook run here may queue more, which go in the same frame.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        // Swapped out, so hooks add to a fresh queue that the outer loop picks up next round.
        auto comps = std::exchange(componentDestroyQueue_, {});
        std::vector<std::shared_ptr<LifeToken>> compTokens;
        for (Component* c : comps) compTokens.push_back(c->token_);
        for (std::size_t i = 0; i < comps.size(); ++i) {
            if (!compTokens[i]->alive) continue;   // went with its object, destroyed by a hook of this loop
            Component* c = comps[i];
            GameObject* owner = c->owner_;
            routines_.stopAllOf(c);
            disableComponent(c);
            if (c->created_) c->onDestroy();
            // Stopped again for routines that onDisable or onDestroy may have begun.
            routines_.stopAllOf(c);
            unregisterComponent(c);
            auto& list = owner->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
        }
        std::vector<std::shared_ptr<LifeToken>> tokens;
        auto objs = std::exchange(destroyQueue_, {});
        // If a parent and its child are both queued, destroying the parent frees the child, whose
        // token then makes the loop skip it.
        for (GameObject* o : objs) tokens.push_back(o->token_);
        for (std::size_t i = 0; i < objs.size(); ++i)
            if (tokens[i]->alive) destroyTree(objs[i]);
    }
}

// Deactivates the tree, runs the destroy hooks while all its objects still exist, and only then
// unhooks and frees it.
void World::destroyTree(GameObject* o) {
    if (o->activeInHierarchy_) deactivate(o);
    std::vector<Component*> comps;
    collectComponents(o, comps, false);
    std::vector<std::shared_ptr<LifeToken>> tokens;
    for (Component* c : comps) tokens.push_back(c->token_);
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (!tokens[i]->alive) continue;
        c->destroying_ = true;
        // A component that never had onCreate, such as one in a tree that was never active, gets
        // no onDestroy.
        if (c->created_) c->onDestroy();
        routines_.stopAllOf(c);
    }
    // Unhook from the parent, then free the subtree, deepest first.
    if (o->parent_) {
        auto& siblings = o->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
        o->parent_ = nullptr;
    } else if (o->attached_) {
        setRoot(o, false);
    }
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // A parent always lands before its descendants, so walking the list backwards frees
        // children first.
        order.push_back(g);
        for (GameObject* child : g->children_) stack.push_back(child);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        g->destroyed_ = true;
        for (auto& c : g->components_) unregisterComponent(c.get());
        const std::size_t slot = g->slot_;
        // Swapping with the last entry avoids shifting: removing slot 1 of A, B, C, D leaves A, D,
        // C, with D now in slot 1. objects_ therefore keeps no scene order.
        std::swap(objects_[slot], objects_.back());
        objects_[slot]->slot_ = slot;
        objects_.pop_back();   // frees g and its components; their Refs now read null
    }
}

void World::unregisterComponent(Component* c) {
    // The check makes this harmless for a component that was never registered.
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        // Nulled rather than erased, so indexes stay valid for a pass that may be running;
        // startQueue_ is treated likewise.
        components_[c->slot_] = nullptr;
        ++nullComponents_;
        --componentCount_;
    }
    if (c->startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
    // Queued for destroy, but its object went first (destroyNow): it leaves the queue with it.
    if (c->destroying_) std::erase(componentDestroyQueue_, c);
}

// Closes the gaps in place and keeps the order: A, null, B becomes A, B, with B's slot_ now 1.
void World::compactComponents() {
    std::size_t out = 0;
    for (Component* c : components_) {
        if (!c) continue;
        c->slot_ = out;
        components_[out++] = c;
    }
    components_.resize(out);
    nullComponents_ = 0;
}

void World::setRoot(GameObject* o, bool isRoot) {
    auto it = std::find(roots_.begin(), roots_.end(), o);
    if (isRoot && it == roots_.end()) roots_.push_back(o);
    if (!isRoot && it != roots_.end()) roots_.erase(it);
}

// Marks the topmost ancestor, since unloadScene looks at the flag on roots only; the whole tree
// around o survives.
void World::keepAcrossLoads(GameObject* o) {
    while (o && o->parent_) o = o->parent_;
    if (o) o->persistent_ = true;
}

template <class F> void World::visitActive(F&& stopAt) const {
    // Depth first, in the order of the roots and children, as the objects stand in the scene.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // An inactive object hides its whole subtree from the search.
        if (!g->activeInHierarchy_) continue;
        if (stopAt(g)) return;
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
    }
}

GameObject* World::findObject(std::string_view name) const {
    GameObject* found = nullptr;
    // found is reset to null on each mismatch, so it ends null when nothing matches. Among equal
    // names the first in scene order wins.
    visitActive([&](GameObject* g) { return (found = g->name_ == name ? g : nullptr) != nullptr; });
    return found;
}

std::vector<GameObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    visitActive([&](GameObject* g) {
        if (g->tag_ == tag) out.push_back(g);
        return false;
    });
    return out;
}

// Gives the first match, or -1 for an unknown name.
int World::layerByName(std::string_view name) const {
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return int(i);
    return -1;
}

// ---------------------------------------------------------------- scenes

void World::loadScene(const std::string& name) { pendingScene_ = name; }

void World::loadSceneNow(const std::string& name) {
    const SceneBlueprint* scene = config_.content ? config_.content->scene(name) : nullptr;
    // An unknown scene is only logged; the current one stays loaded and untouched.
    if (!scene) {
        log_.write("Scene '" + name + "' does not exist");
        return;
    }
    unloadScene();
    activeScene_ = name;
    time_.sceneTime = 0;
    BuildContext b(*this);
    std::vector<GameObject*> built;
    for (const auto& blueprint : scene->roots) built.push_back(buildTree(blueprint, nullptr, b, {nullptr}));
    b.setRoots(built);
    b.resolveAll();
    for (std::size_t i = 0; i < built.size(); ++i)
        if (scene->roots[i].persistent) built[i]->persistent_ = true;
    // Register every root before any hook, then activate them together: every creation hook of the
    // scene runs before any enable or start hook.
    for (GameObject* r : built) {
        const bool active = r->activeSelf_;
        // Switched off for the moment, so that attach() registers the tree but does not activate
        // it. The real flag is back before activate(built) reads it.
        r->activeSelf_ = false;
        attach(r);
        r->activeSelf_ = active;
    }
    activate(built);
}

void World::unloadScene() {
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->sceneUnloading();
    // A copy, because destroyTree edits roots_. The tokens cover roots that a hook destroys along
    // the way.
    const auto roots = roots_;
    std::vector<std::shared_ptr<LifeToken>> tokens;
    for (GameObject* r : roots) tokens.push_back(r->token_);
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (tokens[i]->alive && !roots[i]->persistent_) destroyTree(roots[i]);
    // Entries for persistent objects stay and still come due in the next scene.
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const Pending& p) { return !p.token->alive; }),
                           delayedDestroys_.end());
}

} // namespace eng
