// The overworld fixes of a new chunk, in its generation buffer: with "v6" the top halves of
// two-high plants whose bottom half the generator broke are removed; with the other
// generators snowy grass blocks without snow on them become plain grass. Cells of the chunk
// only; the cell below or above may be the margin's.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/registry.h"
#include "engine/mapgen/id_rows.h"
#include "engine/mapgen/local_chunk.h"
#include "engine/server/server.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

LocalPass make_overworld_fix_pass(Game& game) {
  // Per content id, its `double_plant` group rating; made once by the first chunk.
  struct State {
    std::once_flag made;
    std::vector<int8_t> halves;
  };
  auto st = std::make_shared<State>();
  return [&game, st](engine::LocalChunk& chunk) {
    const CoreBlockIds& b = game.vkr_mapgen_core->blocks;
    const engine::v3i minp = chunk.minp(), maxp = chunk.maxp();
    const std::vector<engine::ContentId>& ids = chunk.ids();
    const bool v6 = game.vkr_mapgen_core->mode.mg_name == "v6";
    if (!v6 && (b.dirt_with_grass_snow == engine::kIdAir || b.dirt_with_grass == engine::kIdAir))
      return;
    if (v6)
      std::call_once(st->made, [&] {
        const engine::Registry& reg = game.server().registry();
        st->halves.assign(reg.block_count(), 0);
        for (size_t id = 0; id < st->halves.size(); ++id)
          st->halves[id] = static_cast<int8_t>(
              reg.content_def(static_cast<engine::ContentId>(id)).group("double_plant"));
      });
    auto half = [&](engine::ContentId id) {
      return id < st->halves.size() ? st->halves[id] : int8_t{0};
    };
    auto snow = [&](engine::ContentId id) {
      return (id == b.top_snow && b.top_snow != engine::kIdAir) ||
             (id == b.snowblock && b.snowblock != engine::kIdAir);
    };
    // Cells from the bottom up: a top removed leaves air under a top stacked on it, which
    // goes too, as it would against the generator's output.
    for (int32_t z = minp.z; z <= maxp.z; ++z)
      for (int32_t y = minp.y; y <= maxp.y; ++y) {
        const size_t row = chunk.index(minp.x, y, z);
        // Most rows hold no snowy grass: one test over the row passes them by.
        if (!v6 && !engine::ids_hold(ids.data() + row, static_cast<size_t>(maxp.x - minp.x + 1),
                                     b.dirt_with_grass_snow))
          continue;
        for (int32_t x = minp.x; x <= maxp.x; ++x) {
          const engine::ContentId id = ids[row + static_cast<size_t>(x - minp.x)];
          if (v6) {
            if (half(id) != 2 || half(chunk.id_at({x, y - 1, z})) == 1) continue;
            chunk.set_id({x, y, z}, engine::kIdAir);
          } else if (id == b.dirt_with_grass_snow && !snow(chunk.id_at({x, y + 1, z}))) {
            chunk.set_id({x, y, z}, b.dirt_with_grass);
          }
        }
      }
  };
}

}  // namespace survival
