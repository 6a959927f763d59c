#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ContentError.hpp"
#include "engine/scene/ObjectBlueprint.hpp"

namespace eng {

class ContentStore;

// The level data of the game, checked as a whole when it loads: project.json (layers, tags, the
// first scene), every template in templates/ and every scene in scenes/. Any fault throws a
// ContentError naming the file, the JSON path and what is wrong; nothing half-loaded is returned.
//
// An object:  {"name": "Van", "tag": "Car", "layer": "Vehicle", "active": true, "persistent": false,
//              "transform": {"position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z]},
//              "components": [{"type": "VanController", "enabled": true, "fields": {...}}],
//              "children": [...]}
// A placed template: {"template": "Rival", "name": ..., "transform": ..., "overrides":
//              {"child/path": {"ComponentType": {"field": value}}}, "children": [...]}
// References ({"ref": "Van/Door"}) are paths: in a scene from its root objects, in a template from
// the template's root ("" is the root itself); a placed template's overrides are paths of the file
// that places it.
class Content {
public:
    static std::shared_ptr<const Content> load(const ContentStore& store);
    // One scene or template file from text, with the given project settings (for tests and tools).
    static std::shared_ptr<const Content> fromFiles(const std::map<std::string, std::string>& files);

    const SceneBlueprint* scene(const std::string& name) const;
    const Template* findTemplate(const std::string& name) const;
    const std::vector<std::string>& layers() const { return layers_; }
    const std::vector<std::string>& tags() const { return tags_; }
    const std::string& firstScene() const { return firstScene_; }
    // The layers that a layer collides with, as bits by layer number ("collisionMatrix" in
    // project.json: {"Crew": ["Default", "Ground"]} lets Crew collide only with those; a pair collides
    // only if neither layer's list leaves the other out; unlisted layers collide with every layer).
    std::uint32_t collisionMask(int layer) const;
    std::vector<std::string> sceneNames() const;

private:
    friend class ContentLoader;
    std::vector<std::string> layers_{"Default"};
    std::vector<std::string> tags_{"Untagged"};
    std::string firstScene_;
    std::vector<std::uint32_t> collisionMasks_;
    std::map<std::string, std::unique_ptr<Template>> templates_;
    std::map<std::string, SceneBlueprint> scenes_;
};

} // namespace eng
