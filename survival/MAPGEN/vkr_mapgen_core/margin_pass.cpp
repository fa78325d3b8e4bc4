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
  // Per face: the slab of cells past it (in the neighbour) and the slab before it (in this
  // chunk), each the face's own layer first; the heights of the neighbour.
  struct Slab {
    v3i lo, hi;
  };
  struct Face {
    Slab out, in;
    v3i out_layer_lo, out_layer_hi, in_layer_lo, in_layer_hi;
    int32_t level_min, level_max;
  };
  auto face = [&](int axis, int side) {
    // side -1: the face at the low end of the axis.
    v3i out_lo = minp, out_hi = maxp, in_lo = minp, in_hi = maxp;
    auto at = [](v3i& p, int a) -> int32_t& { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
    if (side < 0) {
      at(out_lo, axis) = at(minp, axis) - kReach;
      at(out_hi, axis) = at(minp, axis) - 1;
      at(in_hi, axis) = at(minp, axis) + kReach - 1;
    } else {
      at(out_lo, axis) = at(maxp, axis) + 1;
      at(out_hi, axis) = at(maxp, axis) + kReach;
      at(in_lo, axis) = at(maxp, axis) - kReach + 1;
    }
    Face f{{out_lo, out_hi}, {in_lo, in_hi}, out_lo, out_hi, in_lo, in_hi, minp.y, maxp.y};
    // The layers on either side of the face.
    if (side < 0) {
      at(f.out_layer_lo, axis) = at(f.out_layer_hi, axis) = at(minp, axis) - 1;
      at(f.in_layer_lo, axis) = at(f.in_layer_hi, axis) = at(minp, axis);
    } else {
      at(f.out_layer_lo, axis) = at(f.out_layer_hi, axis) = at(maxp, axis) + 1;
      at(f.in_layer_lo, axis) = at(f.in_layer_hi, axis) = at(maxp, axis);
    }
    if (axis == 1) {
      f.level_min = side < 0 ? minp.y - n : maxp.y + 1;
      f.level_max = side < 0 ? minp.y - 1 : maxp.y + n;
    }
    return f;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side : {-1, 1}) {
      const Face f = face(axis, side);
      // Only neighbours in the map: the others read this chunk when they are generated.
      if (!map.loaded_section(engine::section_of(f.out.lo)) ||
          !map.loaded_section(engine::section_of(f.out.hi)))
        continue;
      const bool into_neighbour = lit;
      if (!lit && !end_lit_in_full(f.level_min, f.level_max)) continue;
      // The slab to light and, beside it, the layer lit in full across the face; lit in a
      // buffer with that layer as its floor, under the sky rule of the chunk the slab is in.
      const Slab slab = into_neighbour ? f.out : f.in;
      const v3i layer_lo = into_neighbour ? f.in_layer_lo : f.out_layer_lo;
      const v3i layer_hi = into_neighbour ? f.in_layer_hi : f.out_layer_hi;
      const bool shadow =
          into_neighbour ? !end_open_sky(f.level_min, f.level_max) : !end_open_sky(minp.y, maxp.y);
      engine::VoxelBuffer buf(map);
      buf.read_box({std::min(slab.lo.x, layer_lo.x), std::min(slab.lo.y, layer_lo.y),
                    std::min(slab.lo.z, layer_lo.z)},
                   {std::max(slab.hi.x, layer_hi.x), std::max(slab.hi.y, layer_hi.y),
                    std::max(slab.hi.z, layer_hi.z)});
      buf.set_light(engine::LightLevels{15, 15}, layer_lo, layer_hi);
      buf.compute_light(slab.lo, slab.hi, shadow);
      buf.write_back(false);
    }
}

}  // namespace survival
