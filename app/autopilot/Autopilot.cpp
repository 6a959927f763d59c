#include "app/autopilot/Autopilot.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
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
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"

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
    glm::vec3 centre, right, forward;
    float halfWidth = 1.4f, halfLength = 2.8f;
    static constexpr float kCornerClearance = 0.8f;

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
    // The way point round the van from `from` toward `goal`.
    glm::vec3 detour(const glm::vec3& from, const glm::vec3& goal) const {
        glm::vec3 best = goal;
        float bestLength = INFINITY;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const glm::vec3 c = centre + right * (sx * (halfWidth + kCornerClearance)) +
                                    forward * (sz * (halfLength + kCornerClearance));
                if (crosses(from, c)) continue;
                const float length = glm::distance(flat(from), flat(c)) + glm::distance(flat(c), flat(goal));
                if (length < bestLength) bestLength = length, best = c;
            }
        return best;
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
    case Phase::Done: return "done";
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
    // The screen's y grows downward; the stick's upward.
    input.fingerMove(config_.finger, anchor_ + glm::vec2(stick.x, -stick.y) * kStickRange * scale);
}

void Autopilot::release(eng::World& world) {
    if (!down_) return;
    world.service<eng::Input>().fingerUp(config_.finger, anchor_);
    down_ = false;
}

void Autopilot::beforeFrame(eng::World& world, float dt) {
    const PlayerController* boss = PlayerController::instance;
    if (!boss) return;
    if (phase_ == Phase::Done) {
        release(world);
        return;
    }
    if (boss->onFoot) {
        if (homeward_ && phase_ != Phase::Returning) {
            atHome(world, dt);
            return;
        }
        if (phase_ >= Phase::Arrived) {
            atSite(world, dt);
            return;
        }
        phase_ = Phase::OnFoot;
        walk(world);
        return;
    }
    if (phase_ == Phase::Leaving) {
        phase_ = Phase::Done;
        release(world);
        return;
    }
    if (phase_ == Phase::Returning) {
        // Aboard with the cash: the route line now leads home, driven like the way out.
        homeward_ = true;
        phase_ = Phase::Riding;
        stillFor_ = 0;
    }
    drive(world, dt);
}

// Out of the van at the site: the boss fights on his own, so stand until the shop's spot shows;
// walk onto it and stand until it is gone; then back to the van.
void Autopilot::atSite(eng::World& world, float dt) {
    const glm::vec3 from = PlayerController::instance->transform().position();
    if (phase_ == Phase::Arrived) phase_ = Phase::Fighting;
    if (phase_ == Phase::Fighting) {
        shopSpot_ = shownShopSpot(world, from);
        if (!shopSpot_) {
            release(world);
            return;
        }
        phase_ = Phase::Robbing;
    }
    if (phase_ == Phase::Robbing) {
        if (!shownShopSpot(world, from)) {
            phase_ = Phase::Returning;
        } else {
            walkTo(world, *shopSpot_);
            return;
        }
    }
    if (phase_ == Phase::Returning) returnToVan(world, dt);
}

// Back to the van once the cash has flown, the way a player watches it first. The van takes the boss
// only as he walks into the space round it: if he stands by it and nothing happens, he steps away
// and comes back.
void Autopilot::returnToVan(eng::World& world, float dt) {
    returningFor_ += dt;
    if (returningFor_ < kWatchCash) {
        release(world);
        return;
    }
    const VanController* van = VanController::instance;
    const glm::vec3 from = PlayerController::instance->transform().position();
    if (van && stepBackFor_ <= 0 && glm::distance(flat(from), flat(van->transform().position())) < 4.5f) {
        byVanFor_ += dt;
        if (byVanFor_ > 2) {
            stepBackFor_ = 1.5f;
            byVanFor_ = 0;
        }
    }
    if (van && stepBackFor_ > 0) {
        stepBackFor_ -= dt;
        const glm::vec3 away = flat(from - van->transform().position());
        walkTo(world, from + (glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec3(1, 0, 0)) * 3.0f);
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
            stations_ = shownStations(world, boss.arrowTarget->position(), boss.transform().position());
            if (!stations_.empty()) {
                phase_ = Phase::Shopping;
                visit_ = 0;
                onStationFor_ = 0;
                tapState_ = 0;
            }
        }
    }
    if (phase_ == Phase::Shopping) {
        shop(world, dt);
        return;
    }
    walk(world);
}

// One station after the other: stand on it until its card shows, read it for a moment, tap BUY if
// it is what the objective asks and lit, and leave once something is bought or every card was read.
void Autopilot::shop(eng::World& world, float dt) {
    constexpr float kReadCard = 0.4f;
    // A tap lifts the next frame where it went down, whatever the card does meanwhile.
    if (tapState_ == 1) {
        world.service<eng::Input>().fingerUp(config_.tapFinger, tapAt_);
        tapState_ = 2;
        return;
    }
    if (tapState_ == 2 || visit_ >= stations_.size()) {
        phase_ = Phase::Leaving;
        return;
    }
    const eng::Button* buy = stationCard(world, stations_[visit_]);
    if (!buy) {
        onStationFor_ = 0;
        walkTo(world, stations_[visit_]);
        return;
    }
    release(world);
    onStationFor_ += dt;
    if (onStationFor_ < kReadCard) return;
    const eng::RectTransform* rect = buy->getComponent<eng::RectTransform>();
    if (rect && buy->interactable && cardMatchesObjective(*buy)) {
        tap(world, rect->screenRect().center());
        return;
    }
    ++visit_;
    onStationFor_ = 0;
}

void Autopilot::tap(eng::World& world, const glm::vec2& uiPoint) {
    tapAt_ = eng::screenPointFromUi(world, uiPoint);
    world.service<eng::Input>().fingerDown(config_.tapFinger, tapAt_);
    tapState_ = 1;
}

// On foot: the shortest way over the mesh to where the guidance arrow points.
void Autopilot::walk(eng::World& world) {
    const PlayerController& boss = *PlayerController::instance;
    if (!boss.arrowTarget) {
        release(world);
        return;
    }
    walkTo(world, boss.arrowTarget->position());
}

void Autopilot::walkTo(eng::World& world, const glm::vec3& goal) {
    const glm::vec3 from = PlayerController::instance->transform().position();
    const eng::NavMeshPath path = world.service<eng::NavMesh>().calculatePath(from, goal);
    glm::vec3 next = goal;
    for (const glm::vec3& c : path.corners)
        if (glm::length(flat(c - from)) > 0.3f) {
            next = c;
            break;
        }
    if (const VanController* van = VanController::instance) {
        const VanFootprint box{van->transform().position(), glm::normalize(flat(van->transform().right())),
                               glm::normalize(flat(van->transform().forward()))};
        if (!box.inside(goal) && box.crosses(from, next)) next = box.detour(from, next);
    }
    const glm::vec3 d = flat(next - from);
    if (glm::length(d) < 0.3f) {
        release(world);
        return;
    }
    const glm::vec3 dir = glm::normalize(d);
    press(world, {dir.x, dir.z});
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
    if (lastVanPos_ && dt > 0) speed_ = glm::length(flat(pos - *lastVanPos_)) / dt;
    lastVanPos_ = pos;

    const std::vector<glm::vec3>* line = routeLine(*van);
    if (!line) {
        // No line to follow: sitting in the van while the crew boards, or parked where it led.
        phase_ = phase_ == Phase::Driving ? Phase::Arrived : (phase_ == Phase::Arrived ? Phase::Arrived : Phase::Riding);
        release(world);
        return;
    }
    const std::vector<glm::vec3> route = roundedCorners(*line, 2.5f);
    float remaining = 0;
    const glm::vec3 aim = pointAhead(route, pos, config_.lookAhead, remaining);
    const float toEnd = glm::length(flat(line->back() - pos));
    if (toEnd < config_.arriveDistance && speed_ < 0.5f) {
        stillFor_ += dt;
        if (stillFor_ > 0.3f) phase_ = Phase::Arrived;
        release(world);
        return;
    }
    stillFor_ = 0;
    if (phase_ != Phase::Arrived) phase_ = Phase::Driving;

    glm::vec2 stick = driveStick(pos, van->transform().forward(), aim, std::min(remaining, toEnd), speed_);
    // Something ahead of one corner: steer away from it, harder the closer it is.
    if (stick.y > 0) stick.x = std::clamp(stick.x + steerClear(world, van->transform(), speed_, stick.x), -1.0f, 1.0f);
    // Pushing with nothing moving: against a wall. Back off for a second, the nose swinging toward
    // the aim (reversing steers the other way round).
    if (stick.y > 0.5f && speed_ < 0.3f) stuckFor_ += dt;
    else stuckFor_ = 0;
    if (stuckFor_ > 1.0f) {
        reverseFor_ = 1.0f;
        stuckFor_ = 0;
    }
    if (reverseFor_ > 0) {
        reverseFor_ -= dt;
        stick = {-stick.x, -0.7f};
    }
    press(world, stick);
}
