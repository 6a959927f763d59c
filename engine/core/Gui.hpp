#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Color.hpp"
#include "engine/scene/World.hpp"

namespace eng {

// The immediate-mode overlay: components add labels in their GUI hook every frame; the window draws
// them over everything, and headless runs and tests read them.
class Gui : public WorldService {
public:
    struct Label {
        glm::vec2 position{0};   // top-left, pixels of the logical screen
        glm::vec2 size{0};
        std::string text;
        int fontSize = 24;
        Color color;
    };

    explicit Gui(World&) {}
    void label(glm::vec2 position, glm::vec2 size, std::string text, int fontSize = 24, Color color = {});
    const std::vector<Label>& labels() const { return labels_; }
    void beginFrame() override { labels_.clear(); }

private:
    std::vector<Label> labels_;
};

} // namespace eng
