// The clean-up of the Nether and the End in the core pass, and the End arrival platform.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"
#include "survival/game.h"

namespace survival {

using engine::ContentId;
using engine::v3i;

bool VkrMapgenCore::dimension_fix(bool to_air, bool changed) {
  // The map as the generator left it: water everywhere; with "v6", whose terrain knows
  // nothing of the dimensions, also its stone, sand and dirt.
  std::vector<std::string> names = {"vkr_core:water_source"};
  if (mode.mg_name == "v6")
    names.insert(names.end(), {"vkr_core:stone", "vkr_core:sand", "vkr_core:dirt"});
  // The search refuses boxes above a size that the buffer of the largest chunks exceeds:
  // slices of 16 layers in z (each cell is changed on its own, so the order is of no
  // consequence).
  const CoreBlockIds& b = blocks;
  for (int32_t z0 = area.emin.z; z0 <= area.emax.z; z0 += 16) {
    const v3i lo{area.emin.x, area.emin.y, z0},
        hi{area.emax.x, area.emax.y, std::min(z0 + 15, area.emax.z)};
    const engine::AreaMatches found = game_.server().queries().find_in_area(lo, hi, names);
    for (const v3i& p : found.positions) {
      if (!area.contains(p)) continue;
      ContentId& cell = block_ids[area.index(p)];
      // What the array holds now decides: earlier steps may have replaced the block.
      ContentId to = cell;
      if (cell == b.water)
        to = to_air ? b.air : b.nether_lava;
      else if (cell == b.stone)
        to = to_air ? b.air : b.netherrack;
      else if (cell == b.sand || cell == b.dirt)
        to = to_air ? b.air : b.soul_sand;
      else
        continue;
      cell = to;
      changed = true;
    }
  }
  return changed;
}

bool VkrMapgenCore::arrival_platform(v3i minp, v3i maxp, bool changed) {
  const v3i p = game_.vkr_vars->mg_end_platform_pos;
  if (p.x < minp.x || p.x > maxp.x || p.y < minp.y || p.y > maxp.y || p.z < minp.z || p.z > maxp.z)
    return changed;
  // A 5 x 5 obsidian floor with two layers of air over it, clipped to the chunk.
  for (int32_t z = std::max(p.z - 2, minp.z); z <= std::min(p.z + 2, maxp.z); ++z)
    for (int32_t y = p.y; y <= std::min(p.y + 2, maxp.y); ++y)
      for (int32_t x = std::max(p.x - 2, minp.x); x <= std::min(p.x + 2, maxp.x); ++x)
        block_ids[area.index(x, y, z)] = y == p.y ? blocks.obsidian : blocks.air;
  return true;
}

}  // namespace survival
