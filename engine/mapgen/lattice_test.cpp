// The lattice's walks give exactly the values of its per-cell lookup: the rows above a floor
// (every cell of the lattice cells that can exceed it once, none of the others), the column
// walk up and down, and the bounds of a column's lattice cell.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "engine/core/noise.h"
#include "engine/mapgen/lattice.h"

namespace engine {
namespace {

NoiseSpec lattice_spec() {
  NoiseSpec s;
  s.spread_x = 40;
  s.spread_y = 20;
  s.spread_z = 40;
  s.octaves = 2;
  s.persistence = 0.5;
  s.seed = 99;
  return s;
}

struct Box {
  int step_xz, step_y;
  v3i lo, hi;
};

// Steps and boxes off the lattice's points, one cell wider than a row's buffer.
const Box kBoxes[] = {
    {4, 4, {-13, -7, 5}, {22, 9, 30}},
    {8, 8, {-48, -128, -48}, {-1, -90, -20}},
    {24, 6, {-30, 3, -5}, {40, 20, 33}},
};

TEST(Lattice, RowsAboveAFloorHoldTheValuesOfEveryCellThatCanExceedIt) {
  const Noise3D noise(lattice_spec(), SeedMode::WorldService, 5);
  for (const Box& b : kBoxes) {
    Lattice l;
    l.sample(noise, b.lo, b.hi, b.step_xz, b.step_y);
    for (double floor : {-2.0, 0.2, 0.5}) {
      std::map<std::tuple<int32_t, int32_t, int32_t>, int> seen;
      l.for_each_row_above(floor, b.lo, b.hi,
                           [&](int32_t x, int32_t y, int32_t z, int32_t n, const double* v) {
                             ASSERT_GE(n, 1);
                             ASSERT_LE(n, Lattice::kMaxRowBlends);
                             for (int32_t k = 0; k < n; ++k) {
                               ASSERT_EQ(v[k], l.at(x + k, y, z)) << x + k << " " << y << " " << z;
                               ++seen[{x + k, y, z}];
                             }
                           });
      size_t above = 0;
      for (int32_t z = b.lo.z; z <= b.hi.z; ++z)
        for (int32_t y = b.lo.y; y <= b.hi.y; ++y)
          for (int32_t x = b.lo.x; x <= b.hi.x; ++x) {
            const auto it = seen.find({x, y, z});
            const int times = it == seen.end() ? 0 : it->second;
            ASSERT_LE(times, 1) << x << " " << y << " " << z;
            // A cell left out cannot exceed the floor.
            if (times == 0) ASSERT_LE(l.at(x, y, z), floor) << x << " " << y << " " << z;
            above += l.at(x, y, z) > floor;
          }
      if (floor < -1)
        EXPECT_EQ(seen.size(), static_cast<size_t>((b.hi.x - b.lo.x + 1) * (b.hi.y - b.lo.y + 1) *
                                                   (b.hi.z - b.lo.z + 1)));
      if (floor > 0) EXPECT_GT(above, 0u) << floor;
    }
  }
}

TEST(Lattice, AColumnWalkGivesTheCellValuesAndStaysWithinItsBounds) {
  const Noise3D noise(lattice_spec(), SeedMode::WorldService, 5);
  for (const Box& b : kBoxes) {
    Lattice l;
    l.sample(noise, b.lo, b.hi, b.step_xz, b.step_y);
    for (int32_t z = b.lo.z; z <= b.hi.z; z += 3)
      for (int32_t x = b.lo.x; x <= b.hi.x; x += 2) {
        Lattice::Column down(l, x, z), up(l, x, z);
        for (int32_t y = b.hi.y; y >= b.lo.y; --y) {
          const double v = down.at(y);
          ASSERT_EQ(v, l.at(x, y, z)) << x << " " << y << " " << z;
          ASSERT_LE(down.cell_bottom(y), y);
          ASSERT_GE(down.cell_top(y), y);
          ASSERT_EQ(down.cell_top(y) - down.cell_bottom(y) + 1, b.step_y);
          ASSERT_LE(v, down.upper_bound(y));
          ASSERT_GE(v, down.lower_bound(y));
        }
        // Upwards, and jumping back into a lattice cell met before.
        for (int32_t y = b.lo.y; y <= b.hi.y; ++y) ASSERT_EQ(up.at(y), l.at(x, y, z));
        ASSERT_EQ(up.at(b.lo.y), l.at(x, b.lo.y, z));
      }
  }
}

}  // namespace
}  // namespace engine
