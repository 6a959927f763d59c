// "culling": how many far objects the distance culling has switched off now, over all its managers.
#include "app/report/ReportSection.hpp"
#include "app/GameSession.hpp"
#include "engine/scene/World.hpp"
#include "game/presentation/RenderingManager.hpp"

static nlohmann::json cullingSection(GameSession& session) {
    const auto managers = session.world().findObjectsOfType<RenderingManager>();
    if (managers.empty()) return nullptr;
    int objects = 0, off = 0;
    for (const RenderingManager* m : managers) {
        objects += int(m->objects.size());
        off += m->switchedOff();
    }
    return {{"objects", objects}, {"switchedOff", off}};
}

GETAWAY_REPORT_SECTION("culling", cullingSection);
