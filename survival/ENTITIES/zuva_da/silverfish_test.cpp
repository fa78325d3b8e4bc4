/*
 * Counts how many floor blocks a lone silverfish turns into monster eggs, with griefing allowed
 * and with it off.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "survival/ENTITIES/zuva_da/zuva_da_testing.h"

namespace survival {
namespace {

using zuva_da_testing::PackWorld;

// A silverfish left on a floor of stone bricks for two minutes.
int infested_after_a_while(std::map<std::string, std::string> settings) {
  PackWorld w(std::move(settings));
  // A world that failed to load gives -1, which fails both expectations instead of passing as
  // "nothing infested".
  if (!w.ok()) return -1;
  for (int x = -8; x <= 8; ++x)
    for (int z = -8; z <= 8; ++z) w.set({x, -1, z}, "vkr_core:stonebrick");
  w.spawn("zuva_da:silverfish", {0, -0.49, 0});
  // 1200 steps of 0.1 s, over a floor of 17 by 17 blocks.
  w.w->step_seconds(120, 0.1);
  int infested = 0;
  for (int x = -8; x <= 8; ++x)
    for (int z = -8; z <= 8; ++z)
      infested += w.at({x, -1, z}) == "vkr_monster_eggs:monster_egg_stonebrick";
  return infested;
}

TEST(Silverfish, ASilverfishOnStoneBricksInfestsThemUnlessGriefingIsOff) {
  EXPECT_GT(infested_after_a_while({}), 0);
  EXPECT_EQ(infested_after_a_while({{"mobs_griefing", "false"}}), 0);
}

}  // namespace
}  // namespace survival
