// The structure pass of the core pass: where the small overworld structures (desert temples
// and wells, igloos, fossils, witch huts, the "v6" ice spikes) and the End's exit portal go
// in a new chunk, and whether they are built; the structure library builds them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/noise.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/mapgen/mapgen_defs.h"

namespace survival {

class Game;

class StructurePlacement {
 public:
  explicit StructurePlacement(Game& game);

  // The heights whose chunks get the overworld search, whatever the world layout.
  static constexpr int32_t kBandMin = -3, kBandMax = 64;
  // The witch hut's free-space box begins 2 above it and the hut is placed 1 below it.
  static constexpr int32_t WITCH_HUT_HEIGHT = 3;

  // One chunk: the overworld search in a chunk that overlaps the band, the End's exit
  // portal in the chunk that holds its spot, else nothing.
  void generate_structures(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed,
                           const std::vector<engine::BiomeId>* biome_map);

  // A chance of 1 in x per 16 x 16 columns as 1 in N for the chunk's columns.
  static int64_t blockwerk_chunk_probability(int64_t x, engine::v3i minp, engine::v3i maxp);
  // The place of the column in the chunk's biome map (counting from 1); absent outside it.
  static std::optional<size_t> xz_to_biomemap_index(int32_t x, int32_t z, engine::v3i minp,
                                                    engine::v3i maxp);

  // Where the End's exit portal goes: 30 west, 3 down and 3 north of the arrival platform.
  const engine::v3i END_EXIT_PORTAL_POS;

  // Test seams. The generator of the chances, rotations and fossil heights (the general
  // generator when null); the candidate generator of every division (a fresh one seeded
  // from the chunk seed + 1 when null); the structure-amount noise at a division's corner.
  engine::RandomSource* chance_random_override = nullptr;
  engine::RandomSource* candidate_random_override = nullptr;
  std::function<double(int32_t x, int32_t z)> amount_override;
  // Whether the generator is "v6" (read once at load).
  bool v6 = false;

 private:
  // The per-chunk flags: false at the start of each call.
  struct Flags {
    bool temple = false, well = false, igloo = false;
  };
  void overworld_search(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed,
                        const std::vector<engine::BiomeId>* biome_map);
  void candidate(engine::v3i minp, engine::v3i maxp, const std::vector<engine::BiomeId>* biome_map,
                 int32_t x, int32_t z, Flags& flags);
  void witch_hut(engine::v3i p);
  void end_exit_portal(engine::v3i minp, engine::v3i maxp);

  // One draw of 1 to n from the chance generator; 1 wins.
  bool wins(int64_t n);
  engine::RandomSource& chance();
  // How many cells of the box hold one of the names (one area search).
  int64_t count(engine::v3i p1, engine::v3i p2, const std::vector<std::string>& names);
  void build(engine::v3i pos, const std::string& style, const std::string& rotation = "random");
  // The per-block facts the search reads, indexed once the registry is complete.
  void index_blocks();

  Game& game_;
  std::optional<engine::Noise2D> amount_noise_;
  bool indexed_ = false;
  std::vector<uint8_t> blocks_movement_, replaceable_, snowy_;
  engine::ContentId sand_ = engine::kIdUnknown, sandstone_ = engine::kIdUnknown,
                    snowblock_ = engine::kIdUnknown, dirt_ = engine::kIdUnknown;
  std::vector<engine::BiomeId> swamp_biomes_;
};

// Makes the pass's state and fills game.vkr_mapgen_core's structure slot with it.
void install_structure_pass(Game& game);

}  // namespace survival
