#pragma once
#include <cstddef>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class NavMeshAgent;
class Transform;
} // namespace eng

// A traffic car: its navigation agent drives it round the loop of the first four points of `path`
// for ever, on to the next point once it is within `dis` of the one it drives to. A shorter path is
// looped as it is; an empty one leaves the car where it stands.
//
// It looks ahead of its bonnet, as far as it needs to stop and a little more, for anything with a
// body in its way (the van, the police car, another car, the boss, a rival) and brakes to a stop
// behind it, driving on once the way is clear. Walls and kerbs it leaves to its path.
class CarController : public eng::Component {
public:
    static constexpr std::size_t kLoopPoints = 4;

    eng::Ref<eng::NavMeshAgent> agent;
    std::vector<eng::Ref<eng::Transform>> path;
    int index = 0;   // the next point to drive to once the current one is reached
    float dis = 1;

    // The point after `index` on a loop of `count` points.
    static int nextIndex(int index, std::size_t count);
    // How many points of `path` the loop uses.
    std::size_t loopLength() const;

protected:
    void onStart() override;
    void onFrame() override;

    // Something with a body stands ahead within braking reach.
    bool wayIsBlocked() const;

private:
    void driveTo(int point);
    float brakingReach() const;
};
