// The interface object `vkr_mapgen_core` of the map-generation core package: the block ids
// it writes, the two arrays of a chunk's voxel buffer, the layer routines and the slots of
// the later generation passes, and the core pass that every new chunk goes through first.
//
// The core pass runs in two parts. Its layers work on the chunk alone and run as a
// chunk-local generation hook (engine/mapgen/local_chunk.h): on the generator's worker
// threads, in the chunk's generation buffer, before the chunk is lit: the void, the realm
// barrier, the bedrock, the flat Nether's open band, the lava seas, the Nether and End fixes,
// the arrival platform and the End's light, each inside the chunk; then the clay, the vines
// and the overworld fixes (when their packages have filled the slots), inside the chunk too.
// The bedrock and the clay draw from generators of the chunk's own, seeded with the chunk's
// random seed (which the general random generator's state gives, so that two worlds of one
// seed still differ in them). The rest is the first ordinary generation hook, on the server
// thread once the chunk is in the map: the lava seas and the dimension fixes in the margin
// cells of neighbours generated before, the cocoa pods (which need the chunk's light), the
// light across the faces of End chunks lit in full, then the live-map passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/mapgen/mapgen_defs.h"

namespace engine {
class LocalChunk;
class VoxelBuffer;
}  // namespace engine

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
                    snowblock = engine::kIdAir, clay = engine::kIdAir, tree = engine::kIdAir,
                    leaves = engine::kIdAir, jungleleaves = engine::kIdAir,
                    jungletree = engine::kIdAir, cocoa_1 = engine::kIdAir, cocoa_2 = engine::kIdAir,
                    cocoa_3 = engine::kIdAir, vine = engine::kIdAir, air = engine::kIdAir;
};

// What set_layers asks of a cell before writing it: nothing, that it holds a block id, or a
// test of the cell's position and current id.
using CellTest = std::function<bool(engine::v3i pos, engine::ContentId id)>;
using LayerCheck = std::variant<std::monostate, engine::ContentId, CellTest>;

// The passes the core pass calls; empty slots do nothing until the packages that own them
// fill them in.
// The passes over the chunk alone (clay, vines, the overworld fixes), run by the chunk-local
// part after its layers, in the chunk's generation buffer on the generator's threads: each
// reads the buffer, writes only cells of the chunk and draws from generators seeded from the
// chunk, so that the chunk comes out the same for any number of threads and any order.
using LocalPass = std::function<void(engine::LocalChunk& chunk)>;
// The cocoa pods of a new chunk on the live map (they need its light): (minp, maxp, biome
// map or null).
using CocoaPass = std::function<void(engine::v3i minp, engine::v3i maxp,
                                     const std::vector<engine::BiomeId>* biome_map)>;
// The passes on the live map.
using LiveMapPass = std::function<void(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed)>;
using StructurePass = std::function<void(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed,
                                         const std::vector<engine::BiomeId>* biome_map)>;
// Builds a structure style at a position (rotation "0", "90", "180", "270" or "random"): the
// structure library, which loads later, fills it in; empty, the structure pass builds nothing.
using StructureBuilder =
    std::function<void(engine::v3i pos, const std::string& style, const std::string& rotation)>;

class StructurePlacement;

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

  // The block ids and state bytes of the box the server-thread part reads of the map around
  // the current chunk (kept between chunks), and that box. The chunk-local part works in the
  // chunk's generation buffer instead.
  std::vector<uint16_t> block_ids;
  std::vector<uint8_t> state_bytes;
  BufferArea area;

  // Slots filled by the decoration fixes and the structure pass.
  LocalPass generate_clay;
  LocalPass generate_tree_decorations;  // the vines
  LocalPass overworld_fixes;
  CocoaPass generate_cocoa;
  LiveMapPass generate_underground_mushrooms;
  LiveMapPass generate_nether_decorations;
  StructurePass generate_structures;
  // What the structure pass builds with, and the pass's own state (its noise, its test
  // seams); the pass is installed at load.
  StructureBuilder call_struct;
  std::shared_ptr<StructurePlacement> structure_placement;

  // Writes `id` into every cell of the box lo..hi (clipped to the buffer box) whose height
  // lies in band_min..band_max and that passes the check. Nothing happens when the box
  // misses the band. True when a cell was written, else `changed`.
  bool set_layers(engine::ContentId id, const LayerCheck& check, int32_t band_min, int32_t band_max,
                  engine::v3i lo, engine::v3i hi, bool changed);
  // Whether the bedrock band cell at pos becomes bedrock: solid at the outer layer of each
  // band, thinning to 1 in 2 at the inner one (the draws from `random`).
  bool bedrock_check(engine::v3i pos, engine::RandomSource& random) const;
  // What bedrock_check does at height y: -1 never bedrock, 0 always, n bedrock unless a
  // draw of 1 ... n gives n.
  int32_t bedrock_odds(int32_t y) const;

  // The chunk-local part of the core pass (a chunk-local generation hook).
  void core_pass_local(engine::LocalChunk& chunk) const;
  // The rest of the core pass of one new chunk: the first ordinary generation hook.
  void core_pass(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed);

 private:
  // The Nether fix or the End fix (`to_air`) of the arrays' cells outside the chunk (the
  // chunk's own are the chunk-local part's): water (with "v6" also stone, sand and dirt)
  // becomes Nether lava, netherrack and soul sand, or air.
  bool dimension_fix_margin(bool to_air, engine::v3i minp, engine::v3i maxp, bool changed);
  // The lava seas and the dimension fixes in the margin cells of generated neighbours, on
  // the map (a buffer of the bands read for it).
  void margin_pass(engine::v3i minp, engine::v3i maxp);
  // The light across the faces between an End chunk lit in full and its neighbours in the
  // map, whichever came first: a chunk lit in full shines into the neighbours generated
  // before it, and a chunk next to one takes the light it gives (each chunk is lit from the
  // blocks of its generation buffer, which hold no light of their own).
  void end_light_across_faces(engine::v3i minp, engine::v3i maxp);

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

// Registers the core pass (its chunk-local part and its ordinary generation hook) of
// game.vkr_mapgen_core.
void register_core_pass(Game& game);

}  // namespace survival
