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

    const ObjectSpec* resolve(const std::string& refPath, std::string& reason) override;
    const Template* findTemplate(const std::string& name, std::string& reason) override;
    const Template* templateNamed(const std::string& name, std::string& reason) override;
    const std::vector<std::string>& layerNames() const override { return out_.layers(); }

private:
    using json = nlohmann::json;
    struct FileState {
        std::string file;
        std::vector<const ObjectSpec*> scopes;   // nearest template root first; null: the file's roots
        const std::vector<ObjectSpec>* roots = nullptr;
    };

    bool parseFile(const std::string& name, json& out);
    void loadProject();
    void loadCollisionMatrix(const nlohmann::json& matrix);
    void loadTemplate(const std::string& name);
    void loadScene(const std::string& name);
    void readStructure(const json& j, ObjectSpec& out, bool isRoot);
    // fileLevel: the index in `scopes` of the file being read (its references are paths of that file).
    void readFields(const json& j, ObjectSpec& node, std::vector<const ObjectSpec*> scopes, int fileLevel = 0);
    void readComponentFields(const json& fields, ComponentSpec& cs, bool replace);
    void readOverrides(const json& overrides, ObjectSpec& instance, const std::vector<const ObjectSpec*>& outer, int fileLevel);
    void readTransform(const json& j, ObjectSpec& out);
    void check(bool ok, const std::string& reason);
    void throwIfFailed();

    const ContentStore& store_;
    Content& out_;
    FileState state_;
    std::map<std::string, std::string> templateFiles_;   // template name -> file
    std::set<std::string> loadingTemplates_;              // to catch a template that places itself
    std::set<std::string> loadedTemplates_;
    std::vector<ContentProblem> all_;
};

} // namespace eng
