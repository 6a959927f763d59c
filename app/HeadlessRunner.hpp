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
// won the whole campaign (kCampaignLevels levels), a failure when it gives up or the campaign is not
// won within kCampaignLimit seconds of game time.
HeadlessRun runHeadless(GameSession& session, double seconds);

inline constexpr int kCampaignLevels = 4;
inline constexpr double kCampaignLimit = 3600;
