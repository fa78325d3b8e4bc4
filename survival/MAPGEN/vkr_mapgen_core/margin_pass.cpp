// The server-thread part of the core pass's layers: the lava seas and the Nether and End
// fixes in the margin cells of neighbours generated before the chunk (the chunk's own cells
// are the chunk-local part's), and the light that the End's chunks lit in full give across
// their faces.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/map/voxel_buffer.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"
#include "survival/game.h"

namespace survival {

using engine::ContentId;
using engine::v3i;

namespace {

bool inside(v3i p, v3i lo, v3i hi) {
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

}  // namespace

bool VkrMapgenCore::dimension_fix_margin(bool to_air, v3i minp, v3i maxp, bool changed) {
  // The map as it stands: water; with "v6", whose terrain knows nothing of the dimensions,
  // also its stone, sand and dirt.
  const bool v6 = mode.mg_name == "v6";
  const CoreBlockIds& b = blocks;
  size_t i = 0;
  for (int32_t z = area.emin.z; z <= area.emax.z; ++z)
    for (int32_t y = area.emin.y; y <= area.emax.y; ++y)
      for (int32_t x = area.emin.x; x <= area.emax.x; ++x, ++i) {
        ContentId& cell = block_ids[i];
        ContentId to = cell;
        if (cell == b.water)
          to = to_air ? b.air : b.nether_lava;
        else if (v6 && cell == b.stone)
          to = to_air ? b.air : b.netherrack;
        else if (v6 && (cell == b.sand || cell == b.dirt))
          to = to_air ? b.air : b.soul_sand;
        if (to == cell || inside({x, y, z}, minp, maxp)) continue;
        cell = to;
        changed = true;
      }
  return changed;
}

void VkrMapgenCore::margin_pass(v3i minp, v3i maxp) {
  const VkrVars& v = *game_.vkr_vars;
  const v3i emin = minp - v3i{16, 16, 16}, emax = maxp + v3i{16, 16, 16};
  auto overlaps = [&](int32_t lo, int32_t hi) { return emin.y <= hi && emax.y >= lo; };
  // The heights to read: the lava bands, and the whole box for a dimension fix.
  int32_t lo = emax.y + 1, hi = emin.y - 1;
  auto want = [&](int32_t a, int32_t b) {
    lo = std::min(lo, std::max(a, emin.y));
    hi = std::max(hi, std::min(b, emax.y));
  };
  bool nether = false, end = false;
  if (v.mg_lava) {
    if (overlaps(v.mg_overworld_min, v.mg_lava_overworld_max))
      want(v.mg_overworld_min, v.mg_lava_overworld_max);
    if (overlaps(v.mg_nether_min, v.mg_lava_nether_max))
      want(v.mg_nether_min, v.mg_lava_nether_max);
  }
  if (!overlaps(v.mg_overworld_min, v.mg_overworld_max)) {
    nether = overlaps(v.mg_nether_min, v.mg_nether_max);
    end = !nether && overlaps(v.mg_end_min, v.mg_end_max);
    if (nether || end) want(emin.y, emax.y);
  }
  if (lo > hi) return;
  // Cells of never-generated neighbours read "ignore" and stay as they are: those
  // neighbours lay their own layers.
  engine::VoxelBuffer buf(game_.server().map());
  buf.read_box({emin.x, lo, emin.z}, {emax.x, hi, emax.z});
  area = BufferArea{buf.emin(), buf.emax()};
  buf.read_ids(block_ids);
  buf.read_states(state_bytes);
  bool changed = false;
  if (v.mg_lava) {
    // set_layers over the buffer box, the chunk's own cells (lava already) aside.
    const auto sea = [&](ContentId lava, int32_t band_min, int32_t band_max) {
      const int32_t y0 = std::max(band_min, area.emin.y), y1 = std::min(band_max, area.emax.y);
      for (int32_t z = area.emin.z; z <= area.emax.z; ++z)
        for (int32_t y = y0; y <= y1; ++y) {
          size_t i = area.index(area.emin.x, y, z);
          for (int32_t x = area.emin.x; x <= area.emax.x; ++x, ++i)
            if (block_ids[i] == blocks.air && !inside({x, y, z}, minp, maxp)) {
              block_ids[i] = lava;
              changed = true;
            }
        }
    };
    sea(blocks.lava, v.mg_overworld_min, v.mg_lava_overworld_max);
    sea(blocks.nether_lava, v.mg_nether_min, v.mg_lava_nether_max);
  }
  if (nether || end) changed = dimension_fix_margin(end, minp, maxp, changed);
  if (!changed) return;
  find_changed_margin(buf, minp, maxp);
  if (!buf.write_ids(block_ids)) return;
  buf.write_back(false);
  relight_changed_margin(buf);
  buf.start_liquids();
}

void VkrMapgenCore::end_light_across_faces(v3i minp, v3i maxp) {
  engine::Map& map = game_.server().map();
  const bool lit = end_lit_in_full(minp.y, maxp.y);
  // The light of 15 at a face of a chunk lit in full reaches 14 cells past it.
  constexpr int32_t kReach = 14;
  const int32_t n = maxp.y - minp.y + 1;
  struct Box {
    v3i lo, hi;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side : {-1, 1}) {
      // The cells first ... last steps past the face (1: the neighbour's layer at the face,
      // 0: this chunk's, below 0 further into this chunk), across the whole face.
      auto past = [&](int32_t first, int32_t last) {
        Box b{minp, maxp};
        int32_t& lo = axis == 0 ? b.lo.x : axis == 1 ? b.lo.y : b.lo.z;
        int32_t& hi = axis == 0 ? b.hi.x : axis == 1 ? b.hi.y : b.hi.z;
        const int32_t face = side < 0 ? lo : hi;
        lo = side < 0 ? face - last : face + first;
        hi = side < 0 ? face - first : face + last;
        return b;
      };
      const Box out = past(1, kReach);
      // Only neighbours in the map: the others read this chunk when they are generated.
      if (!map.loaded_section(engine::section_of(out.lo)) ||
          !map.loaded_section(engine::section_of(out.hi)))
        continue;
      // The neighbour's heights (those of this chunk beside it, else the next chunk's).
      const int32_t level_min = axis != 1 ? minp.y : side < 0 ? minp.y - n : maxp.y + 1;
      const int32_t level_max = axis != 1 ? maxp.y : side < 0 ? minp.y - 1 : maxp.y + n;
      if (!lit && !end_lit_in_full(level_min, level_max)) continue;
      // The slab to light and the layer lit in full on the other side of the face, lit in a
      // buffer with that layer as its floor, under the sky rule of the slab's own chunk.
      const Box slab = lit ? out : past(1 - kReach, 0);
      const Box layer = lit ? past(0, 0) : past(1, 1);
      const bool shadow = lit ? !end_open_sky(level_min, level_max) : !end_open_sky(minp.y, maxp.y);
      engine::VoxelBuffer buf(map);
      buf.read_box({std::min(slab.lo.x, layer.lo.x), std::min(slab.lo.y, layer.lo.y),
                    std::min(slab.lo.z, layer.lo.z)},
                   {std::max(slab.hi.x, layer.hi.x), std::max(slab.hi.y, layer.hi.y),
                    std::max(slab.hi.z, layer.hi.z)});
      buf.set_light(engine::LightLevels{15, 15}, layer.lo, layer.hi);
      buf.compute_light(slab.lo, slab.hi, shadow);
      buf.write_back(false);
    }
}

}  // namespace survival
