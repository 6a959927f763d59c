/*
 * Reads project.json, the templates and the scenes into a Content, gathering problems on the way
 * and throwing them together. Each file is read in two passes: readStructure builds the object
 * tree and copies placed templates into it, then readFields parses the field values, whose
 * references may name objects anywhere in that tree. A placement loads its template on demand, in
 * the middle of another file, so loadTemplate sets the outer file's path and state aside and puts
 * them back. The lookups of Content and a store over an in-memory map follow at the end.
 */
#include "engine/scene/ContentLoader.hpp"

#include <algorithm>

#include "engine/scene/Codec.hpp"
#include "engine/scene/ContentExpanders.hpp"
#include "engine/scene/ContentStore.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

namespace {

int lineOfByte(const std::string& text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(byte), '\n'));
}

// Drops the folders and the last extension: templates/Van.json gives Van, and a.b.json gives a.b.
// Templates and scenes are known by this name.
std::string baseName(const std::string& file) {
    const auto slash = file.rfind('/');
    std::string b = slash == std::string::npos ? file : file.substr(slash + 1);
    const auto dot = b.rfind('.');
    return dot == std::string::npos ? b : b.substr(0, dot);
}

// The reader's own tree builder, remembering where the first fault was found.
struct PlacedDomParser : nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
    explicit PlacedDomParser(nlohmann::json& root) : json_sax_dom_parser(root, true) {}
    template <class Exception> bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        // Stored before the call to the base, which throws here because the constructor allows
        // exceptions; parseFile reads it in its catch block.
        faultByte = position;
        return json_sax_dom_parser::parse_error(position, token, e);
    }
    std::size_t faultByte = 0;
};

// Counts the object itself and everything below it. A placement is charged with this number
// against the limit of objects in a file.
std::size_t objectCount(const ObjectBlueprint& o) {
    std::size_t n = 1;
    for (const auto& c : o.children) n += objectCount(c);
    return n;
}

// Levels from this object down to its deepest descendant, itself included: 1 for an object without
// children, 3 for one with a child and a grandchild.
int treeHeight(const ObjectBlueprint& o) {
    int h = 0;
    for (const auto& c : o.children) h = std::max(h, treeHeight(c));
    return h + 1;
}

const std::set<std::string> kObjectKeys = {"name", "tag", "layer", "active", "persistent", "transform",
                                           "components", "children", "template", "overrides"};

} // namespace

void ContentLoader::check(bool ok, const std::string& reason) {
    if (!ok) error(reason);
}

void ContentLoader::throwIfFailed() {
    auto& p = problems();
    if (!p.empty()) throw ContentError(p);
}

bool ContentLoader::parseFile(const std::string& name, json& out) {
    const auto text = store_.read(name);
    // Set before the test of the text, so that a failed read is reported under this file's name.
    // The label stays set for the caller's own checks.
    setFile(store_.describe(name));
    if (!text) {
        error("cannot read the file (missing, not a regular file, or over 4 MiB)");
        return false;
    }
    // Through the reader's events, so that every fault it finds (a number beyond a double's range as
    // well as a syntax error) comes with its place in the file.
    PlacedDomParser sax(out);
    try {
        json::sax_parse(*text, &sax);
    } catch (const json::exception& e) {
        // Pushed directly rather than through error, because this problem carries a line and has
        // no JSON path.
        problems().push_back({file(), "", lineOfByte(*text, sax.faultByte), std::string("malformed JSON: ") + e.what()});
        return false;
    }
    return true;
}

void ContentLoader::loadAll() {
    loadProject();
    // Tags and layers in the other files are checked against the project's lists. Going on with a
    // faulty project would add misleading faults to those files.
    throwIfFailed();
    // Every template name is entered before any template is read, so that a template may place one
    // that comes later in the list.
    for (const auto& f : store_.list("templates")) {
        const std::string n = baseName(f);
        templateFiles_[n] = f;
        out_.templates_[n] = std::make_unique<Template>();
        out_.templates_[n]->name = n;
    }
    // Runs after the plain templates are entered, so a name used by both is reported against the
    // file to be expanded.
    expandFolders();
    // A template that an earlier one has placed is already loaded by now, and loadTemplate returns
    // at once for it.
    for (const auto& [n, f] : templateFiles_) loadTemplate(n);
    for (const auto& f : store_.list("scenes")) loadScene(f);
    if (!out_.firstScene_.empty() && !out_.scenes_.count(out_.firstScene_)) {
        setFile(store_.describe("project.json"));
        Segment s(*this, "firstScene");
        error("no scene named \"" + out_.firstScene_ + "\" in scenes/");
    }
    throwIfFailed();
}

void ContentLoader::loadProject() {
    json j;
    if (!parseFile("project.json", j)) return;
    if (!j.is_object()) return error("expected an object with layers, tags and firstScene");
    for (const auto& [key, value] : j.items()) {
        Segment s(*this, key);
        if (key == "layers" || key == "tags") {
            auto& list = key == "layers" ? out_.layers_ : out_.tags_;
            if (!value.is_array()) {
                error("expected a list of names");
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                Segment e(*this, std::to_string(i));
                if (!value[i].is_string()) {
                    error("expected a name");
                    continue;
                }
                const std::string n = value[i].get<std::string>();
                // The lists start out with "Default" and "Untagged", and a name already present is
                // skipped. Layers written as ["Crew", "Default"] therefore give Default number 0
                // and Crew number 1: a layer's number is its place in this merged list, not in the
                // file.
                if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
            }
        } else if (key == "firstScene") {
            if (value.is_string()) out_.firstScene_ = value.get<std::string>();
            else error("expected a scene name");
        } else if (key != "collisionMatrix") {
            error("unknown key \"" + key + "\" (known: layers, tags, firstScene, collisionMatrix)");
        }
    }
    // A layer is one bit in a 32-bit collision mask. The error does not stop the reading, so the
    // matrix code has to guard its shifts itself.
    if (out_.layers_.size() > 32) error("at most 32 layers");
    // Left until after the loop because the JSON object yields its keys in sorted order, with
    // collisionMatrix before layers; the layer names would not be known yet.
    if (j.contains("collisionMatrix")) loadCollisionMatrix(j["collisionMatrix"]);
}

void ContentLoader::loadCollisionMatrix(const json& m) {
    Segment s(*this, "collisionMatrix");
    if (!m.is_object()) return error("expected an object: layer name to the list of layers it collides with");
    auto& masks = out_.collisionMasks_;
    // Each layer starts out colliding with all others; the lists below can only take pairs away.
    masks.assign(out_.layers_.size(), 0xFFFFFFFFu);
    auto layerOf = [&](const json& n) -> int {
        // A value that is not a string becomes an empty name and is reported as an unknown layer.
        const std::string name = n.is_string() ? n.get<std::string>() : "";
        const auto it = std::find(out_.layers_.begin(), out_.layers_.end(), name);
        if (it == out_.layers_.end()) {
            error("unknown layer \"" + name + "\" (layers are listed in project.json)");
            return -1;
        }
        return int(it - out_.layers_.begin());
    };
    for (const auto& [key, list] : m.items()) {
        Segment k(*this, key);
        const int row = layerOf(key);
        if (!list.is_array()) {
            error("expected a list of layer names");
            continue;
        }
        // The row can be 32 or more when the project lists too many layers, and a shift by that
        // much is undefined.
        if (row < 0 || row >= 32) continue;
        std::uint32_t allowed = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Segment e(*this, std::to_string(i));
            if (const int l = layerOf(list[i]); l >= 0 && l < 32) allowed |= 1u << l;
        }
        // Clears each pair in both rows, so the table stays symmetric whichever layer has the
        // list. With Default 0, Ground 1, Crew 2 and Vehicle 3, {"Crew": ["Default", "Ground"]}
        // gives allowed = 3. Bits 2 and 3 go from Crew's mask, leaving 0xFFFFFFF3, and bit 2 goes
        // from Vehicle's, leaving 0xFFFFFFFB. Crew does not collide with itself either, as its
        // list leaves it out.
        for (std::size_t other = 0; other < masks.size() && other < 32; ++other)
            if (!(allowed >> other & 1u)) {
                masks[std::size_t(row)] &= ~(1u << other);
                masks[other] &= ~(1u << row);
            }
    }
}

std::uint32_t Content::collisionMask(int layer) const {
    // Without a matrix the table is empty, so this also answers for valid layers: they collide
    // with everything.
    if (layer < 0 || std::size_t(layer) >= collisionMasks_.size()) return 0xFFFFFFFFu;
    return collisionMasks_[std::size_t(layer)];
}

// Files written in a form of their own become templates before any template is read, so that
// scenes and templates may place them by name.
void ContentLoader::expandFolders() {
    for (const auto& [folder, expand] : ContentExpanders::get().all())
        for (const auto& f : store_.list(folder)) {
            const std::string n = baseName(f);
            setFile(store_.describe(f));
            // The file that took the name first keeps it, be it a plain template or one from an
            // expander's folder.
            if (templateFiles_.count(n)) {
                error("the template \"" + n + "\" is also written as " + store_.describe(templateFiles_[n]));
                continue;
            }
            const auto text = store_.read(f);
            if (!text) {
                error("cannot read the file");
                continue;
            }
            std::optional<json> object = expand(store_.describe(f), *text, problems());
            // A faulty file still names its template, so that its placements add no faults of their own.
            if (!object) object = json{{"name", n}};
            templateFiles_[n] = f;
            // The expanded JSON waits here until loadTemplate takes it in place of parsing the
            // file.
            expanded_[n] = std::move(*object);
            out_.templates_[n] = std::make_unique<Template>();
            out_.templates_[n]->name = n;
        }
}

// Reads a template at most once, whether called by loadAll or by its first placement. While its
// name is in loadingTemplates_, findTemplate refuses it, which is what ends a chain of templates
// that place each other.
void ContentLoader::loadTemplate(const std::string& name) {
    Template& t = *out_.templates_.at(name);
    if (loadedTemplates_.count(name) || loadingTemplates_.count(name)) return;   // done, or being read
    // From here on there must be no early return: the end of the method restores the outer file's
    // path, state and label and moves the name from loading to loaded. That is why faults below
    // only skip work.
    loadingTemplates_.insert(name);
    // A placement may bring us here in the middle of another file: read this one with a fresh state.
    FileState saved = state_;
    // Sets the outer file's JSON path aside, so that problems in this template are placed from its
    // own root; the second swapPath call puts it back.
    std::vector<std::string> path;
    swapPath(path);
    json j;
    state_ = {};
    bool read = false;
    if (const auto e = expanded_.find(name); e != expanded_.end()) {
        // Faults found now lie in what the expander made of the file: say so, with the JSON path.
        setFile(store_.describe(templateFiles_.at(name)) + " (as expanded)");
        j = std::move(e->second);   // each template is read once
        read = true;
    } else {
        read = parseFile(templateFiles_.at(name), j);
    }
    if (read) {
        // Before the first pass: a template placed in this one restores our file name when it is done.
        state_.file = file();
        if (!j.is_object()) {
            error("expected a template: one object");
        } else {
            readStructure(j, t.root, true);
            // Marks where a template begins. Copies keep the mark, and readOverrides uses it to
            // find the template borders between a placement and the object it changes.
            t.root.templateRoot = true;
            if (t.root.name.empty()) t.root.name = name;
            // A template has no scene around it: its references start at its own root, which
            // readFields puts into the empty scope list passed below.
            state_.roots = nullptr;
            readFields(j, t.root, {});
        }
    }
    if (t.root.name.empty()) t.root.name = name;   // read once, even when faulty
    // Placements test these two sizes before copying the tree, so they must be set before
    // findTemplate hands the template out.
    t.objects = objectCount(t.root);
    t.height = treeHeight(t.root);
    swapPath(path);
    state_ = saved;
    setFile(state_.file);
    loadingTemplates_.erase(name);
    loadedTemplates_.insert(name);
}

void ContentLoader::loadScene(const std::string& fileName) {
    json j;
    state_ = {};
    if (!parseFile(fileName, j)) return;
    state_.file = file();
    const std::string name = baseName(fileName);
    SceneBlueprint& scene = out_.scenes_[name];
    scene.name = name;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        return error("expected a scene {\"objects\": [...]}");
    for (const auto& [key, value] : j.items())
        if (key != "objects") {
            Segment s(*this, key);
            error("unknown key \"" + key + "\" (a scene has only \"objects\")");
        }
    Segment s(*this, "objects");
    const json& objs = j["objects"];
    // Tested before the resize, so that an oversized list is reported without making its objects.
    if (objs.size() > kMaxObjects) {
        countObjects(objs.size());
        return;
    }
    scene.roots.resize(objs.size());
    // All roots are built before any field is read, so a reference in the first root can name an
    // object under the last.
    for (std::size_t i = 0; i < objs.size(); ++i) {
        Segment e(*this, std::to_string(i));
        readStructure(objs[i], scene.roots[i], true);
    }
    // The null scope passed below stands for the scene itself: resolve then looks for the first
    // part of a path among these roots.
    state_.roots = &scene.roots;
    for (std::size_t i = 0; i < objs.size(); ++i) {
        Segment e(*this, std::to_string(i));
        if (objs[i].is_object()) readFields(objs[i], scene.roots[i], {nullptr});
    }
}

void ContentLoader::readTransform(const json& j, ObjectBlueprint& out) {
    Segment s(*this, "transform");
    if (!j.is_object()) return error("expected {\"position\", \"rotation\", \"scale\"}");
    // Keys left out keep what the object already has. On a placed template, a transform with only
    // a position keeps the template's rotation and scale.
    for (const auto& [key, value] : j.items()) {
        Segment k(*this, key);
        float v[3];
        if (key != "position" && key != "rotation" && key != "scale") {
            error("unknown key \"" + key + "\" (known: position, rotation, scale)");
            continue;
        }
        if (!readFloats(value, *this, v, 3, "a 3-vector [x, y, z]")) continue;
        const glm::vec3 vec(v[0], v[1], v[2]);
        if (key == "position") out.position = vec;
        else if (key == "rotation") out.rotation = Transform::fromEuler(vec);
        else out.scale = vec;
    }
}

// First pass over an object: its place, flags and component types; placed templates are copied in.
void ContentLoader::readStructure(const json& j, ObjectBlueprint& out, bool isRoot, int depth) {
    if (!j.is_object()) return error("expected an object, found " + jsonTypeName(j));
    if (depth > kMaxDepth) return error("objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    // Counts this object alone; a placement adds the rest of its template further down.
    if (!countObjects(1)) return;
    for (const auto& [key, value] : j.items())
        if (!kObjectKeys.count(key)) {
            Segment s(*this, key);
            error("unknown key \"" + key + "\" in an object");
        }
    if (j.contains("template")) {
        Segment s(*this, "template");
        std::string reason;
        // May read the whole template file before it returns, if this is the first placement of
        // that template.
        const Template* t = j["template"].is_string() ? findTemplate(j["template"].get<std::string>(), reason) : nullptr;
        if (!t) {
            error(j["template"].is_string() ? reason : "expected a template name");
            return;
        }
        // The template's root takes the level of the placement itself, hence the minus one: a
        // template of height 3 placed at depth 2 has its deepest object at depth 4.
        if (depth - 1 + t->height > kMaxDepth) {
            error("template \"" + t->name + "\" placed here nests objects deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        // The root was counted on entry, so a template of 5 objects adds 4 here. The test comes
        // before the copy, which keeps nested placements from growing the tree past the limit.
        if (!countObjects(t->objects - 1)) return;
        out = t->root;   // a copy: overrides below change this placement only
        out.templateRoot = true;
    } else if (j.contains("overrides")) {
        Segment s(*this, "overrides");
        error("overrides belong to a placed template");
    }
    // From here on the keys are applied on top of the copied template, if there is one. Single
    // values replace the template's, while components and children are added after its own.
    if (j.contains("name")) {
        Segment s(*this, "name");
        if (j["name"].is_string() && !j["name"].get<std::string>().empty()) out.name = j["name"].get<std::string>();
        else error("expected a non-empty name");
    } else if (out.name.empty()) {
        error("an object needs a \"name\"");
    }
    if (j.contains("tag")) {
        Segment s(*this, "tag");
        const std::string tag = j["tag"].is_string() ? j["tag"].get<std::string>() : "";
        const auto& tags = out_.tags_;
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            error("unknown tag \"" + tag + "\" (tags are listed in project.json)");
        else out.tag = tag;
    }
    if (j.contains("layer")) {
        Segment s(*this, "layer");
        const std::string layer = j["layer"].is_string() ? j["layer"].get<std::string>() : "";
        const auto& layers = out_.layers_;
        const auto it = std::find(layers.begin(), layers.end(), layer);
        if (it == layers.end()) error("unknown layer \"" + layer + "\" (layers are listed in project.json)");
        else out.layer = int(it - layers.begin());
    }
    for (const char* flag : {"active", "persistent"}) {
        if (!j.contains(flag)) continue;
        Segment s(*this, flag);
        if (!j[flag].is_boolean()) {
            error("expected a bool");
            continue;
        }
        if (std::string(flag) == "active") out.active = j[flag].get<bool>();
        else out.persistent = j[flag].get<bool>();
    }
    // Tests the result rather than the key, so a template with a persistent root is also refused
    // as a child, unless the placement sets persistent to false.
    if (out.persistent && !isRoot) {
        Segment s(*this, "persistent");
        error("only a root object can survive scene loads");
    }
    if (j.contains("transform")) readTransform(j["transform"], out);
    if (j.contains("components")) {
        Segment s(*this, "components");
        const json& comps = j["components"];
        if (!comps.is_array()) {
            error("expected a list of components");
        } else {
            for (std::size_t i = 0; i < comps.size(); ++i) {
                Segment e(*this, std::to_string(i));
                const json& c = comps[i];
                ComponentBlueprint cs;
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    error("expected a component {\"type\": \"Name\", \"fields\": {...}}");
                } else if (!(cs.type = TypeRegistry::get().find(c["type"].get<std::string>()))) {
                    Segment t(*this, "type");
                    error("unknown component \"" + c["type"].get<std::string>() + "\"");
                }
                if (c.is_object())
                    for (const auto& [key, value] : c.items()) {
                        Segment k(*this, key);
                        if (key == "enabled") {
                            if (value.is_boolean()) cs.enabled = value.get<bool>();
                            else error("expected a bool");
                        } else if (key != "type" && key != "fields") {
                            error("unknown key \"" + key + "\" in a component (known: type, enabled, fields)");
                        }
                    }
                // A faulty component is pushed too, with a null type. The node then has one entry
                // for each listed item, which readFields needs to match the two lists by index.
                out.components.push_back(std::move(cs));
            }
        }
    }
    if (j.contains("children")) {
        Segment s(*this, "children");
        const json& kids = j["children"];
        if (!kids.is_array()) return error("expected a list of objects");
        if (state_.objects + kids.size() > kMaxObjects) {
            countObjects(kids.size());   // reports the limit before anything is made for them
            return;
        }
        const std::size_t first = out.children.size();   // a placed template keeps its own children first
        out.children.resize(first + kids.size());
        for (std::size_t i = 0; i < kids.size(); ++i) {
            Segment e(*this, std::to_string(i));
            readStructure(kids[i], out.children[first + i], false, depth + 1);
        }
    }
}

// Adds to the file's total and returns false once it is over the limit, telling the caller to
// stop. The fault is reported once: after that tooMany makes further calls fail silently.
bool ContentLoader::countObjects(std::size_t n) {
    if (state_.tooMany) return false;
    state_.objects += n;
    if (state_.objects <= kMaxObjects) return true;
    state_.tooMany = true;
    error("more than " + std::to_string(kMaxObjects) + " objects in one file (a placed template counts with all of its objects)");
    return false;
}

// Second pass: field values and references, now that every object of the file is known.
void ContentLoader::readFields(const json& j, ObjectBlueprint& node, std::vector<const ObjectBlueprint*> scopes, int fileLevel) {
    if (!j.is_object()) return;
    const bool placed = j.contains("template");
    // This file's own values on a placed template are overrides: their paths are paths of this file.
    if (placed) {
        // Overrides are read before the copy joins the scopes, because readOverrides puts the
        // instance in front itself.
        if (j.contains("overrides")) {
            Segment s(*this, "overrides");
            readOverrides(j["overrides"], node, scopes, fileLevel);
        }
        // Scopes run from the innermost template outward, and fileLevel is the index of the one
        // that belongs to this file. A scene starts with {null}; inside its placement of Rival the
        // scopes are {Rival, null} and the level is one higher, so a path written there still
        // starts from the scene's roots.
        scopes.insert(scopes.begin(), &node);
        ++fileLevel;   // what the placement adds is written in this file: its paths climb past the copy
    } else if (node.templateRoot) {
        scopes.insert(scopes.begin(), &node);   // the root of a template file
    }
    // A placement of an unknown template has nothing read in the first pass; its fault is reported.
    if (j.contains("components") && j["components"].is_array() && node.components.size() >= j["components"].size()) {
        Segment s(*this, "components");
        const json& comps = j["components"];
        // A placed template's own components come first; those listed here follow them.
        const std::size_t first = node.components.size() - comps.size();
        // Two components from the template and three listed here make five entries, so first is 2
        // and item 0 of the list belongs to entry 2.
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Segment e(*this, std::to_string(i));
            ComponentBlueprint& cs = node.components[first + i];
            if (!cs.type || !comps[i].contains("fields")) continue;
            // resolve takes the scopes and the level from the shared state, so both are set again
            // for each component before its fields are parsed.
            state_.scopes = scopes;
            setRefLevel(fileLevel);
            Segment f(*this, "fields");
            readComponentFields(comps[i]["fields"], cs, false);
        }
    }
    if (j.contains("children") && j["children"].is_array() && node.children.size() >= j["children"].size()) {
        Segment s(*this, "children");
        const json& kids = j["children"];
        // The first pass appended this file's children behind those of the template; counting back
        // from the end finds them.
        const std::size_t first = node.children.size() - kids.size();
        for (std::size_t i = 0; i < kids.size(); ++i) {
            Segment e(*this, std::to_string(i));
            readFields(kids[i], node.children[first + i], scopes, fileLevel);
        }
    }
}

// With replace set, as for overrides, a value the component already has gives way to the new one.
// Otherwise, or when the field had no value yet, the value is appended.
void ContentLoader::readComponentFields(const json& fields, ComponentBlueprint& cs, bool replace) {
    if (!fields.is_object()) return error("expected an object of field values");
    for (const auto& [key, value] : fields.items()) {
        Segment k(*this, key);
        const FieldInfo* f = cs.type->field(key);
        if (!f) {
            std::vector<std::string> names;
            for (const auto& fi : cs.type->fields) names.push_back(fi.name);
            error(unknownKeyMessage(key, names) + " of " + cs.type->name);
            continue;
        }
        Applier a = f->parse(value, *this);
        if (!a) continue;
        // Copies of a template share the applier. An override swaps the pointer in its own
        // placement and leaves the template and its other placements as they were.
        auto apply = std::make_shared<const Applier>(std::move(a));
        auto same = std::find_if(cs.fields.begin(), cs.fields.end(), [&name = key](const FieldValue& v) { return v.name == name; });
        if (replace && same != cs.fields.end()) same->apply = std::move(apply);
        else cs.fields.push_back({key, std::move(apply)});
    }
}

void ContentLoader::readOverrides(const json& overrides, ObjectBlueprint& instance, const std::vector<const ObjectBlueprint*>& outer,
                                  int fileLevel) {
    if (!overrides.is_object()) return error("expected {\"child/path\": {\"Component\": {\"field\": value}}}");
    for (const auto& [path, comps] : overrides.items()) {
        Segment p(*this, path.empty() ? "\"\"" : path);
        ObjectBlueprint* target = instance.find(path);
        if (!target) {
            error("the template has no object \"" + path + "\"");
            continue;
        }
        // Template roots between the target and the placement: references climb past them to this file.
        std::vector<const ObjectBlueprint*> chain{&instance};
        ObjectBlueprint* walk = &instance;
        std::string rest = path;
        while (!rest.empty()) {
            const auto slash = rest.find('/');
            walk = walk->find(rest.substr(0, slash));
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
            if (walk->templateRoot) chain.insert(chain.begin(), walk);
        }
        // Puts the template roots passed on the way down in front of the scopes of the placing
        // file. If a scene overrides Seat/Driver in a placed Van, and Driver is itself a placed
        // template, chain is {Driver, Van} and scopes are {Driver, Van, null}. The level set below
        // is 2 plus fileLevel, which skips the chain and lands on the same entry as
        // outer[fileLevel].
        std::vector<const ObjectBlueprint*> scopes = chain;
        scopes.insert(scopes.end(), outer.begin(), outer.end());
        if (!comps.is_object()) {
            error("expected {\"Component\": {\"field\": value}}");
            continue;
        }
        for (const auto& [typeName, fields] : comps.items()) {
            Segment t(*this, typeName);
            // Takes the first component of that type; a second one of the same type on the object
            // cannot be reached by an override. The test of c.type is needed because unknown
            // components stay in the list with a null type.
            auto cs = std::find_if(target->components.begin(), target->components.end(),
                                   [&name = typeName](const ComponentBlueprint& c) { return c.type && c.type->name == name; });
            if (cs == target->components.end()) {
                error("\"" + (path.empty() ? instance.name : path) + "\" has no component " + typeName);
                continue;
            }
            state_.scopes = scopes;
            setRefLevel(int(chain.size()) + fileLevel);
            readComponentFields(fields, *cs, true);
        }
    }
    setRefLevel(0);
}

// Finds the object that a path names, starting from the scope that the current level selects. On
// failure it returns null and gives the reason, leaving the report to the caller.
const ObjectBlueprint* ContentLoader::resolve(const std::string& refPath, std::string& reason) {
    const auto level = std::size_t(refLevel());
    if (level >= state_.scopes.size()) {
        reason = "reference \"" + refPath + "\" reaches outside the file";
        return nullptr;
    }
    const ObjectBlueprint* scope = state_.scopes[level];
    const ObjectBlueprint* found = nullptr;
    if (scope) {
        found = scope->find(refPath);
    } else if (state_.roots) {
        const auto slash = refPath.find('/');
        const std::string first = refPath.substr(0, slash);
        // Roots may share a name, so the search goes on until one of them has the rest of the
        // path: for Van/Door, a first Van without a Door is passed over for a second that has one.
        for (const auto& r : *state_.roots)
            if (r.name == first) {
                found = slash == std::string::npos ? &r : r.find(refPath.substr(slash + 1));
                if (found) break;
            }
    }
    if (!found) reason = "dangling reference: no object \"" + refPath + "\"";
    return found;
}

// Returns a template ready to be copied, reading it first if needed. One that is still being read
// is refused, since its tree is incomplete and the copy would contain itself.
const Template* ContentLoader::findTemplate(const std::string& name, std::string& reason) {
    auto it = out_.templates_.find(name);
    if (it == out_.templates_.end()) {
        reason = "unknown template \"" + name + "\"";
        return nullptr;
    }
    if (loadingTemplates_.count(name)) {
        reason = "template \"" + name + "\" places itself, directly or through another template";
        return nullptr;
    }
    if (templateFiles_.count(name)) loadTemplate(name);
    return it->second.get();
}

// Looks a template up without reading it, so the result may still be empty or in the middle of
// loading. The pointer stays good while the rest loads, because the map holds each template
// through its own allocation.
const Template* ContentLoader::templateNamed(const std::string& name, std::string& reason) {
    auto it = out_.templates_.find(name);
    if (it != out_.templates_.end()) return it->second.get();
    reason = "unknown template \"" + name + "\"";
    return nullptr;
}

// ---------------------------------------------------------------- Content

std::shared_ptr<const Content> Content::load(const ContentStore& store) {
    auto c = std::make_shared<Content>();
    ContentLoader(store, *c).loadAll();
    return c;
}

namespace {
class MapStore : public ContentStore {
public:
    explicit MapStore(const std::map<std::string, std::string>& files) : files_(files) {}
    std::optional<std::string> read(const std::string& name) const override {
        auto it = files_.find(name);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> list(const std::string& folder) const override {
        std::vector<std::string> out;
        // The test is for a prefix with the slash included: for "templates", templates/Van.json
        // matches and templates2/Van.json does not. Files come out in the order of their names.
        for (const auto& [n, t] : files_)
            if (n.rfind(folder + "/", 0) == 0) out.push_back(n);
        return out;
    }

private:
    // Only a reference, so the map must outlive the store; in fromFiles the local copy lives until
    // load has returned.
    const std::map<std::string, std::string>& files_;
};
} // namespace

std::shared_ptr<const Content> Content::fromFiles(const std::map<std::string, std::string>& files) {
    std::map<std::string, std::string> all = files;
    // An empty project stands in when none is given, which leaves the built-in layer and tag and
    // no first scene.
    if (!all.count("project.json")) all["project.json"] = "{}";
    return load(MapStore(all));
}

// Null for an unknown name. The pointer leads into this Content and is good only as long as the
// Content lives.
const SceneBlueprint* Content::scene(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second;
}

const Template* Content::findTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Content::sceneNames() const {
    std::vector<std::string> out;
    for (const auto& [n, s] : scenes_) out.push_back(n);
    return out;
}

} // namespace eng
