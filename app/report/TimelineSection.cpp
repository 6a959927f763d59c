// "timeline": the milestones of the whole game, in order ({"t": game seconds, "event": ..., ...}).
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/services/Timeline.hpp"

static nlohmann::json timelineSection(GameSession& s) { return s.world().service<eng::Timeline>().toJson(); }

GETAWAY_REPORT_SECTION("timeline", timelineSection);
