// The overworld fixes of a new chunk: with "v6" the top halves of two-high plants whose
// bottom half the generator broke are removed; with the other generators snowy grass
// blocks without snow on them become plain grass.
#include <memory>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/voxel_buffer.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

OverworldFixPass make_overworld_fix_pass(Game& game) {
  // Per content id, its `double_plant` group rating; made on the first chunk.
  auto halves = std::make_shared<std::vector<int8_t>>();
  return [&game, halves](engine::v3i minp, engine::v3i maxp, std::vector<uint16_t>& ids,
                         std::vector<uint8_t>&, const BufferArea& area,
                         const engine::VoxelBuffer& generated, bool changed) {
    engine::Server& s = game.server();
    const CoreBlockIds& b = game.vkr_mapgen_core->blocks;
    if (game.vkr_mapgen_core->mode.mg_name == "v6") {
      engine::Registry& reg = s.registry();
      if (halves->size() != reg.block_count()) {
        halves->assign(reg.block_count(), 0);
        for (size_t id = 0; id < halves->size(); ++id)
          (*halves)[id] = static_cast<int8_t>(
              reg.content_def(static_cast<engine::ContentId>(id)).group("double_plant"));
      }
      auto half = [&](engine::ContentId id) {
        return id < halves->size() ? (*halves)[id] : int8_t{0};
      };
      // The search reads the map, which still holds the generator's output; so does
      // `generated`, unlike the arrays.
      for (const engine::v3i& p : find_blocks(s, area.emin, area.emax, {"group:double_plant"})) {
        if (half(generated.get_id_at(p)) != 2) continue;
        if (half(generated.get_id_at({p.x, p.y - 1, p.z})) == 1) continue;
        ids[area.index(p)] = engine::kIdAir;
        changed = true;
      }
      return changed;
    }
    if (b.dirt_with_grass_snow == engine::kIdAir || b.dirt_with_grass == engine::kIdAir)
      return changed;
    for (const engine::v3i& p : find_blocks(s, minp, maxp, {"vkr_core:dirt_with_grass_snow"})) {
      const size_t i = area.index(p);
      if (ids[i] != b.dirt_with_grass_snow) continue;
      const engine::v3i up{p.x, p.y + 1, p.z};
      if (area.contains(up)) {
        const uint16_t above = ids[area.index(up)];
        if ((above == b.top_snow && b.top_snow != engine::kIdAir) ||
            (above == b.snowblock && b.snowblock != engine::kIdAir))
          continue;
      }
      ids[i] = b.dirt_with_grass;
      changed = true;
    }
    return changed;
  };
}

}  // namespace survival
