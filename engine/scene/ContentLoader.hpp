#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Content.hpp"
#include "engine/scene/ParseContext.hpp"

namespace eng {

class ContentStore;

// Reads and checks level data into a Content. One loader reads one store once.
class ContentLoader : public ParseContext {
public:
    ContentLoader(const ContentStore& store, Content& out) : store_(store), out_(out) {}
    void loadAll();   // throws ContentError

    const ObjectBlueprint* resolve(const std::string& refPath, std::string& reason) override;
    const Template* findTemplate(const std::string& name, std::string& reason) override;
    const Template* templateNamed(const std::string& name, std::string& reason) override;
    const std::vector<std::string>& layerNames() const override { return out_.layers(); }

private:
    using json = nlohmann::json;
    // Limits that keep hostile level data from exhausting the stack or the memory.
    static constexpr int kMaxDepth = 256;               // levels of nested objects, placed templates included
    static constexpr std::size_t kMaxObjects = 100000;  // objects in one file, placed templates included

    struct FileState {
        std::string file;
        std::size_t objects = 0;   // read so far in this file
        bool tooMany = false;      // the limit has been reported
        std::vector<const ObjectBlueprint*> scopes;   // nearest template root first; null: the file's roots
        const std::vector<ObjectBlueprint>* roots = nullptr;
    };

    bool parseFile(const std::string& name, json& out);
    void loadProject();
    void loadCollisionMatrix(const nlohmann::json& matrix);
    void loadTemplate(const std::string& name);
    void expandFolders();
    void loadScene(const std::string& name);
    void readStructure(const json& j, ObjectBlueprint& out, bool isRoot, int depth = 1);
    bool countObjects(std::size_t n);   // false once the file holds too many objects (reported once)
    // fileLevel: the index in `scopes` of the file being read (its references are paths of that file).
    void readFields(const json& j, ObjectBlueprint& node, std::vector<const ObjectBlueprint*> scopes, int fileLevel = 0);
    void readComponentFields(const json& fields, ComponentBlueprint& cs, bool replace);
    void readOverrides(const json& overrides, ObjectBlueprint& instance, const std::vector<const ObjectBlueprint*>& outer, int fileLevel);
    void readTransform(const json& j, ObjectBlueprint& out);
    void check(bool ok, const std::string& reason);
    void throwIfFailed();

    const ContentStore& store_;
    Content& out_;
    FileState state_;
    std::map<std::string, std::string> templateFiles_;   // template name -> file
    std::set<std::string> loadingTemplates_;              // to catch a template that places itself
    std::set<std::string> loadedTemplates_;
    std::map<std::string, json> expanded_;                // template name -> the object an expander made
    std::vector<ContentProblem> all_;
};

} // namespace eng
