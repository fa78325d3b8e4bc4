// The light of the margin cells that the core pass changes in generated neighbours (lava
// seas, dimension fixes): the buffer's light computation covers the chunk only, and over
// the whole buffer box it would lose the light coming in from beyond the box, so these
// cells are relit on the map, which sees their whole surroundings.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/map/voxel_buffer.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"
#include "survival/game.h"

namespace survival {

using engine::v3i;

bool VkrMapgenCore::end_lit_in_full(int32_t lo, int32_t hi) const {
  return lo >= kEndLitMin && hi <= game_.vkr_vars->mg_end_max;
}

bool VkrMapgenCore::end_open_sky(int32_t lo, int32_t hi) const {
  return lo >= game_.vkr_vars->mg_end_min && hi <= kEndOpenSkyMax;
}

void VkrMapgenCore::find_changed_margin(engine::VoxelBuffer& buf, v3i minp, v3i maxp) {
  margin_boxes_.clear();
  // Still what was read from the map: the pass has written only its own arrays so far.
  const std::vector<engine::ContentId>& read = buf.ids();
  if (read.size() != block_ids.size()) return;
  const v3i e0 = area.emin, e1 = area.emax;
  const int32_t n = maxp.y - minp.y + 1;  // the margin (16) never reaches past the next chunk
  // The margin as six disjoint boxes: below, above, then the four sides at the chunk's own
  // heights; each with the heights of the chunks it lies in.
  const MarginBox sides[] = {
      {{e0.x, e0.y, e0.z}, {e1.x, minp.y - 1, e1.z}, minp.y - n, minp.y - 1},
      {{e0.x, maxp.y + 1, e0.z}, {e1.x, e1.y, e1.z}, maxp.y + 1, maxp.y + n},
      {{e0.x, minp.y, e0.z}, {minp.x - 1, maxp.y, e1.z}, minp.y, maxp.y},
      {{maxp.x + 1, minp.y, e0.z}, {e1.x, maxp.y, e1.z}, minp.y, maxp.y},
      {{minp.x, minp.y, e0.z}, {maxp.x, maxp.y, minp.z - 1}, minp.y, maxp.y},
      {{minp.x, minp.y, maxp.z + 1}, {maxp.x, maxp.y, e1.z}, minp.y, maxp.y},
  };
  for (MarginBox side : sides) {
    // A chunk at the world's limits has a buffer that stops there: keep each box inside it.
    side.lo = {std::max(side.lo.x, e0.x), std::max(side.lo.y, e0.y), std::max(side.lo.z, e0.z)};
    side.hi = {std::min(side.hi.x, e1.x), std::min(side.hi.y, e1.y), std::min(side.hi.z, e1.z)};
    if (side.lo.x > side.hi.x || side.lo.y > side.hi.y || side.lo.z > side.hi.z) continue;
    const bool in_full = end_lit_in_full(side.level_min, side.level_max);
    MarginBox found{side.hi, side.lo, side.level_min, side.level_max};
    bool any = false;
    const size_t row_bytes = static_cast<size_t>(side.hi.x - side.lo.x + 1) * sizeof(read[0]);
    for (int32_t z = side.lo.z; z <= side.hi.z; ++z)
      for (int32_t y = side.lo.y; y <= side.hi.y; ++y) {
        size_t i = area.index(side.lo.x, y, z);
        if (i + static_cast<size_t>(side.hi.x - side.lo.x + 1) > read.size()) continue;
        // Most rows are unchanged: one comparison of the whole row first.
        if (std::memcmp(&block_ids[i], &read[i], row_bytes) == 0) continue;
        for (int32_t x = side.lo.x; x <= side.hi.x; ++x, ++i) {
          // Cells not loaded ("ignore") are not written to the map as they are.
          if (block_ids[i] == read[i] || read[i] == engine::kIdIgnore) continue;
          const v3i p{x, y, z};
          if (in_full) buf.set_light(engine::LightLevels{15, 15}, p, p);
          found.lo = {std::min(found.lo.x, x), std::min(found.lo.y, y), std::min(found.lo.z, z)};
          found.hi = {std::max(found.hi.x, x), std::max(found.hi.y, y), std::max(found.hi.z, z)};
          any = true;
        }
      }
    if (any) margin_boxes_.push_back(found);
  }
}

void VkrMapgenCore::relight_changed_margin(engine::VoxelBuffer& buf) {
  engine::Light& light = game_.server().light();
  for (const MarginBox& box : margin_boxes_) {
    if (end_open_sky(box.level_min, box.level_max)) {
      // Lit without shadow from above like the chunk the cells lie in: the open sky stands
      // over that chunk's top, so the box reaches up to it.
      light.compute_light(box.lo, v3i{box.hi.x, box.level_max, box.hi.z}, false);
    } else {
      // With shadow, keeping the light set in full in the buffer.
      light.relight_written_box(buf, box.lo, box.hi);
    }
  }
  margin_boxes_.clear();
}

}  // namespace survival
