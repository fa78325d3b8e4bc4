// Ores: each kind placed only in its hosts, inside its y range and the chunk, in the listed
// biomes; the same world without the ore shows what each ore cell held before.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::gen_world;
using testing::generate_at;
using testing::name_at;

// The cells of the loaded chunks around the origin (y -112 ... 47) that hold `block`.
std::vector<v3i> cells_with(Server& s, const std::string& block) {
  // Walks 80 * 160 * 80 cells, about a million name lookups, so one call costs far more than a
  // single name_at. The list is ordered by z, then y, then x.
  std::vector<v3i> out;
  for (int32_t z = -32; z < 48; ++z)
    for (int32_t y = -112; y < 48; ++y)
      for (int32_t x = -32; x < 48; ++x)
        if (name_at(s, {x, y, z}) == block) out.push_back({x, y, z});
  return out;
}

void generate_origin(Server& s) {
  // Two chunks stacked on each other: the first holds y -32 ... 47, the second -112 ... -33.
  // cells_with reads both, so both have to be generated before it runs.
  generate_at(s, {0, 0, 0});
  generate_at(s, {0, -100, 0});
}

// Worlds with and without the ores (same seed), both generated around the origin.
struct OrePair {
  std::unique_ptr<testing::TestWorld> with, without;
  explicit OrePair(const std::function<void(Server&)>& ores,
                   std::map<std::string, std::string> settings = {}) {
    // Settings and seed are the same for both worlds and the ore callback is the one difference,
    // so a cell that differs between them was changed by an ore.
    with = gen_world(settings, "17", ores);
    without = gen_world(settings, "17");
    generate_origin(with->server());
    generate_origin(without->server());
  }
};

OreDef ore(OreType type, const char* block, std::vector<std::string> hosts, int y_min, int y_max) {
  OreDef o;
  o.type = type;
  o.ore = block;
  o.hosts = std::move(hosts);
  o.y_min = y_min;
  o.y_max = y_max;
  return o;
}

TEST(Ores, ScatterOnlyInStoneInsideItsRange) {
  OrePair w([](Server& s) {
    OreDef o = ore(OreType::Scatter, "g:ore", {"g:stone"}, -60, -40);
    o.rarity = 6 * 6 * 6;
    o.per_cluster = 6;
    o.cluster_size = 3;
    s.mapgen().register_ore(o);
  });
  const std::vector<v3i> cells = cells_with(w.with->server(), "g:ore");
  // The range covers 80 * 21 * 80 = 134,400 cells, so 500 is a low floor. It is needed because the
  // loop below would pass on an empty list.
  EXPECT_GT(cells.size(), 500u);
  for (const v3i& p : cells) {
    ASSERT_GE(p.y, -60);
    ASSERT_LE(p.y, -40);
    ASSERT_EQ(name_at(w.without->server(), p), "g:stone");
  }
  // Stone outside the range stays stone.
  EXPECT_EQ(cells_with(w.with->server(), "g:stone").size() + cells.size(),
            cells_with(w.without->server(), "g:stone").size());
}

TEST(Ores, HostsByGroupAndByAir) {
  OrePair w(
      [](Server& s) {
        OreDef rock = ore(OreType::Scatter, "g:ore", {"group:cracky"}, -31000, 31000);
        rock.rarity = 100;
        s.mapgen().register_ore(rock);
        OreDef sky = ore(OreType::Scatter, "g:ore2", {"air"}, 30, 40);
        sky.rarity = 1000;
        s.mapgen().register_ore(sky);
      },
      {{"mg_flags", "nocaves"}});
  // Ratings come from the registry of the world with ores, looked up by the name the other world
  // holds at the same cell.
  Registry& reg = w.with->server().registry();
  const std::vector<v3i> rock = cells_with(w.with->server(), "g:ore");
  ASSERT_GT(rock.size(), 100u);
  for (const v3i& p : rock)
    ASSERT_GT(reg.group_rating(name_at(w.without->server(), p), "cracky"), 0);
  const std::vector<v3i> sky = cells_with(w.with->server(), "g:ore2");
  ASSERT_GT(sky.size(), 10u);
  for (const v3i& p : sky) ASSERT_EQ(name_at(w.without->server(), p), "air");
}

TEST(Ores, BlobsAreBalls) {
  OrePair w(
      [](Server& s) {
        OreDef o = ore(OreType::Blob, "g:ore", {"g:stone"}, -100, -50);
        o.rarity = 40 * 40 * 40;
        o.cluster_size = 5;
        s.mapgen().register_ore(o);
      },
      {{"mg_flags", "nocaves"}});
  const std::vector<v3i> cells = cells_with(w.with->server(), "g:ore");
  ASSERT_GE(cells.size(), 19u);
  // Every ore cell lies in a ball of radius 2.5 whose cells are all ore (or not stone before).
  for (const v3i& p : cells) {
    // This asks for less than a full ball: one face neighbour of the same ore is enough, and a
    // lone cell fails. A neighbour may lie one cell outside the box that cells_with scans.
    int neighbours = 0;
    for (v3i d : kFaceDirs) neighbours += name_at(w.with->server(), p + d) == "g:ore";
    EXPECT_GE(neighbours, 1);
  }
}

// One blob in the chunk (the rarity is the rule's volume there): its cells are exactly the
// ball of its size around some centre (4 d² <= size², inside the cube of the size that starts
// size / 2 below the centre), clipped to the chunk and the rule's y range, where stone stood.
TEST(Ores, OneBlobIsExactlyTheBallOfItsSize) {
  for (const int32_t size : {1, 4, 5, 7, 15}) {
    SCOPED_TRACE("size " + std::to_string(size));
    OrePair w(
        [size](Server& s) {
          OreDef o = ore(OreType::Blob, "g:ore", {"g:stone"}, -100, -50);
          o.rarity = 80 * 80 * 51;
          o.cluster_size = size;
          s.mapgen().register_ore(o);
        },
        {{"mg_flags", "nocaves"}});
    const std::vector<v3i> cells = cells_with(w.with->server(), "g:ore");
    ASSERT_FALSE(cells.empty());
    std::set<std::tuple<int32_t, int32_t, int32_t>> got;
    v3i lo = cells[0], hi = cells[0];
    for (const v3i& p : cells) {
      got.insert({p.x, p.y, p.z});
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const int32_t a = size / 2;
    auto ball = [&](v3i c) {
      std::set<std::tuple<int32_t, int32_t, int32_t>> out;
      for (int32_t dz = -a; dz < size - a; ++dz)
        for (int32_t dy = -a; dy < size - a; ++dy)
          for (int32_t dx = -a; dx < size - a; ++dx) {
            const v3i p = c + v3i{dx, dy, dz};
            if (4 * (dx * dx + dy * dy + dz * dz) > size * size) continue;
            if (p.x < -32 || p.x > 47 || p.z < -32 || p.z > 47 || p.y < -100 || p.y > -50) continue;
            if (name_at(w.without->server(), p) != "g:stone") continue;
            out.insert({p.x, p.y, p.z});
          }
      return out;
    };
    // The centres whose cube holds every ore cell.
    bool found = false;
    const int32_t b = size - 1 - a;
    for (int32_t z = hi.z - b; z <= lo.z + a && !found; ++z)
      for (int32_t y = std::max(-100, hi.y - b); y <= std::min(-50, lo.y + a) && !found; ++y)
        for (int32_t x = hi.x - b; x <= lo.x + a && !found; ++x)
          if (x >= -32 && x <= 47 && z >= -32 && z <= 47) found = ball({x, y, z}) == got;
    EXPECT_TRUE(found) << cells.size() << " ore cells, none of the balls around them";
  }
}

TEST(Ores, SheetsFollowTheirNoiseAndStrataFillTheirBand) {
  OrePair w(
      [](Server& s) {
        OreDef sheet = ore(OreType::Sheet, "g:ore", {"g:stone"}, -100, -40);
        NoiseSpec n;
        n.spread_x = n.spread_y = n.spread_z = 30;
        n.scale = 1;
        n.octaves = 1;
        sheet.noise = n;
        sheet.threshold = 0.2;
        sheet.column_min = 2;
        sheet.column_max = 3;
        s.mapgen().register_ore(sheet);
        // The band lies wholly above the sheet's range of -100 ... -40, so the two ores do not
        // compete for cells and the plain world shows what the band had to replace.
        OreDef band = ore(OreType::Stratum, "g:ore2", {"g:stone"}, -30, -27);
        s.mapgen().register_ore(band);
      },
      {{"mg_flags", "nocaves"}});
  Server& a = w.with->server();
  Server& b = w.without->server();
  const std::vector<v3i> sheet = cells_with(a, "g:ore");
  ASSERT_GT(sheet.size(), 100u);
  // Rebuilds the sheet's noise from its registered spec and the world seed. Index 0 is the sheet
  // because it was registered first; the band at index 1 sets no noise, so swapping the
  // registrations would leave nothing here to dereference.
  const Noise2D noise(*a.mapgen().registered_ores()[0].noise, SeedMode::WorldService,
                      a.world_seed());
  for (const v3i& p : sheet) {
    ASSERT_GE(noise.get(p.x, p.z), 0.2);
    ASSERT_GE(p.y, -100);
    ASSERT_LE(p.y, -40);
  }
  // The stratum without noise: every stone cell of -30 ... -27 inside the chunks.
  for (int32_t z = -32; z < 48; z += 5)
    for (int32_t x = -32; x < 48; x += 5)
      for (int32_t y = -32; y <= -25; ++y) {
        const bool stone = name_at(b, {x, y, z}) == "g:stone";
        const bool in_band = y >= -30 && y <= -27;
        // The comparison works both ways: stone inside the band must have become ore, and a cell
        // outside the band or without stone must not. The y loop goes two levels past the band at
        // each end, so -31 and -26 catch an off-by-one.
        ASSERT_EQ(name_at(a, {x, y, z}) == "g:ore2", stone && in_band) << x << " " << y << " " << z;
      }
}

TEST(Ores, OnlyInTheListedBiomesAndOnlyInsideTheChunk) {
  auto biomes = [](Server& s) {
    for (auto [name, heat] : {std::pair{"warm", 80.0}, std::pair{"cool", 20.0}}) {
      BiomeDef b;
      b.name = name;
      b.heat_point = heat;
      s.mapgen().register_biome(b);
    }
  };
  auto w = gen_world({{"mg_flags", "nocaves"}}, "17", [&](Server& s) {
    biomes(s);
    OreDef o = ore(OreType::Scatter, "g:ore", {"g:stone"}, -31000, 31000);
    o.rarity = 20;
    o.biomes = {"cool"};
    s.mapgen().register_ore(o);
  });
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  size_t cool = 0;
  for (v3i cell :
       {v3i{0, -100, 0}, v3i{2000, -100, 0}, v3i{0, -100, 2400}, v3i{-2400, -100, -800}}) {
    const v3i minp = generate_at(s, cell);
    for (int32_t z = minp.z; z < minp.z + 80; z += 2)
      for (int32_t y = minp.y; y < minp.y + 80; y += 2)
        for (int32_t x = minp.x; x < minp.x + 80; x += 2)
          if (name_at(s, {x, y, z}) == "g:ore") {
            ASSERT_EQ(m.biome_data({x, y, z})->id, *m.biome_id("cool"));
            ++cool;
          }
    // Nothing went into the never-generated sections around the chunk.
    const v3i c = section_of(minp);
    // Indices 0 to 4 on each axis are the chunk's own sections, 80 cells at 16 per section; -1 and
    // 5 form the shell around it, where ore spilling over the border would show up as a pending
    // write.
    for (int32_t z = -1; z <= 5; ++z)
      for (int32_t y = -1; y <= 5; ++y)
        for (int32_t x = -1; x <= 5; ++x)
          for (const auto& [index, write] : s.map().pending_writes(c + v3i{x, y, z}))
            EXPECT_NE(write.first, "g:ore");
  }
  // Guards against an empty pass: if none of the four chunks had touched the cool biome, the biome
  // check above would not have run at all.
  EXPECT_GT(cool, 100u);
}

}  // namespace
}  // namespace engine
