#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng { class World; }

// A player made of code. Before every frame it looks at what a player sees on the screen (where the
// boss and the van are and which way the van faces, the guidance arrow's target, the route line),
// plans a way on the navigation mesh and moves one virtual finger on the floating stick, through
// the same raw touch events a real finger makes. The game does not know it is there.
//
// What it does: walks the boss to where the guidance arrow points (out of the mansion to the van);
// once the boss rides, drives the van along the route line and stops it at the line's end. At the
// site, with everyone out, it stands while the boss and the crew fight; when the shop's green spot
// shows it walks the boss onto it and stands until the spot is gone (the robbery done), then walks
// back to the van until the boss is aboard. It drives home along the route line into the mansion's
// parking spot; once out of the van it follows the arrow in through the door. When the arrow points
// at the upgrade stations it steps onto them one by one, reads each station's card and taps its BUY
// button when the card is what the objective on the screen asks for and the button is lit; then it
// follows the arrow out to the van until the boss is aboard for the next site.
class Autopilot {
public:
    enum class Phase { OnFoot, Riding, Driving, Arrived, Fighting, Robbing, Returning, Home, Shopping, Leaving, Done };

    struct Config {
        int finger = 9;                  // a finger number the window's own touches leave alone
        int tapFinger = 8;               // the finger that taps buttons
        float lookAhead = 7;             // how far along the route line the van aims
        float arriveDistance = 3;        // the van counts as parked this near the line's end
    };

    Autopilot() = default;
    explicit Autopilot(Config config) : config_(config) {}

    // Looks and moves the finger for the frame about to run.
    void beforeFrame(eng::World& world, float dt);

    Phase phase() const { return phase_; }
    // The van has reached the end of its route line (and stays so through what follows).
    bool arrived() const { return homeward_ || phase_ >= Phase::Arrived; }
    // The shop robbed and the boss back in the van, on the way home (and so through what follows).
    bool homeward() const { return homeward_; }
    // Everything it knows is done: robbed, home, shopped and the boss in the van for the next site.
    bool finished() const { return phase_ == Phase::Done; }
    static const char* phaseName(Phase p);

    // The stick value (x, y in -1..1) that steers a van at `position` facing `forward` toward
    // `aim`, with `remaining` units of route ahead. Exposed for tests of the driving rule.
    static glm::vec2 driveStick(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& aim,
                                float remaining, float speed);
    // The point `ahead` units further along `line` than its point nearest to `from`, and the length
    // of the line left after that nearest point.
    static glm::vec3 pointAhead(const std::vector<glm::vec3>& line, const glm::vec3& from, float ahead, float& remaining);

private:
    void walk(eng::World& world);
    void walkTo(eng::World& world, const glm::vec3& goal);
    void atSite(eng::World& world, float dt);
    void returnToVan(eng::World& world, float dt);
    void atHome(eng::World& world, float dt);
    void shop(eng::World& world, float dt);
    void tap(eng::World& world, const glm::vec2& uiPoint);

    static constexpr float kWatchCash = 1.5f;   // seconds standing after the robbery
    void drive(eng::World& world, float dt);
    void press(eng::World& world, glm::vec2 stick);
    void release(eng::World& world);

    Config config_;
    Phase phase_ = Phase::OnFoot;
    bool down_ = false;
    glm::vec2 anchor_{0};            // where the finger first touched
    std::optional<glm::vec3> lastVanPos_;
    float speed_ = 0;                // of the van, seen from frame to frame
    float stuckFor_ = 0;             // seconds pushing without moving
    float reverseFor_ = 0;           // seconds left of backing out
    float stillFor_ = 0;             // seconds parked at the end
    float returningFor_ = 0;         // seconds since the shop's spot went
    float byVanFor_ = 0;             // seconds standing by the van without boarding
    float stepBackFor_ = 0;          // seconds left of stepping away from it
    std::optional<glm::vec3> shopSpot_;   // the shop's spot while the boss walks to it and stands in it
    bool homeward_ = false;          // robbed and aboard again: the drive that follows goes home
    std::vector<glm::vec3> stations_;   // the upgrade stations, nearest first, while shopping
    std::size_t visit_ = 0;          // the station stood on now
    float onStationFor_ = 0;         // seconds its card has been on the screen
    int tapState_ = 0;               // 0 none, 1 finger down on the button, 2 lifted
    glm::vec2 tapAt_{0};             // where the tapping finger went down (screen pixels)
};
