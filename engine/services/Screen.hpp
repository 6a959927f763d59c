#pragma once
#include <glm/glm.hpp>

#include "engine/scene/World.hpp"

namespace eng {

// The screen and frame pacing. The size is the logical screen in pixels (the window, or --screen
// headless; GUI labels use these pixels). The resolution is what the renderer draws at before it
// scales the picture to the window; until the game sets one it is the screen size.
class Screen : public WorldService {
public:
    explicit Screen(World&) {}

    int width() const { return size_.x; }
    int height() const { return size_.y; }
    void setSize(int width, int height);   // the program, when the window opens or changes size

    void setResolution(int width, int height, bool fullScreen);
    glm::ivec2 resolution() const { return resolutionSet_ ? resolution_ : size_; }
    bool fullScreen() const { return fullScreen_; }

    // Frames per second the program aims for; 0 or less: none set, and the window paces at 60.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    glm::ivec2 size_{720, 1280};
    glm::ivec2 resolution_{720, 1280};
    bool resolutionSet_ = false;
    bool fullScreen_ = false;
    int targetFrameRate_ = 0;
};

} // namespace eng
