// Decorations on the flat generator's grass at y 8: fill ratio, place-on and neighbour
// requirements, y range, biomes, heights and states, force, all floors, schematics spilling
// into the next chunk, and the notices the hooks read.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::generate_at;
using testing::name_at;

// Each test builds a small flat world, registers its rules before the server starts, generates one
// or more chunks and reads the resulting blocks back by name. Blocks that must already stand there
// are written before generation, because the chunk has to keep them. Rules draw at random, so
// checks are made on sets of columns or on loose bounds, not on exact positions. The chunk is 80
// cells wide, so x and z run from -32 to 47, and positions such as x 60 or -60 belong to its
// neighbours.
constexpr v3i kMin{-32, -32, -32};  // the chunk generated in these tests

void field(Server& s) {
  BiomeDef b;
  b.name = "field";
  b.top = "g:grass";
  b.filler = "g:dirt";
  s.mapgen().register_biome(b);
}

// Columns count as candidates only through `on`, so a plant placed by such a rule is no floor for
// its own later tries and plants never stack.
DecorationDef simple(const char* block, double fill, std::vector<std::string> on = {"g:grass"}) {
  DecorationDef d;
  d.place_on = std::move(on);
  d.blocks = {block};
  d.fill_ratio = fill;
  return d;
}

std::unique_ptr<testing::TestWorld> flat_world(std::function<void(Server&)> decos,
                                               std::map<std::string, std::string> settings = {}) {
  // emplace leaves a key that is already present alone, so a test's own settings win over these
  // two.
  settings.emplace("mg_name", "flat");
  settings.emplace("mg_flags", "nocaves");
  return testing::gen_world(settings, "3", [decos](Server& s) {
    // The biome comes first, and its grass top is what the default place-on list of simple() looks
    // for.
    field(s);
    decos(s);
  });
}

// Pending writes before the chunk exists (they stand through its generation).
void put_before(Server& s, v3i a, v3i b, const char* block) {
  // Both corners are inclusive: {0, 8, 0} to {9, 8, 9} is 100 cells. A failed ASSERT_TRUE returns
  // from this helper only, and the calling test goes on.
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t x = a.x; x <= b.x; ++x)
      for (int32_t y = a.y; y <= b.y; ++y)
        ASSERT_TRUE(s.map().set_block({x, y, z}, Node{block, 0, 0}));
}

// The columns of the chunk with `block` at height y.
std::set<std::pair<int32_t, int32_t>> columns_with(Server& s, const char* block, int32_t y) {
  // A set, so a column hit by several tries counts once; sizes are columns covered, not tries
  // made.
  std::set<std::pair<int32_t, int32_t>> out;
  for (int32_t z = kMin.z; z < kMin.z + 80; ++z)
    for (int32_t x = kMin.x; x < kMin.x + 80; ++x)
      if (name_at(s, {x, y, z}) == block) out.insert({x, z});
  return out;
}

TEST(Decorations, FillRatioOneCoversTheGrassAndNothingElse) {
  auto w = flat_world([](Server& s) { s.mapgen().register_decoration(simple("g:plant", 1.0)); });
  Server& s = w->server();
  // Sand takes the place of the grass in these columns, which leaves them without a place-on cell.
  put_before(s, {0, 8, 0}, {9, 8, 9}, "g:sand");
  generate_at(s, {0, 0, 0});
  const auto plants = columns_with(s, "g:plant", 9);
  // 64 uniform tries per 8 x 8 square cover about 1 - 1/e of it.
  EXPECT_GT(plants.size(), 80u * 80u * 55 / 100);
  // A column is missed by all 64 tries with chance (63/64)^64, about 0.365, so some 63% of the
  // 6400 are planted, less the 100 under sand. The bounds are 3520 and 4608.
  EXPECT_LT(plants.size(), 80u * 80u * 72 / 100);
  for (const auto& [x, z] : plants) {
    ASSERT_EQ(name_at(s, {x, 8, z}), "g:grass");
    ASSERT_EQ(name_at(s, {x, 10, z}), "air");
  }
  EXPECT_EQ(name_at(s, {4, 8, 4}), "g:sand");
}

TEST(Decorations, NeighboursAreRequiredWhenAsked) {
  auto w = flat_world([](Server& s) {
    DecorationDef d = simple("g:flower", 1.0);
    d.neighbours = {"group:marker"};
    // The count is taken over the 8 cells around the grass at y 8 and the 8 around the cell above
    // it, so a marker at y 9 counts for the columns next to it. The marker's own column is no
    // floor, since the marker stands on the grass.
    d.neighbour_count = 1;
    s.mapgen().register_decoration(d);
  });
  Server& s = w->server();
  const v3i markers[] = {{0, 9, 0}, {20, 9, -7}, {-15, 9, 30}};
  for (v3i p : markers) put_before(s, p, p, "g:marker");
  generate_at(s, {0, 0, 0});
  const auto flowers = columns_with(s, "g:flower", 9);
  // Three separate markers offer 8 columns each, 24 in all, and about 63% of them should be hit,
  // so 6 is a loose lower bound.
  EXPECT_GE(flowers.size(), 6u);
  for (const auto& [x, z] : flowers) {
    bool beside = false;
    for (v3i m : markers) beside |= std::abs(m.x - x) <= 1 && std::abs(m.z - z) <= 1;
    EXPECT_TRUE(beside) << x << " " << z;
  }
}

TEST(Decorations, NoticesGiveThePlaceOnPositionsOfTheChosenDecorations) {
  uint32_t plant = 0, flower = 0;
  auto w = flat_world([&](Server& s) {
    DecorationDef d = simple("g:plant", 0.1);
    d.name = "grass_tuft";
    plant = *s.mapgen().register_decoration(d);
    flower = *s.mapgen().register_decoration(simple("g:flower", 0.05));
    // Only the plant is asked for; the flower rule also places blocks, and its list must still be
    // empty.
    s.mapgen().request_notices({plant});
  });
  Server& s = w->server();
  Mapgen& m = s.mapgen();
  EXPECT_EQ(m.decoration_id("grass_tuft"), plant);
  EXPECT_FALSE(m.decoration_id("nothing"));
  std::vector<v3i> seen, others;
  // The lists are copied out while the hook runs, since they are read through the generation
  // context of the chunk being made.
  s.hooks().generated.push_back([&](v3i, v3i, uint32_t) {
    seen = m.generation_context()->notices(plant);
    others = m.generation_context()->notices(flower);
  });
  generate_at(s, {0, 0, 0});
  EXPECT_TRUE(others.empty());
  ASSERT_FALSE(seen.empty());
  // Sizes can be equal because a planted column stops being a floor: a second try there places
  // nothing and adds no second notice.
  EXPECT_EQ(seen.size(), columns_with(s, "g:plant", 9).size());
  for (v3i p : seen) {
    ASSERT_EQ(name_at(s, p), "g:grass");
    ASSERT_EQ(name_at(s, p + v3i{0, 1, 0}), "g:plant");
  }
}

TEST(Decorations, YRangeBiomesHeightsAndStates) {
  struct Case {
    const char* what;
    std::function<void(DecorationDef&)> change;
    bool placed;
  };
  // Each row changes one property of a rule that otherwise places plants. In the noise rows the
  // noise value replaces the fill ratio of 0.2, and a negative value is clamped to 0, which gives
  // no tries.
  const Case cases[] = {
      {"plain", [](DecorationDef&) {}, true},
      {"below its y range", [](DecorationDef& d) { d.y_max = 7; }, false},
      {"inside its y range",
       [](DecorationDef& d) {
         // The range is compared with the place-on cell at y 8, not with the plant at y 9, and
         // both ends are inclusive. So 8 to 8 places, while a y_max of 7 does not.
         d.y_min = 8;
         d.y_max = 8;
       },
       true},
      {"another biome", [](DecorationDef& d) { d.biomes = {"elsewhere"}; }, false},
      {"its biome",
       [](DecorationDef& d) {
         d.biomes = {"field", "elsewhere"};
       },
       true},
      {"another block", [](DecorationDef& d) { d.place_on = {"g:sand"}; }, false},
      {"by group", [](DecorationDef& d) { d.place_on = {"group:cracky"}; }, true},
      {"noise below 0",
       [](DecorationDef& d) { d.noise = NoiseSpec{-0.5, 0.1, 50, 50, 50, 0, 1, 0.5, 2}; }, false},
      {"noise above 0",
       [](DecorationDef& d) { d.noise = NoiseSpec{0.05, 0.01, 50, 50, 50, 0, 1, 0.5, 2}; }, true},
  };
  for (const Case& c : cases) {
    auto w = flat_world([&](Server& s) {
      BiomeDef other;
      other.name = "elsewhere";
      // The second biome must exist for the rows to name it, yet must not be the one chosen here:
      // the rows expect "field" over the chunk.
      other.heat_point = -1000;
      s.mapgen().register_biome(other);
      DecorationDef d = simple("g:plant", 0.2);
      c.change(d);
      s.mapgen().register_decoration(d);
    });
    generate_at(w->server(), {0, 0, 0});
    EXPECT_EQ(!columns_with(w->server(), "g:plant", 9).empty(), c.placed) << c.what;
  }
  auto w = flat_world([](Server& s) {
    DecorationDef d = simple("g:plant", 0.2);
    // Height and state are each drawn once per placement with both ends included. At 0.2 the 100
    // squares make about 1280 tries, so every value from 2 to 4 and from 3 to 5 should turn up.
    d.height = 2;
    d.height_max = 4;
    d.state = 3;
    d.state_max = 5;
    s.mapgen().register_decoration(d);
  });
  Server& s = w->server();
  generate_at(s, {0, 0, 0});
  std::set<int> heights, states;
  for (const auto& [x, z] : columns_with(s, "g:plant", 9)) {
    int h = 0;
    while (name_at(s, {x, 9 + h, z}) == "g:plant") {
      states.insert(s.map().get_state({x, 9 + h, z}));
      ++h;
    }
    heights.insert(h);
  }
  EXPECT_EQ(heights, (std::set<int>{2, 3, 4}));
  EXPECT_EQ(states, (std::set<int>{3, 4, 5}));
}

TEST(Decorations, NothingGrowsUnderWaterWithoutForce) {
  for (bool force : {false, true}) {
    auto w = flat_world(
        [&](Server& s) {
          DecorationDef d = simple("g:plant", 0.2);
          d.flags.force = force;
          s.mapgen().register_decoration(d);
        },
        {{"water_level", "10"}});
    Server& s = w->server();
    generate_at(s, {0, 0, 0});
    EXPECT_EQ(name_at(s, {5, 10, 5}), "g:water");
    // Grass under water still counts as a floor, so the rule is tried there. Without force the
    // placement stops at the first cell that is not air, here the water at y 9; with force it
    // replaces that water.
    EXPECT_EQ(columns_with(s, "g:plant", 9).empty(), !force) << force;
  }
}

// Without all floors a try takes the highest floor that still has room above it; with all
// floors one try takes every floor of its column.
TEST(Decorations, AllFloorsPlacesOnEveryFloorOfAColumn) {
  for (bool all : {false, true}) {
    auto w = flat_world([&](Server& s) {
      DecorationDef d = simple("g:plant", 0.2, {"g:grass", "g:marker"});
      d.flags.all_floors = all;
      s.mapgen().register_decoration(d);
    });
    Server& s = w->server();
    // The patch is exactly one 8 x 8 square of the draw grid, which starts at -32, so it gets 12
    // or 13 tries (0.2 * 64 = 12.8).
    put_before(s, {0, 20, 0}, {7, 20, 7}, "g:marker");
    generate_at(s, {0, 0, 0});
    std::set<std::pair<int32_t, int32_t>> upper, lower;
    for (int32_t z = 0; z <= 7; ++z)
      for (int32_t x = 0; x <= 7; ++x) {
        if (name_at(s, {x, 21, z}) == "g:plant") upper.insert({x, z});
        if (name_at(s, {x, 9, z}) == "g:plant") lower.insert({x, z});
      }
    EXPECT_GT(upper.size(), 3u) << all;
    if (all) {
      EXPECT_EQ(lower, upper);
    } else {
      // The first try in a column plants on the marker at y 20, and only a repeated try in that
      // column gets down to the grass. So the lower set is a smaller part of the upper one.
      EXPECT_LT(lower.size(), upper.size());
      for (const auto& c : lower) EXPECT_TRUE(upper.count(c));
    }
  }
}

TEST(Decorations, SchematicsArePlacedAndSpillIntoTheNextChunk) {
  auto w = flat_world([](Server& s) {
    DecorationDef d;
    d.type = DecorationType::Schematic;
    d.place_on = {"g:grass"};
    d.fill_ratio = 0.05;
    d.schematic =
        std::make_shared<Schematic>(Schematic::filled({3, 2, 3}, SchematicEntry{"g:tree", 0, 255}));
    d.flags.centre_x = d.flags.centre_z = true;
    d.rotation = "random";
    // The base goes one above the grass, so the two layers fill y 9 and 10 and leave the grass at
    // y 8 in place.
    d.offset_y = 1;
    s.mapgen().register_decoration(d);
  });
  Server& s = w->server();
  generate_at(s, {0, 0, 0});
  const auto trees = columns_with(s, "g:tree", 9);
  ASSERT_FALSE(trees.empty());
  for (const auto& [x, z] : trees) {
    ASSERT_EQ(name_at(s, {x, 10, z}), "g:tree");
    ASSERT_EQ(name_at(s, {x, 11, z}), "air");
    ASSERT_EQ(name_at(s, {x, 8, z}), "g:grass");
  }
  // Trees at the chunk's edges reach into the never-generated chunks beside it (pending
  // writes), which then hold them when generated.
  std::vector<v3i> spilled;
  // The chunk covers sections -2 to 2 on each axis, 16 cells each, so -3 and 3 are the sections
  // just beyond its x sides. A centred tree on column 47 reaches x 48.
  for (int32_t sx : {-3, 3})
    for (int32_t sz = -2; sz <= 2; ++sz)
      for (const auto& [cell, write] : s.map().pending_writes({sx, 0, sz}))
        if (write.first == "g:tree") spilled.push_back(cell_of_index({sx, 0, sz}, cell));
  ASSERT_FALSE(spilled.empty());
  generate_at(s, {60, 0, 0});
  generate_at(s, {-60, 0, 0});
  for (v3i p : spilled) EXPECT_EQ(name_at(s, p), "g:tree");
}

// Forced schematics covering the whole chunk leave every pending write as it was: cells
// scattered over the chunk, at its corners and its edges, under trees on every side.
TEST(Decorations, ForcedSchematicsKeepThePendingWritesTheyCover) {
  auto w = flat_world([](Server& s) {
    DecorationDef d;
    d.type = DecorationType::Schematic;
    d.place_on = {"g:grass"};
    d.fill_ratio = 0.5;
    d.schematic =
        std::make_shared<Schematic>(Schematic::filled({3, 2, 3}, SchematicEntry{"g:tree", 0, 255}));
    d.flags.centre_x = d.flags.centre_z = true;
    d.flags.force = true;
    d.offset_y = 1;
    s.mapgen().register_decoration(d);
  });
  Server& s = w->server();
  std::vector<v3i> marks;
  for (int32_t z = kMin.z; z < kMin.z + 80; z += 3)
    for (int32_t x = kMin.x; x < kMin.x + 80; x += 5) marks.push_back({x, 9 + (x + z) % 2, z});
  for (v3i c : {v3i{kMin.x, 9, kMin.z}, v3i{kMin.x + 79, 10, kMin.z + 79},
                v3i{kMin.x + 79, 9, kMin.z}, v3i{kMin.x, 10, kMin.z + 79}})
    marks.push_back(c);
  for (v3i p : marks) put_before(s, p, p, "g:marker");
  generate_at(s, {0, 0, 0});
  for (v3i p : marks) EXPECT_EQ(name_at(s, p), "g:marker") << p.x << " " << p.y << " " << p.z;
  // The trees stand everywhere else.
  EXPECT_GT(columns_with(s, "g:tree", 9).size(), 3000u);
}

// With many rules the pass keeps each column's floors from try to try; rules that place
// nothing, registered after the others, change nothing: floating floors, all floors,
// schematics and plants standing on what earlier rules placed come out block for block the
// same as with the few rules alone.
TEST(Decorations, ManyRulesPlaceWhatTheFewRulesPlace) {
  std::vector<std::string> cells[2];
  for (int k = 0; k < 2; ++k) {
    auto w = flat_world([k](Server& s) {
      DecorationDef tree;
      tree.type = DecorationType::Schematic;
      tree.place_on = {"g:grass", "g:marker"};
      tree.fill_ratio = 0.03;
      tree.schematic = std::make_shared<Schematic>(
          Schematic::filled({3, 4, 3}, SchematicEntry{"g:tree", 0, 255}));
      tree.flags.centre_x = tree.flags.centre_z = true;
      tree.rotation = "random";
      tree.offset_y = 1;
      s.mapgen().register_decoration(tree);
      // Later rules stand on what earlier ones placed: markers go on tree tops, and the next rule
      // plants on those markers. This fails if a kept floor list is not refreshed after a
      // placement.
      DecorationDef on_trees = simple("g:marker", 0.5, {"g:tree"});
      on_trees.height_max = 3;
      s.mapgen().register_decoration(on_trees);
      DecorationDef every = simple("g:plant", 0.3, {"g:grass", "g:marker"});
      every.flags.all_floors = true;
      s.mapgen().register_decoration(every);
      s.mapgen().register_decoration(simple("g:flower", 0.5));
      // A fill ratio of 0 gives no tries. These rules come last because a rule's generator is
      // seeded from its index; put earlier, they would change the draws of the others.
      if (k == 1)
        for (int n = 0; n < 20; ++n) s.mapgen().register_decoration(simple("g:plant", 0.0));
    });
    Server& s = w->server();
    put_before(s, {-20, 20, -20}, {20, 20, 20}, "g:marker");
    // Columns under both platforms have floors at y 8, 20 and 30. The tallest stack on the upper
    // one is a tree to y 34, markers to 37 and a plant at 38, within the compared range of 5 to
    // 40.
    put_before(s, {-10, 30, -10}, {10, 30, 10}, "g:marker");
    generate_at(s, {0, 0, 0});
    for (int32_t z = kMin.z; z < kMin.z + 80; ++z)
      for (int32_t x = kMin.x; x < kMin.x + 80; ++x)
        for (int32_t y = 5; y <= 40; ++y) cells[k].push_back(name_at(s, {x, y, z}));
  }
  ASSERT_EQ(cells[0].size(), cells[1].size());
  size_t differ = 0;
  for (size_t i = 0; i < cells[0].size(); ++i) differ += cells[0][i] != cells[1][i];
  EXPECT_EQ(differ, 0u);
  // Two worlds without decorations would also compare equal, so trees and plants must be present.
  EXPECT_NE(std::count(cells[0].begin(), cells[0].end(), "g:tree"), 0);
  EXPECT_NE(std::count(cells[0].begin(), cells[0].end(), "g:plant"), 0);
}

TEST(Decorations, BadDefinitionsStopTheStart) {
  const std::function<void(DecorationDef&)> bad[] = {
      [](DecorationDef& d) { d.place_on.clear(); },
      [](DecorationDef& d) { d.blocks.clear(); },
      [](DecorationDef& d) { d.type = DecorationType::Schematic; },
      [](DecorationDef& d) {
        d.type = DecorationType::Schematic;
        d.schematic_path = "missing.tvxs";
      },
      [](DecorationDef& d) { d.name = "twice"; },
  };
  for (const auto& change : bad) {
    auto w = flat_world([&](Server& s) {
      DecorationDef first = simple("g:plant", 0.1);
      // A valid rule takes this name first, so the last case fails only for repeating it.
      first.name = "twice";
      s.mapgen().register_decoration(first);
      DecorationDef d = simple("g:plant", 0.1);
      change(d);
      s.mapgen().register_decoration(d);
    });
    // The outcome is read from the server after the world is built, not from the registration
    // call.
    EXPECT_TRUE(w->server().start_failed());
  }
}

}  // namespace
}  // namespace engine
