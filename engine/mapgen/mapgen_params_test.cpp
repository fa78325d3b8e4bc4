// Generator settings: the switch texts, the generator names, the values a game writes while
// it loads, the chunk grid and the chunk seed.
#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/mapgen/mapgen_params.h"
#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

TEST(MapgenFlags, SwitchTextsTurnNamedFlagsAndKeepTheOthers) {
  struct Case {
    const char* text;
    MapgenFlags want;
  };
  // The wanted values follow the field order caves, dungeons, decorations, light, biomes. Words
  // apply from left to right, so "nocaves,caves" ends with caves on. In the last case "no" is an
  // unknown word and "nono" switches that same unknown word off, so no flag moves.
  const Case cases[] = {
      {"", {true, true, true, true, true}},
      {"nocaves", {false, true, true, true, true}},
      {"caves,nodungeons, nodecorations ,light", {true, false, false, true, true}},
      {"nolight,nobiomes,unknown,nosuch", {true, true, true, false, false}},
      {"nocaves,caves", {true, true, true, true, true}},
      {"no,nono", {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    // A fresh record per case, with every flag on by default, so a flag the text does not name
    // must still be on.
    MapgenFlags f;
    apply_mapgen_flags(c.text, f);
    EXPECT_EQ(f, c.want) << c.text;
  }
  FlatFlags flat;
  apply_flat_flags("lakes", flat);
  EXPECT_TRUE(flat.lakes);
  EXPECT_FALSE(flat.hills);
  // Works on the record left by the first call, so lakes has to go from on back to off.
  apply_flat_flags("nolakes,hills", flat);
  EXPECT_FALSE(flat.lakes);
  EXPECT_TRUE(flat.hills);
}

TEST(MapgenParams, GeneratorNamesAndNumbersReadFromTheSettings) {
  EXPECT_EQ(generator_kind("singlenode"), GeneratorKind::Singlenode);
  EXPECT_EQ(generator_kind("flat"), GeneratorKind::Flat);
  EXPECT_EQ(generator_kind("v6"), GeneratorKind::V6);
  EXPECT_EQ(generator_kind("terrain"), GeneratorKind::Terrain);
  EXPECT_EQ(generator_kind("valleys"), GeneratorKind::Terrain);

  // Mixes usable values with two that are not taken as written: chunksize 40 is clamped to 10, and
  // "high" is no number, so the ground level falls back to 8.
  std::map<std::string, std::string> set = {
      {"mg_name", "flat"},     {"water_level", "-31000"},
      {"chunksize", "40"},     {"mgflat_ground_level", "high"},
      {"mg_flags", "nocaves"}, {"mgflat_spflags", "lakes"}};
  auto get = [&](const std::string& k) -> std::optional<std::string> {
    auto it = set.find(k);
    return it == set.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  const MapgenParams p = read_mapgen_params(get);
  EXPECT_EQ(p.kind, GeneratorKind::Flat);
  EXPECT_EQ(p.water_level, -31000);
  EXPECT_EQ(p.chunksize, 10);
  EXPECT_EQ(p.flat_ground_level, 8);  // not a number
  EXPECT_FALSE(p.flags.caves);
  EXPECT_TRUE(p.flags.light);
  EXPECT_TRUE(p.flat_flags.lakes);
  EXPECT_FALSE(p.flat_flags.hills);
  // get holds the map by reference, so after clearing it finds no key and the second read yields
  // the defaults.
  set.clear();
  const MapgenParams d = read_mapgen_params(get);
  EXPECT_EQ(d.kind, GeneratorKind::Terrain);
  EXPECT_EQ(d.water_level, 1);
  EXPECT_EQ(d.chunksize, 5);
  EXPECT_FALSE(d.flat_flags.lakes || d.flat_flags.hills);
}

// The callback runs while the package loads, after its blocks and aliases are registered, and thus
// before the test asks for a chunk.
TEST(MapgenParams, WhatAGameWritesWhileLoadingHoldsFromTheFirstChunk) {
  auto w = testing::gen_world({}, "1", [](Server& s) {
    ASSERT_TRUE(s.set_generator_setting("mg_name", "singlenode"));
    ASSERT_TRUE(s.set_generator_setting("water_level", "-31000"));
    ASSERT_TRUE(s.set_generator_setting("mg_flags", "nocaves,nodecorations,nodungeons"));
  });
  // A failed ASSERT in the callback leaves just the callback, so the test body checks the world
  // for itself.
  ASSERT_TRUE(w->ok());
  const MapgenParams& p = w->server().mapgen().params();
  EXPECT_EQ(p.kind, GeneratorKind::Singlenode);
  EXPECT_EQ(p.water_level, -31000);
  EXPECT_FALSE(p.flags.caves);
  EXPECT_TRUE(p.flags.light);
  testing::generate_at(w->server(), {0, -20, 0});
  // Checks a generated block as well as the parameters. An unloaded cell would read "ignore", so
  // "air" also shows that the chunk is there.
  EXPECT_EQ(testing::name_at(w->server(), {0, -20, 0}), "air");
}

TEST(MapgenChunks, ChunkGridAndSeed) {
  auto w = testing::gen_world();
  Mapgen& m = w->server().mapgen();
  struct Case {
    v3i cell, minp;
  };
  // With the default size of 5, chunks are 80 cells wide and start at -32 + 80k. The cells sit on
  // the edges: -33 falls in the chunk from -112 to -33, 47 is the last cell of the one from -32,
  // and 48 opens the next.
  const Case cases[] = {
      {{0, 0, 0}, {-32, -32, -32}},
      {{-32, -32, -32}, {-32, -32, -32}},
      {{-33, 47, 48}, {-112, -32, 48}},
      {{127, 128, -113}, {48, 128, -192}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.chunk_min(c.cell), c.minp);
    EXPECT_EQ(m.chunk_max(c.cell), (c.minp + v3i{79, 79, 79}));
  }
  const uint64_t seed = w->server().world_seed();
  const v3i minp{-32, -32, -32};
  const uint64_t key = pos_key(minp);
  // Repeats the seed formula, keeping the low 32 bits. Ores draw from this seed, so a changed
  // formula would change generated worlds.
  EXPECT_EQ(m.chunk_seed(minp), static_cast<uint32_t>(mix64(seed ^ mix64(key))));
  EXPECT_NE(m.chunk_seed(minp), m.chunk_seed({48, -32, -32}));
}

TEST(MapgenChunks, ASmallerChunkSizeMovesTheGrid) {
  auto w = testing::gen_world({{"chunksize", "2"}});
  Mapgen& m = w->server().mapgen();
  // Size 2 gives 32 cells and an offset of -16 * (2 / 2) = -16, so the chunk runs from -16 to 15.
  EXPECT_EQ(m.chunk_min({0, 0, 0}), (v3i{-16, -16, -16}));
  EXPECT_EQ(m.chunk_max({0, 0, 0}), (v3i{15, 15, 15}));
  testing::generate_at(w->server(), {0, 0, 0});
  for (v3i s : {v3i{-1, -1, -1}, v3i{0, 0, 0}})
    EXPECT_NE(w->server().map().loaded_section(s), nullptr);
  // Section 1 starts at x 16, one cell past this chunk, and must not be loaded along with it.
  EXPECT_EQ(w->server().map().loaded_section({1, 0, 0}), nullptr);
}

}  // namespace
}  // namespace engine
