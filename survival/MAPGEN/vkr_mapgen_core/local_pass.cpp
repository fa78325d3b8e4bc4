// The chunk-local part of the core pass: the layers, the lava seas, the Nether and End fixes,
// the arrival platform, the clay, the vines, the overworld fixes and the End's light, written
// into the chunk's generation buffer.
#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include "engine/mapgen/id_rows.h"
#include "engine/mapgen/local_chunk.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::ContentId;
using engine::LocalChunk;
using engine::v3i;

// The lowest height of the map: the void reaches down to it.
constexpr int32_t kMapBottom = -31000;

// A band of heights, both ends included.
struct Band {
  int32_t min, max;
};

// set_layers inside the chunk: every cell of the chunk whose height lies in the band and
// that passes the check gets `id` (cells in z, y, x order, as the checks draw).
void chunk_layers(LocalChunk& chunk, ContentId id, const LayerCheck& check, Band band) {
  const v3i a = chunk.minp(), b = chunk.maxp();
  const int32_t y0 = std::max(a.y, band.min), y1 = std::min(b.y, band.max);
  if (y0 > y1) return;
  const CellTest* test = std::get_if<CellTest>(&check);
  if (test && !*test) return;
  const ContentId* want = std::get_if<ContentId>(&check);
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t y = y0; y <= y1; ++y) {
      if (want) {
        // Only rows that hold the block are handed out for writing.
        const ContentId* const first = chunk.ids().data() + chunk.index(a.x, y, z);
        if (!engine::ids_hold(first, static_cast<size_t>(b.x - a.x + 1), *want)) continue;
      }
      std::span<ContentId> row = chunk.ids_row(y, z);
      if (!want && !test) {
        std::fill(row.begin(), row.end(), id);
        continue;
      }
      for (size_t x = 0; x < row.size(); ++x)
        if (want ? row[x] == *want : (*test)(v3i{a.x + static_cast<int32_t>(x), y, z}, row[x]))
          row[x] = id;
    }
}

// chunk_layers with bedrock_check, whose odds depend on the height only (`odds_at` gives
// bedrock_odds): worked out once per level, with the same draws in the same cells.
void rough_bedrock(LocalChunk& chunk, ContentId id, Band band, engine::Pcg32& random,
                   const std::function<int32_t(int32_t)>& odds_at) {
  const v3i a = chunk.minp(), b = chunk.maxp();
  const int32_t y0 = std::max(a.y, band.min), y1 = std::min(b.y, band.max);
  if (y0 > y1) return;
  std::vector<int32_t> odds;
  for (int32_t y = y0; y <= y1; ++y) odds.push_back(odds_at(y));
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t y = y0; y <= y1; ++y) {
      const int32_t n = odds[static_cast<size_t>(y - y0)];
      if (n < 0) continue;
      std::span<ContentId> row = chunk.ids_row(y, z);
      if (n == 0) {
        std::fill(row.begin(), row.end(), id);
        continue;
      }
      for (ContentId& cell : row)
        if (random.next(1, n) <= n - 1) cell = id;
    }
}

}  // namespace

void VkrMapgenCore::core_pass_local(LocalChunk& chunk) const {
  if (!game_.vkr_vars) return;
  const VkrVars& v = *game_.vkr_vars;
  const v3i minp = chunk.minp(), maxp = chunk.maxp();
  const LayerCheck none;

  // The void between the dimensions (none above the overworld, none between the End and
  // its barrier, which is the End's top), then the realm barrier.
  const Band voids[] = {{kMapBottom, v.mg_nether_min - 1},
                        {v.mg_nether_max + 1, v.mg_end_min - 1},
                        {v.mg_realm_barrier_overworld_end_max + 1, v.mg_overworld_min - 1}};
  for (const Band& band : voids) chunk_layers(chunk, blocks.void_block, none, band);
  chunk_layers(chunk, blocks.realm_barrier, none,
               {v.mg_realm_barrier_overworld_end_min, v.mg_realm_barrier_overworld_end_max});

  if (mode.mg_name != "singlenode") {
    // The bedrock draws, cells in set_layers order, from the chunk's own generator.
    engine::Pcg32 random(static_cast<int64_t>(chunk.random_seed()));
    const Band bedrock[] = {{v.mg_bedrock_overworld_min, v.mg_bedrock_overworld_max},
                            {v.mg_bedrock_nether_bottom_min, v.mg_bedrock_nether_bottom_max},
                            {v.mg_bedrock_nether_top_min, v.mg_bedrock_nether_top_max}};
    for (const Band& band : bedrock) {
      if (v.mg_bedrock_is_rough)
        rough_bedrock(chunk, blocks.bedrock, band, random,
                      [this](int32_t y) { return bedrock_odds(y); });
      else
        chunk_layers(chunk, blocks.bedrock, none, band);
    }
    if (mode.mg_name == "flat" && v.mg_flat_nether_floor && v.mg_flat_nether_ceiling)
      chunk_layers(chunk, blocks.air, none, {*v.mg_flat_nether_floor, *v.mg_flat_nether_ceiling});
    if (v.mg_lava) {
      chunk_layers(chunk, blocks.lava, blocks.air, {v.mg_overworld_min, v.mg_lava_overworld_max});
      chunk_layers(chunk, blocks.nether_lava, blocks.air, {v.mg_nether_min, v.mg_lava_nether_max});
    }
    // The dimension fixes: the first dimension whose heights the buffer box meets.
    const v3i emin = chunk.emin(), emax = chunk.emax();
    auto overlaps = [&](int32_t lo, int32_t hi) { return emin.y <= hi && emax.y >= lo; };
    const bool overworld = overlaps(v.mg_overworld_min, v.mg_overworld_max);
    if (overworld) {
      // The overworld fixes come after the clay and the vines.
    } else if (overlaps(v.mg_nether_min, v.mg_nether_max) || overlaps(v.mg_end_min, v.mg_end_max)) {
      const bool to_air = !overlaps(v.mg_nether_min, v.mg_nether_max);
      // Water as the generator leaves it everywhere; with "v6", whose terrain knows
      // nothing of the dimensions, also its stone, sand and dirt. Earlier steps wrote none
      // of these, so a cell holding one now held it when the generator left it.
      const bool v6 = mode.mg_name == "v6";
      const CoreBlockIds& b = blocks;
      for (int32_t z = minp.z; z <= maxp.z; ++z)
        for (int32_t y = minp.y; y <= maxp.y; ++y) {
          const size_t i = chunk.index(minp.x, y, z);
          for (int32_t x = minp.x; x <= maxp.x; ++x) {
            const ContentId id = chunk.ids()[i + static_cast<size_t>(x - minp.x)];
            ContentId to = id;
            if (id == b.water)
              to = to_air ? b.air : b.nether_lava;
            else if (v6 && id == b.stone)
              to = to_air ? b.air : b.netherrack;
            else if (v6 && (id == b.sand || id == b.dirt))
              to = to_air ? b.air : b.soul_sand;
            if (to != id) chunk.set_id({x, y, z}, to);
          }
        }
      if (to_air) {
        // The End arrival platform: a 5 x 5 obsidian floor with two layers of air over it,
        // clipped to the chunk, when the chunk holds its position.
        const v3i p = v.mg_end_platform_pos;
        if (chunk.in_chunk(p))
          for (int32_t z = std::max(p.z - 2, minp.z); z <= std::min(p.z + 2, maxp.z); ++z)
            for (int32_t y = p.y; y <= std::min(p.y + 2, maxp.y); ++y)
              for (int32_t x = std::max(p.x - 2, minp.x); x <= std::min(p.x + 2, maxp.x); ++x)
                chunk.set_id({x, y, z}, y == p.y ? blocks.obsidian : blocks.air);
      }
    }
    if (generate_clay) generate_clay(chunk);
    if (generate_tree_decorations) generate_tree_decorations(chunk);
    if (overworld && overworld_fixes) overworld_fixes(chunk);
  }

  // The End's light: its upper chunks lit in full by day and night, its lowest two lit
  // without shadow from above.
  if (end_lit_in_full(minp.y, maxp.y)) chunk.set_light(engine::LightLevels{15, 15}, minp, maxp);
  if (end_open_sky(minp.y, maxp.y)) chunk.light_without_shadow();
}

}  // namespace survival
