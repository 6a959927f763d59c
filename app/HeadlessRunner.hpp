#pragma once

class GameSession;

// Runs a session without a window: fixed frames of 1/60 s, as fast as the machine allows, until the
// given game seconds of unscaled time have passed; with the autopilot and no seconds, until the
// autopilot has done all it knows. Returns the frames run.
long runHeadless(GameSession& session, double seconds);
