/*
 * Drives the liquid simulation through small worlds and compares the resulting blocks, state bytes
 * and counters with the flow rules. A typical case lays terrain with fill, places a source with
 * set, which queues the cells around it, runs some ticks and reads the cells back. Liquids move
 * during ticks alone, so an expectation is tied to the ticks run before it. Every test builds its
 * own worlds, so neither the queue nor the tick count carries over between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/map/voxel_buffer.h"
#include "engine/world/sim_test_world.h"

namespace engine {
namespace {

using testing::SimWorld;

// The loaded area has stone below y 0 and air above: liquids placed at y 0 stand on a floor.
int manhattan(v3i a, v3i b) {
  return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z);
}

// A cell takes an offer c when c >= 8 - range, and the level falls by one per step. Mud of range 3
// stops at 5, giving 7, 6, 5; water of range 8 goes down to level 0 at distance 8, which is still
// a flowing block and not air.
TEST(Liquids, SourceSpreadsToItsRangeAndNoFurther) {
  struct Case {
    const char* liquid;
    int range;
  };
  for (const Case c : {Case{"t:water", 8}, Case{"t:mud", 3}}) {
    SimWorld sw;
    const v3i src{0, 0, 0};
    ASSERT_TRUE(sw.set(src, c.liquid));
    sw.ticks(20);
    const std::string flowing = std::string(c.liquid) + "_flowing";
    // The square reaches past range 8, so the first cells that must stay air are checked as well.
    for (int32_t z = -12; z <= 12; ++z)
      for (int32_t x = -12; x <= 12; ++x) {
        const v3i p{x, 0, z};
        const int d = manhattan(p, src);
        if (d == 0) continue;
        if (d <= c.range) {
          ASSERT_EQ(sw.name(p), flowing) << x << "," << z;
          ASSERT_EQ(sw.state(p), 8 - d) << x << "," << z;
          ASSERT_EQ(sw.liquids().liquid_level(p), 8 - d);
        } else {
          ASSERT_EQ(sw.name(p), "air") << x << "," << z << " " << c.liquid;
        }
      }
    EXPECT_EQ(sw.name({0, 1, 1}), "air");  // nothing climbs
    EXPECT_EQ(sw.liquids().liquid_level(src), 8);
  }
}

// tick() takes the queue's length before it starts, so cells queued by a fill wait for the next
// tick. The cell at x 1 gets 7 from the source, then offers 7 - 1 = 6 to x 2 one tick later.
TEST(Liquids, SpreadingTakesOneTickPerCell) {
  SimWorld sw;
  ASSERT_TRUE(sw.set({0, 0, 0}, "t:water"));
  // Placing the source queued its neighbours: they fill on the first tick.
  sw.ticks(1);
  EXPECT_EQ(sw.name({1, 0, 0}), "t:water_flowing");
  EXPECT_EQ(sw.state({1, 0, 0}), 7);
  EXPECT_EQ(sw.name({2, 0, 0}), "air");
  sw.ticks(1);
  EXPECT_EQ(sw.state({2, 0, 0}), 6);
  EXPECT_EQ(sw.name({3, 0, 0}), "air");
}

TEST(Liquids, TicksFollowGameTime) {
  SimWorld sw;
  ASSERT_TRUE(sw.set({0, 0, 0}, "t:water"));
  const uint64_t before = sw.liquids().tick_count();
  // 19 * 0.05 = 0.95 s, still short of a tick.
  sw.w->step(19, 0.05);
  EXPECT_EQ(sw.liquids().tick_count(), before);
  sw.w->step(2, 0.05);  // a second has passed
  EXPECT_EQ(sw.liquids().tick_count(), before + 1);
  // About 0.05 s is left over from the 21 short steps, so 3.0 s more makes 3.05 s and three ticks
  // run inside this single step.
  sw.w->step(1, 3.0);
  EXPECT_EQ(sw.liquids().tick_count(), before + 4);
}

TEST(Liquids, RemovingTheSourceDrains) {
  SimWorld sw;
  ASSERT_TRUE(sw.set({0, 0, 0}, "t:water"));
  sw.ticks(20);
  ASSERT_EQ(sw.name({4, 0, 0}), "t:water_flowing");
  ASSERT_TRUE(sw.map().remove_block({0, 0, 0}));
  // Without the source, a level 7 cell is offered at most 6 - 1 = 5 by its neighbours, so levels
  // sink tick by tick until no offer reaches 8 - range and the cells turn to air. This takes
  // longer than the filling did.
  sw.ticks(40);
  for (int32_t z = -10; z <= 10; ++z)
    for (int32_t x = -10; x <= 10; ++x) ASSERT_EQ(sw.name({x, 0, z}), "air") << x << "," << z;
  EXPECT_EQ(sw.liquids().queued(), 0u);
}

TEST(Liquids, TwoSourcesMakeANewOneOnlyWhenRenewable) {
  struct Case {
    const char* liquid;
    bool renewed;
  };
  for (const Case c : {Case{"t:water", true}, Case{"t:oil", false}}) {
    SimWorld sw;
    ASSERT_TRUE(sw.set({0, 0, 0}, c.liquid));
    ASSERT_TRUE(sw.set({2, 0, 0}, c.liquid));
    sw.ticks(10);
    const std::string expected = c.renewed ? c.liquid : std::string(c.liquid) + "_flowing";
    EXPECT_EQ(sw.name({1, 0, 0}), expected) << c.liquid;
    EXPECT_EQ(sw.liquids().liquid_level({1, 0, 0}), c.renewed ? 8 : 7);
    // Over a hole nothing is renewed: the gap's cell falls instead.
    SimWorld hole;
    // Renewal needs a source or a movement-blocking block below the gap. The liquid that runs into
    // this hole is flowing, not a source, so the gap does not renew later either.
    hole.fill({1, -1, 0}, {1, -1, 0}, "air");
    ASSERT_TRUE(hole.set({0, 0, 0}, c.liquid));
    ASSERT_TRUE(hole.set({2, 0, 0}, c.liquid));
    hole.ticks(10);
    EXPECT_EQ(hole.name({1, 0, 0}), std::string(c.liquid) + "_flowing") << c.liquid;
  }
}

TEST(Liquids, FallingLiquidHasStateFifteenAndSpreadsWhereItLands) {
  SimWorld sw;
  sw.fill({-16, 0, -16}, {31, 4, 31}, "t:stone");  // a floor at y 4 ...
  sw.fill({1, 0, 0}, {1, 4, 0}, "air");            // ... with a shaft beside the source
  ASSERT_TRUE(sw.set({0, 5, 0}, "t:water"));
  ASSERT_TRUE(sw.set({1, 5, 0}, "t:water"));  // over the shaft
  // The shaft fills one cell per tick, five in all. A cell with water above it gets 8 | 7 = 15,
  // and liquid_level masks off the falling bit, leaving 7.
  sw.ticks(12);
  for (int32_t y = 0; y <= 4; ++y) {
    EXPECT_EQ(sw.name({1, y, 0}), "t:water_flowing") << y;
    EXPECT_EQ(sw.state({1, y, 0}), 15) << y;
    EXPECT_EQ(sw.liquids().liquid_level({1, y, 0}), 7);
  }
  // Sideways from the top of the shaft, on the floor at y 5.
  EXPECT_EQ(sw.state({2, 5, 0}), 7);
}

TEST(Liquids, FloodableBlocksAskTheirHandler) {
  SimWorld sw;
  // Walls on both sides and behind the source leave one way to go, so the levels along x are 7, 6,
  // 5, 4 and the handlers are asked in a known order.
  sw.fill({-1, 0, 1}, {6, 0, 1}, "t:stone");  // a corridor along +X at z = 0
  sw.fill({-1, 0, -1}, {6, 0, -1}, "t:stone");
  sw.fill({-1, 0, 0}, {-1, 0, 0}, "t:stone");
  sw.fill({2, 0, 0}, {2, 0, 0}, "t:flower");
  sw.fill({4, 0, 0}, {4, 0, 0}, "t:dam");
  ASSERT_TRUE(sw.set({0, 0, 0}, "t:water"));
  sw.ticks(12);
  EXPECT_EQ(sw.name({2, 0, 0}), "t:water_flowing");
  EXPECT_EQ(sw.name({3, 0, 0}), "t:water_flowing");
  EXPECT_EQ(sw.name({4, 0, 0}), "t:dam");
  EXPECT_EQ(sw.name({5, 0, 0}), "air");
  // The flower lets the water in and the dam refuses it. Asking the dam a second time would show
  // up here as a third entry.
  ASSERT_EQ(sw.floods->size(), 2u);
  EXPECT_EQ((*sw.floods)[0], "2,0,0 t:flower t:water_flowing 6");
  EXPECT_EQ((*sw.floods)[1], "4,0,0 t:dam t:water_flowing 4");
}

TEST(Liquids, WhatStopsALiquid) {
  SimWorld sw;
  sw.fill({1, 0, 0}, {1, 0, 0}, "t:grass");  // replaceable but not floodable
  sw.fill({-1, 0, 0}, {-1, 0, 0}, "t:oil");  // another liquid
  sw.fill({0, 0, 1}, {0, 0, 1}, "t:stone");
  ASSERT_TRUE(sw.set({0, 0, 0}, "t:water"));
  sw.ticks(5);
  EXPECT_EQ(sw.name({1, 0, 0}), "t:grass");
  EXPECT_EQ(sw.name({0, 0, 1}), "t:stone");
  // The one open side proves that the water did move, so the other sides held because of their
  // blocks.
  EXPECT_EQ(sw.name({0, 0, -1}), "t:water_flowing");
  // The oil spreads too, but neither enters the other.
  EXPECT_EQ(sw.name({-1, 0, 0}), "t:oil");
  EXPECT_EQ(sw.name({0, 0, 0}), "t:water");
}

TEST(Liquids, ViscositySetsTheTicksALiquidMovesOn) {
  struct Case {
    const char* liquid;
    int first_tick;  // when the neighbour of a fresh source fills
  };
  // Ticks count from 1; viscosity 7 moves on every fourth.
  for (const Case c : {Case{"t:water", 1}, Case{"t:mud", 1}, Case{"t:lava", 4}}) {
    SimWorld sw;
    ASSERT_TRUE(sw.set({0, 0, 0}, c.liquid));
    const std::string flowing = std::string(c.liquid) + "_flowing";
    // One step of 1.0 s is one tick. Comparing the two conditions fails on a fill that comes too
    // early as well as on one that comes late: lava has 1 + floor(7 / 2) = 4, so ticks 1 to 3 must
    // leave the cell alone.
    for (int tick = 1; tick <= 9; ++tick) {
      sw.w->step(1, 1.0);
      EXPECT_EQ(sw.name({1, 0, 0}) == flowing, tick >= c.first_tick)
          << c.liquid << " tick " << tick;
    }
  }
}

TEST(Liquids, RangeZeroNeverFlows) {
  SimWorld sw;
  ASSERT_TRUE(sw.set({0, 0, 0}, "t:tar"));
  sw.fill({5, -1, 0}, {5, -1, 0}, "air");
  ASSERT_TRUE(sw.set({5, 0, 0}, "t:tar"));  // over a hole
  sw.ticks(6);
  EXPECT_EQ(sw.name({1, 0, 0}), "air");
  EXPECT_EQ(sw.name({5, -1, 0}), "air");
  // Renewal still works.
  ASSERT_TRUE(sw.set({-2, 0, 0}, "t:tar"));
  // A source of range 0 queues no neighbours during its own update; the cell between the two
  // sources gets its turn because placing the second one queued the cells around it.
  sw.ticks(3);
  EXPECT_EQ(sw.name({-1, 0, 0}), "t:tar");
}

TEST(Liquids, FlowDirection) {
  struct Case {
    const char* name;
    const char* px;  // blocks at +X, -X, +Z, -Z ("w3" flowing water of level 3, "W" source)
    const char* nx;
    const char* pz;
    const char* nz;
    v3f dir;
  };
  const double h = 1 / std::sqrt(2.0);
  // Each neighbour adds a sign along its direction, and the sum on each axis is cut back to -1, 0
  // or 1. For the flower case, the free cell at +X gives x = 1 and the higher level 7 at +Z gives
  // z = -1; the length is then sqrt(2), hence h and -h.
  const Case cases[] = {
      {"lower at +X", "w2", "t:stone", "t:stone", "t:stone", {1, 0, 0}},
      {"higher at +X", "w4", "t:stone", "t:stone", "t:stone", {-1, 0, 0}},
      {"source at -X and air at +X", "air", "W", "t:stone", "t:stone", {1, 0, 0}},
      {"equal levels", "w3", "w3", "w3", "w3", {0, 0, 0}},
      {"both ways on x cancel", "air", "air", "t:stone", "t:stone", {0, 0, 0}},
      {"diagonal", "air", "t:stone", "t:stone", "W", {h, 0, h}},
      {"flower counts as free", "t:flower", "t:stone", "w7", "t:stone", {h, 0, -h}},
      {"another liquid is no way", "t:oil", "t:stone", "t:stone", "t:stone", {0, 0, 0}},
  };
  // No tick runs between placing the blocks and asking, so the levels set by hand are the ones
  // read.
  for (const Case& c : cases) {
    SimWorld sw;
    const v3i p{0, 0, 0};
    auto put = [&](v3i at, const std::string& what) {
      if (what == "W")
        sw.fill(at, at, "t:water");
      else if (what[0] == 'w')
        sw.fill(at, at, "t:water_flowing", static_cast<uint8_t>(what[1] - '0'));
      else
        sw.fill(at, at, what);
    };
    put(p, "w3");
    put({1, 0, 0}, c.px);
    put({-1, 0, 0}, c.nx);
    put({0, 0, 1}, c.pz);
    put({0, 0, -1}, c.nz);
    const v3f d = sw.liquids().liquid_flow_dir(p);
    EXPECT_NEAR(d.x, c.dir.x, 1e-12) << c.name;
    EXPECT_EQ(d.y, 0.0) << c.name;
    EXPECT_NEAR(d.z, c.dir.z, 1e-12) << c.name;
  }
  SimWorld sw;
  sw.fill({0, 0, 0}, {0, 0, 0}, "t:water");
  EXPECT_EQ(sw.liquids().liquid_flow_dir({0, 0, 0}), v3f(0, 0, 0));  // a source
  EXPECT_EQ(sw.liquids().liquid_flow_dir({3, 0, 0}), v3f(0, 0, 0));  // air
  EXPECT_EQ(sw.liquids().liquid_level({3, 0, 0}), 0);
  EXPECT_EQ(sw.liquids().liquid_level({0, -5, 0}), 0);
}

TEST(Liquids, VoxelBufferStartsItsLiquids) {
  SimWorld sw;
  VoxelBuffer vb(sw.map());
  vb.read_box({0, 0, 0}, {0, 0, 0});
  vb.set_block_at({3, 0, 3}, Node{"t:water", 0, 0});
  vb.write_back(true);
  sw.ticks(5);
  EXPECT_EQ(sw.name({4, 0, 3}), "air");  // the write-back queued nothing
  vb.start_liquids();
  // Three ticks are enough even if the source alone was queued: the first queues its neighbours,
  // the second fills x 4 with level 7, the third fills x 5 with level 6.
  sw.ticks(3);
  EXPECT_EQ(sw.name({4, 0, 3}), "t:water_flowing");
  EXPECT_EQ(sw.state({5, 0, 3}), 6);
}

TEST(Liquids, AtMostTenThousandCellsPerTick) {
  SimWorld sw;
  // The cells must differ, since queue() drops one that already waits. A layer holds 40 * 40 =
  // 1600 of them, so i = 1600 starts again at x and z -16 with y 11. They hold no liquid, so their
  // updates queue nothing new.
  for (int32_t i = 0; i < 10005; ++i)
    sw.liquids().queue({i % 40 - 16, 10 + (i / 1600), (i / 40) % 40 - 16});
  sw.liquids().queue({-16, 10, -16});  // already waiting: keeps its place
  EXPECT_EQ(sw.liquids().queued(), 10005u);
  sw.ticks(1);
  EXPECT_EQ(sw.liquids().queued(), 5u);
  sw.ticks(1);
  EXPECT_EQ(sw.liquids().queued(), 0u);
}

TEST(Liquids, FlowingWaterDimsTheLight) {
  SimWorld sw;
  sw.relight();
  sw.fill({-16, 0, -16}, {31, 0, 31}, "t:glass");  // a glass floor at y 0 over the stone ...
  sw.fill({-16, 1, -16}, {31, 1, 31}, "t:stone");  // ... under a stone layer with one hole
  sw.fill({0, 1, 0}, {0, 1, 0}, "air");
  sw.relight();
  ASSERT_EQ(sw.sun({0, 0, 0}), 15);
  ASSERT_TRUE(sw.set({0, 2, 0}, "t:water"));  // water carries light but lets no sun through
  // There is no relight after the water is placed: the new values have to come from the block
  // change callback. The glass keeps the water out but passes light, so the bottom cell shows the
  // loss through both water cells.
  sw.ticks(4);
  EXPECT_EQ(sw.name({0, 1, 0}), "t:water_flowing");
  EXPECT_EQ(sw.sun({0, 1, 0}), 13);  // water source 14, then 13
  EXPECT_EQ(sw.sun({0, 0, 0}), 12);
}

}  // namespace
}  // namespace engine
