/*
 * Appends labels in call order to the list that beginFrame empties.
 */
#include "engine/core/Gui.hpp"

namespace eng {

void Gui::label(glm::vec2 position, glm::vec2 size, std::string text, int fontSize, Color color) {
    labels_.push_back({position, size, std::move(text), fontSize, color});
}

} // namespace eng
