#include <gtest/gtest.h>

#include <string>

#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/area_loader.h"
#include "engine/world/queries.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// A new world's Nether is made of the package's blocks: map generation finds them at load
// and its ores resolve at the first chunk, so nothing is logged about missing names.
TEST(NetherGeneration, TheNetherLayersGenerateWithTheNetherBlocks) {
  testing::SurvivalWorldOptions o;
  o.settings = {{"mg_name", "terrain"}};
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  const engine::v3i lo{-32, -29040, -32}, hi{47, -28961, 47};
  ASSERT_TRUE(s.area_loader().prepare_area_now(lo, hi));
  const engine::AreaMatches found =
      s.queries().find_in_area(lo, hi,
                               {vkr_nether::kNetherrack, vkr_nether::kSoulSand,
                                vkr_nether::kNetherLavaSource, vkr_nether::kQuartzOre});
  auto count = [&](const char* name) {
    auto it = found.counts.find(name);
    return it == found.counts.end() ? 0 : it->second;
  };
  EXPECT_GT(count(vkr_nether::kNetherrack), 100000);
  EXPECT_GT(count(vkr_nether::kSoulSand), 0);
  EXPECT_GT(count(vkr_nether::kNetherLavaSource), 0);
  EXPECT_GT(count(vkr_nether::kQuartzOre), 0);
  for (const std::string& line : w.world().log_lines())
    EXPECT_EQ(line.find("vkr_nether:"), std::string::npos) << line;
}

TEST(NetherGeneration, SoulSandSlowsPlayersDown) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w, "ana", vkr_nether::kSoulSand);
  w.step_seconds(1.1);
  EXPECT_DOUBLE_EQ(p.movement_multipliers().speed, 0.4);
  p.set_pos({20, 0.5, 20});  // off the soul sand, onto the stone below ground level
  w.world().activate_area({16, -4, 16}, {24, 4, 24});
  w.server().map().set_block({20, 0, 20}, engine::Node{"vkr_core:stone", 0, 0});
  w.step_seconds(1.1);
  EXPECT_DOUBLE_EQ(p.movement_multipliers().speed, 1);
}

}  // namespace
}  // namespace survival
