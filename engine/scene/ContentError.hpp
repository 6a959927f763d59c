#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

// One fault in the level data: the file, the place in it and what is wrong.
struct ContentProblem {
    std::string file;
    std::string path;     // JSON pointer, e.g. /objects/2/components/0/fields/health
    int line = 0;         // 0 when unknown
    std::string reason;
    int column = 0;       // 0 when unknown; counted from 1, like the line
    std::string text() const;
};

// Thrown when level data cannot be loaded; carries every problem found in the file.
class ContentError : public std::runtime_error {
public:
    explicit ContentError(std::vector<ContentProblem> problems);
    const std::vector<ContentProblem>& problems() const { return problems_; }

private:
    std::vector<ContentProblem> problems_;
};

} // namespace eng
