// The two sets of configuration tables of the creature pack: the pack's own defaults and
// this game's override, and the heights the override takes from the world layout.
#pragma once

#include <string>
#include <vector>

#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"

namespace survival {

struct VkrVars;

// The heights of the spawn bands: the world layout's and the water level.
struct SpawnHeights {
  int water = 0;
  int overworld_min = 0, overworld_max = 0;
  int nether_min = 0, nether_max = 0;
  int end_min = 0, end_max = 0;
};
SpawnHeights spawn_heights_of(const VkrVars& vars, int water);

// This game's configuration; `cactus_tiles` are the registered cactus's face textures.
ZuvaDaOverride game_override(const SpawnHeights& heights,
                             const std::vector<std::string>& cactus_tiles);

// The six face textures the enderman shows for a carried block with these textures: the
// background with each face's texture, a missing face taking the last one before it.
std::vector<std::string> enderman_faces(const std::vector<std::string>& tiles);

}  // namespace survival
