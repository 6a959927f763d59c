#include "app/report/ReportSection.hpp"

#include <fstream>

#include "app/GameSession.hpp"

std::vector<ReportSection>& ReportSection::all() {
    static std::vector<ReportSection> sections;
    return sections;
}

nlohmann::json buildReport(GameSession& session) {
    auto& w = session.world();
    nlohmann::json r;
    r["frames"] = w.time().frameCount;
    r["time"] = w.time().time;
    r["realTime"] = session.realSeconds();
    r["seed"] = session.options().seed;
    r["scene"] = w.activeScene();
    for (const auto& s : ReportSection::all()) {
        nlohmann::json j = s.write(session);
        if (!j.is_null()) r[s.name] = std::move(j);
    }
    return r;
}

bool writeReport(GameSession& session, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the report " + path;
        return false;
    }
    // Text from outside is made valid where it is read; should any still slip through, the report
    // shows it replaced rather than failing.
    out << buildReport(session).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out.close();   // a full disk shows only when the last bytes go out
    if (!out) {
        error = "cannot write the report " + path;
        return false;
    }
    return true;
}
