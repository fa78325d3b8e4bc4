// The decoration fixes on hand-built scenes: the chunk-local passes over a box of the map read
// into a buffer, as a chunk's generation buffer (clay, vines, the overworld fixes), the
// live-map passes over the map (cocoa pods) and carved rooms (cave mushrooms, the Nether's
// fire, mushrooms and wart).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/noise.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/local_chunk.h"
#include "engine/mapgen/mapgen.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;
using testing::SurvivalWorld;

// A box of the map read into a buffer, which the chunk-local passes work on as on a chunk's
// generation buffer.
struct Scene {
  explicit Scene(SurvivalWorld& w, v3i lo, v3i hi) : w(w), lo(lo), hi(hi), buf(w.server().map()) {
    w.world().activate_area(lo, hi);
  }
  void set(v3i p, const std::string& name, uint8_t state = 0) {
    ASSERT_TRUE(w.server().map().set_block(p, {name, 0, state})) << name;
  }
  void fill(v3i a, v3i b, const std::string& name) {
    for (int32_t z = a.z; z <= b.z; ++z)
      for (int32_t y = a.y; y <= b.y; ++y)
        for (int32_t x = a.x; x <= b.x; ++x) set({x, y, z}, name);
  }
  // Reads the box into the buffer (after the map is built, again after a live-map pass).
  void read() { buf.read_box(lo, hi); }
  // Runs a chunk-local pass over the chunk minp..maxp of the buffer.
  void run(const LocalPass& pass, v3i minp, v3i maxp,
           const std::vector<engine::BiomeId>* biome_map = nullptr, uint64_t random_seed = 7) {
    engine::LocalChunk chunk(buf, minp, maxp, 7, random_seed, biome_map, nullptr);
    pass(chunk);
    refused += chunk.refused();
  }
  engine::ContentId id(const std::string& name) const {
    return w.server().registry().content_id(name);
  }
  void put(v3i p, const std::string& name) { buf.ids()[buf.index(p)] = id(name); }
  bool contains(v3i p) const { return buf.contains(p); }
  std::string name(v3i p) const { return w.server().registry().content_name(buf.get_id_at(p)); }
  uint8_t state(v3i p) const { return buf.get_block_at(p).state; }
  // The cells of the box whose buffer holds the block.
  std::vector<v3i> cells(const std::string& block) const {
    const engine::ContentId want = id(block);
    std::vector<v3i> out;
    for (int32_t z = buf.emin().z; z <= buf.emax().z; ++z)
      for (int32_t y = buf.emin().y; y <= buf.emax().y; ++y)
        for (int32_t x = buf.emin().x; x <= buf.emax().x; ++x)
          if (buf.get_id_at({x, y, z}) == want) out.push_back({x, y, z});
    return out;
  }

  SurvivalWorld& w;
  v3i lo, hi;
  engine::VoxelBuffer buf;
  size_t refused = 0;  // writes of the passes outside their chunk
};

std::string str(v3i p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

VkrMapgenCore& core(SurvivalWorld& w) { return *w.game().vkr_mapgen_core; }

// --- Clay -------------------------------------------------------------------------------

// A chunk of 80 whose buffer holds a floor of `ground` at heights -8..0 under water at 1..3
// (or air), at any height of the chunk's box.
struct ClayCase {
  const char* label;
  int32_t minp_y, maxp_y;
  const char* ground;
  bool water;
  bool clay;
};

TEST(DecorationFixesClay, OnlyUnderWaterInChunksReachingHeightsMinusFiveToZero) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  const ClayCase cases[] = {
      {"a chunk across the sea floor", -32, 47, "vkr_core:dirt", true, true},
      {"sand of group sand 1", -32, 47, "vkr_core:sand", true, true},
      // Its top is -5: the floor under the water lies in the chunk above.
      {"a chunk ending at -5", -84, -5, "vkr_core:dirt", true, false},
      {"a chunk wholly below -5", -86, -6, "vkr_core:dirt", true, false},
      {"a chunk wholly above 0", 1, 80, "vkr_core:dirt", true, false},
      {"no water above", -32, 47, "vkr_core:dirt", false, false},
      {"stone does not turn", -32, 47, "vkr_core:stone", true, false},
  };
  for (const ClayCase& c : cases) {
    SCOPED_TRACE(c.label);
    const v3i minp{0, c.minp_y, 0}, maxp{79, c.maxp_y, 79};
    Scene s(w, {-16, -10, -16}, {95, 4, 95});
    s.buf.create_box(minp - v3i{16, 16, 16}, maxp + v3i{16, 16, 16}, engine::kIdAir);
    for (int32_t z = -16; z <= 95; ++z)
      for (int32_t x = -16; x <= 95; ++x) {
        for (int32_t y = -10; y <= 0; ++y)
          if (s.contains({x, y, z})) s.put({x, y, z}, c.ground);
        if (c.water)
          for (int32_t y = 1; y <= 3; ++y)
            if (s.contains({x, y, z})) s.put({x, y, z}, "vkr_core:water_source");
      }
    s.run(core(w).generate_clay, minp, maxp);
    std::set<int32_t> heights;
    int64_t count = 0;
    for (const v3i& p : s.cells("vkr_core:clay")) {
      ++count;
      heights.insert(p.y);
      // Around the candidate centres 4i + 2 (moved by one) with a radius of 3 at most.
      EXPECT_GE(p.x, minp.x + 6 - 1 - 3);
      EXPECT_LE(p.x, minp.x + 74 + 1 + 3);
    }
    EXPECT_EQ(count > 0, c.clay) << count;
    if (c.clay) {
      // Water lies only above height 0: a candidate qualifies there alone.
      EXPECT_EQ(heights, std::set<int32_t>{0});
    }
    EXPECT_EQ(s.refused, 0u);
  }
}

TEST(DecorationFixesClay, TheChunksRandomSeedDrawsThePatches) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  // The same chunk with one random seed twice and with another: the patches follow the seed
  // alone, not the general random generator or the chunks made before.
  auto patches = [&](uint64_t seed) {
    Scene s(w, {-16, -10, -16}, {95, 4, 95});
    s.buf.create_box({-16, -48, -16}, {95, 63, 95}, engine::kIdAir);
    for (int32_t z = -16; z <= 95; ++z)
      for (int32_t x = -16; x <= 95; ++x) {
        s.put({x, 0, z}, "vkr_core:dirt");
        s.put({x, 1, z}, "vkr_core:water_source");
      }
    w.server().random().next(1, 1000);
    s.run(core(w).generate_clay, {0, -32, 0}, {79, 47, 79}, nullptr, seed);
    return s.cells("vkr_core:clay");
  };
  const std::vector<v3i> a = patches(11), again = patches(11), other = patches(12);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, again);
  EXPECT_NE(a, other);
}

// --- Cocoa pods ---------------------------------------------------------------------------

// Rows of jungle trunks four high, with jungle leaves on top of every other row.
struct Grove {
  std::vector<v3i> trunks_with_leaves, trunks_alone;
};

Grove plant_grove(Scene& s) {
  Grove g;
  for (int32_t i = 0; i < 12; ++i) {
    const v3i base{2 + 4 * i, 2, 2};
    const bool leaves = i % 2 == 0;
    for (int32_t dy = 0; dy < 4; ++dy) {
      const v3i p{base.x, base.y + dy, base.z};
      s.set(p, "vkr_core:jungletree");
      (leaves ? g.trunks_with_leaves : g.trunks_alone).push_back(p);
    }
    if (leaves) s.set({base.x, base.y + 4, base.z}, "vkr_core:jungleleaves");
  }
  return g;
}

TEST(DecorationFixesCocoa, PodsFaceTheirLeafyTrunkByDayAndNoneFormAtNight) {
  struct Case {
    double time_of_day;
    bool pods;
  };
  for (const Case c : {Case{0.5, true}, Case{0.0, false}}) {
    SCOPED_TRACE(c.time_of_day);
    SurvivalWorld w;
    ASSERT_TRUE(w.ok());
    Scene s(w, {0, 1, 0}, {63, 40, 15});
    const Grove g = plant_grove(s);
    w.server().clock().set_time_of_day(c.time_of_day);
    // Many tries, so that a 1 in 10 chance per trunk shows.
    int pods = 0;
    for (int round = 0; round < 6; ++round)
      core(w).generate_cocoa({0, 0, 0}, {63, 40, 15}, nullptr);
    s.read();
    const std::set<v3i> leafy(g.trunks_with_leaves.begin(), g.trunks_with_leaves.end());
    for (int stage = 1; stage <= 3; ++stage)
      for (const v3i& p : s.cells("vkr_cocoas:cocoa_" + std::to_string(stage))) {
        ++pods;
        // The state byte points from the pod to a trunk with leaves around it.
        const v3i toward[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
        ASSERT_LT(s.state(p), 4);
        EXPECT_TRUE(leafy.count(p + toward[s.state(p)])) << str(p);
      }
    EXPECT_EQ(pods > 0, c.pods) << pods;
  }
}

// --- Vines --------------------------------------------------------------------------------

// Every vine hangs from, or climbs beside, a block of the dressed kinds: up its column,
// through vines of the same mount, the cell it is mounted toward holds one.
void expect_vines_hang_from(const Scene& s, const std::set<std::string>& sources) {
  const v3i toward[6] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const v3i& p : s.cells("vkr_core:vine")) {
    const uint8_t mount = s.state(p);
    ASSERT_GE(mount, 2) << str(p);
    ASSERT_LE(mount, 5) << str(p);
    bool found = false;
    for (v3i q = p; s.contains(q) && s.name(q) == "vkr_core:vine" && s.state(q) == mount; q.y += 1)
      if (s.contains(q + toward[mount]) && sources.count(s.name(q + toward[mount]))) {
        found = true;
        break;
      }
    EXPECT_TRUE(found) << "vine at " << str(p) << " mount " << int(mount);
  }
}

// Floating blocks spaced apart, with air below them down to y 1.
void float_blocks(Scene& s, const std::string& name, int32_t y) {
  for (int32_t z = 4; z < 60; z += 4)
    for (int32_t x = 4; x < 60; x += 4) s.set({x, y, z}, name);
}

// A world with oak trunks and leaves and jungle trunks and leaves, spaced apart.
struct VineScene {
  explicit VineScene(SurvivalWorld& w) : s(w, {0, 1, 0}, {63, 63, 63}) {
    float_blocks(s, "vkr_core:jungletree", 50);
    float_blocks(s, "vkr_core:jungleleaves", 40);
    float_blocks(s, "vkr_core:tree", 30);
    float_blocks(s, "vkr_core:leaves", 20);
    s.read();
  }
  // The heights of the vines, by the block kind they hang from.
  std::map<int32_t, int> vine_tops() const {
    std::map<int32_t, int> out;
    for (const v3i& p : s.cells("vkr_core:vine"))
      if (s.name({p.x, p.y + 1, p.z}) != "vkr_core:vine") ++out[p.y];
    return out;
  }
  Scene s;
};

TEST(DecorationFixesVines, TheBiomeMapChoosesWhichTreesAreDressed) {
  struct Case {
    const char* label;
    std::vector<const char*> biomes;  // columns of the biome map; none: no biome map
    bool jungle, oak;
  };
  const Case cases[] = {
      {"no biome map: jungle trees only", {}, true, false},
      {"one swamp column dresses every oak", {"Swampland"}, false, true},
      {"a jungle column", {"JungleEdge"}, true, false},
      {"swamp shore and jungle shore", {"Swampland_shore", "Jungle_shore"}, true, true},
      {"other biomes dress nothing", {"Plains"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SurvivalWorld w;
    ASSERT_TRUE(w.ok());
    VineScene v(w);
    std::vector<engine::BiomeId> map(80 * 80, engine::kDefaultBiome);
    for (size_t i = 0; i < c.biomes.size(); ++i) {
      const std::optional<engine::BiomeId> id = w.server().mapgen().biome_id(c.biomes[i]);
      ASSERT_TRUE(id) << c.biomes[i];
      map[1000 + i] = *id;
    }
    v.s.run(core(w).generate_tree_decorations, {0, 0, 0}, {63, 63, 63},
            c.biomes.empty() ? nullptr : &map);
    std::set<std::string> jungle_kinds, oak_kinds;
    for (const v3i& p : v.s.cells("vkr_core:vine")) {
      const v3i sides[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
      for (v3i q = p; v.s.name(q) == "vkr_core:vine"; q.y += 1)
        for (const v3i& d : sides) {
          const std::string n = v.s.name(q + d);
          if (n == "vkr_core:jungletree" || n == "vkr_core:jungleleaves") jungle_kinds.insert(n);
          if (n == "vkr_core:tree" || n == "vkr_core:leaves") oak_kinds.insert(n);
        }
    }
    EXPECT_EQ(!jungle_kinds.empty(), c.jungle);
    EXPECT_EQ(oak_kinds.size(), c.oak ? 2u : 0u);
    expect_vines_hang_from(
        v.s, {"vkr_core:jungletree", "vkr_core:jungleleaves", "vkr_core:tree", "vkr_core:leaves"});
  }
}

TEST(DecorationFixesVines, DownwardVinesReachSevenOrFourteenWithDenseJungle) {
  struct Case {
    const char* biome;
    int32_t longest;
  };
  for (const Case c : {Case{"Jungle", 7}, Case{"JungleM", 14}}) {
    SCOPED_TRACE(c.biome);
    SurvivalWorld w;
    ASSERT_TRUE(w.ok());
    Scene s(w, {0, 1, 0}, {63, 63, 63});
    // Jungle leaves alone hang their vines downward only.
    float_blocks(s, "vkr_core:jungleleaves", 40);
    s.read();
    std::vector<engine::BiomeId> map(80 * 80, *w.server().mapgen().biome_id(c.biome));
    s.run(core(w).generate_tree_decorations, {0, 0, 0}, {63, 63, 63}, &map);
    int32_t longest = 0;
    for (const v3i& p : s.cells("vkr_core:vine"))
      if (p.y == 40) {
        int32_t n = 0;
        for (v3i q = p; s.name(q) == "vkr_core:vine"; q.y -= 1) ++n;
        longest = std::max(longest, n);
      }
    EXPECT_LE(longest, c.longest);
    EXPECT_GT(longest, c.longest / 2);
    expect_vines_hang_from(s, {"vkr_core:jungleleaves"});
  }
}

engine::NoiseSpec vine_spec(int32_t seed, int octaves, double spread) {
  engine::NoiseSpec n;
  n.spread_x = n.spread_y = n.spread_z = spread;
  n.seed = seed;
  n.octaves = octaves;
  n.persistence = 0.6;
  return n;
}

TEST(DecorationFixesVines, UpwardVinesClimbAtMostFourBesideBlocksThatHoldThem) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  Scene s(w, {0, 1, 0}, {127, 63, 127});
  // The cells east of a jungle trunk where the world's noises let a vine climb: a jungle
  // trunk cell goes west of each, under oak trunks (which hold vines but, without a swamp
  // column, are not dressed themselves) or under tall grass, which holds none.
  const uint64_t seed = w.server().world_seed();
  const auto mode = engine::SeedMode::WorldService;
  const engine::Noise2D presence(vine_spec(555, 4, 500), mode, seed),
      density(vine_spec(436, 3, 500), mode, seed);
  const engine::Noise3D fine(vine_spec(43000, 3, 1), mode, seed),
      upward(vine_spec(436, 3, 10), mode, seed);
  std::vector<v3i> under_oak, under_grass;
  for (int32_t z = 2; z < 126; ++z)
    for (int32_t y = 4; y < 57; y += 6)
      for (int32_t x = 2; x < 126; x += 2) {
        const v3i c{x, y, z};
        if (presence.get(c.x, c.y) <= -1.0 || upward.get(c.x, c.y, c.z) <= 0.8 ||
            fine.get(c.x + 0.5, c.y + 0.5, c.z + 0.5) <= std::max(0.33333, density.get(c.x, c.y)))
          continue;
        const v3i b{x - 1, y, z};
        s.set(b, "vkr_core:jungletree");
        const bool oak = (under_oak.size() + under_grass.size()) % 2 == 0;
        if (oak)
          s.fill(b + v3i{0, 1, 0}, b + v3i{0, 5, 0}, "vkr_core:tree");
        else
          s.set(b + v3i{0, 1, 0}, "vkr_flowers:tallgrass");
        (oak ? under_oak : under_grass).push_back(c);
      }
  ASSERT_GT(under_oak.size(), 2u);
  ASSERT_GT(under_grass.size(), 2u);
  s.read();
  s.run(core(w).generate_tree_decorations, {0, 0, 0}, {127, 63, 127});
  auto run_up = [&](v3i c) {
    int32_t n = 0;
    for (v3i q = c; s.name(q) == "vkr_core:vine" && s.state(q) == 3; q.y += 1) ++n;
    return n;
  };
  int climbed = 0;
  for (const v3i& c : under_oak) {
    const int32_t n = run_up(c);
    EXPECT_LE(n, 4) << str(c);
    climbed += n > 1;
  }
  EXPECT_GT(climbed, 0);
  // Beside tall grass the vine stops at the trunk cell's height.
  for (const v3i& c : under_grass) EXPECT_LE(run_up(c), 1) << str(c);
  expect_vines_hang_from(s, {"vkr_core:jungletree", "vkr_core:tree"});
}

// --- Overworld fixes ----------------------------------------------------------------------

TEST(DecorationFixesOverworld, WithV6BrokenTwoHighPlantsOfTheChunkLoseTheirTops) {
  SurvivalWorld w(std::map<std::string, std::string>{{"mg_name", "v6"}});
  ASSERT_TRUE(w.ok());
  ASSERT_EQ(core(w).mode.mg_name, "v6");
  const int32_t y = 300;  // high in the air, out of the terrain's way
  Scene s(w, {0, y - 2, 0}, {31, y + 4, 31});
  struct Plant {
    const char* label;
    int32_t x;
    const char* below;
    bool top_stays;
  };
  const Plant plants[] = {
      {"on a jungle trunk", 2, "vkr_core:jungletree", false},
      {"on a fern", 4, "vkr_flowers:fern", false},
      {"a complete plant", 6, "vkr_flowers:double_grass", true},
      {"a complete flower", 8, "vkr_flowers:peony", true},
  };
  for (const Plant& p : plants) {
    s.set({p.x, y - 1, 2}, "vkr_core:dirt");
    s.set({p.x, y, 2}, p.below);
    const std::string top =
        p.top_stays ? std::string(p.below) + "_top" : std::string("vkr_flowers:double_grass_top");
    s.set({p.x, y + 1, 2}, top);
  }
  // A top on the chunk's lowest layer whose bottom lies in the margin below (it stays), one
  // there over a stone (it goes), and a broken plant in the margin above, which the chunk
  // above fixes (it stays here).
  s.set({10, y - 3, 2}, "vkr_flowers:double_grass");
  s.set({10, y - 2, 2}, "vkr_flowers:double_grass_top");
  s.set({12, y - 3, 2}, "vkr_core:stone");
  s.set({12, y - 2, 2}, "vkr_flowers:double_grass_top");
  s.set({14, y + 6, 2}, "vkr_flowers:double_grass_top");
  s.read();
  s.run(core(w).overworld_fixes, {0, y - 2, 0}, {31, y + 4, 31});
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.label);
    EXPECT_EQ(s.name({p.x, y + 1, 2}) == "air", !p.top_stays) << s.name({p.x, y + 1, 2});
    EXPECT_EQ(s.name({p.x, y, 2}), p.below);
  }
  EXPECT_EQ(s.name({10, y - 2, 2}), "vkr_flowers:double_grass_top");
  EXPECT_EQ(s.name({12, y - 2, 2}), "air");
  EXPECT_EQ(s.name({14, y + 6, 2}), "vkr_flowers:double_grass_top");
  EXPECT_EQ(s.refused, 0u);
}

TEST(DecorationFixesOverworld, OtherGeneratorsTurnSnowyGrassWithoutSnowIntoGrass) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  Scene s(w, {0, 1, 0}, {15, 8, 15});
  struct Case {
    const char* above;
    bool stays_snowy;
  };
  const Case cases[] = {
      {"air", false},          {"vkr_core:tree", false},     {"vkr_flowers:tallgrass", false},
      {"vkr_core:snow", true}, {"vkr_core:snowblock", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    s.set({int32_t(2 * i), 2, 2}, "vkr_core:dirt_with_grass_snow");
    if (std::string(cases[i].above) != "air") s.set({int32_t(2 * i), 3, 2}, cases[i].above);
  }
  // On the chunk's top layer with snow in the margin above it (it stays), and one in the
  // margin without snow (the chunk above turns it, not this one).
  s.set({12, 7, 2}, "vkr_core:dirt_with_grass_snow");
  s.set({12, 8, 2}, "vkr_core:snow");
  s.set({14, 8, 2}, "vkr_core:dirt_with_grass_snow");
  s.read();
  s.run(core(w).overworld_fixes, {0, 1, 0}, {15, 7, 15});
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(s.name({int32_t(2 * i), 2, 2}),
              cases[i].stays_snowy ? "vkr_core:dirt_with_grass_snow" : "vkr_core:dirt_with_grass")
        << cases[i].above;
  EXPECT_EQ(s.name({12, 7, 2}), "vkr_core:dirt_with_grass_snow");
  EXPECT_EQ(s.name({14, 8, 2}), "vkr_core:dirt_with_grass_snow");
  EXPECT_EQ(s.refused, 0u);
}

// --- Live-map passes ----------------------------------------------------------------------

// A closed room of air one cell high over a floor of `floor`, walls and ceiling of stone:
// dark at noon unless something inside gives light.
std::vector<v3i> carve_room(SurvivalWorld& w, v3i corner, int32_t size, const std::string& floor) {
  engine::Map& map = w.server().map();
  w.world().activate_area(corner - v3i{1, 1, 1}, corner + v3i{size, 2, size});
  std::vector<v3i> floor_cells;
  for (int32_t z = -1; z <= size; ++z)
    for (int32_t x = -1; x <= size; ++x) {
      const bool inside = x >= 0 && z >= 0 && x < size && z < size;
      map.set_block(corner + v3i{x, 0, z}, {inside ? floor : "vkr_core:stone"});
      map.set_block(corner + v3i{x, 1, z}, {inside ? "air" : "vkr_core:stone"});
      map.set_block(corner + v3i{x, 2, z}, {"vkr_core:stone"});
      if (inside) floor_cells.push_back(corner + v3i{x, 0, z});
    }
  return floor_cells;
}

int count_on(SurvivalWorld& w, const std::vector<v3i>& floor, const std::string& name) {
  int n = 0;
  for (const v3i& p : floor)
    if (w.server().map().get_block({p.x, p.y + 1, p.z}).name == name) ++n;
  return n;
}

int mushrooms_on(SurvivalWorld& w, const std::vector<v3i>& floor) {
  return count_on(w, floor, "vkr_mushrooms:mushroom_brown") +
         count_on(w, floor, "vkr_mushrooms:mushroom_red");
}

TEST(DecorationFixesCaveMushrooms, OnlyInDarkCavesOfTheBandAboveTheLavaSeas) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  const int32_t bottom = w.game().vkr_vars->mg_lava_overworld_max + 4;
  ASSERT_EQ(bottom, -48);
  struct Room {
    const char* label;
    int32_t floor_y;  // the mushroom cell is one above
    const char* floor;
    bool lit;
    bool mushrooms;
  };
  const Room rooms[] = {
      {"a dark stone cave in the band", -30, "vkr_core:stone", false, true},
      {"on granite", -20, "vkr_core:granite", false, true},
      {"just in the band", bottom - 1, "vkr_core:dirt", false, true},
      {"below the band", bottom - 3, "vkr_core:stone", false, false},
      {"a lit cave", -40, "vkr_core:stone", true, false},
      {"no cave floor block", -10, "vkr_core:cobble", false, false},
  };
  int32_t x = 0;
  for (const Room& r : rooms) {
    SCOPED_TRACE(r.label);
    const v3i corner{x, r.floor_y, 0};
    x += 80;
    const std::vector<v3i> floor = carve_room(w, corner, 64, r.floor);
    if (r.lit)
      for (int32_t i = 0; i < 64; ++i)
        for (int32_t j = 0; j < 64; ++j)
          w.server().map().set_block(corner + v3i{i, 2, j}, {"vkr_nether:glowstone"});
    const v3i minp{corner.x - 8, -80, -8}, maxp{corner.x + 71, -1, 71};
    for (int round = 0; round < 3; ++round) core(w).generate_underground_mushrooms(minp, maxp, 7);
    const int n = mushrooms_on(w, floor);
    EXPECT_EQ(n > 0, r.mushrooms) << n;
    // 3 in 1000 of 4096 cells, three times: about 37.
    if (r.mushrooms) {
      EXPECT_LT(n, 120);
    }
  }
}

TEST(DecorationFixesNether, FireOnNetherrackAndMagmaMushroomsNeverBesideFireWartOnSoulSand) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  const VkrVars& v = *w.game().vkr_vars;
  const int32_t y = v.mg_lava_nether_max + 20;
  ASSERT_LT(y, v.mg_nether_max);
  const std::vector<v3i> rack = carve_room(w, {0, y, 0}, 64, "vkr_nether:netherrack");
  const std::vector<v3i> magma = carve_room(w, {100, y, 0}, 64, "vkr_nether:magma");
  const std::vector<v3i> sand = carve_room(w, {200, y, 0}, 64, "vkr_nether:soul_sand");
  const std::vector<v3i> low =
      carve_room(w, {300, v.mg_lava_nether_max + 5, 0}, 64, "vkr_nether:netherrack");
  for (const v3i minp :
       {v3i{-8, y - 40, -8}, v3i{72, y - 40, -8}, v3i{192, y - 40, -8}, v3i{292, y - 40, -8}})
    core(w).generate_nether_decorations(minp, minp + v3i{99, 79, 79}, 7);
  const int fires = count_on(w, rack, "vkr_fire:eternal_fire");
  // 3 in 100 of 4096 cells: about 123; 1 in 150 on magma: about 27.
  EXPECT_GT(fires, 50);
  EXPECT_LT(fires, 250);
  const int magma_fires = count_on(w, magma, "vkr_fire:eternal_fire");
  EXPECT_GT(magma_fires, 5);
  EXPECT_LT(magma_fires, 80);
  EXPECT_EQ(mushrooms_on(w, magma), 0);
  EXPECT_GT(count_on(w, sand, "vkr_nether:nether_wart"), 5);
  EXPECT_EQ(count_on(w, sand, "vkr_fire:eternal_fire"), 0);
  // No mushrooms at or below 6 above the Nether's lava sea.
  EXPECT_EQ(mushrooms_on(w, low), 0);
  // Mushrooms stand on netherrack, never next to a fire of the same chunk.
  engine::Map& map = w.server().map();
  int mushrooms = 0;
  for (const v3i& p : rack) {
    const v3i a{p.x, p.y + 1, p.z};
    const std::string n = map.get_block(a).name;
    if (n != "vkr_mushrooms:mushroom_brown" && n != "vkr_mushrooms:mushroom_red") continue;
    ++mushrooms;
    for (const v3i d : {v3i{1, 0, 0}, v3i{-1, 0, 0}, v3i{0, 0, 1}, v3i{0, 0, -1}})
      EXPECT_NE(map.get_block(a + d).name, "vkr_fire:eternal_fire") << str(a);
  }
  EXPECT_LT(mushrooms, 60);
}

TEST(DecorationFixesNether, TheWartChanceIsTwiceAsHighWithV6) {
  auto warts = [](std::map<std::string, std::string> settings) {
    SurvivalWorld w(std::move(settings));
    EXPECT_TRUE(w.ok());
    const VkrVars& v = *w.game().vkr_vars;
    const int32_t y = v.mg_lava_nether_max + 20;
    int n = 0;
    for (int32_t i = 0; i < 4; ++i) {
      const v3i corner{100 * i, y, 0};
      const std::vector<v3i> sand = carve_room(w, corner, 64, "vkr_nether:soul_sand");
      core(w).generate_nether_decorations({corner.x - 8, y - 40, -8}, {corner.x + 71, y + 39, 71},
                                          7);
      n += count_on(w, sand, "vkr_nether:nether_wart");
    }
    return n;
  };
  // 16384 cells: about 193 in 85, 96 in 170 (a gap of more than six standard deviations).
  const int v6 = warts({{"mg_name", "v6"}});
  const int other = warts({});
  EXPECT_GT(v6, other + 40) << v6 << " " << other;
}

// --- The slots in a generated world -------------------------------------------------------

TEST(DecorationFixesSlots, TheCorePassFillsItsSlotsAndAGameWithoutTheBlocksWritesNoAir) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  VkrMapgenCore& c = core(w);
  EXPECT_TRUE(c.generate_clay);
  EXPECT_TRUE(c.generate_tree_decorations);
  EXPECT_TRUE(c.overworld_fixes);
  EXPECT_TRUE(c.generate_cocoa);
  EXPECT_TRUE(c.generate_underground_mushrooms);
  EXPECT_TRUE(c.generate_nether_decorations);
  // Without the clay and cocoa blocks the passes leave the arrays as they are.
  c.blocks.clay = engine::kIdAir;
  c.blocks.cocoa_1 = engine::kIdAir;
  c.blocks.vine = engine::kIdAir;
  Scene s(w, {0, 1, 0}, {63, 40, 15});
  plant_grove(s);
  w.server().clock().set_time_of_day(0.5);
  s.read();
  const std::vector<engine::ContentId> before = s.buf.ids();
  for (int round = 0; round < 6; ++round) {
    s.run(c.generate_tree_decorations, {0, 0, 0}, {63, 40, 15});
    c.generate_cocoa({0, 0, 0}, {63, 40, 15}, nullptr);
  }
  s.read();
  EXPECT_EQ(s.buf.ids(), before);
}

}  // namespace
}  // namespace survival
