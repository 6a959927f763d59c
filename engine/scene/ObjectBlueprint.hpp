#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Reflection.hpp"

namespace eng {

// One checked field value of a component in level data. Shared, not copied, by every placement of a
// template: a town places its templates thousands of times.
struct FieldValue {
    std::string name;
    std::shared_ptr<const Applier> apply;
};

// One component of an object in level data, with its checked field values.
struct ComponentBlueprint {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldValue> fields;   // in file order; an override of a placed template replaces its field
};

// One object of level data, checked and ready to be built any number of times.
struct ObjectBlueprint {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool persistent = false;          // survives scene loads
    bool templateRoot = false;        // the root of a placed template: references inside are scoped to it
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    std::vector<ComponentBlueprint> components;
    std::vector<ObjectBlueprint> children;

    const ObjectBlueprint* find(const std::string& path) const;   // a descendant by path; "" is this one
    ObjectBlueprint* find(const std::string& path);
};

// A template: one object tree from content/templates/, copied with World::instantiate.
class Template {
public:
    std::string name;
    ObjectBlueprint root;
    std::size_t objects = 0;   // in the whole tree, the root included
    int height = 0;            // levels of the tree; 1 for a lone root
};

// A scene: the root objects of a file in content/scenes/.
struct SceneBlueprint {
    std::string name;
    std::vector<ObjectBlueprint> roots;
};

} // namespace eng
