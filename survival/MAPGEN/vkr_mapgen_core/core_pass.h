// The interface object `vkr_mapgen_core` of the map-generation core package: the block ids
// it writes, the two arrays of a chunk's voxel buffer, the layer routines and the slots of
// the later generation passes, and the core pass that every new chunk goes through first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/mapgen/mapgen_defs.h"

namespace engine {
class VoxelBuffer;
}

namespace survival {

class Game;

// The generator mode the package reads once while loading.
struct MapgenMode {
  std::string mg_name;
  bool superflat_classic = false;  // "flat" together with vkr_superflat_classic "true"
};

// The box of a chunk's voxel buffer (the chunk and its margin), indexed as the buffer is.
struct BufferArea {
  engine::v3i emin{0, 0, 0}, emax{-1, -1, -1};

  size_t index(int32_t x, int32_t y, int32_t z) const {
    const size_t sx = static_cast<size_t>(emax.x - emin.x + 1),
                 sy = static_cast<size_t>(emax.y - emin.y + 1);
    return (static_cast<size_t>(z - emin.z) * sy + static_cast<size_t>(y - emin.y)) * sx +
           static_cast<size_t>(x - emin.x);
  }
  size_t index(engine::v3i p) const { return index(p.x, p.y, p.z); }
  bool contains(engine::v3i p) const {
    return p.x >= emin.x && p.y >= emin.y && p.z >= emin.z && p.x <= emax.x && p.y <= emax.y &&
           p.z <= emax.z;
  }
};

// The block ids the generation passes write or compare, looked up once at load. A name
// without a block stands for air.
struct CoreBlockIds {
  engine::ContentId bedrock = engine::kIdAir, obsidian = engine::kIdAir, stone = engine::kIdAir,
                    dirt = engine::kIdAir, dirt_with_grass = engine::kIdAir,
                    dirt_with_grass_snow = engine::kIdAir, sand = engine::kIdAir,
                    sandstone = engine::kIdAir, void_block = engine::kIdAir, lava = engine::kIdAir,
                    water = engine::kIdAir, soul_sand = engine::kIdAir, netherrack = engine::kIdAir,
                    nether_lava = engine::kIdAir, end_stone = engine::kIdAir,
                    realm_barrier = engine::kIdAir, top_snow = engine::kIdAir,
                    snowblock = engine::kIdAir, clay = engine::kIdAir, leaves = engine::kIdAir,
                    jungleleaves = engine::kIdAir, jungletree = engine::kIdAir,
                    cocoa_1 = engine::kIdAir, cocoa_2 = engine::kIdAir, cocoa_3 = engine::kIdAir,
                    vine = engine::kIdAir, air = engine::kIdAir;
};

// What set_layers asks of a cell before writing it: nothing, that it holds a block id, or a
// test of the cell's position and current id.
using CellTest = std::function<bool(engine::v3i pos, engine::ContentId id)>;
using LayerCheck = std::variant<std::monostate, engine::ContentId, CellTest>;

// The passes the core pass calls; they do nothing (and hand the changed flag back) until
// the packages that own them fill them in.
// The clay pass: (minp, maxp, chunk seed, block ids, buffer box, changed) -> changed.
using ClayPass =
    std::function<bool(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed,
                       std::vector<uint16_t>& ids, const BufferArea& area, bool changed)>;
// The tree decorations: (..., block ids, state bytes, buffer box, biome map or null, changed).
using TreeDecorationPass = std::function<bool(
    engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed, std::vector<uint16_t>& ids,
    std::vector<uint8_t>& states, const BufferArea& area,
    const std::vector<engine::BiomeId>* biome_map, bool changed)>;
// The overworld fixes: `generated` is the chunk's buffer still holding what the generator
// left (the arrays hold the core pass's changes so far).
using OverworldFixPass = std::function<bool(
    engine::v3i minp, engine::v3i maxp, std::vector<uint16_t>& ids, std::vector<uint8_t>& states,
    const BufferArea& area, const engine::VoxelBuffer& generated, bool changed)>;
// The passes on the live map after the write-back.
using LiveMapPass = std::function<void(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed)>;
using StructurePass = std::function<void(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed,
                                         const std::vector<engine::BiomeId>* biome_map)>;

class VkrMapgenCore {
 public:
  VkrMapgenCore(Game& game, MapgenMode mode);

  // Minimum height of a chunk lit by day and night in full, and the top of the End chunks
  // whose light is computed without shadow from above (chunk borders of the default grid).
  static constexpr int32_t kEndLitMin = -26912;
  static constexpr int32_t kEndOpenSkyMax = -26911;

  // The generator mode and the block ids, fixed at load.
  const MapgenMode mode;
  CoreBlockIds blocks;

  // The block ids and state bytes of the current chunk's buffer box, refilled from every
  // chunk's buffer (kept between chunks), and that box.
  std::vector<uint16_t> block_ids;
  std::vector<uint8_t> state_bytes;
  BufferArea area;

  // Slots filled by the decoration fixes and the structure pass.
  ClayPass generate_clay;
  TreeDecorationPass generate_tree_decorations;
  OverworldFixPass overworld_fixes;
  LiveMapPass generate_underground_mushrooms;
  LiveMapPass generate_nether_decorations;
  StructurePass generate_structures;

  // Writes `id` into every cell of the box lo..hi (clipped to the buffer box) whose height
  // lies in band_min..band_max and that passes the check. Nothing happens when the box
  // misses the band. True when a cell was written, else `changed`.
  bool set_layers(engine::ContentId id, const LayerCheck& check, int32_t band_min, int32_t band_max,
                  engine::v3i lo, engine::v3i hi, bool changed);
  // Whether the bedrock band cell at pos becomes bedrock: solid at the outer layer of each
  // band, thinning to 1 in 2 at the inner one (draws from the general random generator).
  bool bedrock_check(engine::v3i pos);

  // The generation hook: the core pass of one new chunk.
  void core_pass(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed);

 private:
  // The Nether fix or the End fix (`to_air`): what the search of the map within the buffer
  // box finds is changed by the id the array holds there now.
  bool dimension_fix(bool to_air, bool changed);
  // The End arrival platform, when the chunk holds its position.
  bool arrival_platform(engine::v3i minp, engine::v3i maxp, bool changed);

  // The End's light rules for a chunk whose heights run from lo to hi: lit in full by day
  // and night, or lit without shadow from above.
  bool end_lit_in_full(int32_t lo, int32_t hi) const;
  bool end_open_sky(int32_t lo, int32_t hi) const;

  // Margin cells the pass changed in generated neighbours: one box per side of the chunk,
  // with the heights of the neighbouring chunks on that side. Found before the write-back
  // (changed cells of neighbours lit in full get that light in the buffer), relit on the
  // map after it, since the buffer's light computation covers the chunk only.
  struct MarginBox {
    engine::v3i lo, hi;
    int32_t level_min, level_max;
  };
  void find_changed_margin(engine::VoxelBuffer& buf, engine::v3i minp, engine::v3i maxp);
  void relight_changed_margin(engine::VoxelBuffer& buf);
  std::vector<MarginBox> margin_boxes_;

  Game& game_;
};

// Looks the core pass's block ids up in the registry (a name without a block gives air and
// one log line).
CoreBlockIds look_up_core_block_ids(Game& game);

// Registers the core pass as a generation hook of game.vkr_mapgen_core.
void register_core_pass(Game& game);

}  // namespace survival
