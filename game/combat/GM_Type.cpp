/*
 * Ties the names of a look's fields to its members for the engine's codec; it runs no game logic.
 */
#include "game/combat/GM_Type.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/scene/Codec.hpp"
#include "game/combat/WeaponController.hpp"

GETAWAY_COMPONENT(GM_Type,
    field("animator", &GM_Type::animator),
    field("weaponAim", &GM_Type::weaponAim),
    field("weaponController", &GM_Type::weaponController),
    field("isAvaliable", &GM_Type::isAvaliable),
    field("_image", &GM_Type::_image));
