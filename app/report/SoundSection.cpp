// "sound": whether a device is open, whether the sound setting has muted it, the voices sounding now
// with the loops among them (volume and pitch as their owners set them, gain after the fall with
// distance), and per sound name how often it was played (heard, where there is a device) and how
// often it was asked for while muted.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/audio/Sound.hpp"

static nlohmann::json soundSection(GameSession& session) {
    const eng::Sound* sound = session.world().findService<eng::Sound>();
    if (!sound) return nullptr;
    nlohmann::json played = nlohmann::json::object(), silenced = nlohmann::json::object();
    for (const auto& [name, count] : sound->counts()) {
        if (count.played) played[name] = count.played;
        if (count.silenced) silenced[name] = count.silenced;
    }
    nlohmann::json loops = nlohmann::json::array();
    for (const auto& loop : sound->loops())
        loops.push_back({{"sound", loop.name}, {"volume", loop.volume}, {"pitch", loop.pitch}, {"gain", loop.gain}});
    return {
        {"deviceOpen", sound->deviceOpen()},
        {"muted", sound->muted()},
        {"playingNow", sound->playingNow()},
        {"loops", loops},
        {"played", played},
        {"silenced", silenced},
    };
}

GETAWAY_REPORT_SECTION("sound", soundSection);
