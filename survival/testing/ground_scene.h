// Test scenes for ground blocks and world rules: a flat world with one test biome of a
// chosen type, a light-emitting block, a plant, farmland and water stand-ins, filling boxes
// of cells, and the clock set to a time of day.
#pragma once

#include <map>
#include <string>

#include "engine/core/geometry.h"
#include "survival/testing/survival_world.h"

namespace survival::testing {

// A full-cube block that emits light level 14 ("test_ground:lamp").
inline constexpr const char* kLamp = "test_ground:lamp";
// A small plant that mycelium uproots ("test_ground:flower", group `non_mycelium_plant`).
inline constexpr const char* kFlower = "test_ground:flower";

// Stand-ins registered only when their package has not registered them: water
// (`vkr_core:water_source`) and farmland (`vkr_farming:soil`, a dirtifier that dirtifies
// below solid blocks).
engine::PackageSpec ground_standin_package();

// A package that registers the biome "Test biome", laid in stone, whose `_vkr_biome_type`
// is `biome_type` (no biome at all for "").
engine::PackageSpec ground_biome_package(const std::string& biome_type);

// A flat world with every package of the game, the stand-ins of standin_blocks.h and
// ground_standin_package() before the digging-time pass, and one biome "Test biome" whose
// `_vkr_biome_type` is `biome_type` (no biome at all for ""), laid in stone.
SurvivalWorldOptions ground_world(const std::string& biome_type = "medium",
                                  std::map<std::string, std::string> settings = {});

// Sets every cell of the box (any corner order).
void fill(SurvivalWorld& w, engine::v3i p1, engine::v3i p2, const std::string& name);
// Activates the cube of `radius` around the centre and clears it to air.
void clear_scene(SurvivalWorld& w, engine::v3i centre, int radius = 6);

}  // namespace survival::testing
