#include <gtest/gtest.h>

#include <string>

#include "engine/mapgen/mapgen.h"
#include "engine/world/area_loader.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

// The Nether's netherrack is not a block of the game yet: the generator lays air for it,
// never "unknown", and names it once in the log.
TEST(VkrBiomesDimensionGeneration, NetherRockWithoutItsBlockIsAir) {
  SurvivalWorldOptions o;
  o.stop_after = "vkr_biomes";
  o.settings = {{"mg_name", "terrain"}};
  SurvivalWorld w(o);
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  if (s.registry().block("vkr_nether:netherrack")) GTEST_SKIP() << "the Nether's blocks exist";
  const engine::v3i centre{0, -29000, 0};
  ASSERT_TRUE(s.area_loader().prepare_area_now(centre - engine::v3i{8, 8, 8},
                                               centre + engine::v3i{8, 8, 8}));
  const auto biome = s.mapgen().biome_data(centre);
  ASSERT_TRUE(biome.has_value());
  EXPECT_EQ(s.mapgen().biome_name(biome->id), "Nether");
  for (int y = -8; y <= 8; ++y)
    for (int z = -8; z <= 8; z += 4)
      for (int x = -8; x <= 8; x += 4) {
        const std::string name = s.map().get_block(centre + engine::v3i{x, y, z}).name;
        ASSERT_EQ(name, "air") << x << " " << y << " " << z;
      }
  // A second chunk of the Nether.
  const engine::v3i east{100, -29000, 0};
  ASSERT_TRUE(s.area_loader().prepare_area_now(east, east));
  EXPECT_EQ(s.map().get_block(east).name, "air");
  // The generator names it once, as a warning (the map-generation core package, which also
  // writes the Nether's blocks, may add a line of its own).
  int engine_lines = 0;
  for (const engine::LogLine& l : s.log().lines())
    if (l.text.rfind("[engine]", 0) == 0 &&
        l.text.find("vkr_nether:netherrack") != std::string::npos) {
      ++engine_lines;
      EXPECT_EQ(l.level, engine::LogLevel::Warning) << l.text;
    }
  EXPECT_EQ(engine_lines, 1);
}

}  // namespace
}  // namespace survival
