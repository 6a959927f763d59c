/*
 * Reads input events from JSON text and puts them into the input service. A recorded script goes
 * through load and parse, a live line through parseLive, and both end in parseLine, so both
 * formats accept the same keys and ranges. feed then walks the events, sorted by time, with an
 * index that only moves forward. A key press spans two calls: apply sends the key down and returns
 * true, and whoever called it owes the key's release later.
 */
#include "app/InputScript.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/RegularFile.hpp"
#include "engine/input/Input.hpp"

namespace {

using json = nlohmann::json;

// Far past any screen's edge, still exact as a float.
constexpr double kMaxCoordinate = 100000;
// A script of a long session is a few megabytes.
constexpr std::size_t kMaxScriptBytes = 64 << 20;

// An event is a flat object; deeper nesting is refused while it is read, before a line of brackets
// can build a tree of millions of values.
constexpr int kMaxDepth = 8;

// The callback runs while the text is still being read, so its throw stops the parse midway.
// Returning true keeps the value.
json parseFlat(const std::string& line) {
    return json::parse(line, [](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth) throw std::runtime_error("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return true;
    });
}

// "x" and "y", in range: a position beyond a float's range would reach the stick, the boss and the
// camera as infinities and NaN for good.
glm::vec2 readPosition(const json& j, const char* event) {
    // operator[] on a const json needs the key to be there, so each contains comes before the
    // lookup.
    if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number())
        throw std::runtime_error(std::string("a ") + event + " event needs numbers \"x\" and \"y\"");
    const double x = j["x"].get<double>(), y = j["y"].get<double>();
    // Tested as doubles, before the narrowing to float below. The negated `<=` would refuse a NaN
    // as well.
    if (!(std::fabs(x) <= kMaxCoordinate && std::fabs(y) <= kMaxCoordinate))
        throw std::runtime_error("\"x\" and \"y\" are pixels from -100000 to 100000");
    return {float(x), float(y)};
}

// {"t":1.0,"mouse":"move","x":120,"y":300}: the mouse pointer moves, no button involved.
InputScript::Event parseMouse(const json& j, InputScript::Event e) {
    if (!j["mouse"].is_string() || j["mouse"].get<std::string>() != "move")
        throw std::runtime_error("\"mouse\" is \"move\"");
    e.position = readPosition(j, "mouse");
    // A mistyped or misplaced key is an error rather than silently ignored: a "phase" in a mouse
    // event ends here.
    for (const auto& [k, v] : j.items())
        if (k != "t" && k != "mouse" && k != "x" && k != "y") throw std::runtime_error("unknown key \"" + k + "\" in a mouse event");
    e.kind = InputScript::Event::Mouse;
    e.phase = InputScript::Event::Move;
    return e;
}

// Checks one event and fills it in. Fields that the event's kind does not use keep their defaults,
// so a key event's position stays 0.
InputScript::Event parseLine(const json& j) {
    if (!j.is_object()) throw std::runtime_error("expected an object");
    InputScript::Event e;
    if (!j.contains("t") || !j["t"].is_number() || !(j["t"].get<double>() >= 0 && j["t"].get<double>() <= 1e9))
        throw std::runtime_error("\"t\" must be a number of seconds from 0 to 1000000000");
    e.t = j["t"].get<double>();
    const bool isFinger = j.contains("finger");
    const bool isKey = j.contains("key");
    const bool isMouse = j.contains("mouse");
    // Exactly one of the three: a line with both "finger" and "key" adds up to 2, a line with none
    // to 0, and both are refused.
    if (int(isFinger) + int(isKey) + int(isMouse) != 1)
        throw std::runtime_error("an event has either \"finger\", \"key\" or \"mouse\"");
    if (isMouse) return parseMouse(j, e);
    // Empty when "phase" is left out and also when it is not a text; the next check refuses the
    // second case.
    const std::string phase = j.contains("phase") && j["phase"].is_string() ? j["phase"].get<std::string>() : "";
    if (j.contains("phase") && !j["phase"].is_string()) throw std::runtime_error("\"phase\" must be a text");
    if (isFinger) {
        // is_number_integer refuses 1.0 as well as 1.5. The range is checked as a long long, so
        // the get<int> below cannot cut a large number down to a valid finger.
        if (!j["finger"].is_number_integer() || j["finger"].get<long long>() < 0 || j["finger"].get<long long>() > 1000)
            throw std::runtime_error("\"finger\" must be a whole number from 0 to 1000");
        e.kind = InputScript::Event::Finger;
        e.finger = j["finger"].get<int>();
        if (phase == "down") e.phase = InputScript::Event::Down;
        else if (phase == "move") e.phase = InputScript::Event::Move;
        else if (phase == "up") e.phase = InputScript::Event::Up;
        else throw std::runtime_error("a finger's \"phase\" is down, move or up");
        e.position = readPosition(j, "finger");
        for (const auto& [k, v] : j.items())
            if (k != "t" && k != "finger" && k != "phase" && k != "x" && k != "y")
                throw std::runtime_error("unknown key \"" + k + "\" in a finger event");
    } else {
        if (!j["key"].is_string() || j["key"].get<std::string>().empty())
            throw std::runtime_error("\"key\" must be a key name such as \"M\"");
        e.kind = InputScript::Event::Key;
        e.key = j["key"].get<std::string>();
        // Only a missing "phase" means a press; an explicit "phase":"" falls through to the error.
        if (phase.empty() && !j.contains("phase")) e.phase = InputScript::Event::Press;
        else if (phase == "down") e.phase = InputScript::Event::Down;
        else if (phase == "up") e.phase = InputScript::Event::Up;
        else throw std::runtime_error("a key's \"phase\" is down or up (or left out for a press)");
        for (const auto& [k, v] : j.items())
            if (k != "t" && k != "key" && k != "phase") throw std::runtime_error("unknown key \"" + k + "\" in a key event");
    }
    return e;
}

} // namespace

// One bad line rejects the whole script. Blank lines are counted too, so the number in the message
// is the line's number in the source.
InputScript InputScript::parse(const std::string& text, const std::string& sourceName) {
    InputScript s;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The "\r" lets the empty lines of a file with CRLF endings count as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            s.events_.push_back(parseLine(parseFlat(line)));
        } catch (const std::exception& e) {
            throw std::runtime_error(sourceName + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
    // Events keep their file order among equal times.
    std::stable_sort(s.events_.begin(), s.events_.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    return s;
}

InputScript::Event InputScript::parseLive(const std::string& line) {
    json j;
    // Only syntax errors get the prefix; the nesting error from parseFlat is a plain runtime_error
    // and passes through with its own text.
    try {
        j = parseFlat(line);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(std::string("malformed JSON: ") + e.what());
    }
    // Checked here as well as in parseLine, because the assignment to j["t"] below would turn a
    // bare null into an object.
    if (!j.is_object()) throw std::runtime_error("expected an object");
    if (j.contains("t")) throw std::runtime_error("a live event has no \"t\": it takes effect at the next frame");
    // Satisfies parseLine's check on "t"; apply does not look at the time.
    j["t"] = 0;
    return parseLine(j);
}

bool InputScript::apply(eng::Input& input, const Event& e) {
    if (e.kind == Event::Mouse) {
        input.mouseMove(e.position);
    } else if (e.kind == Event::Finger) {
        if (e.phase == Event::Down) input.fingerDown(e.finger, e.position);
        else if (e.phase == Event::Move) input.fingerMove(e.finger, e.position);
        else input.fingerUp(e.finger, e.position);
    } else if (e.phase == Event::Press) {
        input.keyDown(e.key);
        return true;
    } else if (e.phase == Event::Down) {
        input.keyDown(e.key);
    } else {
        input.keyUp(e.key);
    }
    return false;
}

// The path doubles as the source name, so a bad third line is reported as "path:3: ...".
InputScript InputScript::load(const std::string& path) {
    std::string error;
    const auto text = eng::RegularFile::read(path, kMaxScriptBytes, error);
    if (!text) throw std::runtime_error(error + " (an input script is a regular file)");
    return parse(*text, path);
}

void InputScript::feed(eng::Input& input, double now) {
    // Releases come first, so a key pressed in the last call goes up even when no event is due
    // now, and a new press of the same key follows its release.
    for (const auto& k : pendingKeyUps_) input.keyUp(k);
    pendingKeyUps_.clear();
    // The small slack absorbs rounding in the summed frame times: an event at 0.5 is still due
    // when `now` is 0.4999999999. Several due events go in together, in order.
    while (next_ < events_.size() && events_[next_].t <= now + 1e-9) {
        const Event& e = events_[next_++];
        if (apply(input, e)) pendingKeyUps_.push_back(e.key);
    }
}
