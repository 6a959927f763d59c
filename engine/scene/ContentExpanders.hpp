#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentError.hpp"

namespace eng {

// Level data written in a form of its own (a town drawn as a map of cells, say), turned into a
// template object while the content loads. Each expander owns one folder of content/: every .json
// file there becomes the template named as the file, checked afterwards like any other template.
// An expander reports what is wrong with its file as problems (file, line, column, reason) and
// returns nothing then; the loader goes on with the other files, so that every fault is listed.
class ContentExpanders {
public:
    // fileLabel names the file in messages; text is its content.
    using Expand = std::function<std::optional<nlohmann::json>(const std::string& fileLabel, const std::string& text,
                                                               std::vector<ContentProblem>& problems)>;

    static ContentExpanders& get();
    void add(std::string folder, Expand expand);
    const std::vector<std::pair<std::string, Expand>>& all() const { return expanders_; }

private:
    std::vector<std::pair<std::string, Expand>> expanders_;
};

} // namespace eng
