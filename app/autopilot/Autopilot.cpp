#include "app/autopilot/Autopilot.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

#include "engine/input/Input.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "game/presentation/MainCanvas.hpp"

namespace {

constexpr float kStickRange = 200;          // the stick's reach in canvas units, as drawn
constexpr float kFullLockDegrees = 25;      // a heading error this large steers fully
constexpr float kMinSteeringThrottle = 0.3f;   // above the dead zone, so that the van still steers

float signedAngle(const glm::vec3& from, const glm::vec3& to) {
    return glm::degrees(std::atan2(from.z * to.x - from.x * to.z, from.x * to.x + from.z * to.z));
}

glm::vec3 flat(glm::vec3 v) { return {v.x, 0, v.z}; }

// The route line as the van should take it: every inner corner pushed out toward the middle of the
// road, so that the van's body clears the kerb-side corner the line hugs.
std::vector<glm::vec3> roundedCorners(const std::vector<glm::vec3>& line, float pushOut) {
    std::vector<glm::vec3> out = line;
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        const glm::vec3 a = flat(line[i] - line[i - 1]), b = flat(line[i + 1] - line[i]);
        if (glm::length(a) < 1e-3f || glm::length(b) < 1e-3f) continue;
        const glm::vec3 bisector = glm::normalize(a) - glm::normalize(b);   // points away from the turn's inside
        if (glm::length(bisector) < 1e-3f) continue;
        const float turn = std::abs(signedAngle(a, b)) / 90.0f;
        out[i] += glm::normalize(bisector) * pushOut * std::min(turn, 1.0f);
    }
    return out;
}

// What the driver sees ahead: rays straight ahead from five points across the van's front, lamps
// and trees and walls alike. Returns the steering that keeps clear of them: away from the side
// where things are near (0 when nothing is), toward `preferred` for a thing dead ahead.
float steerClear(eng::World& world, const eng::Transform& van, float speed, float preferred) {
    auto& physics = world.service<eng::PhysicsWorld>();
    const std::uint32_t solid = physics.layerMask({"Default", "Building", "Obstacle", "Vehicle"});
    const glm::vec3 f = glm::normalize(flat(van.forward())), r = glm::normalize(flat(van.right()));
    const float reach = 3.0f + speed * 0.5f;
    float steer = 0;
    for (float offset : {-1.3f, -0.65f, 0.0f, 0.65f, 1.3f}) {
        const glm::vec3 from = van.position() + glm::vec3(0, 0.8f, 0) + f * 2.7f + r * offset;
        const auto hit = physics.raycast(from, f, reach, solid, false);
        if (!hit) continue;
        const float near = 1.0f - hit->distance / reach;
        const float away = offset < 0 ? 1.0f : offset > 0 ? -1.0f : (preferred >= 0 ? 1.0f : -1.0f);
        steer += away * near * 2.0f;
    }
    return steer;
}

// Whether a wall, a building or an obstacle stands within a step on the straight way from `from`
// toward `to`, before the boss's middle or either of his sides.
bool wallAhead(eng::World& world, const glm::vec3& from, const glm::vec3& to) {
    constexpr float kStep = 0.6f, kSide = 0.3f;
    auto& physics = world.service<eng::PhysicsWorld>();
    const std::uint32_t solid = physics.layerMask({"Default", "Building", "Obstacle"});
    const glm::vec3 d = flat(to - from);
    if (glm::length(d) < 1e-3f) return false;
    const glm::vec3 f = glm::normalize(d), side(-f.z, 0, f.x);
    for (float offset : {-kSide, 0.0f, kSide})
        if (physics.raycast(from + glm::vec3(0, 0.9f, 0) + side * offset, f, kStep, solid, false)) return true;
    return false;
}

// The green spot of a shop where the boss stands to rob it, as it shows on the ground: the nearest
// one on screen to `from`, or none.
std::optional<glm::vec3> shownShopSpot(eng::World& world, const glm::vec3& from) {
    std::optional<glm::vec3> best;
    for (const Placement* p : world.findObjectsOfType<Placement>()) {
        if (p->BoxType != Placement::Type::stay || !p->IsShowed) continue;
        const glm::vec3 at = p->transform().position();
        if (!best || glm::distance(at, from) < glm::distance(*best, from)) best = at;
    }
    return best;
}

// The parked van stands on the road, where the navigation mesh still runs: a walk that would cross
// it goes round the nearest of its corners instead. The box is the van's body with a margin smaller
// than the boss's girth, so that a boss standing against the van is outside it; the corners lie
// clear of the body.
struct VanFootprint {
    static constexpr float kHalfWidth = 1.4f, kHalfLength = 2.8f;
    static constexpr float kCornerClearance = 0.8f;
    glm::vec3 centre, right, forward;
    float halfWidth = kHalfWidth, halfLength = kHalfLength;

    // Whether a corner can be walked to: one in a wall or a building is none.
    std::function<bool(const glm::vec3&)> open;

    std::array<glm::vec3, 4> corners() const {
        std::array<glm::vec3, 4> out;
        std::size_t i = 0;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                out[i++] = centre + right * (sx * (halfWidth + kCornerClearance)) + forward * (sz * (halfLength + kCornerClearance));
        return out;
    }
    glm::vec2 local(const glm::vec3& p) const { return {glm::dot(flat(p - centre), right), glm::dot(flat(p - centre), forward)}; }
    bool inside(const glm::vec3& p) const {
        const glm::vec2 l = local(p);
        return std::abs(l.x) < halfWidth && std::abs(l.y) < halfLength;
    }
    // Whether the segment a-b passes through the box (slab test in the van's frame).
    bool crosses(const glm::vec3& a, const glm::vec3& b) const {
        const glm::vec2 p = local(a), d = local(b) - p;
        float t0 = 0, t1 = 1;
        const glm::vec2 half{halfWidth, halfLength};
        for (int i = 0; i < 2; ++i) {
            if (std::abs(d[i]) < 1e-6f) {
                if (std::abs(p[i]) >= half[i]) return false;
                continue;
            }
            float ta = (-half[i] - p[i]) / d[i], tb = (half[i] - p[i]) / d[i];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 >= t1) return false;
        }
        return true;
    }
    // The next way point round the van from `from` toward `goal`: the shortest way from corner to
    // corner whose legs all stay outside the box (a corner may not see the goal either). A corner the
    // boss stands at is reached: the way goes on from it.
    glm::vec3 detour(const glm::vec3& from, const glm::vec3& goal) const {
        std::array<glm::vec3, 6> node{from, goal};
        std::size_t n = 2;
        for (const glm::vec3& c : corners())
            if (!open || open(c)) node[n++] = c;
        std::array<float, 6> dist;
        std::array<std::size_t, 6> prev;
        std::array<bool, 6> done{};
        dist.fill(INFINITY);
        prev.fill(0);
        dist[0] = 0;
        for (std::size_t round = 0; round < n; ++round) {
            std::size_t at = n;
            for (std::size_t i = 0; i < n; ++i)
                if (!done[i] && dist[i] < INFINITY && (at == n || dist[i] < dist[at])) at = i;
            if (at == n) break;
            done[at] = true;
            for (std::size_t j = 0; j < n; ++j) {
                // A goal inside the box (a way point the mesh puts under the parked van) is made
                // for from the corner nearest to it.
                if (done[j] || (crosses(node[at], node[j]) && !(j == 1 && at != 0 && inside(goal)))) continue;
                const float d = dist[at] + glm::distance(flat(node[at]), flat(node[j]));
                if (d < dist[j]) dist[j] = d, prev[j] = at;
            }
        }
        if (dist[1] == INFINITY) return goal;
        std::vector<std::size_t> way{1};
        while (way.back() != 0) way.push_back(prev[way.back()]);
        // way runs from the goal back to `from`: the hop after `from`, or the one after a corner reached.
        const std::size_t first = way[way.size() - 2];
        if (first != 1 && way.size() > 2 && glm::distance(flat(from), flat(node[first])) < 0.5f) return node[way[way.size() - 3]];
        return node[first];
    }
};

// The upgrade stations' pads as they show on the floor: every shown upgrade placement within reach of
// `near` (where the arrow points), nearest to `from` first.
std::vector<glm::vec3> shownStations(eng::World& world, const glm::vec3& near, const glm::vec3& from) {
    constexpr float kReach = 5;
    std::vector<glm::vec3> out;
    for (const Placement* p : world.findObjectsOfType<Placement>())
        if (p->BoxType == Placement::Type::_upgrade && p->IsShowed && glm::distance(flat(p->transform().position()), flat(near)) < kReach)
            out.push_back(p->transform().position());
    std::sort(out.begin(), out.end(), [&](const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, from) < glm::distance(b, from); });
    return out;
}

// The card on the screen of the station at `at`: its lit or dark BUY button, or null while none shows.
const eng::Button* stationCard(eng::World& world, const glm::vec3& at) {
    for (const Placement* p : world.findObjectsOfType<Placement>()) {
        if (p->BoxType != Placement::Type::_upgrade || glm::distance(p->transform().position(), at) > 0.01f) continue;
        const eng::Button* b = p->gameObject().getComponentInChildren<eng::Button>();
        return b && b->gameObject().activeInHierarchy() ? b : nullptr;
    }
    return nullptr;
}

std::set<std::string> words(const std::string& text) {
    static const std::set<std::string> kCommon = {"the", "and", "buy", "new", "home", "more"};
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        std::string lower;
        for (char c : w)
            if (std::isalpha(static_cast<unsigned char>(c))) lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.size() >= 3 && !kCommon.count(lower)) out.insert(lower);
    }
    return out;
}

// Whether the card with this button says what the objective on the screen asks for: a word of the
// objective's text on the card.
bool cardMatchesObjective(const eng::Button& buy) {
    const ObjectivesPanelManager* chain = ObjectivesPanelManager::instance;
    if (!chain || !chain->objectiveDescriptionText) return false;
    const std::set<std::string> asked = words(chain->objectiveDescriptionText->text);
    const eng::GameObject* card = buy.gameObject().parent();
    if (!card) return false;
    for (const eng::Text* t : card->getComponentsInChildren<eng::Text>())
        for (const std::string& w : words(t->text))
            if (asked.count(w)) return true;
    return false;
}

const std::vector<glm::vec3>* routeLine(const VanController& van) {
    const eng::LineRenderer* lr = van.getComponent<eng::LineRenderer>();
    if (!lr || !lr->enabled() || lr->points.size() < 2) return nullptr;
    return &lr->points;
}

// The rivals a player sees near the boss: living units of the gangs, with their health bars.
std::vector<const GM_Controller*> rivalsInSight(eng::World& world, const glm::vec3& from) {
    constexpr float kSight = 35;
    std::vector<const GM_Controller*> out;
    for (const GM_Controller* u : world.findObjectsOfType<GM_Controller>())
        if (!u->isPlayer && !u->dead && !u->isCrew() && u->health > 0 && glm::distance(flat(u->transform().position()), flat(from)) < kSight)
            out.push_back(u);
    return out;
}

std::string seconds(float s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(s));
    return text;
}

std::string place(const glm::vec3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", double(p.x), double(p.y), double(p.z));
    return text;
}

} // namespace

const char* Autopilot::phaseName(Phase p) {
    switch (p) {
    case Phase::OnFoot: return "on foot";
    case Phase::Riding: return "riding";
    case Phase::Driving: return "driving";
    case Phase::Arrived: return "arrived";
    case Phase::Fighting: return "fighting";
    case Phase::Robbing: return "robbing";
    case Phase::Returning: return "returning";
    case Phase::Home: return "home";
    case Phase::Shopping: return "shopping";
    case Phase::Leaving: return "leaving";
    case Phase::Won: return "won";
    case Phase::Lost: return "lost";
    case Phase::GaveUp: return "gave up";
    }
    return "?";
}

void Autopilot::press(eng::World& world, glm::vec2 stick) {
    auto& input = world.service<eng::Input>();
    const auto& screen = world.service<eng::Screen>();
    const eng::Canvas* canvas = world.findObjectOfType<eng::Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    if (!down_) {
        // Low in the middle of the screen, where the floating stick takes a thumb.
        anchor_ = {float(screen.width()) * 0.5f, float(screen.height()) * 0.78f};
        input.fingerDown(config_.finger, anchor_);
        down_ = true;
        // A thumb lands first and slides after: a press that moved in the same frame would be seen
        // where it slid to, over whatever lies there.
        return;
    }
    stick = glm::clamp(stick, glm::vec2(-1), glm::vec2(1));
    // A thumb that landed on something else (a popup over the stick's place) moves nothing: when
    // the boss or the van stays put under a firm push, lift it and touch again.
    const PlayerController& boss = *PlayerController::instance;
    const glm::vec3 at = boss.onFoot || !VanController::instance ? boss.transform().position()
                                                                 : VanController::instance->transform().position();
    if (glm::length(stick) > 0.5f && glm::distance(flat(at), flat(pushedFrom_)) < 0.05f) {
        pushedFor_ += frameDt_;
    } else {
        pushedFor_ = 0;
        pushedFrom_ = at;
    }
    if (pushedFor_ > kLiftUnmoved) {
        pushedFor_ = 0;
        release(world);
        return;
    }
    // The screen's y grows downward; the stick's upward.
    input.fingerMove(config_.finger, anchor_ + glm::vec2(stick.x, -stick.y) * kStickRange * scale);
}

void Autopilot::release(eng::World& world) {
    if (!down_) return;
    world.service<eng::Input>().fingerUp(config_.finger, anchor_);
    down_ = false;
}

void Autopilot::beforeFrame(eng::World& world, float dt) {
    PlayerController* boss = PlayerController::instance;
    if (!boss) return;   // between two scenes
    frameDt_ = dt;
    if (boss_.get() != boss) {
        startLevel(world);
        boss_.reset(boss);
    }
    // A tap lifts the next frame where it went down, whatever the screen does meanwhile.
    if (tapDown_) {
        world.service<eng::Input>().fingerUp(config_.tapFinger, tapAt_);
        tapDown_ = false;
        return;
    }
    if (phase_ == Phase::GaveUp) {
        release(world);
        return;
    }
    if (onPanel(world, dt)) {
        watch(world, dt);
        return;
    }
    if (recoverFor_ > 0) {
        recover(world, dt);
    } else {
        play(world, dt);
    }
    watch(world, dt);
}

// A new level, or the same one again: the boss is another, in the mansion; all that was seen before
// is gone with the old scene.
void Autopilot::startLevel(eng::World& world) {
    release(world);
    phase_ = Phase::OnFoot;
    round_ = {};
    homeward_ = false;
    panelFor_ = 0;
    recoverFor_ = 0;
    stuck_.restart();
}

// The winning or the losing panel over the screen: let go, read it for a moment and tap its button,
// again now and then while it stays.
bool Autopilot::onPanel(eng::World& world, float dt) {
    constexpr float kReadPanel = 1.0f, kTapAgain = 2.0f;
    const MainCanvas* hud = MainCanvas::instance;
    if (!hud) return false;
    const bool won = hud->winningPanel && hud->winningPanel->activeInHierarchy();
    const bool lost = !won && hud->losingPanel && hud->losingPanel->activeInHierarchy();
    if (!won && !lost) return false;
    const Phase seen = won ? Phase::Won : Phase::Lost;
    if (phase_ != seen) {
        phase_ = seen;
        panelFor_ = 0;
        nextTapAt_ = kReadPanel;
        recoverFor_ = 0;
        release(world);
    }
    const eng::GameObject& panel = won ? *hud->winningPanel : *hud->losingPanel;
    const eng::Button* button = panel.getComponentInChildren<eng::Button>();
    const eng::Text* label = button ? button->gameObject().getComponentInChildren<eng::Text>() : nullptr;
    setGoal(std::string("tap ") + (label ? label->text : "the panel's button"), 0);
    panelFor_ += dt;
    const eng::RectTransform* rect = button ? button->getComponent<eng::RectTransform>() : nullptr;
    if (!rect || !button->isInteractable() || panelFor_ < nextTapAt_) return true;
    // The tap restarts the level as it lifts: after a win the next level loads, after a loss this one.
    if (nextTapAt_ == kReadPanel) ++(won ? levelsWon_ : levelsLost_);
    nextTapAt_ += kTapAgain;
    tap(world, rect->screenRect().center());
    return true;
}

// One frame of play, by where the boss is and what the round has done so far.
void Autopilot::play(eng::World& world, float dt) {
    const PlayerController& boss = *PlayerController::instance;
    if (boss.onFoot) {
        if (homeward_ && phase_ != Phase::Returning) {
            atHome(world, dt);
            return;
        }
        if (phase_ >= Phase::Arrived && phase_ <= Phase::Returning) {
            atSite(world, dt);
            return;
        }
        if (phase_ == Phase::Shopping || phase_ == Phase::Leaving ||
            (boss.arrowTarget && !shownStations(world, boss.arrowTarget->position(), boss.transform().position()).empty())) {
            // A level that starts (or starts again) with an upgrade to buy: the arrow leads to the
            // stations first.
            atHome(world, dt);
            return;
        }
        phase_ = Phase::OnFoot;
        walk(world);
        return;
    }
    if (phase_ == Phase::Leaving || phase_ == Phase::Shopping) {
        // Aboard for the next site: a new round.
        ++rounds_;
        round_ = {};
        homeward_ = false;
        phase_ = Phase::Riding;
    }
    if (phase_ == Phase::Returning) {
        // Aboard with the cash: the route line now leads home, driven like the way out.
        homeward_ = true;
        phase_ = Phase::Riding;
        round_.stillFor = 0;
    }
    drive(world, dt);
}

// Out of the van at the site: fight until the shop's spot shows; walk onto it and stand until it is
// gone; then back to the van.
void Autopilot::atSite(eng::World& world, float dt) {
    const glm::vec3 from = PlayerController::instance->transform().position();
    if (phase_ == Phase::Arrived) phase_ = Phase::Fighting;
    if (phase_ == Phase::Fighting) {
        round_.shopSpot = shownShopSpot(world, from);
        if (!round_.shopSpot) {
            fight(world, dt);
            return;
        }
        phase_ = Phase::Robbing;
    }
    if (phase_ == Phase::Robbing) {
        if (!shownShopSpot(world, from)) {
            phase_ = Phase::Returning;
        } else {
            walkTo(world, *round_.shopSpot);
            setGoal("walk to the shop's spot", goalLeft_);
            return;
        }
    }
    if (phase_ == Phase::Returning) returnToVan(world, dt);
}

// The boss shoots on his own at a rival within half his gun's range, and the crew fights beside him;
// a rival shoots from closer in, and runs after its target when it is further. So the boss keeps the
// nearest rival in the band between the two: he backs away from the gang when it comes closer,
// stands while it is in the band, and when no rival has come for a while walks toward the nearest
// one on the screen.
void Autopilot::fight(eng::World& world, float dt) {
    constexpr float kTooClose = 7.6f;     // a rival shoots from 7
    constexpr float kInReach = 8.5f;      // the boss from 8.75
    constexpr float kWaitForThem = 2.0f;  // seconds to let an alerted gang come before going to it
    const glm::vec3 from = PlayerController::instance->transform().position();
    const std::vector<const GM_Controller*> gang = rivalsInSight(world, from);
    float standing = 0;
    for (const GM_Controller* r : gang) standing += r->health;
    const GM_Controller* nearest = nullptr;
    float nearestAt = INFINITY;
    glm::vec3 away{0};
    for (const GM_Controller* r : gang) {
        const glm::vec3 d = flat(from - r->transform().position());
        const float at = glm::length(d);
        if (at < nearestAt) nearest = r, nearestAt = at;
        if (at < kTooClose && at > 1e-3f) away += d / (at * at);
    }
    if (!nearest || nearestAt < kInReach) round_.quietFor = 0;
    if (nearest && nearestAt < kTooClose && glm::length(away) > 1e-6f) {
        walkTo(world, from + glm::normalize(away) * 3.0f);
    } else if (!nearest || nearestAt < kInReach || (round_.quietFor += dt) < kWaitForThem) {
        release(world);
    } else {
        walkTo(world, nearest->transform().position());
    }
    setGoal("fight the gang", standing);
}

// Back to the van once the cash has flown, the way a player watches it first. The van takes the boss
// only as he walks into the space round it: if he stands by it and nothing happens, he steps away
// and comes back.
void Autopilot::returnToVan(eng::World& world, float dt) {
    round_.returningFor += dt;
    if (round_.returningFor < kWatchCash) {
        setGoal("watch the cash", 0);
        release(world);
        return;
    }
    const VanController* van = VanController::instance;
    const glm::vec3 from = PlayerController::instance->transform().position();
    if (van && round_.stepBackFor <= 0 && glm::distance(flat(from), flat(van->transform().position())) < 4.5f) {
        round_.byVanFor += dt;
        if (round_.byVanFor > 2) {
            round_.stepBackFor = 1.5f;
            round_.byVanFor = 0;
        }
    }
    if (van && round_.stepBackFor > 0) {
        round_.stepBackFor -= dt;
        const glm::vec3 away = flat(from - van->transform().position());
        walkTo(world, from + (glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec3(1, 0, 0)) * 3.0f);
        // Stepping away is part of boarding, not a goal of its own: the van stays the measure.
        setGoal("walk to Van", glm::distance(flat(from), flat(van->transform().position())));
        return;
    }
    walk(world);
}

// Home: follow the arrow in through the door; when it points at the upgrade stations, shop; when it
// points at the van, go out to it.
void Autopilot::atHome(eng::World& world, float dt) {
    const PlayerController& boss = *PlayerController::instance;
    if (phase_ < Phase::Home) phase_ = Phase::Home;
    if (phase_ == Phase::Home && boss.arrowTarget) {
        if (VanController::instance && boss.arrowTarget.get() == &VanController::instance->transform()) {
            phase_ = Phase::Leaving;
        } else {
            round_.stations = shownStations(world, boss.arrowTarget->position(), boss.transform().position());
            if (!round_.stations.empty()) {
                phase_ = Phase::Shopping;
                round_.visit = 0;
                round_.onStationFor = 0;
                round_.tapped = false;
            }
        }
    }
    if (phase_ == Phase::Shopping) {
        shop(world, dt);
        return;
    }
    if (phase_ == Phase::Leaving) {
        leave(world);
        return;
    }
    walk(world);
}

// One station after the other: stand on it until its card shows, read it for a moment, tap BUY if
// it is what the objective asks and lit, and leave once something is bought or every card was read.
void Autopilot::shop(eng::World& world, float dt) {
    constexpr float kReadCard = 0.4f;
    if (round_.tapped || round_.visit >= round_.stations.size()) {
        phase_ = Phase::Leaving;
        leave(world);
        return;
    }
    const eng::Button* buy = stationCard(world, round_.stations[round_.visit]);
    if (!buy) {
        round_.onStationFor = 0;
        walkTo(world, round_.stations[round_.visit]);
        setGoal("walk to upgrade station " + std::to_string(round_.visit + 1), goalLeft_);
        return;
    }
    release(world);
    setGoal("read the card of upgrade station " + std::to_string(round_.visit + 1), 0);
    round_.onStationFor += dt;
    if (round_.onStationFor < kReadCard) return;
    const eng::RectTransform* rect = buy->getComponent<eng::RectTransform>();
    if (rect && buy->interactable && cardMatchesObjective(*buy)) {
        tap(world, rect->screenRect().center());
        round_.tapped = true;
        return;
    }
    ++round_.visit;
    round_.onStationFor = 0;
}

// Out to the van for the next site: where the arrow points unless it still points at the stations
// (an upgrade the money does not reach), then at the van itself.
void Autopilot::leave(eng::World& world) {
    const PlayerController& boss = *PlayerController::instance;
    const bool arrowAtStations =
        boss.arrowTarget && !shownStations(world, boss.arrowTarget->position(), boss.transform().position()).empty();
    if (boss.arrowTarget && !arrowAtStations) {
        walk(world);
        return;
    }
    if (const VanController* van = VanController::instance) {
        walkTo(world, van->transform().position());
        setGoal("walk to Van", goalLeft_);
    }
}

void Autopilot::tap(eng::World& world, const glm::vec2& uiPoint) {
    tapAt_ = eng::screenPointFromUi(world, uiPoint);
    world.service<eng::Input>().fingerDown(config_.tapFinger, tapAt_);
    tapDown_ = true;
}

// On foot: the shortest way over the mesh to where the guidance arrow points.
void Autopilot::walk(eng::World& world) {
    const PlayerController& boss = *PlayerController::instance;
    if (!boss.arrowTarget) {
        setGoal("find the arrow", 0);
        release(world);
        return;
    }
    walkTo(world, boss.arrowTarget->position());
    setGoal("walk to " + boss.arrowTarget->gameObject().name(), goalLeft_);
}

// Walks toward `goal` by the mesh, round the parked van. The goal's measure is the walk's length
// (straight on where the mesh has no way).
void Autopilot::walkTo(eng::World& world, const glm::vec3& goal) {
    const glm::vec3 from = PlayerController::instance->transform().position();
    const eng::NavMeshPath path = world.service<eng::NavMesh>().calculatePath(from, goal);
    glm::vec3 next = goal;
    // The path starts where the boss stands, put onto the mesh: off it (pressed against the van, say)
    // that point is a step aside, not a way on.
    for (std::size_t i = path.corners.size() > 1 ? 1 : 0; i < path.corners.size(); ++i)
        if (glm::length(flat(path.corners[i] - from)) > 0.3f) {
            next = path.corners[i];
            break;
        }
    // Off the mesh in a pocket of a wall (beside a pillar that stands out of it), the way on can run
    // into the pocket's side, the boss held there for as long as he pushes: out onto the mesh first.
    if (!path.corners.empty()) {
        const glm::vec3 out = flat(path.corners.front() - from);
        if (glm::length(out) > 0.05f && wallAhead(world, from, next) && !wallAhead(world, from, from + out))
            next = from + glm::normalize(out) * std::max(glm::length(out), 0.5f);
    }
    float length = 0;
    glm::vec3 at = from;
    for (const glm::vec3& c : path.corners) length += glm::length(flat(c - at)), at = c;
    length += glm::length(flat(goal - at));
    setGoal("walk", length);
    if (const VanController* van = VanController::instance) {
        const eng::NavMesh& mesh = world.service<eng::NavMesh>();
        const VanFootprint box{van->transform().position(), glm::normalize(flat(van->transform().right())),
                               glm::normalize(flat(van->transform().forward())), VanFootprint::kHalfWidth,
                               VanFootprint::kHalfLength,
                               [&mesh](const glm::vec3& c) { return mesh.nearestPoint(c, 0.5f).has_value(); }};
        // The mesh does not know the van: a corner of the walk under it gives way to the walk's end.
        const glm::vec3 toward = box.inside(next) ? goal : next;
        if (!box.inside(goal) && box.crosses(from, toward)) next = box.detour(from, toward);
    }
    const glm::vec3 d = flat(next - from);
    if (glm::length(d) < 0.3f) {
        release(world);
        return;
    }
    const glm::vec3 dir = glm::normalize(d);
    press(world, {dir.x, dir.z});
}

void Autopilot::setGoal(std::string name, float left) {
    goalName_ = std::move(name);
    goalLeft_ = left;
}

// How the goal goes: every kLimit seconds without progress, a line in the log and one more try to
// get free; after the last try, the run is given up.
void Autopilot::watch(eng::World& world, float dt) {
    const PlayerController& boss = *PlayerController::instance;
    const VanController* van = VanController::instance;
    const glm::vec3 bossAt = boss.transform().position(), vanAt = van ? van->transform().position() : glm::vec3(0);
    const std::string goal = std::string(phaseName(phase_)) + ": " + goalName_;
    const auto verdict = stuck_.update(goal, goalLeft_, dt, world.time().time, bossAt, vanAt);
    if (verdict == StuckWatch::Verdict::Unstuck) {
        world.log().write("autopilot: on again toward \"" + goal + "\" after " + seconds(stuck_.episodes().back().seconds));
        return;
    }
    if (verdict != StuckWatch::Verdict::Stuck) return;
    const bool last = stuck_.strikes() > config_.recoveries;
    world.log().write("autopilot: stuck for " + seconds(stuck_.stuckFor()) + " on the way to \"" + goal + "\": boss at " +
                      place(bossAt) + (boss.onFoot ? " on foot" : " in the van") + ", van at " + place(vanAt) +
                      (last ? "; giving up" : "; trying to get free (" + std::to_string(stuck_.strikes()) + " of " +
                                                  std::to_string(config_.recoveries) + ")"));
    if (last) {
        phase_ = Phase::GaveUp;
        release(world);
        return;
    }
    recoverFor_ = kRecovery;
    // Stuck on the road: another way round the place ahead, taken after backing out.
    if (!boss.onFoot && van && routeLine(*van))
        findDetour(world, van->transform().position() + flat(van->transform().forward()) * 4.0f, routeLine(*van)->back());
    // Each try another way: to one side, to the other, then back the way it came.
    const glm::vec3 toward = boss.onFoot ? flat(boss.transform().forward()) : flat(van ? van->transform().forward() : glm::vec3(0, 0, 1));
    const glm::vec3 side = glm::length(toward) > 1e-3f ? glm::normalize(glm::vec3(-toward.z, 0, toward.x)) : glm::vec3(1, 0, 0);
    const int k = stuck_.strikes() % 3;
    recoverDir_ = k == 1 ? side : k == 2 ? -side : (glm::length(toward) > 1e-3f ? -glm::normalize(toward) : -side);
}

// One try to get free: on foot a few steps in the chosen direction, in the van backing out with the
// wheel turned, one way or the other by the try.
void Autopilot::recover(eng::World& world, float dt) {
    recoverFor_ -= dt;
    const PlayerController& boss = *PlayerController::instance;
    if (boss.onFoot) {
        press(world, {recoverDir_.x, recoverDir_.z});
        return;
    }
    // Waiting in the van (for the crew, to get out): nothing to steer.
    if (!VanController::instance || !routeLine(*VanController::instance)) {
        release(world);
        return;
    }
    press(world, {stuck_.strikes() % 2 ? 1.0f : -1.0f, -0.8f});
}

glm::vec3 Autopilot::pointAhead(const std::vector<glm::vec3>& line, const glm::vec3& from, float ahead, float& remaining) {
    // The segment nearest to `from`, and where along it.
    std::size_t best = 0;
    float bestT = 0, bestD = INFINITY;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec3 a = flat(line[i]), b = flat(line[i + 1]), p = flat(from);
        const glm::vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::distance(p, a + ab * t);
        if (d < bestD) bestD = d, best = i, bestT = t;
    }
    remaining = 0;
    glm::vec3 at = line[best] + (line[best + 1] - line[best]) * bestT;
    glm::vec3 aim = line.back();
    bool found = false;
    for (std::size_t i = best; i + 1 < line.size(); ++i) {
        const glm::vec3 start = i == best ? at : line[i];
        const float len = glm::length(flat(line[i + 1] - start));
        if (!found && remaining + len >= ahead) {
            aim = start + (line[i + 1] - start) * ((ahead - remaining) / len);
            found = true;
        }
        remaining += len;
    }
    return aim;
}

glm::vec2 Autopilot::driveStick(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& aim, float remaining,
                                float speed) {
    const float error = signedAngle(flat(forward), flat(aim - position));
    const float steer = std::clamp(error / kFullLockDegrees, -1.0f, 1.0f);
    float throttle = std::clamp(1.0f - std::abs(error) / 90.0f, kMinSteeringThrottle, 1.0f);
    // Coast in: the van's drag halves its speed in about a third of a second, so it rolls about half
    // its speed in units.
    const float rollout = speed * 0.55f + 1.5f;
    if (remaining < rollout) throttle = speed > 3 ? -0.6f : 0.0f;
    if (throttle < 0) return {0, throttle};   // braking: steering would turn the wrong way
    return {steer, throttle};
}

void Autopilot::drive(eng::World& world, float dt) {
    const VanController* van = VanController::instance;
    if (!van) return;
    const glm::vec3 pos = van->transform().position();
    if (round_.lastVanPos && dt > 0) round_.speed = glm::length(flat(pos - *round_.lastVanPos)) / dt;
    round_.lastVanPos = pos;

    const std::vector<glm::vec3>* line = routeLine(*van);
    if (!line) {
        // No line to follow: sitting in the van while the crew boards, or parked where it led.
        phase_ = phase_ == Phase::Driving ? Phase::Arrived : (phase_ == Phase::Arrived ? Phase::Arrived : Phase::Riding);
        setGoal(phase_ == Phase::Riding ? "wait for the crew to board" : "wait to get out", 0);
        round_.detour.clear();
        release(world);
        return;
    }
    // A way of its own round a place the van stuck at, while the line still leads where it did.
    if (!round_.detour.empty() && glm::distance(flat(round_.detour.back()), flat(line->back())) > 1.0f) round_.detour.clear();
    const std::vector<glm::vec3>& way = round_.detour.empty() ? *line : round_.detour;
    const std::vector<glm::vec3> route = roundedCorners(way, 2.5f);
    float remaining = 0;
    const glm::vec3 aim = pointAhead(route, pos, config_.lookAhead, remaining);
    const float toEnd = glm::length(flat(line->back() - pos));
    std::string goal = homeward_ ? "drive home along the route line" : "drive to the site along the route line";
    if (!round_.detour.empty()) goal += ", round where it stuck";
    setGoal(goal, std::min(remaining, toEnd));
    if (toEnd < config_.arriveDistance && round_.speed < 0.5f) {
        round_.stillFor += dt;
        if (round_.stillFor > 0.3f) phase_ = Phase::Arrived;
        release(world);
        return;
    }
    round_.stillFor = 0;
    phase_ = Phase::Driving;

    glm::vec2 stick = driveStick(pos, van->transform().forward(), aim, std::min(remaining, toEnd), round_.speed);
    // Something ahead of one corner: steer away from it, harder the closer it is.
    if (stick.y > 0) stick.x = std::clamp(stick.x + steerClear(world, van->transform(), round_.speed, stick.x), -1.0f, 1.0f);
    // Pushing on with the van hardly moving: against a wall. Back off for a second, the nose swinging
    // toward the aim (reversing steers the other way round). Backing off again and again at the
    // same place: the way ahead is too narrow for the van; find another.
    if (stick.y > 0.5f && round_.reverseFor <= 0 && glm::distance(flat(pos), flat(round_.pushedAt)) < 0.5f) {
        round_.stuckFor += dt;
    } else if (round_.reverseFor <= 0) {
        round_.stuckFor = 0;
        round_.pushedAt = pos;
    }
    if (round_.stuckFor > 1.0f) {
        round_.reverseFor = 1.0f;
        round_.stuckFor = 0;
        const bool again = round_.backOffs > 0 && glm::distance(flat(pos), flat(round_.backedOffAt)) < 6;
        round_.backOffs = again ? round_.backOffs + 1 : 1;
        if (!again) round_.backedOffAt = pos;
        if (round_.backOffs >= 3) {
            round_.backOffs = 0;
            findDetour(world, pos + flat(van->transform().forward()) * 4.0f, line->back());
        }
    }
    if (round_.reverseFor > 0) {
        round_.reverseFor -= dt;
        stick = {-stick.x, -0.7f};
    }
    press(world, stick);
}

// Another way to `goal` than through `blocked` (and the places it stuck at before): the shortest way
// over the mesh by one of the points round the blocked place that passes none of them.
void Autopilot::findDetour(eng::World& world, const glm::vec3& blocked, const glm::vec3& goal) {
    constexpr float kClear = 3.5f;   // a way this near a blocked place is no other way
    const VanController* van = VanController::instance;
    if (!van) return;
    const glm::vec3 from = van->transform().position();
    round_.blocked.push_back(blocked);
    const auto& mesh = world.service<eng::NavMesh>();
    auto passesBlocked = [&](const std::vector<glm::vec3>& way) {
        for (std::size_t i = 0; i + 1 < way.size(); ++i) {
            const glm::vec3 a = flat(way[i]), b = flat(way[i + 1]);
            const float length = glm::distance(a, b);
            for (float d = 0; d <= length; d += 0.5f) {
                const glm::vec3 p = length > 0 ? a + (b - a) * (d / length) : a;
                if (glm::distance(p, flat(from)) < kClear) continue;   // the van stands there now
                for (const glm::vec3& x : round_.blocked)
                    if (glm::distance(p, flat(x)) < kClear) return true;
            }
        }
        return false;
    };
    std::vector<glm::vec3> best;
    float bestLength = INFINITY;
    for (float radius : {10.0f, 18.0f, 28.0f})
        for (int k = 0; k < 12; ++k) {
            const float a = glm::radians(30.0f * float(k));
            const auto via = mesh.nearestPoint(blocked + glm::vec3(std::cos(a), 0, std::sin(a)) * radius, 4.0f);
            if (!via) continue;
            const eng::NavMeshPath there = mesh.calculatePath(from, *via, eng::NavPathFor::WideVehicle),
                                   on = mesh.calculatePath(*via, goal, eng::NavPathFor::WideVehicle);
            if (there.status != eng::NavMeshPath::Status::Complete || on.status != eng::NavMeshPath::Status::Complete) continue;
            std::vector<glm::vec3> way = there.corners;
            way.insert(way.end(), on.corners.begin() + (on.corners.empty() ? 0 : 1), on.corners.end());
            if (way.size() < 2 || passesBlocked(way)) continue;
            float length = 0;
            for (std::size_t i = 0; i + 1 < way.size(); ++i) length += glm::distance(flat(way[i]), flat(way[i + 1]));
            if (length < bestLength) bestLength = length, best = std::move(way);
        }
    if (best.empty()) {
        world.log().write("autopilot: no other way for the van round " + place(blocked) + " to " + place(goal));
        return;
    }
    best.back() = goal;
    round_.detour = std::move(best);
    world.log().write("autopilot: the van cannot pass " + place(blocked) + "; another way to " + place(goal) + ", " +
                      std::to_string(int(bestLength)) + " long");
}
