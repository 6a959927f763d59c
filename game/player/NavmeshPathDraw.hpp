#pragma once
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/LayerMask.hpp"
#include "engine/scene/Component.hpp"

namespace eng {
class LineRenderer;
class Transform;
} // namespace eng

// The route line: a poly-line on the ground along the navigation path from this object (the van) to
// `destination`, recomputed every recalculationTime seconds of frame time while not stopped. Both
// ends take the height of the ground straight below them (a ray down against groundLayers).
class NavmeshPathDraw : public eng::Component {
public:
    eng::Ref<eng::Transform> destination;
    bool recalculatePath = true;
    float recalculationTime = 0.1f;
    eng::LayerMask groundLayers;
    // The path of a wide vehicle: it keeps out of the gaps between buildings that the van cannot
    // pass (the walkers' path goes through them).
    bool forVehicle = false;
    eng::NavMeshPath path;
    eng::Ref<eng::LineRenderer> lr;
    float time = 0;
    bool stopped = false;

    // Computes and shows the line now and resumes the recomputing; nothing without a destination.
    void Draw();
    // Hides the line and pauses the recomputing until the next Draw().
    void Stop();

    // The ground height below a point, or the point's own height over no ground.
    float groundHeight(const glm::vec3& p) const;

protected:
    void onCreate() override;
    void onFrame() override;
};
