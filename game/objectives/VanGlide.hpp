#pragma once
#include "engine/scene/Ref.hpp"

namespace eng {
class NavMeshAgent;
class Transform;
} // namespace eng

class VanController;

// The van's glide onto a parking box, once it has driven into a parking spot. Each pass the van moves
// a share elapsed / 3 s of the way left, over the ground (it keeps its own height: its body rests on
// its wheels, the box lies on the ground), and turns toward the spot's heading by the same share; its
// body is held still meanwhile. It arrives when it is within kArrivalDistance of the box, or after
// 3 s, when it is put on the box and turned to the spot's heading. The parking component runs it from
// its routine, a pass a frame:
//     VanGlide glide(van, box, spot, VanGlide::Agent::Kept);
//     while (!glide.step(world().time().deltaTime)) co_await eng::endOfFrame();
class VanGlide {
public:
    static constexpr float kGlideTime = 3;
    static constexpr float kArrivalDistance = 0.05f;

    // The van drives by its body, so its navigation agent is usually off. At a robbery site it is
    // taken off for the glide and put back as it was; at home it stays as it is throughout.
    enum class Agent { Kept, OffWhileGliding };

    VanGlide(eng::Ref<VanController> van, eng::Ref<eng::Transform> box, eng::Ref<eng::Transform> spot, Agent agent);
    VanGlide(const VanGlide&) = delete;
    VanGlide& operator=(const VanGlide&) = delete;

    // One pass; `deltaTime` is the frame's. True once the glide is over: the van has arrived (it is
    // then at rest), or the van or the box is gone.
    bool step(float deltaTime);
    // Seconds of glide so far.
    float elapsed() const { return elapsed_; }

private:
    void finish();

    eng::Ref<VanController> van_;
    eng::Ref<eng::Transform> box_;
    eng::Ref<eng::Transform> spot_;
    eng::Ref<eng::NavMeshAgent> agent_;   // the agent taken off, if any
    bool agentWasOn_ = false;
    bool over_ = false;
    float elapsed_ = 0;
};
