#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

// The points on the roads where the police car may turn up when the boss boards the van during a
// chase: the one nearest to the boss, if it is nearer to him than the car already is.
class NewTrafficCarManager : public eng::Component {
public:
    static NewTrafficCarManager* instance;

    std::vector<eng::Ref<eng::GameObject>> pathPoints;

    void SetPoliceToNearestPoint();

    // The point of `points` nearest to `boss` among those nearer than `within`; -1 when there is none.
    static int nearestPoint(const std::vector<glm::vec3>& points, const glm::vec3& boss, float within);

    ~NewTrafficCarManager() override;

protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;
};
