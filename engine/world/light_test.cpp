#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/map/voxel_buffer.h"
#include "engine/world/sim_test_world.h"

namespace engine {
namespace {

using testing::light_block;
using testing::SimWorld;
using testing::test_block;
using testing::test_package;

// The light model computed the slow way: every cell re-evaluated from its neighbours until
// nothing changes (from zero, so it finds the least solution), over the loaded area of a
// SimWorld with nothing loaded around it.
std::vector<uint8_t> reference_light(SimWorld& sw, int water_level = 1) {
  const v3i lo = sw.lo, hi = sw.hi;
  const v3i n = hi - lo + v3i{1, 1, 1};
  auto idx = [&](v3i p) {
    return (static_cast<size_t>(p.z - lo.z) * n.y + static_cast<size_t>(p.y - lo.y)) * n.x +
           static_cast<size_t>(p.x - lo.x);
  };
  auto inside = [&](v3i p) {
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  };
  const size_t volume = static_cast<size_t>(n.x) * n.y * n.z;
  std::vector<const NodeDef*> defs(volume);
  for (int32_t z = lo.z; z <= hi.z; ++z)
    for (int32_t y = lo.y; y <= hi.y; ++y)
      for (int32_t x = lo.x; x <= hi.x; ++x)
        defs[idx({x, y, z})] = &sw.server().registry().content_def(sw.map().get_id({x, y, z}));
  std::vector<int> sun(volume, 0), blk(volume, 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t z = lo.z; z <= hi.z; ++z)
      for (int32_t y = lo.y; y <= hi.y; ++y)
        for (int32_t x = lo.x; x <= hi.x; ++x) {
          const v3i p{x, y, z};
          const NodeDef& d = *defs[idx(p)];
          int b = d.light_source, s = 0;
          if (d.carries_light) {
            int best_s = 0;
            for (const v3i& dir : kFaceDirs) {
              const v3i q = p + dir;
              if (!inside(q)) continue;
              b = std::max(b, blk[idx(q)] - 1);
              best_s = std::max(best_s, sun[idx(q)] - 1);
            }
            // The cell above: inside, or the sky over the loaded area.
            const v3i up = p + v3i{0, 1, 0};
            const int above = inside(up) ? sun[idx(up)] : (p.y >= water_level ? 15 : 0);
            const bool above_passes = inside(up) ? defs[idx(up)]->sunlight_passes : true;
            if (!inside(up)) best_s = std::max(best_s, above - 1);
            s = (d.sunlight_passes && above == 15 && above_passes) ? 15 : best_s;
          }
          const size_t i = idx(p);
          if (b != blk[i] || s != sun[i]) {
            blk[i] = b;
            sun[i] = s;
            changed = true;
          }
        }
  }
  std::vector<uint8_t> out(volume);
  for (size_t i = 0; i < volume; ++i) out[i] = static_cast<uint8_t>((blk[i] << 4) | sun[i]);
  return out;
}

TEST(Light, BlockLightFallsOffByOnePerCell) {
  struct Case {
    v3i offset;
    int block;
  };
  const Case cases[] = {{{1, 0, 0}, 13}, {{0, 1, 0}, 13},  {{-1, 0, 0}, 13}, {{2, 3, 1}, 8},
                        {{13, 0, 0}, 1}, {{0, 0, -13}, 1}, {{14, 0, 0}, 0},  {{7, 7, 0}, 0}};
  for (const char* source : {"t:lamp", "t:torch"}) {
    SimWorld sw;
    const v3i at{0, 10, 0};
    ASSERT_TRUE(sw.set(at, source));
    EXPECT_EQ(sw.block(at), 14) << source;
    for (const Case& c : cases)
      EXPECT_EQ(sw.block(at + c.offset), c.block) << source << " " << c.offset.x;
    // The stone below the floor stays dark; removing the source takes its light away.
    EXPECT_EQ(sw.block({0, -1, 0}), 0);
    ASSERT_TRUE(sw.map().remove_block(at));
    for (const Case& c : cases) EXPECT_EQ(sw.block(at + c.offset), 0) << source;
  }
}

TEST(Light, LightGoesAroundAWall) {
  SimWorld sw;
  // A stone wall across x = 1 (y 0..20, z -10..10): the lamp's light reaches (2, 5, 0) the
  // long way, over the top of the wall.
  sw.fill({1, 0, -10}, {1, 20, 10}, "t:stone");
  sw.relight();
  ASSERT_TRUE(sw.set({0, 5, 0}, "t:lamp"));
  EXPECT_EQ(sw.block({0, 5, 0}), 14);
  EXPECT_EQ(sw.block({1, 5, 0}), 0);  // the wall itself carries no light
  EXPECT_EQ(sw.block({2, 5, 0}), 0);  // the shortest way round is 24 cells long
  EXPECT_EQ(sw.block({0, 15, 0}), 4);
  // Without the wall's middle row the light comes through the gap.
  ASSERT_TRUE(sw.map().remove_block({1, 5, 0}));
  EXPECT_EQ(sw.block({1, 5, 0}), 13);
  EXPECT_EQ(sw.block({2, 5, 0}), 12);
  EXPECT_EQ(sw.light_bytes(), reference_light(sw));
}

TEST(Light, DayCurve) {
  struct Case {
    double t;
    int d;
  };
  const Case cases[] = {{0.0, 4},   {0.1, 4},   {0.19, 4},  {0.2, 5},   {0.21, 7},
                        {0.22, 9},  {0.23, 11}, {0.24, 13}, {0.25, 15}, {0.5, 15},
                        {0.75, 15}, {0.76, 13}, {0.77, 11}, {0.78, 9},  {0.79, 7},
                        {0.8, 5},   {0.81, 4},  {0.99, 4},  {1.5, 15},  {-0.5, 15}};
  for (const Case& c : cases) EXPECT_EQ(Light::daylight(c.t), c.d) << c.t;
}

TEST(Light, OpenSkyByDayAndNight) {
  SimWorld sw;
  sw.relight();
  const v3i p{3, 0, 3};  // on the floor, open sky above
  EXPECT_EQ(sw.sun(p), 15);
  EXPECT_EQ(sw.light().light_at(p, 0.5), 15);
  EXPECT_EQ(sw.light().light_at(p, 0.0), 4);
  EXPECT_EQ(sw.light().light_at(p, 0.22), 9);
  EXPECT_EQ(sw.light().light_at({0, -1, 0}, 0.5), 0);   // inside the stone floor
  EXPECT_FALSE(sw.light().light_at({0, 100, 0}, 0.5));  // not loaded
  sw.server().clock().set_time_of_day(0.0);
  EXPECT_EQ(sw.light().light_at(p), 4);
  // The block bank does not follow the sun.
  ASSERT_TRUE(sw.set({3, 1, 3}, "t:torch"));
  EXPECT_EQ(sw.light().light_at(p), 13);
}

TEST(Light, RoofsDarkenOrNot) {
  struct Case {
    const char* roof;
    int half_width;
    int noon, midnight;  // right under the roof's middle
    int floor;           // at noon on the floor under the middle
  };
  // A roof at y = 10 over x, z in -w..w.
  const Case cases[] = {{"t:stone", 4, 10, 0, 10},
                        {"t:glass", 4, 15, 4, 15},
                        {"t:leaves", 4, 13, 2, 10},
                        {"t:leaves", 0, 14, 3, 14}};
  for (const Case& c : cases) {
    SimWorld sw;
    sw.relight();
    for (int32_t x = -c.half_width; x <= c.half_width; ++x)
      for (int32_t z = -c.half_width; z <= c.half_width; ++z)
        ASSERT_TRUE(sw.set({x, 10, z}, c.roof));
    EXPECT_EQ(sw.light().light_at({0, 9, 0}, 0.5), c.noon) << c.roof << " " << c.half_width;
    EXPECT_EQ(sw.light().light_at({0, 9, 0}, 0.0), c.midnight) << c.roof << " " << c.half_width;
    EXPECT_EQ(sw.light().light_at({0, 0, 0}, 0.5), c.floor) << c.roof << " " << c.half_width;
    EXPECT_EQ(sw.light_bytes(), reference_light(sw)) << c.roof;
    // Taking the roof away again gives the open sky back.
    for (int32_t x = -c.half_width; x <= c.half_width; ++x)
      for (int32_t z = -c.half_width; z <= c.half_width; ++z)
        ASSERT_TRUE(sw.map().remove_block({x, 10, z}));
    EXPECT_EQ(sw.light().light_at({0, 0, 0}, 0.5), 15) << c.roof;
  }
}

TEST(Light, ChangesEqualAFullRecompute) {
  SimWorld sw({0, 0, 0}, {1, 1, 1});
  sw.fill(sw.lo, sw.hi, "air");
  sw.fill({0, 0, 0}, {31, 0, 31}, "t:stone");
  sw.relight();
  ASSERT_EQ(sw.light_bytes(), reference_light(sw));
  const char* palette[] = {"air",     "air",      "air",    "t:stone", "t:stone",
                           "t:glass", "t:leaves", "t:lamp", "t:torch"};
  Pcg32 rng(20240611);
  for (int round = 0; round < 30; ++round) {
    for (int i = 0; i < 25; ++i) {
      // Mostly within a small box, so that changes meet and undo each other's light.
      const v3i p{static_cast<int32_t>(rng.next(4, 20)), static_cast<int32_t>(rng.next(1, 20)),
                  static_cast<int32_t>(rng.next(4, 20))};
      const Node node{palette[rng.next(0, static_cast<int64_t>(std::size(palette)) - 1)], 0, 0};
      if (rng.next(0, 3) == 0)
        sw.map().swap_block(p, node);
      else
        sw.map().set_block(p, node);
    }
    const std::vector<uint8_t> incremental = sw.light_bytes();
    sw.relight();
    ASSERT_EQ(incremental, sw.light_bytes()) << "round " << round;
  }
  EXPECT_EQ(sw.light_bytes(), reference_light(sw));
}

TEST(Light, ABatchOfChangesEndsWithTheSameLightAsSingleChanges) {
  SimWorld sw({0, 0, 0}, {1, 1, 1});
  sw.fill(sw.lo, sw.hi, "air");
  sw.fill({0, 0, 0}, {31, 0, 31}, "t:stone");
  sw.relight();
  const char* palette[] = {"air", "air", "t:stone", "t:glass", "t:lamp", "t:torch"};
  Pcg32 rng(20261228);
  for (int round = 0; round < 20; ++round) {
    const std::vector<uint8_t> before = sw.light_bytes();
    {
      Light::Batch batch(sw.light());
      {
        Light::Batch inner(sw.light());  // batches nest: only the outermost one updates
        for (int i = 0; i < 12; ++i) {
          // A row that changes twice over, as a move of blocks does.
          const v3i p{static_cast<int32_t>(rng.next(4, 20)), static_cast<int32_t>(rng.next(1, 12)),
                      static_cast<int32_t>(rng.next(4, 20))};
          sw.map().set_block(p, Node{"air", 0, 0});
          sw.map().set_block(
              p, Node{palette[rng.next(0, static_cast<int64_t>(std::size(palette)) - 1)], 0, 0});
        }
      }
      EXPECT_EQ(sw.light_bytes(), before) << "round " << round;
    }
    const std::vector<uint8_t> batched = sw.light_bytes();
    sw.relight();
    ASSERT_EQ(batched, sw.light_bytes()) << "round " << round;
  }
  EXPECT_EQ(sw.light_bytes(), reference_light(sw));
}

// A world of two by two by two sections, air over a stone floor at y = 0, with scenery.
struct Fill {
  v3i a, b;
  const char* node;
};
struct Change {
  v3i pos;
  const char* node;
};
std::unique_ptr<SimWorld> lit_world(const std::vector<Fill>& scenery,
                                    std::vector<PackageSpec> more_packages = {}) {
  auto sw = std::make_unique<SimWorld>(
      v3i{0, 0, 0}, v3i{1, 1, 1}, std::map<std::string, std::string>{}, std::move(more_packages));
  sw->fill(sw->lo, sw->hi, "air");
  sw->fill({0, 0, 0}, {31, 0, 31}, "t:stone");
  for (const Fill& f : scenery) sw->fill(f.a, f.b, f.node);
  sw->relight();
  return sw;
}

// A closed cave of stone (x, z 4..27, y 1..14) with a hollow of x, z 6..25, y 2..12.
const std::vector<Fill> kCave = {{{4, 1, 4}, {27, 14, 27}, "t:stone"},
                                 {{6, 2, 6}, {25, 12, 25}, "air"}};

// The changes of a batch, made once inside a batch and once one by one: the light model has
// a single solution, so both ways end with the same bytes over the whole loaded area.
TEST(Light, ABatchEndsAsTheSameChangesOneByOne) {
  // A row of twelve stones moved by one along z, as the block mover does it: every cell
  // emptied, then every cell one further filled. Only the two ends change in light.
  auto row_move = [](v3i first, v3i step) {
    std::vector<Change> out;
    for (int i = 0; i < 12; ++i) out.push_back({first + step * i, "air"});
    for (int i = 1; i <= 12; ++i) out.push_back({first + step * i, "t:stone"});
    return out;
  };
  auto with = [](std::vector<Fill> fills, std::initializer_list<Fill> more) {
    fills.insert(fills.end(), more);
    return fills;
  };
  struct Case {
    const char* what;
    std::vector<Fill> scenery;
    std::vector<Change> changes;
    bool light_unchanged;  // the batch leaves every light byte as it was
  };
  const Case cases[] = {
      {"a row moved under open sky",
       {{{8, 1, 4}, {8, 1, 15}, "t:stone"}},
       row_move({8, 1, 4}, {0, 0, 1}),
       false},
      {"a row moved up under a roof of glass",
       {{{2, 20, 2}, {20, 20, 20}, "t:glass"}, {{10, 3, 10}, {10, 14, 10}, "t:stone"}},
       row_move({10, 3, 10}, {0, 1, 0}),
       false},
      {"a row moved in a closed cave beside a lamp",
       with(kCave, {{{8, 5, 8}, {19, 5, 8}, "t:stone"}, {{14, 6, 9}, {14, 6, 9}, "t:lamp"}}),
       row_move({8, 5, 8}, {1, 0, 0}), false},
      {"a stone emptied and filled again",
       {{{8, 1, 8}, {8, 3, 8}, "t:stone"}},
       {{{8, 2, 8}, "air"}, {{8, 2, 8}, "t:stone"}},
       true},
      {"a torch that turns to glass and back, and a lamp put in and taken out",
       {{{9, 4, 9}, {9, 4, 9}, "t:torch"}},
       {{{9, 4, 9}, "t:glass"},
        {{20, 4, 9}, "t:lamp"},
        {{9, 4, 9}, "t:torch"},
        {{20, 4, 9}, "air"}},
       true},
      {"two lamps far apart in the cave, one out and one in",
       with(kCave, {{{7, 3, 7}, {7, 3, 7}, "t:lamp"}}),
       {{{7, 3, 7}, "air"}, {{24, 11, 24}, "t:lamp"}},
       false},
      {"a block moved by one into the cell beside it",
       with(kCave, {{{12, 2, 12}, {12, 2, 12}, "t:lamp"}}),
       {{{12, 2, 12}, "air"}, {{13, 2, 12}, "t:lamp"}},
       false},
      {"under open sky: a roof cell, and glass turned to leaves over a dug stone",
       {{{3, 10, 3}, {3, 10, 3}, "t:glass"}, {{3, 9, 3}, {3, 9, 3}, "t:stone"}},
       {{{3, 10, 3}, "t:leaves"}, {{3, 9, 3}, "air"}, {{16, 20, 16}, "t:stone"}},
       false},
      {"the cave's wall dug through and glass set in the hole",
       kCave,
       {{{4, 8, 10}, "air"}, {{5, 8, 10}, "air"}, {{4, 8, 10}, "t:glass"}, {{5, 8, 10}, "t:glass"}},
       false},
      {"a hole dug into the cave's roof and another closed",
       with(kCave, {{{15, 13, 15}, {15, 14, 15}, "air"}}),
       {{{15, 14, 15}, "t:stone"}, {{20, 14, 20}, "air"}, {{20, 13, 20}, "air"}},
       false},
      {"more cells than are updated one by one",
       kCave,
       {{{6, 2, 6}, "t:lamp"},
        {{25, 12, 25}, "t:torch"},
        {{4, 8, 15}, "air"},
        {{5, 8, 15}, "air"},
        {{15, 14, 15}, "air"},
        {{15, 13, 15}, "air"},
        {{10, 10, 10}, "t:stone"},
        {{11, 10, 10}, "t:glass"},
        {{12, 10, 10}, "t:leaves"},
        {{20, 3, 7}, "t:lamp"},
        {{20, 3, 7}, "air"},
        {{30, 5, 30}, "t:torch"},
        {{25, 2, 6}, "t:stone"}},
       false},
  };
  for (const Case& c : cases) {
    auto batched = lit_world(c.scenery);
    auto single = lit_world(c.scenery);
    const std::vector<uint8_t> before = batched->light_bytes();
    {
      Light::Batch batch(batched->light());
      for (const Change& ch : c.changes) batched->set(ch.pos, ch.node);
      EXPECT_EQ(batched->light_bytes(), before) << c.what;  // nothing moves until the end
    }
    for (const Change& ch : c.changes) single->set(ch.pos, ch.node);
    const std::vector<uint8_t> after = single->light_bytes();
    EXPECT_EQ(after == before, c.light_unchanged) << c.what;
    EXPECT_EQ(batched->light_bytes(), after) << c.what;
  }
}

// Blocks whose handlers write their own cell again from inside a write: the construct
// handler's notice comes before that of the write that called it; the destruct handler's
// swap comes before the write that replaces what it swapped in.
PackageSpec rewriting_blocks() {
  return test_package("r", [](Server& s) {
    Registry& r = s.registry();
    NodeDef to_stone = test_block("r:to_stone");
    to_stone.on_construct = [&s](v3i p) { s.map().set_block(p, Node{"t:stone", 0, 0}); };
    r.register_block(to_stone);
    NodeDef to_glass = light_block("r:to_glass", true, true);
    to_glass.on_construct = [&s](v3i p) { s.map().swap_block(p, Node{"t:glass", 0, 0}); };
    r.register_block(to_glass);
    NodeDef leaves_behind = light_block("r:leaves_behind", true, true);
    leaves_behind.on_destruct = [&s](v3i p) { s.map().swap_block(p, Node{"t:leaves", 0, 0}); };
    r.register_block(leaves_behind);
  });
}

TEST(Light, CellsRewrittenByTheirHandlersInABatchEndAsOneByOneAndAsTheModel) {
  // The cell, in the cave's hollow or under open sky, holds `before`; `placed` is set there.
  const v3i cell{14, 6, 14};
  struct Case {
    const char* what;
    const char* before;
    const char* placed;
  };
  const Case cases[] = {
      {"a lamp replaced by a block that turns to stone", "t:lamp", "r:to_stone"},
      {"a torch replaced by a block that turns to glass", "t:torch", "r:to_glass"},
      {"glass set where a block leaves leaves behind", "r:leaves_behind", "t:glass"},
      {"stone set where a block leaves leaves behind", "r:leaves_behind", "t:stone"},
  };
  for (const Case& c : cases)
    for (bool open : {false, true}) {
      std::vector<Fill> scenery = open ? std::vector<Fill>{} : kCave;
      scenery.push_back({cell, cell, c.before});
      auto world = [&] { return lit_world(scenery, {rewriting_blocks()}); };
      auto batched = world();
      auto single = world();
      {
        Light::Batch batch(batched->light());
        batched->set(cell, c.placed);
      }
      single->set(cell, c.placed);
      const std::string where = std::string(c.what) + (open ? ", open sky" : ", in a cave");
      EXPECT_EQ(batched->light_bytes(), single->light_bytes()) << where;
      EXPECT_EQ(batched->light_bytes(), reference_light(*batched)) << where;
    }
}

// Small batches of changes close together, many of them beside each other, where one
// cell's update runs while its neighbours still hold their light from before the batch.
TEST(Light, BatchesOfNeighbouringChangesEndAsOneByOne) {
  auto batched = lit_world({{{8, 1, 8}, {15, 8, 15}, "t:stone"}});
  auto single = lit_world({{{8, 1, 8}, {15, 8, 15}, "t:stone"}});
  const char* palette[] = {"air", "air", "t:stone", "t:glass", "t:leaves", "t:lamp", "t:torch"};
  Pcg32 rng(20261229);
  for (int round = 0; round < 60; ++round) {
    std::vector<Change> changes;
    // Up to 60 changes: long batches, cells often changed twice.
    const int count = static_cast<int>(rng.next(1, 60));
    for (int i = 0; i < count; ++i)
      changes.push_back(
          {{static_cast<int32_t>(rng.next(9, 14)), static_cast<int32_t>(rng.next(2, 9)),
            static_cast<int32_t>(rng.next(9, 14))},
           palette[rng.next(0, static_cast<int64_t>(std::size(palette)) - 1)]});
    {
      Light::Batch batch(batched->light());
      for (const Change& ch : changes) batched->set(ch.pos, ch.node);
    }
    for (const Change& ch : changes) single->set(ch.pos, ch.node);
    ASSERT_EQ(batched->light_bytes(), single->light_bytes()) << "round " << round;
  }
}

TEST(Light, SkyAboveTheLoadedAreaFollowsTheWaterLevel) {
  struct Case {
    const char* water_level;
    int sun;
  };
  const Case cases[] = {{"1", 0}, {"-1", 15}, {"-40", 15}};
  for (const Case& c : cases) {
    // Only the sections of y -16..-1 are loaded; the top row is y = -1.
    SimWorld sw({-1, -1, -1}, {0, -1, 0}, {{"water_level", c.water_level}});
    sw.fill({-16, -10, -16}, {15, -1, 15}, "air");
    sw.relight();
    EXPECT_EQ(sw.sun({0, -5, 0}), c.sun) << c.water_level;
    EXPECT_EQ(sw.light_bytes(), reference_light(sw, std::stoi(c.water_level))) << c.water_level;
  }
}

TEST(Light, ComputeWithoutShadowTakesTheSkyAsOpen) {
  SimWorld sw;
  sw.relight();
  sw.fill({-16, 10, -16}, {31, 10, 31}, "t:stone");  // a roof over everything
  sw.relight();
  EXPECT_EQ(sw.sun({0, 5, 0}), 0);
  sw.light().compute_light({-16, 0, -16}, {31, 9, 31}, false);
  EXPECT_EQ(sw.sun({0, 9, 0}), 15);
  EXPECT_EQ(sw.sun({0, 0, 0}), 15);
  sw.light().compute_light({-16, 0, -16}, {31, 9, 31});
  EXPECT_EQ(sw.sun({0, 5, 0}), 0);
}

TEST(Light, SetLightStandsUntilARecomputation) {
  SimWorld sw;
  sw.fill({-16, 0, -16}, {31, 31, 31}, "t:stone");
  sw.relight();
  const v3i p{2, 2, 2};
  sw.light().set_light(LightLevels{15, 15}, p, p);
  EXPECT_EQ(sw.map().get_light_byte(p), 0xFF);
  for (double t : {0.0, 0.3, 0.5}) EXPECT_EQ(sw.light().light_at(p, t), 15);
  sw.light().compute_light(p, p);
  EXPECT_EQ(sw.map().get_light_byte(p), 0);
}

TEST(Light, VoxelBufferComputesTheSameLight) {
  SimWorld sw;
  sw.fill({-4, 0, -4}, {4, 8, 4}, "t:stone");
  sw.fill({-3, 1, -3}, {3, 7, 3}, "air");  // a closed room
  sw.fill({0, 8, 0}, {0, 8, 0}, "t:glass");
  sw.fill({2, 2, 2}, {2, 2, 2}, "t:lamp");
  sw.relight();
  VoxelBuffer vb(sw.map());
  vb.read_box(sw.lo, sw.hi);
  std::fill(vb.light().begin(), vb.light().end(), 0);
  vb.compute_light(vb.emin(), vb.emax());
  for (int32_t z = sw.lo.z; z <= sw.hi.z; ++z)
    for (int32_t y = sw.lo.y; y <= sw.hi.y; ++y)
      for (int32_t x = sw.lo.x; x <= sw.hi.x; ++x)
        ASSERT_EQ(vb.get_block_at({x, y, z}).light, sw.map().get_light_byte({x, y, z}))
            << x << "," << y << "," << z;
}

TEST(Light, VoxelBufferKeepsItsSetLightFloors) {
  SimWorld sw;
  sw.fill({-4, 0, -4}, {4, 8, 4}, "t:stone");
  sw.fill({-3, 1, -3}, {3, 7, 3}, "air");
  sw.relight();
  VoxelBuffer vb(sw.map());
  vb.read_box({-4, 0, -4}, {4, 8, 4});
  // A floor in the stone wall and one in the dark room: both shine as sources of that level.
  vb.set_light(LightLevels{0, 12}, {-4, 4, 0}, {-4, 4, 0});
  vb.set_light(LightLevels{9, 3}, {1, 4, 1}, {1, 4, 1});
  vb.compute_light(vb.emin(), vb.emax());
  auto at = [&](v3i p) { return vb.get_block_at(p).light; };
  EXPECT_EQ(at({-4, 4, 0}), 0xC0);
  EXPECT_EQ(Light::block_bank(at({-3, 4, 0})), 11);
  EXPECT_EQ(Light::block_bank(at({-1, 4, 0})), 9);
  EXPECT_EQ(at({1, 4, 1}), 0x69);  // block 12 - 6 from the wall beats its own floor of 3
  EXPECT_EQ(Light::sun_bank(at({2, 4, 1})), 8);
  // A second computation keeps them.
  vb.compute_light({-4, 4, 0}, {1, 4, 1});
  EXPECT_EQ(at({-4, 4, 0}), 0xC0);
  EXPECT_EQ(Light::sun_bank(at({1, 4, 1})), 9);
}

TEST(Light, RelightAfterAWriteBackKeepsTheBufferFloors) {
  SimWorld sw;
  sw.fill({-4, 0, -4}, {4, 8, 4}, "t:stone");
  sw.fill({-3, 1, -3}, {3, 7, 3}, "air");
  sw.relight();
  VoxelBuffer vb(sw.map());
  vb.read_box({0, 0, 0}, {0, 0, 0});
  vb.set_block_at({1, 1, 1}, Node{"t:stone", 0, 0});
  vb.set_light(LightLevels{0, 10}, {2, 4, 2}, {2, 4, 2});
  vb.write_back(false);
  sw.light().relight_written_box(vb, {1, 1, 1}, {2, 4, 2});
  EXPECT_EQ(sw.map().get_light_byte({2, 4, 2}), 0xA0);
  EXPECT_EQ(sw.block({2, 3, 2}), 9);
  EXPECT_EQ(sw.block({1, 1, 1}), 0);  // the new stone
  EXPECT_EQ(sw.block({1, 2, 1}), 6);
}

TEST(Light, SwapsAndWriteBacksKeepTheModel) {
  SimWorld sw;
  sw.relight();
  ASSERT_TRUE(sw.map().swap_block({0, 10, 0}, Node{"t:stone", 0, 0}));
  EXPECT_EQ(sw.sun({0, 9, 0}), 14);
  VoxelBuffer vb(sw.map());
  vb.read_box({-2, 12, -2}, {2, 12, 2});
  for (int32_t x = -2; x <= 2; ++x)
    for (int32_t z = -2; z <= 2; ++z) vb.set_block_at({x, 12, z}, Node{"t:stone", 0, 0});
  vb.write_back(true);
  EXPECT_EQ(sw.sun({0, 11, 0}), 12);
  EXPECT_EQ(sw.light_bytes(), reference_light(sw));
}

}  // namespace
}  // namespace engine
