#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/autopilot/StuckWatch.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class Component;
class World;
}

// A player made of code. Before every frame it looks at what a player sees on the screen (where the
// boss and the van are and which way the van faces, the guidance arrow's target, the route line, the
// rivals, the cards and panels), plans a way on the navigation mesh and moves one virtual finger on
// the floating stick, or taps with another, through the same raw touch events a real finger makes.
// The game does not know it is there.
//
// What it does, round and round: walks the boss to where the guidance arrow points (out of the
// mansion to the van); once the boss rides, drives the van along the route line and stops it at the
// line's end. At the site, with everyone out, it stands while the boss and the crew fight (stepping
// toward the nearest rival when none comes); when the shop's green spot shows it walks the boss onto
// it and stands until the spot is gone (the robbery done), then walks back to the van until the boss
// is aboard. It drives home along the route line into the mansion's parking spot; once out of the van
// it follows the arrow in through the door. When the arrow points at the upgrade stations it steps
// onto them one by one, reads each station's card and taps its BUY button when the card is what the
// objective on the screen asks for and the button is lit; then it walks out to the van and drives to
// the next site. When the winning or the losing panel shows it taps the panel's button, and plays the
// level that follows.
//
// Where it gets no nearer its goal for a while it says so in the log, records the episode and tries
// to get free (backing out, stepping aside); when nothing helps it gives up and lets go of the stick.
class Autopilot {
public:
    enum class Phase { OnFoot, Riding, Driving, Arrived, Fighting, Robbing, Returning, Home, Shopping, Leaving, Won, Lost, GaveUp };

    struct Config {
        int finger = 9;                  // a finger number the window's own touches leave alone
        int tapFinger = 8;               // the finger that taps buttons
        float lookAhead = 7;             // how far along the route line the van aims
        float arriveDistance = 3;        // the van counts as parked this near the line's end
        int recoveries = 3;              // tries to get free of one stuck place before giving up
    };

    Autopilot() = default;
    explicit Autopilot(Config config) : config_(config) {}

    // Looks and moves the finger for the frame about to run.
    void beforeFrame(eng::World& world, float dt);

    Phase phase() const { return phase_; }
    static const char* phaseName(Phase p);
    // The van has reached the end of its route line on the way out (and stays so through what follows
    // in this round).
    bool arrived() const { return homeward_ || (phase_ >= Phase::Arrived && phase_ <= Phase::Returning); }
    // The shop robbed and the boss back in the van, on the way home (and so through what follows).
    bool homeward() const { return homeward_; }
    // Rounds done: home, shopped and the boss aboard again for the next site.
    int rounds() const { return rounds_; }
    // The winning panels' and losing panels' buttons tapped.
    int levelsWon() const { return levelsWon_; }
    int levelsLost() const { return levelsLost_; }
    // Stuck for good: it has let go of the stick and does nothing more.
    bool gaveUp() const { return phase_ == Phase::GaveUp; }
    // What it is making for now ("walk to Van", "drive to the route line's end", ...), and how it goes.
    const std::string& goal() const { return stuck_.goal(); }
    const StuckWatch& stuckWatch() const { return stuck_; }

    // The stick value (x, y in -1..1) that steers a van at `position` facing `forward` toward
    // `aim`, with `remaining` units of route ahead. Exposed for tests of the driving rule.
    static glm::vec2 driveStick(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& aim,
                                float remaining, float speed);
    // The point `ahead` units further along `line` than its point nearest to `from`, and the length
    // of the line left after that nearest point.
    static glm::vec3 pointAhead(const std::vector<glm::vec3>& line, const glm::vec3& from, float ahead, float& remaining);

private:
    // What a round keeps: forgotten when the boss sets out for the next site, and with the level.
    struct Round {
        std::optional<glm::vec3> lastVanPos;
        float speed = 0;                 // of the van, seen from frame to frame
        float stuckFor = 0;              // seconds pushing without moving
        glm::vec3 pushedAt{0};           // where the van stood as the push began
        float reverseFor = 0;            // seconds left of backing out
        int backOffs = 0;                // times backed off in a row at one place
        glm::vec3 backedOffAt{0};        // where the first of them was
        std::vector<glm::vec3> blocked;  // places the van could not pass
        std::vector<glm::vec3> detour;   // its own way round them, to where the route line ends
        float stillFor = 0;              // seconds parked at the end
        float returningFor = 0;          // seconds since the shop's spot went
        float byVanFor = 0;              // seconds standing by the van without boarding
        float stepBackFor = 0;           // seconds left of stepping away from it
        float quietFor = 0;              // seconds of fighting with no rival near
        std::optional<glm::vec3> shopSpot;   // the shop's spot while the boss walks to it and stands in it
        std::vector<glm::vec3> stations; // the upgrade stations, nearest first, while shopping
        std::size_t visit = 0;           // the station stood on now
        float onStationFor = 0;          // seconds its card has been on the screen
        bool tapped = false;             // BUY was tapped on this visit home
    };

    void startLevel(eng::World& world);
    bool onPanel(eng::World& world, float dt);
    void play(eng::World& world, float dt);
    void walk(eng::World& world);
    void walkTo(eng::World& world, const glm::vec3& goal);
    void atSite(eng::World& world, float dt);
    void fight(eng::World& world, float dt);
    void returnToVan(eng::World& world, float dt);
    void atHome(eng::World& world, float dt);
    void shop(eng::World& world, float dt);
    void leave(eng::World& world);
    void tap(eng::World& world, const glm::vec2& uiPoint);
    void drive(eng::World& world, float dt);
    void findDetour(eng::World& world, const glm::vec3& blocked, const glm::vec3& goal);
    void press(eng::World& world, glm::vec2 stick);
    void release(eng::World& world);
    void setGoal(std::string name, float left);
    void watch(eng::World& world, float dt);
    void recover(eng::World& world, float dt);

    static constexpr float kWatchCash = 1.5f;   // seconds standing after the robbery
    static constexpr float kRecovery = 2.0f;    // seconds of one try to get free
    static constexpr float kLiftUnmoved = 0.6f; // seconds of a firm push that moves nothing before lifting

    Config config_;
    Phase phase_ = Phase::OnFoot;
    Round round_;
    eng::Ref<eng::Component> boss_;  // the level's boss: another one is another level
    bool homeward_ = false;          // robbed and aboard again: the drive that follows goes home
    bool down_ = false;
    glm::vec2 anchor_{0};            // where the finger first touched
    float frameDt_ = 0;              // the frame about to run
    float pushedFor_ = 0;            // seconds of a firm push with nothing moving
    glm::vec3 pushedFrom_{0};        // where the pushed boss or van stood as it began
    bool tapDown_ = false;           // the tapping finger is down; it lifts the next frame
    glm::vec2 tapAt_{0};             // where it went down (screen pixels)
    float panelFor_ = 0;             // seconds the winning or losing panel has shown
    float nextTapAt_ = 0;            // when its button is tapped (again)
    int rounds_ = 0, levelsWon_ = 0, levelsLost_ = 0;
    std::string goalName_;           // this frame's goal and how far off it is
    float goalLeft_ = 0;
    StuckWatch stuck_;
    float recoverFor_ = 0;           // seconds left of the try to get free
    glm::vec3 recoverDir_{0};        // which way the boss steps, for that try
};
