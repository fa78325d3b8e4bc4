// The biomes a chunk's cells can have: never fewer than the choice at any cell of the
// climate range gives (or ores and decorations would miss biomes they are listed for), and
// far biomes left out.
#include "engine/mapgen/possible_biomes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

struct BiomeRow {
  const char* name;
  int y_min, y_max, blend;
  double heat, humidity;
};

// Ids 1 ... 5 in this order: two biomes at every height, one only from y 10 up, one that
// ends at y 5 with a blend of 3 above it, and one only below y -10.
constexpr BiomeRow kBiomes[] = {
    {"cold", -31000, 31000, 0, 10, 50}, {"hot", -31000, 31000, 0, 90, 50},
    {"high", 10, 31000, 0, 50, 90},     {"blended", -31000, 5, 3, 50, 10},
    {"deep", -31000, -11, 0, 50, 50},
};

struct Fixture {
  Logger log;
  Registry reg{log};
  BiomeSet set;
  explicit Fixture(size_t count = std::size(kBiomes)) {
    log.set_stderr_enabled(false);
    RoleIds roles;
    roles.resolve(reg, {});
    std::vector<BiomeDef> defs;
    for (size_t i = 0; i < count; ++i) {
      BiomeDef d;
      d.name = kBiomes[i].name;
      d.y_min = kBiomes[i].y_min;
      d.y_max = kBiomes[i].y_max;
      d.vertical_blend = kBiomes[i].blend;
      d.heat_point = kBiomes[i].heat;
      d.humidity_point = kBiomes[i].humidity;
      defs.push_back(d);
    }
    set.build(defs, reg, roles);
  }
};

IdSet only(BiomeId id) {
  IdSet s(std::size(kBiomes) + 1, 0);
  s[id] = 1;
  return s;
}

// Every biome that biome_at chooses at a sampled cell of the range is allowed, at each
// level, for climate boxes all over the plane (small and large, across borders or not).
TEST(PossibleBiomes, AllowEveryBiomeChosenInsideTheClimateRange) {
  Fixture f;
  PossibleBiomes p;
  const double boxes[][4] = {{5, 15, 45, 55},     {80, 95, 40, 60}, {40, 60, 40, 60},
                             {45, 55, 80, 100},   {0, 100, 0, 100}, {48, 52, 5, 15},
                             {-50, -20, 200, 260}};
  for (const auto& b : boxes) {
    p.build(f.set, -20, 20, b[0], b[1], b[2], b[3]);
    for (int32_t y = -20; y <= 20; ++y)
      for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
          const double heat = b[0] + (b[1] - b[0]) * i / 10.0;
          const double humidity = b[2] + (b[3] - b[2]) * j / 10.0;
          for (int32_t x = 0; x < 8; ++x) {
            const BiomeId chosen = f.set.biome_at(x, y, 3 * x, heat, humidity);
            ASSERT_TRUE(p.any_at(only(chosen), y))
                << "biome " << chosen << " at y " << y << ", climate " << heat << ", " << humidity
                << ", box " << b[0] << " ... " << b[1] << ", " << b[2] << " ... " << b[3];
          }
        }
  }
}

TEST(PossibleBiomes, LeaveOutBiomesFartherThanAHeldOne) {
  Fixture f;
  PossibleBiomes p;
  // Around the cold point: only cold at every level; the biome only from y 10 up and the
  // deep one are nearer to nothing there either.
  p.build(f.set, -20, 20, 5, 15, 45, 55);
  struct Case {
    BiomeId id;
    int32_t y0, y1;
    bool any;
  };
  const Case cases[] = {
      {1, -20, 20, true},    // cold
      {2, -20, 20, false},   // hot, far
      {3, 10, 20, false},    // high, far
      {4, -20, 8, false},    // blended, far
      {5, -20, -11, false},  // deep: at (50, 50), farther than cold from every point
      {1, 30, 40, true},     // levels beyond the built range allow everything
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.any(only(c.id), c.y0, c.y1), c.any) << "biome " << c.id << ", " << c.y0;
  // A box across the middle: the deep biome holds its levels, the blended one its blend.
  p.build(f.set, -20, 20, 45, 55, 5, 55);
  EXPECT_TRUE(p.any(only(5), -20, -11));
  EXPECT_FALSE(p.any(only(5), -10, 20));
  EXPECT_TRUE(p.any_at(only(4), 8));   // the blend's last level
  EXPECT_FALSE(p.any_at(only(4), 9));  // beyond it
}

TEST(PossibleBiomes, DefaultWhereNoBiomeHoldsTheLevelAndEverythingForNoNumbers) {
  // Only the blended biome (ends at 5, blend 3): above 8 the default is chosen.
  Fixture f(0);
  Fixture g(4);
  PossibleBiomes p;
  p.build(g.set, 0, 20, 40, 60, 0, 20);
  EXPECT_TRUE(p.any_at(only(4), 7));
  EXPECT_FALSE(p.any_at(only(kDefaultBiome), 3));
  p.build(f.set, 0, 20, 40, 60, 0, 20);
  EXPECT_TRUE(p.any_at(only(kDefaultBiome), 10));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  p.build(g.set, 0, 20, nan, nan, 0, 20);
  EXPECT_TRUE(p.any(only(2), 0, 20));
}

}  // namespace
}  // namespace engine
