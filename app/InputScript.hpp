#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng { class Input; }

// Recorded input: one JSON object per line, at t seconds of unscaled time since the start.
//   {"t":0.5,"finger":0,"phase":"down","x":360,"y":900}     phases: down, move, up
//   {"t":1.0,"key":"M"}                                     a press: down this frame, up the next
//   {"t":1.0,"key":"Z","phase":"down"}                      or "up"
//   {"t":1.5,"mouse":"move","x":120,"y":300}                the mouse pointer, no button
// x and y are pixels of the logical screen, origin top-left, y downward. Blank lines are skipped.
class InputScript {
public:
    struct Event {
        double t = 0;
        enum Kind { Finger, Key, Mouse } kind = Finger;
        int finger = 0;
        enum Phase { Down, Move, Up, Press } phase = Down;
        glm::vec2 position{0};
        std::string key;
    };

    // Throws std::runtime_error naming the source and the line of the first bad line.
    static InputScript parse(const std::string& text, const std::string& sourceName);
    static InputScript load(const std::string& path);
    // One live event (--remote): a line of the same format without "t". Throws std::runtime_error.
    static Event parseLive(const std::string& line);
    // Puts one event into the input service; true for a key press, whose key goes up next frame.
    static bool apply(eng::Input& input, const Event& e);

    // Pushes every event due by unscaled time `now` into the input service.
    void feed(eng::Input& input, double now);
    bool finished() const { return next_ >= events_.size() && pendingKeyUps_.empty(); }
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::vector<std::string> pendingKeyUps_;
};
