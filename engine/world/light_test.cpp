#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/random.h"
#include "engine/map/voxel_buffer.h"
#include "engine/world/sim_test_world.h"

namespace engine {
namespace {

using testing::SimWorld;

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
