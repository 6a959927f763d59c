/*
 * The logical size and the resolution are stored apart, so resizing the window leaves a chosen
 * resolution alone.
 */
#include "engine/services/Screen.hpp"

namespace eng {

void Screen::setSize(int width, int height) { size_ = {width, height}; }

void Screen::setResolution(int width, int height, bool fullScreen) {
    resolution_ = {width, height};
    resolutionSet_ = true;
    fullScreen_ = fullScreen;
}

} // namespace eng
