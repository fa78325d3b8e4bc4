// Worlds loaded up to the biome package for its tests, the generator modes they use and a
// lookup of registered biomes by name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival::biomes_testing {

using Settings = std::map<std::string, std::string>;

inline const Settings kTerrain = {{"mg_name", "terrain"}};
inline const Settings kV6 = {{"mg_name", "v6"}};
inline const Settings kClassic = {{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}};

inline testing::SurvivalWorldOptions up_to_biomes(Settings settings,
                                                  std::optional<std::string> seed = "1") {
  testing::SurvivalWorldOptions o = testing::up_to("vkr_biomes");
  o.settings = std::move(settings);
  o.seed = std::move(seed);
  return o;
}

inline const engine::BiomeDef* find_biome(const engine::Mapgen& m, const std::string& name) {
  for (const engine::BiomeDef& d : m.registered_biomes())
    if (d.name == name) return &d;
  return nullptr;
}

}  // namespace survival::biomes_testing
