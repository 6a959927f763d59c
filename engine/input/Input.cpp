/*
 * Queues raw finger and key events and applies them in order in beginFrame, which turns them into
 * finger phases and the held, down and up key sets. Published control values bypass the queue and
 * carry a rising serial number, by which readAction picks among the paths bound to an action. The
 * arrow keys join the two: once the queue is applied, their held state is published as a control.
 */
#include "engine/input/Input.hpp"

#include <algorithm>

namespace eng {

void Input::fingerDown(int id, glm::vec2 p) { queue_.push_back({Event::Down, id, p, {}}); }
void Input::fingerMove(int id, glm::vec2 p) { queue_.push_back({Event::Move, id, p, {}}); }
void Input::fingerUp(int id, glm::vec2 p) { queue_.push_back({Event::Up, id, p, {}}); }
void Input::keyDown(const std::string& key) { queue_.push_back({Event::KeyDown, 0, {}, key}); }
void Input::keyUp(const std::string& key) { queue_.push_back({Event::KeyUp, 0, {}, key}); }

void Input::publish(const std::string& path, glm::vec2 value) { controls_[path] = {value, ++serial_}; }

glm::vec2 Input::control(const std::string& path) const {
    auto it = controls_.find(path);
    return it == controls_.end() ? glm::vec2(0) : it->second.value;
}

void Input::bindAction(const std::string& action, const std::string& path) {
    auto& paths = actions_[action];
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

// The highest serial wins, whatever its value: a stick at (1, 0) with serial 5 loses to arrows
// released to (0, 0) with serial 6.
glm::vec2 Input::readAction(const std::string& action) const {
    auto a = actions_.find(action);
    if (a == actions_.end()) return glm::vec2(0);
    const ControlValue* latest = nullptr;
    for (const auto& path : a->second) {
        auto c = controls_.find(path);
        if (c != controls_.end() && (!latest || c->second.serial > latest->serial)) latest = &c->second;
    }
    return latest ? latest->value : glm::vec2(0);
}

const Finger* Input::finger(int id) const {
    for (const auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void Input::beginFrame() {
    // Fingers that ended last frame are gone; the rest stand still unless an event moves them.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) { return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled; }),
                   fingers_.end());
    for (auto& f : fingers_) f.phase = TouchPhase::Stationary;
    down_.clear();
    up_.clear();
    mouse_ = pendingMouse_;
    // A touch put down under the id of a finger lifted this frame (screens reuse ids) waits, with the
    // events after it for that id, for the next frame: the lifted finger must be seen to end first.
    std::vector<Event> later;
    std::set<int> waiting;
    for (const auto& e : queue_) {
        const bool fingerEvent = e.kind == Event::Down || e.kind == Event::Move || e.kind == Event::Up;
        if (fingerEvent && waiting.count(e.id)) {
            later.push_back(e);
            continue;
        }
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.id; });
        switch (e.kind) {
        case Event::Down:
            // A second Down for a finger still on the screen is ignored, so its start position
            // stays.
            if (it == fingers_.end()) {
                fingers_.push_back({e.id, TouchPhase::Began, e.pos, e.pos});
            } else if (it->phase == TouchPhase::Ended) {
                waiting.insert(e.id);
                later.push_back(e);
            }
            break;
        case Event::Move:
            if (it != fingers_.end() && it->phase != TouchPhase::Ended) {
                it->position = e.pos;
                // A finger that began this frame reports Began until the next frame.
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            }
            break;
        case Event::Up:
            // A touch put down and lifted within one frame shows up once, as Ended, without having
            // been seen as Began.
            if (it != fingers_.end()) {
                it->position = e.pos;
                it->phase = TouchPhase::Ended;
            }
            break;
        case Event::KeyDown:
            // Repeated KeyDown events for a held key do not count as new presses. A key pressed
            // and released within one frame lands in both down_ and up_ but is no longer held.
            if (!held_.count(e.key)) down_.insert(e.key);
            held_.insert(e.key);
            break;
        case Event::KeyUp:
            if (held_.erase(e.key)) up_.insert(e.key);
            break;
        }
    }
    queue_ = std::move(later);
    const glm::vec2 arrows(float(getKey("Right")) - float(getKey("Left")), float(getKey("Up")) - float(getKey("Down")));
    // Publishing only on a change keeps idle arrow keys from taking a new serial each frame and
    // overriding a stick bound to the same action. Opposite keys held together cancel to 0.
    if (arrows != arrows_) {
        arrows_ = arrows;
        publish(kArrowsPath, arrows);
    }
}

} // namespace eng
