#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/World.hpp"

namespace eng {

// Touch phases, numbered as the game's code expects them.
enum class TouchPhase { None = 0, Began = 1, Moved = 2, Ended = 3, Canceled = 4, Stationary = 5 };

struct Finger {
    int id = 0;
    TouchPhase phase = TouchPhase::None;
    glm::vec2 position{0};        // pixels of the logical screen, origin top-left, y down
    glm::vec2 startPosition{0};
};

// The input of one world: fingers, keys and the mouse. Window events and input scripts push raw
// events at any time; they take effect at the start of the next frame, so every hook of a frame sees
// the same input. A touch that reuses the id of a finger lifted in the same frame begins a frame
// later, once that finger has been seen to end.
//
// Controls and actions: a control is a 2-vector named by a control path ("<Gamepad>/leftStick").
// Devices and on-screen controls publish values to controls; an action ("Move") is bound to one or
// more control paths and reads the value published last to any of them, (0, 0) before the first.
// The arrow keys ("Left", "Right", "Up", "Down") publish to kArrowsPath whenever they change; the
// window publishes a game controller's left stick to kLeftStickPath.
class Input : public WorldService {
public:
    static constexpr const char* kArrowsPath = "<Keyboard>/arrows";
    static constexpr const char* kLeftStickPath = "<Gamepad>/leftStick";

    explicit Input(World&) {}

    // Raw events (from the window or an input script).
    void fingerDown(int id, glm::vec2 screen);
    void fingerMove(int id, glm::vec2 screen);
    void fingerUp(int id, glm::vec2 screen);
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void mouseMove(glm::vec2 screen) { pendingMouse_ = screen; }
    // Raw events not yet taken by a frame (some wait a frame or more: see above).
    std::size_t queuedEvents() const { return queue_.size(); }

    // What the game reads during a frame.
    const std::vector<Finger>& fingers() const { return fingers_; }   // active fingers (incl. just ended)
    const Finger* finger(int id) const;
    // Finger tracking: the game's view of the fingers (the UI event system always sees them all).
    // Off, trackedFingers() is empty.
    void setFingerTracking(bool on) { tracking_ = on; }
    bool fingerTracking() const { return tracking_; }
    const std::vector<Finger>& trackedFingers() const { return tracking_ ? fingers_ : noFingers_; }

    // Controls and actions; a value published during a frame is read at once.
    void publish(const std::string& controlPath, glm::vec2 value);
    glm::vec2 control(const std::string& controlPath) const;
    void bindAction(const std::string& action, const std::string& controlPath);   // once per pair
    glm::vec2 readAction(const std::string& action) const;
    const std::map<std::string, std::vector<std::string>>& actions() const { return actions_; }
    bool getKeyDown(const std::string& key) const { return down_.count(key) > 0; }
    bool getKey(const std::string& key) const { return held_.count(key) > 0; }
    bool getKeyUp(const std::string& key) const { return up_.count(key) > 0; }
    glm::vec2 mousePosition() const { return mouse_; }

    void beginFrame() override;

private:
    struct Event {
        enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
        int id = 0;
        glm::vec2 pos{0};
        std::string key;
    };
    std::vector<Event> queue_;
    std::vector<Finger> fingers_;
    std::set<std::string> held_, down_, up_;
    glm::vec2 mouse_{0}, pendingMouse_{0};
    bool tracking_ = false;
    std::vector<Finger> noFingers_;

    struct ControlValue {
        glm::vec2 value{0};
        std::uint64_t serial = 0;   // order of publishing; 0: never
    };
    std::map<std::string, ControlValue> controls_;
    std::map<std::string, std::vector<std::string>> actions_;
    std::uint64_t serial_ = 0;
    glm::vec2 arrows_{0};
};

} // namespace eng
