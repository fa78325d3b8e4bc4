/*
 * Chooses where structures go in a new chunk and hands each place to the builder callback of the
 * mapgen core. The installed hook sends a chunk that touches the search band to the overworld
 * search, and otherwise tests whether it holds the End exit portal. The overworld search scatters
 * candidate columns by noise; for each column the ground is found and the odds of the structures
 * are drawn in a fixed order. Flags shared by the candidates of one chunk limit repeats, and block
 * tables made on the first overworld search serve the later ones.
 */
#include "survival/MAPGEN/vkr_mapgen_core/structure_pass.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/map/cell_reader.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/game.h"

namespace survival {

using engine::ContentId;
using engine::v3i;

namespace {

// Chances of 1 in N (the well, fossil and witch hut per 16 x 16 columns, scaled to the chunk).
constexpr int64_t kTempleChance = 12000, kWellChance = 1000, kIglooChance = 4400,
                  kFossilChance = 64, kWitchHutChance = 48, kIceSpikeDraw = 58000;

const std::vector<std::string> kSand = {"vkr_core:sand"};
const std::vector<std::string> kIglooGround = {"vkr_core:snowblock",
                                               "vkr_core:dirt_with_grass_snow"};
const std::vector<std::string> kFossilHost = {
    "vkr_core:sandstone", "vkr_core:stone",           "vkr_core:diorite", "vkr_core:andesite",
    "vkr_core:granite",   "vkr_core:stone_with_coal", "vkr_core:dirt",    "vkr_core:gravel"};
const std::vector<std::string> kHutSpace = {"air", "vkr_core:water_source",
                                            "vkr_flowers:waterlily"};
const std::vector<std::string> kSpruce = {"vkr_core:sprucetree", "vkr_core:spruceleaves"};
const std::vector<std::string> kSnowblock = {"vkr_core:snowblock"};

// The hut's four legs by rotation, as x and z offsets from where it is placed.
struct HutLegs {
  const char* rotation;
  v3i size;
  int32_t legs[4][2];
};
// Size is the far corner's offset in the space test, so x and z swap for the quarter turns. The
// legs are listed per rotation because they do not stand symmetrically in the box.
constexpr HutLegs kHutLegs[] = {
    {"0", {10, 4, 8}, {{1, 1}, {1, 5}, {6, 1}, {6, 5}}},
    {"90", {8, 4, 10}, {{1, 2}, {5, 2}, {1, 7}, {5, 7}}},
    {"180", {10, 4, 8}, {{2, 1}, {2, 5}, {7, 1}, {7, 5}}},
    {"270", {8, 4, 10}, {{1, 1}, {5, 1}, {1, 6}, {5, 6}}},
};
constexpr int32_t kLegLength = 64;

// With offset 0 the noise can fall below zero, and the search skips a division where it does.
engine::NoiseSpec amount_spec() {
  engine::NoiseSpec spec;
  spec.offset = 0;
  spec.scale = 1;
  spec.spread_x = spec.spread_y = spec.spread_z = 100;
  spec.seed = 329;
  spec.octaves = 3;
  spec.persistence = 0.6;
  return spec;
}

}  // namespace

// The portal position and the v6 choice are read once here, so the variables and the core's mode
// must be set before. A platform at (100, -26999, 0) gives (70, -27002, -3), the same as the
// fallback.
StructurePlacement::StructurePlacement(Game& game)
    : END_EXIT_PORTAL_POS(game.vkr_vars ? game.vkr_vars->mg_end_platform_pos + v3i{-30, -3, -3}
                                        : v3i{70, -27002, -3}),
      v6(game.vkr_mapgen_core && game.vkr_mapgen_core->mode.mg_name == "v6"),
      game_(game) {}

// A larger chunk gets more candidates, so N grows with its area in units of 16 x 16 columns. For
// an 80 x 80 chunk the factor is 6400 / 256 = 25, which turns 1 in 1000 into 1 in 25000.
// Multiplying before dividing keeps the fraction until the end.
int64_t StructurePlacement::blockwerk_chunk_probability(int64_t x, v3i minp, v3i maxp) {
  return x * (int64_t{maxp.x} - minp.x + 1) * (int64_t{maxp.z} - minp.z + 1) / 256;
}

// The index counts from 1, x running fastest, so a reader of a vector subtracts 1. In a chunk 80
// wide, the column 2 in x and 1 in z from the corner gives 2 + 80 + 1 = 83.
std::optional<size_t> StructurePlacement::xz_to_biomemap_index(int32_t x, int32_t z, v3i minp,
                                                               v3i maxp) {
  if (x < minp.x || x > maxp.x || z < minp.z || z > maxp.z) return std::nullopt;
  return static_cast<size_t>(x - minp.x) +
         static_cast<size_t>(z - minp.z) * static_cast<size_t>(maxp.x - minp.x + 1) + 1;
}

engine::RandomSource& StructurePlacement::chance() {
  return chance_random_override ? *chance_random_override : game_.server().random();
}

// Each call uses up one draw. Callers put it behind cheap tests with &&, so reordering their
// conditions changes the draws that follow.
bool StructurePlacement::wins(int64_t n) { return chance().next(1, n) == 1; }

// Both corners belong to the box: from p to p + 5 in x and z is 36 cells, not 25.
int64_t StructurePlacement::count(v3i p1, v3i p2, const std::vector<std::string>& names) {
  return static_cast<int64_t>(
      game_.server().queries().find_in_area(p1, p2, names).positions.size());
}

// Without a builder nothing is placed, yet the callers still set their flags.
void StructurePlacement::build(v3i pos, const std::string& style, const std::string& rotation) {
  const StructureBuilder& builder = game_.vkr_mapgen_core->call_struct;
  if (builder) builder(pos, style, rotation);
}

void StructurePlacement::index_blocks() {
  engine::Server& s = game_.server();
  engine::Registry& reg = s.registry();
  const size_t n = reg.block_count();
  blocks_movement_.assign(n, 0);
  replaceable_.assign(n, 0);
  snowy_.assign(n, 0);
  // A missing block becomes the unknown id. Its table entry stays 0, so the ground walk never
  // stops on it and comparisons with the ground id fail as they should.
  auto id_of = [&reg](const char* name) {
    return reg.item(name) ? reg.content_id(name) : engine::kIdUnknown;
  };
  sand_ = id_of("vkr_core:sand");
  sandstone_ = id_of("vkr_core:sandstone");
  snowblock_ = id_of("vkr_core:snowblock");
  dirt_ = id_of("vkr_core:dirt");
  const ContentId top_snow = id_of("vkr_core:snow");
  for (size_t id = 0; id < n; ++id) {
    const auto cid = static_cast<ContentId>(id);
    // Cells not loaded and blocks without a definition are passed over.
    if (cid == engine::kIdUnknown || cid == engine::kIdIgnore) continue;
    const engine::NodeDef& def = reg.content_def(cid);
    blocks_movement_[id] = def.blocks_movement ? 1 : 0;
    replaceable_[id] = def.replaceable ? 1 : 0;
    const bool snowy = cid == snowblock_ || cid == top_snow || def.group("grass_block_snow") == 1;
    snowy_[id] = snowy ? 1 : 0;
  }
  swamp_biomes_.clear();
  // Biomes the generator does not know are left out; with neither known, no column passes the
  // swamp test.
  for (const char* biome : {"Swampland", "Swampland_shore"})
    if (auto id = s.mapgen().biome_id(biome)) swamp_biomes_.push_back(*id);
  indexed_ = true;
}

// The band test comes first, so a chunk that touches the band is not checked for the portal.
void StructurePlacement::generate_structures(v3i minp, v3i maxp, uint32_t chunk_seed,
                                             const std::vector<engine::BiomeId>* biome_map) {
  if (maxp.y >= kBandMin && minp.y <= kBandMax) {
    overworld_search(minp, maxp, chunk_seed, biome_map);
    return;
  }
  const v3i e = END_EXIT_PORTAL_POS;
  if (e.x >= minp.x && e.x <= maxp.x && e.y >= minp.y && e.y <= maxp.y && e.z >= minp.z &&
      e.z <= maxp.z)
    end_exit_portal(minp, maxp);
}

void StructurePlacement::end_exit_portal(v3i minp, v3i maxp) {
  const v3i e = END_EXIT_PORTAL_POS;
  engine::Server& s = game_.server();
  const ContentId end_stone = s.registry().item("vkr_end:end_stone")
                                  ? s.registry().content_id("vkr_end:end_stone")
                                  : engine::kIdUnknown;
  engine::CellReader cells(s.map());
  // Walks the portal's column down from the chunk's top; the highest end stone cell itself becomes
  // the position. If there is none within the chunk, or the block is not registered, the fixed
  // position is used.
  for (int32_t y = maxp.y; y >= minp.y && end_stone != engine::kIdUnknown; --y)
    if (cells.id({e.x, y, e.z}) == end_stone) {
      build({e.x, y, e.z}, "end_exit_portal");
      return;
    }
  build(e, "end_exit_portal");
}

void StructurePlacement::overworld_search(v3i minp, v3i maxp, uint32_t chunk_seed,
                                          const std::vector<engine::BiomeId>* biome_map) {
  if (!indexed_) index_blocks();
  if (!amount_override && !amount_noise_)
    amount_noise_.emplace(amount_spec(), engine::SeedMode::WorldService,
                          game_.server().world_seed());
  // Fresh for each chunk, so a temple, well or igloo blocks others in this chunk but not in the
  // next.
  Flags flags;
  // A width of 80 gives 79 / 5 = 15, hence 16 divisions. The x width also sets the number in z, so
  // chunks are taken to be square.
  const int32_t divisions = (maxp.x - minp.x) / 5;
  for (int32_t i = 0; i <= divisions; ++i)
    for (int32_t j = 0; j <= divisions; ++j) {
      // Both ends can be drawn, so x1 is also the next division's first column, and in the last
      // division of an 80 wide chunk it lies one past maxp.
      const int32_t x0 = minp.x + 5 * i, x1 = minp.x + 5 * (i + 1);
      const int32_t z0 = minp.z + 5 * j, z1 = minp.z + 5 * (j + 1);
      const double amount = amount_override ? amount_override(x0, z0) : amount_noise_->get(x0, z0);
      // An amount of 0.5 gives floor(4.5) = 4 and so 5 candidates, as the loop includes c; an
      // amount of 0 still gives one.
      const auto c = static_cast<int64_t>(std::floor(9 * amount));
      if (c < 0) continue;
      // Every division draws the same offsets from its corner; only the count differs.
      engine::SeededRandom fresh(int64_t{chunk_seed} + 1);
      engine::RandomSource& rng = candidate_random_override
                                      ? *candidate_random_override
                                      : static_cast<engine::RandomSource&>(fresh);
      for (int64_t k = 0; k <= c; ++k) {
        // x must be drawn before z to keep the positions. The structure odds come from chance(),
        // not from this local generator.
        const auto x = static_cast<int32_t>(rng.next(x0, x1));
        const auto z = static_cast<int32_t>(rng.next(z0, z1));
        candidate(minp, maxp, biome_map, x, z, flags);
      }
    }
}

// One column can receive more than one structure, for example a well and a fossil, since the later
// blocks test their own conditions.
void StructurePlacement::candidate(v3i minp, v3i maxp,
                                   const std::vector<engine::BiomeId>* biome_map, int32_t x,
                                   int32_t z, Flags& flags) {
  engine::Server& s = game_.server();
  engine::CellReader cells(s.map());
  std::optional<int32_t> ground;
  ContentId ground_id = engine::kIdUnknown;
  auto blocks = [&](ContentId id) { return id < blocks_movement_.size() && blocks_movement_[id]; };
  for (int32_t y = kBandMax; y >= kBandMin; --y) {
    // A section none of whose blocks stops movement (the sky over the land) is passed over
    // whole, from the cell where the walk enters it.
    if (y == kBandMax || engine::floor_mod(y, 16) == 15) {
      const std::vector<ContentId>* held = cells.section_ids({x, y, z});
      if (held && std::none_of(held->begin(), held->end(), blocks)) {
        // Moves to the section's lowest cell, and the loop's step then enters the section below:
        // 47 becomes 32, then 31. floor_mod keeps this right below zero, where -1 becomes -16,
        // then -17.
        y -= engine::floor_mod(y, 16);
        continue;
      }
    }
    const ContentId id = cells.id({x, y, z});
    if (id < blocks_movement_.size() && blocks_movement_[id]) {
      ground = y;
      ground_id = id;
      break;
    }
  }
  if (!ground) return;
  const int32_t gy = *ground;
  const v3i p{x, gy + 1, z};
  const ContentId above = cells.id(p);
  // A column whose ground is covered by something not replaceable is given up for every structure,
  // the buried fossil included.
  if (above >= replaceable_.size() || !replaceable_[above]) return;
  const bool sandy = ground_id == sand_ || ground_id == sandstone_;

  if (sandy) {
    if (!flags.temple && !flags.well && gy > 3 && wins(kTempleChance)) {
      build(p, "desert_temple");
      flags.temple = true;
    }
    // A temple built just above has set its flag, so the same spot cannot get a well too. The area
    // count comes last, after a won draw, and asks for 25 sand cells of 36.
    if (!flags.temple && !flags.well && gy > 3 &&
        wins(blockwerk_chunk_probability(kWellChance, minp, maxp)) &&
        count({p.x, gy, p.z}, {p.x + 5, gy, p.z + 5}, kSand) >= 25) {
      build(p, "desert_well");
      flags.well = true;
    }
  } else if (!flags.igloo && snowy_[ground_id] && wins(kIglooChance) &&
             count({p.x, gy, p.z}, {p.x + 9, gy, p.z + 9}, kIglooGround) >= 63) {
    // At least 63 of the 100 ground cells from p to 9 further in x and z are snow block or snowy
    // grass here.
    build(p, "igloo");
    flags.igloo = true;
  }

  if (sandy && !flags.temple && gy > 3 &&
      wins(blockwerk_chunk_probability(kFossilChance, minp, maxp))) {
    const VkrWorlds* worlds = game_.vkr_worlds.get();
    const std::optional<double> lo = worlds ? worlds->layer_to_y(40) : std::nullopt;
    const std::optional<double> hi = worlds ? worlds->layer_to_y(49) : std::nullopt;
    // Without the worlds module or a height for either layer there is no fossil, though the draw
    // for it has been spent.
    if (lo && hi) {
      const v3i f{
          p.x,
          static_cast<int32_t>(chance().next(static_cast<int64_t>(*lo), static_cast<int64_t>(*hi))),
          p.z};
      // The box is 5 x 5 x 5, so 100 of its 125 cells must be host blocks.
      if (count(f, f + v3i{4, 4, 4}, kFossilHost) >= 100) build(f, "fossil");
    }
  }

  if (gy <= 0 && ground_id == dirt_) {
    bool witches = v6;
    if (!witches && biome_map) {
      const std::optional<size_t> index = xz_to_biomemap_index(p.x, p.z, minp, maxp);
      // Columns one past the chunk have no index, and a map shorter than the chunk is not read
      // past its end; both leave witches false.
      if (index && *index - 1 < biome_map->size()) {
        const engine::BiomeId biome = (*biome_map)[*index - 1];
        for (const engine::BiomeId swamp : swamp_biomes_) witches = witches || biome == swamp;
      }
    }
    if (witches && wins(blockwerk_chunk_probability(kWitchHutChance, minp, maxp))) witch_hut(p);
  }

  if (v6 && !flags.igloo && ground_id == snowblock_) {
    // One draw decides both sizes: 1 and 2 try the large spike, 3 to 99 the small one, the rest
    // nothing. A large spike that fails its ground or spruce test does not fall back to a small
    // one.
    const int64_t draw = chance().next(1, kIceSpikeDraw);
    if (draw < 3) {
      if (count({p.x + 1, gy, p.z + 1}, {p.x + 4, gy, p.z + 4}, kSnowblock) >= 9 &&
          count({p.x + 1, p.y + 2, p.z + 1}, {p.x + 4, p.y + 6, p.z + 4}, kSpruce) == 0)
        build(p, "ice_spike_large");
    } else if (draw <= 99) {
      if (count({p.x + 1, gy, p.z + 1}, {p.x + 6, gy, p.z + 6}, kIglooGround) >= 25 &&
          count({p.x + 1, p.y + 1, p.z + 1}, {p.x + 6, p.y + 6, p.z + 6}, kSpruce) == 0)
        build(p, "ice_spike_small");
    }
  }
}

void StructurePlacement::witch_hut(v3i p) {
  const HutLegs& hut = kHutLegs[chance().next(0, 3)];
  // The hut stands at a fixed height whatever the ground found; p gives just x and z.
  const v3i q{p.x - 1, WITCH_HUT_HEIGHT + 2, p.z - 1};
  const v3i q2 = q + hut.size;
  // Both corners count, so rotation "0" tests 11 x 5 x 9 = 495 cells, and a single cell of another
  // block refuses the hut.
  const int64_t cells = int64_t{q2.x - q.x + 1} * int64_t{q2.y - q.y + 1} * int64_t{q2.z - q.z + 1};
  if (count(q, q2, kHutSpace) != cells) return;
  const v3i h{p.x, WITCH_HUT_HEIGHT - 1, p.z};
  build(h, "witch_hut", hut.rotation);

  engine::Server& s = game_.server();
  engine::Registry& reg = s.registry();
  const engine::BlockIdSet leg_space(
      reg, {"vkr_flowers:waterlily", "vkr_core:water_source", "vkr_core:water_flowing", "air"});
  const engine::Node trunk{"vkr_core:tree", 0, 0};
  engine::Map& map = s.map();
  for (const auto& leg : hut.legs)
    for (int32_t y = h.y - 1; y >= h.y - kLegLength; --y) {
      const v3i cell{h.x + leg[0], y, h.z + leg[1]};
      // Each leg stops by itself at the first cell that is not air, water or a waterlily, so legs
      // on uneven ground differ in length.
      if (!leg_space.contains(map.get_id(cell))) break;
      map.set_block(cell, trunk);
    }
}

void install_structure_pass(Game& game) {
  VkrMapgenCore& core = *game.vkr_mapgen_core;
  core.structure_placement = std::make_shared<StructurePlacement>(game);
  // The hook holds a plain pointer while the core owns the object, so whoever replaces
  // structure_placement must replace the hook with it.
  StructurePlacement* placement = core.structure_placement.get();
  core.generate_structures = [placement](v3i minp, v3i maxp, uint32_t chunk_seed,
                                         const std::vector<engine::BiomeId>* biome_map) {
    placement->generate_structures(minp, maxp, chunk_seed, biome_map);
  };
}

}  // namespace survival
