#pragma once
#include <string>

#include "engine/render/SkyMaterial.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/Color.hpp"

// A look for a level: its sky and the colour of its distance fog.
struct LevelTheme {
    std::string themeName;   // for the level designer
    eng::SkyMaterial skyboxMaterial;
    eng::Color fogColor{0.78f, 0.88f, 0.97f, 1};
};

GETAWAY_RECORD(LevelTheme,
    field("themeName", &LevelTheme::themeName),
    field("skyboxMaterial", &LevelTheme::skyboxMaterial),
    field("fogColor", &LevelTheme::fogColor));
