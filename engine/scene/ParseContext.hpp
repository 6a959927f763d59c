#pragma once
#include <string>
#include <vector>

#include "engine/scene/ContentError.hpp"

namespace eng {

class Template;
struct ObjectBlueprint;

// What a field reader sees while level data is checked: where it is (for messages), what a reference
// path names, and the templates by name.
class ParseContext {
public:
    virtual ~ParseContext() = default;

    void error(const std::string& reason);
    bool failed() const { return !problems_.empty(); }
    std::vector<ContentProblem>& problems() { return problems_; }

    // The JSON path of what is being read; Segment pushes one key or index for its lifetime.
    class Segment {
    public:
        Segment(ParseContext& c, const std::string& key) : c_(c) { c_.path_.push_back(key); }
        ~Segment() { c_.path_.pop_back(); }
        Segment(const Segment&) = delete;
        Segment& operator=(const Segment&) = delete;

    private:
        ParseContext& c_;
    };
    std::string path() const;
    void setFile(std::string f) { file_ = std::move(f); }
    const std::string& file() const { return file_; }

    // The scope level of references being read (0: the template they are written in).
    int refLevel() const { return refLevel_; }
    void setRefLevel(int l) { refLevel_ = l; }

    // The layer names of the project ("Default" is layer 0).
    virtual const std::vector<std::string>& layerNames() const = 0;
    // The object a reference path names, or null with the reason.
    virtual const ObjectBlueprint* resolve(const std::string& refPath, std::string& reason) = 0;
    // A template to place here: read first if need be, so that its objects are known.
    virtual const Template* findTemplate(const std::string& name, std::string& reason) = 0;
    // A template only named (a template field): it must exist, but may still be being read.
    virtual const Template* templateNamed(const std::string& name, std::string& reason) = 0;

protected:
    // A nested file (a template placed by the one being read) is read with a path of its own.
    void swapPath(std::vector<std::string>& other) { path_.swap(other); }

private:
    std::vector<ContentProblem> problems_;
    std::vector<std::string> path_;
    std::string file_;
    int refLevel_ = 0;
};

} // namespace eng
