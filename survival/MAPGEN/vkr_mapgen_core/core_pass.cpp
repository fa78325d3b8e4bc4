/*
 * Resolves the block ids that map generation writes, fills height bands in the buffer arrays,
 * decides which band cells become bedrock, and runs the server-thread steps for each new chunk.
 * register_core_pass installs two hooks that look the core object up on each call, one for the
 * chunk alone and one that leads to core_pass. set_layers changes only `block_ids`, laid out by
 * `area`, so both must describe the same box before it is called, and the caller has to bring the
 * result to the map.
 */
#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/hash.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/local_chunk.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::ContentId;
using engine::v3i;

// Pairs a block name with the member that receives its id, so that one loop can fill the whole
// struct through member pointers.
struct IdRow {
  const char* name;
  ContentId CoreBlockIds::*field;
};

// A new CoreBlockIds field needs a row here, or it silently stays air. `air` itself has no row
// because the lookup sets it directly.
constexpr IdRow kIdRows[] = {
    {"vkr_core:bedrock", &CoreBlockIds::bedrock},
    {"vkr_core:obsidian", &CoreBlockIds::obsidian},
    {"vkr_core:stone", &CoreBlockIds::stone},
    {"vkr_core:dirt", &CoreBlockIds::dirt},
    {"vkr_core:dirt_with_grass", &CoreBlockIds::dirt_with_grass},
    {"vkr_core:dirt_with_grass_snow", &CoreBlockIds::dirt_with_grass_snow},
    {"vkr_core:sand", &CoreBlockIds::sand},
    {"vkr_core:sandstone", &CoreBlockIds::sandstone},
    {"vkr_core:void", &CoreBlockIds::void_block},
    {"vkr_core:lava_source", &CoreBlockIds::lava},
    {"vkr_core:water_source", &CoreBlockIds::water},
    {"vkr_nether:soul_sand", &CoreBlockIds::soul_sand},
    {"vkr_nether:netherrack", &CoreBlockIds::netherrack},
    {"vkr_nether:nether_lava_source", &CoreBlockIds::nether_lava},
    {"vkr_end:end_stone", &CoreBlockIds::end_stone},
    {"vkr_core:realm_barrier", &CoreBlockIds::realm_barrier},
    {"vkr_core:snow", &CoreBlockIds::top_snow},
    {"vkr_core:snowblock", &CoreBlockIds::snowblock},
    {"vkr_core:clay", &CoreBlockIds::clay},
    {"vkr_core:tree", &CoreBlockIds::tree},
    {"vkr_core:leaves", &CoreBlockIds::leaves},
    {"vkr_core:jungleleaves", &CoreBlockIds::jungleleaves},
    {"vkr_core:jungletree", &CoreBlockIds::jungletree},
    {"vkr_cocoas:cocoa_1", &CoreBlockIds::cocoa_1},
    {"vkr_cocoas:cocoa_2", &CoreBlockIds::cocoa_2},
    {"vkr_cocoas:cocoa_3", &CoreBlockIds::cocoa_3},
    {"vkr_core:vine", &CoreBlockIds::vine},
};

// The bedrock roughness rows: the distances from the top of the overworld band, the top of
// the Nether floor and the top of the Nether roof that match a row, and N (the cell is
// bedrock when a draw from 1 to N is at most N - 1; 0: always).
struct RoughRow {
  int32_t overworld, floor, roof, n;
};

// With N = 2, 3, 4 and 10 the chance of bedrock is 1/2, 2/3, 3/4 and 9/10. The roof column runs
// the other way, so the Nether roof is solid at its top layer while the other two bands are solid
// four below theirs.
constexpr RoughRow kRoughRows[] = {
    {0, 0, 4, 2}, {1, 1, 3, 3}, {2, 2, 2, 4}, {3, 3, 1, 10}, {4, 4, 0, 0},
};

}  // namespace

CoreBlockIds look_up_core_block_ids(Game& game) {
  engine::Server& server = game.server();
  engine::Registry& reg = server.registry();
  CoreBlockIds ids;
  for (const IdRow& row : kIdRows) {
    const engine::NodeDef* def = reg.block(row.name);
    if (!def) {
      // Loading goes on with air as the id. A pass that compares cells with such an id would match
      // real air, which is why the clay pass returns early when clay or water is air.
      server.log().warning(std::string("[vkr_mapgen_core] no block ") + row.name +
                           " is registered: map generation writes air in its place");
      ids.*row.field = engine::kIdAir;
      continue;
    }
    ids.*row.field = reg.content_id(def->name);
  }
  ids.air = engine::kIdAir;
  return ids;
}

// `blocks` is still all air after construction and has to be assigned from look_up_core_block_ids.
VkrMapgenCore::VkrMapgenCore(Game& game, MapgenMode mode_in)
    : mode(std::move(mode_in)), game_(game) {}

bool VkrMapgenCore::set_layers(ContentId id, const LayerCheck& check, int32_t band_min,
                               int32_t band_max, v3i lo, v3i hi, bool changed) {
  // The corners may come in any order; they are sorted and clipped to the buffer box here, which
  // keeps the indices below inside the array.
  const v3i a{std::max(std::min(lo.x, hi.x), area.emin.x),
              std::max(std::min(lo.y, hi.y), area.emin.y),
              std::max(std::min(lo.z, hi.z), area.emin.z)};
  const v3i b{std::min(std::max(lo.x, hi.x), area.emax.x),
              std::min(std::max(lo.y, hi.y), area.emax.y),
              std::min(std::max(lo.z, hi.z), area.emax.z)};
  const int32_t y0 = std::max(a.y, band_min), y1 = std::min(b.y, band_max);
  // Handing `changed` back lets a caller chain calls and keep an earlier true. The default `area`,
  // with emax below emin, also ends here.
  if (y0 > y1 || a.x > b.x || a.z > b.z) return changed;
  // Arrays not filled for this box (a call outside the core pass): nothing to write.
  if (block_ids.size() != area.index(area.emax) + 1) return changed;
  bool wrote = false;
  auto run = [&](auto&& passes) {
    for (int32_t z = a.z; z <= b.z; ++z)
      for (int32_t y = y0; y <= y1; ++y) {
        // Cells along x are adjacent in the array, so the index is computed once per row and then
        // stepped along with x.
        size_t i = area.index(a.x, y, z);
        for (int32_t x = a.x; x <= b.x; ++x, ++i)
          if (passes(i, x, y, z)) {
            block_ids[i] = id;
            // A cell that already held `id` counts as written too.
            wrote = true;
          }
      }
  };
  if (std::holds_alternative<std::monostate>(check)) {
    run([](size_t, int32_t, int32_t, int32_t) { return true; });
  } else if (const ContentId* want = std::get_if<ContentId>(&check)) {
    const ContentId w = *want;
    run([&](size_t i, int32_t, int32_t, int32_t) { return block_ids[i] == w; });
  } else {
    const CellTest& test = std::get<CellTest>(check);
    // Calling an empty std::function would throw, so an empty test writes nothing.
    if (!test) return changed;
    run([&](size_t i, int32_t x, int32_t y, int32_t z) {
      return test(v3i{x, y, z}, block_ids[i]);
    });
  }
  return wrote || changed;
}

// Distances are measured downwards from each band's top, and the first matching row wins. Three
// below the overworld top gives 10, while a height above a top gives a negative distance that
// matches nothing for that band.
int32_t VkrMapgenCore::bedrock_odds(int32_t y) const {
  const VkrVars& v = *game_.vkr_vars;
  const int32_t d_overworld = v.mg_bedrock_overworld_max - y;
  const int32_t d_floor = v.mg_bedrock_nether_bottom_max - y;
  const int32_t d_roof = v.mg_bedrock_nether_top_max - y;
  for (const RoughRow& row : kRoughRows) {
    if (d_overworld != row.overworld && d_floor != row.floor && d_roof != row.roof) continue;
    return row.n;
  }
  return -1;
}

bool VkrMapgenCore::bedrock_check(v3i pos, engine::RandomSource& random) const {
  const int32_t n = bedrock_odds(pos.y);
  // Both fixed answers return without a draw, so only the rough layers advance the generator. For
  // n = 4, draws 1 to 3 give bedrock and 4 does not.
  if (n <= 0) return n == 0;
  return random.next(1, n) <= n - 1;
}

void VkrMapgenCore::core_pass(v3i minp, v3i maxp, uint32_t chunk_seed) {
  engine::Server& server = game_.server();
  engine::GenerationContext* ctx = server.mapgen().generation_context();
  if (!ctx || !game_.vkr_vars) {
    server.log().error("[vkr_mapgen_core] the core pass ran outside chunk generation");
    return;
  }
  const bool singlenode = mode.mg_name == "singlenode";
  const std::vector<engine::BiomeId>* biome_map = nullptr;
  // In "singlenode" worlds only the End light step below can run, and `biome_map` stays null.
  if (!singlenode) {
    margin_pass(minp, maxp);
    biome_map = ctx->biome_map();
    if (generate_cocoa) generate_cocoa(minp, maxp, biome_map);
  }
  // Widened by one block at both ends, so that a chunk merely touching the band from above or
  // below still exchanges light with it.
  if (minp.y <= game_.vkr_vars->mg_end_max + 1 && maxp.y >= kEndLitMin - 1)
    end_light_across_faces(minp, maxp);
  if (!singlenode) {
    if (generate_underground_mushrooms) generate_underground_mushrooms(minp, maxp, chunk_seed);
    if (generate_nether_decorations) generate_nether_decorations(minp, maxp, chunk_seed);
    if (generate_structures) generate_structures(minp, maxp, chunk_seed, biome_map);
  }
}

void register_core_pass(Game& game) {
  // The chunk-local part first (it runs on the workers, before any ordinary hook), then the
  // rest as the first ordinary hook.
  game.server().mapgen().register_chunk_local_hook("vkr_mapgen_core:core_pass",
                                                   [&game](engine::LocalChunk& chunk) {
                                                     if (game.vkr_mapgen_core)
                                                       game.vkr_mapgen_core->core_pass_local(chunk);
                                                   });
  // Hooks are appended, so this one comes first only if it is registered before other packages,
  // such as the dungeons, add theirs. `game` is captured by reference and must outlive both hooks.
  game.server().hooks().generated.push_back([&game](v3i minp, v3i maxp, uint32_t chunk_seed) {
    if (game.vkr_mapgen_core) game.vkr_mapgen_core->core_pass(minp, maxp, chunk_seed);
  });
}

}  // namespace survival
