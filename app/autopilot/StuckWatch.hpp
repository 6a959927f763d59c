#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

// Watches the autopilot get on toward its goal. Each frame it is told the goal and how far off it
// still is (the length of the walk, the route line left, the rivals still standing): a fall of
// kStep below the best so far is progress. No progress for kLimit seconds is being stuck; it opens an
// episode and says so again at every further kLimit, so that the caller can try one recovery after
// the other. A new goal, or progress, closes the episode.
class StuckWatch {
public:
    static constexpr float kLimit = 10;   // seconds without progress
    static constexpr float kStep = 0.5f;  // in units of the goal's measure

    struct Episode {
        std::string goal;
        glm::vec3 boss{0}, van{0};   // where they were as it began
        double at = 0;               // game time of the last progress before it
        float seconds = 0;           // without progress, so far or in all
        bool over = false;           // progress came back (or the goal changed)
    };

    enum class Verdict { GettingOn, Stuck, Unstuck };

    // One frame of `dt` seconds toward `goal`, `left` of it to go, at game time `now`. Stuck on the
    // frame each further kLimit runs out (strikes() tells how many), Unstuck on the frame an episode
    // ends.
    Verdict update(const std::string& goal, float left, float dt, double now, const glm::vec3& boss, const glm::vec3& van);
    // Starts afresh without closing anything: a new level, or a goal that cannot be judged.
    void restart();

    const std::string& goal() const { return goal_; }
    float stuckFor() const { return since_; }
    int strikes() const { return strikes_; }
    const std::vector<Episode>& episodes() const { return episodes_; }

private:
    void closeEpisode();

    std::string goal_;
    float best_ = 0;
    float since_ = 0;
    int strikes_ = 0;
    std::vector<Episode> episodes_;
};
