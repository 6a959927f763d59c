#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

class GameSession;

// A section of the --report file. Each lives in its own file in app/report/ and registers itself:
//     GETAWAY_REPORT_SECTION("boss", [](GameSession& s) { return nlohmann::json{...}; });
// A section that has nothing to say (its singleton is absent) returns null and is left out.
struct ReportSection {
    std::string name;
    std::function<nlohmann::json(GameSession&)> write;

    static std::vector<ReportSection>& all();
    struct Registrar {
        Registrar(std::string name, std::function<nlohmann::json(GameSession&)> write) {
            all().push_back({std::move(name), std::move(write)});
        }
    };
};

#define GETAWAY_REPORT_CONCAT_(a, b) a##b
#define GETAWAY_REPORT_CONCAT(a, b) GETAWAY_REPORT_CONCAT_(a, b)
#define GETAWAY_REPORT_SECTION(NAME, FN) \
    static const ReportSection::Registrar GETAWAY_REPORT_CONCAT(getaway_report_, __LINE__)(NAME, FN)

// A point or direction as [x, y, z].
inline nlohmann::json jsonVec(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// Writes the whole report: frames, time, realTime, seed, then every section.
nlohmann::json buildReport(GameSession& session);
bool writeReport(GameSession& session, const std::string& path, std::string& error);
