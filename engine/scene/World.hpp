#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RoutineScheduler.hpp"

namespace eng {

class BuildContext;
class Component;
class ContentStore;
struct ObjectBlueprint;
class Template;
class Content;

// A service or subsystem of a world (physics, navigation, tweens, input, analytics...). Made on first
// use through World::service<T>(); hooks run in the order the services were made.
class WorldService {
public:
    virtual ~WorldService() = default;
    virtual void beginFrame() {}                 // before anything else of a frame
    virtual void physicsStep(float /*step*/) {}  // after the physics-step hooks of each step
    virtual void afterFrameHooks(float /*dt*/) {}   // after the frame hooks, before routines
    virtual void endFrame() {}                   // after everything else of a frame
    virtual void sceneUnloading() {}             // before the active scene's objects go
};

struct WorldConfig {
    std::uint64_t seed = 1;
    std::shared_ptr<const Content> content;      // level data; may be null for tests that build by hand
};

// Owns everything of one game: objects, the active scene, time, routines, services. A frame is:
// input, physics steps due (each: step hooks, physics, contacts, step routines), frame hooks,
// routines, late-frame hooks, GUI hooks, end-of-frame routines, delayed destroys, a requested scene load.
class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void frame(float dt);

    // Objects.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    GameObject* instantiate(const Template& t, GameObject* parent = nullptr);
    GameObject* instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr);
    void destroy(GameObject* o, float delay = 0);    // at the end of this frame, or after delay seconds
    void destroy(Component* c);                      // at the end of this frame
    void destroyNow(GameObject* o);
    void keepAcrossLoads(GameObject* o);             // a root object that survives scene loads
    const std::vector<GameObject*>& roots() const { return roots_; }
    GameObject* findObject(std::string_view name) const;   // an active object by name
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;   // active ones
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;

    // Scenes. loadScene takes effect at the end of the frame; loadSceneNow at once.
    void loadScene(const std::string& name);
    void loadSceneNow(const std::string& name);
    void reloadActiveScene() { loadScene(activeScene_); }
    const std::string& activeScene() const { return activeScene_; }
    const Content* content() const { return config_.content.get(); }

    // Routines.
    RoutineScheduler& routines() { return routines_; }
    bool isRunning(RoutineHandle h) const { return routines_.isRunning(h); }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return log_; }

    template <class S> S& service();
    template <class S> S* findService() const;

    // Layers by name, from the level data; "Default" is layer 0.
    int layerByName(std::string_view name) const;
    const std::vector<std::string>& layerNames() const { return layers_; }

    std::size_t componentCount() const { return componentCount_; }

private:
    friend class GameObject;
    friend class Component;

    void attach(GameObject* o);                  // hooks begin for a built object tree
    // A copy of a template under `parent`, placed in world space when a position and rotation are given.
    GameObject* copyTemplate(const Template& t, GameObject* parent, const glm::vec3* position, const glm::quat* rotation);
    GameObject* buildTree(const ObjectBlueprint& blueprint, GameObject* parent, BuildContext& b, std::vector<GameObject*> scopes);
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void activate(GameObject* o);                // create and enable components of a newly active tree
    void activate(const std::vector<GameObject*>& trees);   // several at once: every create before any enable
    void deactivate(GameObject* o);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void queueStart(Component* c);
    void runStarts();
    template <class F> void eachLive(F&& hook);
    template <class F> void visitActive(F&& stopAt) const;   // active objects until stopAt says true
    void physicsSteps();
    void processDestroys();
    void destroyTree(GameObject* o);
    void unloadScene();
    void compactComponents();
    void setRoot(GameObject* o, bool isRoot);

    WorldConfig config_;
    Time time_;
    Random random_;
    Log log_;
    RoutineScheduler routines_{time_};

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;          // creation order; null where destroyed
    std::size_t componentCount_ = 0;
    std::size_t nullComponents_ = 0;
    std::vector<Component*> startQueue_;
    struct Pending { std::shared_ptr<LifeToken> token; GameObject* object; double at; };
    std::vector<Pending> delayedDestroys_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::string> layers_;
    std::string activeScene_;
    std::string pendingScene_;
    double accumulator_ = 0;

    std::vector<std::unique_ptr<WorldService>> services_;
    std::unordered_map<std::type_index, WorldService*> serviceIndex_;
};

template <class T> T* World::findObjectOfType(bool includeInactive) const {
    for (GameObject* r : roots_)
        if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* r : roots_)
        for (T* t : r->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class S> S& World::service() {
    if (S* s = findService<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S* s = owned.get();
    serviceIndex_[std::type_index(typeid(S))] = s;
    services_.push_back(std::move(owned));
    return *s;
}

template <class S> S* World::findService() const {
    auto it = serviceIndex_.find(std::type_index(typeid(S)));
    return it == serviceIndex_.end() ? nullptr : static_cast<S*>(it->second);
}

} // namespace eng
