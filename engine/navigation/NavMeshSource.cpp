/*
 * Registers the object with the world's navigation service while enabled, and takes it out when
 * disabled or destroyed, so the service keeps no pointer to a dead source.
 */
#include "engine/navigation/NavMeshSource.hpp"

#include "engine/navigation/NavMesh.hpp"
#include "engine/scene/Codec.hpp"

namespace eng {

NavMeshSource::~NavMeshSource() {
    if (nav_) nav_->remove(*this);
}

void NavMeshSource::onEnable() { world().service<NavMesh>().add(*this); }

void NavMeshSource::onDisable() {
    if (nav_) nav_->remove(*this);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::NavMeshSource, "NavMeshSource", field("walkable", &eng::NavMeshSource::walkable),
                        field("includeChildren", &eng::NavMeshSource::includeChildren));
