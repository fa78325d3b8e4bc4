#include "survival/MAPGEN/vkr_mapgen_core/core_pass.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/pos_text.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::ContentId;
using engine::v3i;

// The lowest height of the map: the void reaches down to it.
constexpr int32_t kMapBottom = -31000;

struct IdRow {
  const char* name;
  ContentId CoreBlockIds::*field;
};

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
    {"vkr_core:leaves", &CoreBlockIds::leaves},
    {"vkr_core:jungleleaves", &CoreBlockIds::jungleleaves},
    {"vkr_core:jungletree", &CoreBlockIds::jungletree},
    {"vkr_cocoas:cocoa_1", &CoreBlockIds::cocoa_1},
    {"vkr_cocoas:cocoa_2", &CoreBlockIds::cocoa_2},
    {"vkr_cocoas:cocoa_3", &CoreBlockIds::cocoa_3},
    {"vkr_core:vine", &CoreBlockIds::vine},
};

// A band of heights, both ends included.
struct Band {
  int32_t min, max;
};

// The bedrock roughness rows: the distances from the top of the overworld band, the top of
// the Nether floor and the top of the Nether roof that match a row, and N (the cell is
// bedrock when a draw from 1 to N is at most N - 1; 0: always).
struct RoughRow {
  int32_t overworld, floor, roof, n;
};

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

VkrMapgenCore::VkrMapgenCore(Game& game, MapgenMode mode_in)
    : mode(std::move(mode_in)), game_(game) {
  generate_clay = [](v3i, v3i, uint32_t, std::vector<uint16_t>&, const BufferArea&, bool changed) {
    return changed;
  };
  generate_tree_decorations = [](v3i, v3i, uint32_t, std::vector<uint16_t>&, std::vector<uint8_t>&,
                                 const BufferArea&, const std::vector<engine::BiomeId>*,
                                 bool changed) { return changed; };
  overworld_fixes = [](v3i, v3i, std::vector<uint16_t>&, std::vector<uint8_t>&, const BufferArea&,
                       const engine::VoxelBuffer&, bool changed) { return changed; };
  generate_underground_mushrooms = [](v3i, v3i, uint32_t) {};
  generate_nether_decorations = [](v3i, v3i, uint32_t) {};
  generate_structures = [](v3i, v3i, uint32_t, const std::vector<engine::BiomeId>*) {};
}

bool VkrMapgenCore::set_layers(ContentId id, const LayerCheck& check, int32_t band_min,
                               int32_t band_max, v3i lo, v3i hi, bool changed) {
  const v3i a{std::max(std::min(lo.x, hi.x), area.emin.x),
              std::max(std::min(lo.y, hi.y), area.emin.y),
              std::max(std::min(lo.z, hi.z), area.emin.z)};
  const v3i b{std::min(std::max(lo.x, hi.x), area.emax.x),
              std::min(std::max(lo.y, hi.y), area.emax.y),
              std::min(std::max(lo.z, hi.z), area.emax.z)};
  const int32_t y0 = std::max(a.y, band_min), y1 = std::min(b.y, band_max);
  if (y0 > y1 || a.x > b.x || a.z > b.z) return changed;
  // Arrays not filled for this box (a call outside the core pass): nothing to write.
  if (block_ids.size() != area.index(area.emax) + 1) return changed;
  bool wrote = false;
  auto run = [&](auto&& passes) {
    for (int32_t z = a.z; z <= b.z; ++z)
      for (int32_t y = y0; y <= y1; ++y) {
        size_t i = area.index(a.x, y, z);
        for (int32_t x = a.x; x <= b.x; ++x, ++i)
          if (passes(i, x, y, z)) {
            block_ids[i] = id;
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
    if (!test) return changed;
    run([&](size_t i, int32_t x, int32_t y, int32_t z) {
      return test(v3i{x, y, z}, block_ids[i]);
    });
  }
  return wrote || changed;
}

bool VkrMapgenCore::bedrock_check(v3i pos) {
  const VkrVars& v = *game_.vkr_vars;
  const int32_t d_overworld = v.mg_bedrock_overworld_max - pos.y;
  const int32_t d_floor = v.mg_bedrock_nether_bottom_max - pos.y;
  const int32_t d_roof = v.mg_bedrock_nether_top_max - pos.y;
  for (const RoughRow& row : kRoughRows) {
    if (d_overworld != row.overworld && d_floor != row.floor && d_roof != row.roof) continue;
    if (row.n == 0) return true;
    return game_.server().random().next(1, row.n) <= row.n - 1;
  }
  return false;
}

void VkrMapgenCore::core_pass(v3i minp, v3i maxp, uint32_t chunk_seed) {
  engine::Server& server = game_.server();
  engine::GenerationContext* ctx = server.mapgen().generation_context();
  if (!ctx || !game_.vkr_vars) {
    server.log().error("[vkr_mapgen_core] the core pass ran outside chunk generation");
    return;
  }
  const VkrVars& v = *game_.vkr_vars;
  const bool singlenode = mode.mg_name == "singlenode";
  engine::VoxelBuffer& buf = ctx->buffer();
  area = BufferArea{buf.emin(), buf.emax()};
  buf.read_ids(block_ids);
  buf.read_states(state_bytes);
  bool changed = false;
  const LayerCheck none;

  // The void between the dimensions (none above the overworld, none between the End and
  // its barrier, which is the End's top), then the realm barrier.
  const Band voids[] = {{kMapBottom, v.mg_nether_min - 1},
                        {v.mg_nether_max + 1, v.mg_end_min - 1},
                        {v.mg_realm_barrier_overworld_end_max + 1, v.mg_overworld_min - 1}};
  for (const Band& band : voids)
    changed = set_layers(blocks.void_block, none, band.min, band.max, minp, maxp, changed);
  changed = set_layers(blocks.realm_barrier, none, v.mg_realm_barrier_overworld_end_min,
                       v.mg_realm_barrier_overworld_end_max, minp, maxp, changed);

  const std::vector<engine::BiomeId>* biome_map = nullptr;
  if (!singlenode) {
    const LayerCheck rough =
        v.mg_bedrock_is_rough
            ? LayerCheck{CellTest([this](v3i p, ContentId) { return bedrock_check(p); })}
            : none;
    const Band bedrock[] = {{v.mg_bedrock_overworld_min, v.mg_bedrock_overworld_max},
                            {v.mg_bedrock_nether_bottom_min, v.mg_bedrock_nether_bottom_max},
                            {v.mg_bedrock_nether_top_min, v.mg_bedrock_nether_top_max}};
    for (const Band& band : bedrock)
      changed = set_layers(blocks.bedrock, rough, band.min, band.max, minp, maxp, changed);
    if (mode.mg_name == "flat" && v.mg_flat_nether_floor && v.mg_flat_nether_ceiling)
      changed = set_layers(blocks.air, none, *v.mg_flat_nether_floor, *v.mg_flat_nether_ceiling,
                           minp, maxp, changed);
    if (v.mg_lava) {
      // Over the whole buffer box: the generator gives no lava of its own.
      changed = set_layers(blocks.lava, blocks.air, v.mg_overworld_min, v.mg_lava_overworld_max,
                           area.emin, area.emax, changed);
      changed = set_layers(blocks.nether_lava, blocks.air, v.mg_nether_min, v.mg_lava_nether_max,
                           area.emin, area.emax, changed);
    }
    changed = generate_clay(minp, maxp, chunk_seed, block_ids, area, changed);
    biome_map = ctx->biome_map();
    changed = generate_tree_decorations(minp, maxp, chunk_seed, block_ids, state_bytes, area,
                                        biome_map, changed);
    auto overlaps = [&](int32_t lo, int32_t hi) { return area.emin.y <= hi && area.emax.y >= lo; };
    if (overlaps(v.mg_overworld_min, v.mg_overworld_max)) {
      changed = overworld_fixes(minp, maxp, block_ids, state_bytes, area, buf, changed);
    } else if (overlaps(v.mg_nether_min, v.mg_nether_max)) {
      changed = dimension_fix(false, changed);
    } else if (overlaps(v.mg_end_min, v.mg_end_max)) {
      changed = dimension_fix(true, changed);
      changed = arrival_platform(minp, maxp, changed);
    }
  }

  // The End's light: its upper chunks lit in full by day and night, its lowest two lit
  // without shadow from above; both are always written back.
  bool shadow = true, lit_in_full = false;
  if (end_lit_in_full(minp.y, maxp.y)) {
    buf.set_light(engine::LightLevels{15, 15}, minp, maxp);
    lit_in_full = true;
    changed = true;
  }
  if (end_open_sky(minp.y, maxp.y)) {
    shadow = false;
    changed = true;
  }

  if (changed) {
    find_changed_margin(buf, minp, maxp);
    // A routine that resized an array would lose the chunk's changes: say so.
    if (!buf.write_ids(block_ids) || !buf.write_states(state_bytes))
      server.log().error(
          "[vkr_mapgen_core] the core pass arrays no longer match the buffer of the chunk at " +
          engine::pos_to_text({double(minp.x), double(minp.y), double(minp.z)}) +
          "; its changes are lost");
    // The light of the chunk, from the margin around it. A chunk lit in full holds 15 in
    // both banks in every cell, which no computation lowers: only its six faces are
    // computed, so that they shine into the margin as the whole chunk would.
    if (lit_in_full) {
      const v3i faces[][2] = {
          {minp, {minp.x, maxp.y, maxp.z}}, {{maxp.x, minp.y, minp.z}, maxp},
          {minp, {maxp.x, minp.y, maxp.z}}, {{minp.x, maxp.y, minp.z}, maxp},
          {minp, {maxp.x, maxp.y, minp.z}}, {{minp.x, minp.y, maxp.z}, maxp},
      };
      for (const auto& face : faces) buf.compute_light(face[0], face[1], shadow);
    } else {
      buf.compute_light(minp, maxp, shadow);
    }
    buf.write_back(false);
    relight_changed_margin(buf);
    buf.start_liquids();
  }

  if (!singlenode) {
    generate_underground_mushrooms(minp, maxp, chunk_seed);
    generate_nether_decorations(minp, maxp, chunk_seed);
    generate_structures(minp, maxp, chunk_seed, biome_map);
  }
}

void register_core_pass(Game& game) {
  game.server().hooks().generated.push_back([&game](v3i minp, v3i maxp, uint32_t chunk_seed) {
    if (game.vkr_mapgen_core) game.vkr_mapgen_core->core_pass(minp, maxp, chunk_seed);
  });
}

}  // namespace survival
