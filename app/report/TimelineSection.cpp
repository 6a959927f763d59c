// "timeline": the latest milestones of the game, in order ({"t": game seconds, "event": ..., ...});
// "timelineDropped": how many older ones a long run no longer keeps (0 when the timeline is whole).
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/services/Timeline.hpp"

static nlohmann::json timelineSection(GameSession& s) { return s.world().service<eng::Timeline>().toJson(); }
static nlohmann::json timelineDroppedSection(GameSession& s) { return s.world().service<eng::Timeline>().dropped(); }

GETAWAY_REPORT_SECTION("timeline", timelineSection);
GETAWAY_REPORT_SECTION("timelineDropped", timelineDroppedSection);
