#pragma once
#include <string>

class GameSession;

// What a headless run did: the frames run and, when it failed, why (empty when it did what it should).
struct HeadlessRun {
    long frames = 0;
    std::string failure;
};

// Runs a session without a window: fixed frames of 1/60 s, as fast as the machine allows, until the
// given game seconds of unscaled time have passed. With the autopilot and no seconds, until it has
// won the whole campaign (every town of the level data, GameManager::finalLevelNo), a failure when it
// gives up or the campaign is not won within kCampaignLimitPerTown seconds of game time a town.
HeadlessRun runHeadless(GameSession& session, double seconds);

// The towns a campaign wins, known once the first frame has run.
int campaignTowns();

inline constexpr double kCampaignLimitPerTown = 900;
