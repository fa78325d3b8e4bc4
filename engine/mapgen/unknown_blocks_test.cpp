// Block names without a definition in biomes, ores and decorations: biome layers lay air,
// ore rules and decorations that would place such a block place nothing, host and place-on
// lists naming one match nothing, and the generator logs each name once as a warning.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::chunk_digest;
using testing::chunk_names;
using testing::gen_world;
using testing::generate_at;
using testing::name_at;

// A flat world (ground at 8) without caves, with one biome over every height.
std::unique_ptr<testing::TestWorld> flat_world(const std::function<void(Server&)>& extra,
                                               const std::string& stone = "g:stone",
                                               const std::string& dust = "") {
  return gen_world({{"mg_name", "flat"}, {"mg_flags", "nocaves,decorations"}}, "5", [=](Server& s) {
    BiomeDef b;
    b.name = "field";
    b.top = "g:grass";
    b.filler = "g:dirt";
    b.stone = stone;
    b.dust = dust;
    s.mapgen().register_biome(b);
    if (extra) extra(s);
  });
}

size_t count(const std::vector<std::string>& names, const std::string& name) {
  size_t n = 0;
  for (const std::string& x : names) n += x == name;
  return n;
}

TEST(MapgenUnknownBlocks, BiomeLayersUseAirAndEachNameIsLoggedOnce) {
  auto w = flat_world({}, "nope:rock", "nope:dust");
  Server& s = w->server();
  generate_at(s, {0, 0, 0});
  generate_at(s, {0, -100, 0});
  generate_at(s, {100, 0, 0});
  generate_at(s, {100, -100, 0});
  const std::pair<int32_t, const char*> column[] = {
      {9, "air"},  // no dust
      {8, "g:grass"}, {7, "g:dirt"}, {5, "g:dirt"},
      {4, "air"},     {-20, "air"},  {-100, "air"},  // the biome's stone
  };
  for (v3i at : {v3i{0, 0, 0}, v3i{-30, 0, 40}, v3i{110, 0, 7}})
    for (const auto& [y, block] : column)
      EXPECT_EQ(name_at(s, {at.x, y, at.z}), block) << at.x << " " << y;
  const std::vector<std::string> deep = chunk_names(s, s.mapgen().chunk_min({0, -100, 0}));
  EXPECT_EQ(count(deep, "unknown"), 0u);
  EXPECT_EQ(count(deep, "air"), deep.size());
  for (const char* name : {"\"nope:rock\"", "\"nope:dust\""}) {
    EXPECT_EQ(s.log().count(name), 1u) << name;
    EXPECT_EQ(s.log().count(name, LogLevel::Warning), 1u) << name;
    EXPECT_TRUE(s.log().contains(std::string("[engine] map generator: no block named ") + name))
        << name;
  }
}

// Ore rules: one whose block is missing places nothing (it would otherwise carve air into its
// hosts), and one whose hosts name only missing blocks finds no host, not even air. Both
// worlds hold a rule at index 0 that places nothing and the same ore at index 1, so their
// chunks must be the same cell for cell.
TEST(MapgenUnknownBlocks, AnOreWithoutItsBlockOrHostsPlacesNothing) {
  auto dense = [](const char* block, std::vector<std::string> hosts) {
    OreDef o;
    o.type = OreType::Scatter;
    o.ore = block;
    o.hosts = std::move(hosts);
    o.rarity = 4 * 4 * 4;
    o.per_cluster = 8;
    o.cluster_size = 3;
    o.y_min = -31000;
    o.y_max = 31000;
    return o;
  };
  auto second = [&](Server& s) { s.mapgen().register_ore(dense("g:ore", {"g:stone"})); };
  auto missing_block = flat_world([&](Server& s) {
    s.mapgen().register_ore(dense("nope:ore", {"g:stone", "g:dirt", "air"}));
    second(s);
  });
  auto missing_host = flat_world([&](Server& s) {
    s.mapgen().register_ore(dense("g:ore2", {"nope:host"}));
    second(s);
  });
  for (auto* w : {missing_block.get(), missing_host.get()}) {
    generate_at(w->server(), {0, 0, 0});
    generate_at(w->server(), {0, -100, 0});
  }
  for (v3i at : {v3i{0, 0, 0}, v3i{0, -100, 0}}) {
    const v3i minp = missing_block->server().mapgen().chunk_min(at);
    EXPECT_EQ(chunk_digest(missing_block->server(), minp),
              chunk_digest(missing_host->server(), minp));
    const std::vector<std::string> names = chunk_names(missing_block->server(), minp);
    EXPECT_GT(count(names, "g:ore"), 100u);
    EXPECT_EQ(count(names, "g:ore2"), 0u);
    EXPECT_EQ(count(names, "unknown"), 0u);
  }
  // Below the ground no cell turned into air.
  const std::vector<std::string> deep = chunk_names(
      missing_block->server(), missing_block->server().mapgen().chunk_min({0, -100, 0}));
  EXPECT_EQ(count(deep, "air"), 0u);
  EXPECT_EQ(missing_block->server().log().count("\"nope:ore\"", LogLevel::Warning), 1u);
  EXPECT_EQ(missing_host->server().log().count("\"nope:host\"", LogLevel::Warning), 1u);
}

TEST(MapgenUnknownBlocks, OnlyTheNameAirMakesAirAHost) {
  struct Case {
    std::vector<std::string> hosts;
    bool fills_the_sky;
  };
  const Case cases[] = {
      {{"air"}, true},
      {{"nope:host"}, false},
      {{"nope:host", "g:stone"}, false},
  };
  for (const Case& c : cases) {
    auto w = flat_world([&](Server& s) {
      OreDef o;
      o.type = OreType::Stratum;
      o.ore = "g:ore";
      o.hosts = c.hosts;
      o.y_min = 20;
      o.y_max = 21;
      s.mapgen().register_ore(o);
    });
    Server& s = w->server();
    generate_at(s, {0, 0, 0});
    for (v3i p : {v3i{0, 20, 0}, v3i{-30, 21, 40}})
      EXPECT_EQ(name_at(s, p), c.fills_the_sky ? "g:ore" : "air") << c.hosts[0];
  }
}

TEST(MapgenUnknownBlocks, DecorationsSkipMissingBlocks) {
  uint32_t missing = 0, mixed = 0;
  std::vector<v3i> missing_notices, mixed_notices;
  auto deco = [](std::vector<std::string> blocks, std::vector<std::string> place_on) {
    DecorationDef d;
    d.place_on = std::move(place_on);
    d.fill_ratio = 0.2;
    d.blocks = std::move(blocks);
    return d;
  };
  auto w = flat_world([&](Server& s) {
    missing = *s.mapgen().register_decoration(deco({"nope:plant"}, {"g:grass"}));
    mixed = *s.mapgen().register_decoration(deco({"nope:plant", "g:flower"}, {"g:grass"}));
    s.mapgen().register_decoration(deco({"g:plant"}, {"nope:soil"}));
    s.mapgen().request_notices({missing, mixed});
  });
  Server& s = w->server();
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) {
    missing_notices = s.mapgen().generation_context()->notices(missing);
    mixed_notices = s.mapgen().generation_context()->notices(mixed);
  });
  const v3i minp = generate_at(s, {0, 0, 0});
  const std::vector<std::string> names = chunk_names(s, minp);
  EXPECT_TRUE(missing_notices.empty());
  ASSERT_FALSE(mixed_notices.empty());
  EXPECT_EQ(count(names, "g:flower"), mixed_notices.size());
  for (v3i p : mixed_notices) EXPECT_EQ(name_at(s, p + v3i{0, 1, 0}), "g:flower");
  EXPECT_EQ(count(names, "g:plant"), 0u);
  EXPECT_EQ(count(names, "unknown"), 0u);
  EXPECT_EQ(s.log().count("\"nope:plant\"", LogLevel::Warning), 1u);
  EXPECT_EQ(s.log().count("\"nope:soil\"", LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace engine
