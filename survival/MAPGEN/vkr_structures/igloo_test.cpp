/*
 * Builds an igloo at several heights and rotations and follows it down from the hatch through the
 * ladder shaft to the basement chest. The script's first value turns the top, its second sets the
 * depth, and its rest rule decides the shaft bricks. The positions and state bytes in each case
 * are therefore tied to its first two values and must change with them. The chest's loot comes
 * from the library's own generator, which is not scripted here, so it is checked only loosely.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "survival/MAPGEN/vkr_structures/structures_test_support.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"

namespace survival {
namespace {

using engine::v3i;
using structures_testing::Scripted;
using structures_testing::StructureWorld;

// One igloo build: the top's rotation and the basement depth come from the scripted
// general draws, the shaft bricks from the draws that follow (the scripted rest).
struct IglooCase {
  const char* name;
  // The depth is drawn from 19 up to the free depth. At y -22 that is 19 to 20; at y -23 only 19
  // is free, and no basement is built.
  int32_t y;                  // pos.y; the free depth is y + 42 in a normal world
  // A case without a basement holds the rotation alone, so the second value may be read only after
  // the basement check.
  std::deque<int64_t> draws;  // rotation index (0..3), then the depth
  Scripted::Rest rest;        // the shaft bricks' rolls
  bool basement;
  // Turns with the top: (7, 3) on x and z becomes (3, 1), (1, 3) and (3, 7).
  v3i hatch;               // from pos
  uint8_t trapdoor_state;  // 20 + the facing of the trapdoor direction
  uint8_t ladder_mount;    // the wall mount of the ladder direction
  // The basement corner lies at pos.y minus the depth, so the chest is one above the basement's
  // lowest layer.
  v3i chest;               // from the basement corner
  const char* brick;
};

class Igloo : public ::testing::TestWithParam<IglooCase> {};

// Hatch, ladder, bricks and chest are all placed relative to the rotated top. A wrong turn in one
// of them breaks the shaft's line or misses the chest.
TEST_P(Igloo, ShaftAndBasementFollowTheTopsRotation) {
  const IglooCase& c = GetParam();
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const v3i pos{0, c.y, 0};
  // Reaches 26 down because the deepest case draws 25.
  w.area(pos - v3i{4, 26, 4}, pos + v3i{12, 8, 12});
  Scripted choice(c.draws, c.rest);
  w.st().choice_random_override = &choice;

  ASSERT_TRUE(w.st().generate_igloo(pos).has_value());
  const v3i hatch = pos + c.hatch;
  if (!c.basement) {
    EXPECT_NE(w.at(hatch), "vkr_doors:trapdoor");
    EXPECT_EQ(choice.ranges.size(), 1u);  // the rotation only: no depth, no bricks
    return;
  }
  const int32_t depth = static_cast<int32_t>(c.draws[1]);
  // The range of the draw shows that the upper limit comes from pos.y; for y -10 it is 19 to 32.
  EXPECT_EQ(choice.count(19, c.y + 42), 1u);
  EXPECT_EQ(w.at(hatch), "vkr_doors:trapdoor");
  EXPECT_EQ(w.state(hatch), c.trapdoor_state);
  // The hatch is one below pos and the ladder runs depth - 5 cells below it. A depth of 20 gives
  // 15 ladder cells, with the bricks checked beside the first 14.
  for (int32_t y = 1; y <= depth - 5; ++y) {
    const v3i cell = hatch - v3i{0, y, 0};
    EXPECT_EQ(w.at(cell), "vkr_core:ladder") << y;
    EXPECT_EQ(w.state(cell), c.ladder_mount) << y;
    // The lowest cells lie in the basement's ceiling, which has its own bricks.
    if (y < depth - 5) {
      for (const v3i side : {v3i{-1, 0, 0}, v3i{1, 0, 0}, v3i{0, 0, -1}, v3i{0, 0, 1}})
        EXPECT_EQ(w.at(cell + side), c.brick) << y;
    }
  }
  const v3i chest = pos - v3i{0, depth, 0} + c.chest;
  // Fatal, since without a chest the loot checks would say nothing about the pools.
  ASSERT_EQ(w.at(chest), "vkr_chests:chest");
  const std::vector<std::string> loot = w.stacks(chest);
  EXPECT_NE(std::find(loot.begin(), loot.end(), "vkr_core:apple_gold"), loot.end());
  // One stack from the golden apple pool and at least two from the other, which has no empty
  // entry.
  EXPECT_GE(loot.size(), 3u);
}

// The first case returns early, so its hatch only says where no trapdoor may be, and its state,
// chest and brick fields are unused. With the highest rolls the shaft is plain stone brick; with
// the lowest it is infested and cracked.
INSTANTIATE_TEST_SUITE_P(Rotations, Igloo,
                         ::testing::Values(IglooCase{"free_depth_19_no_basement",
                                                     -23,
                                                     {0},
                                                     Scripted::Rest::Highest,
                                                     false,
                                                     {7, -1, 3},
                                                     0,
                                                     0,
                                                     {},
                                                     ""},
                                           IglooCase{"rotation_0",
                                                     -22,
                                                     {0, 20},
                                                     Scripted::Rest::Highest,
                                                     true,
                                                     {7, -1, 3},
                                                     23,
                                                     2,
                                                     {5, 1, 5},
                                                     "vkr_core:stonebrick"},
                                           IglooCase{"rotation_90",
                                                     -22,
                                                     {1, 20},
                                                     Scripted::Rest::Highest,
                                                     true,
                                                     {3, -1, 1},
                                                     22,
                                                     5,
                                                     {5, 1, 3},
                                                     "vkr_core:stonebrick"},
                                           IglooCase{"rotation_180",
                                                     -10,
                                                     {2, 25},
                                                     Scripted::Rest::Highest,
                                                     true,
                                                     {1, -1, 3},
                                                     21,
                                                     3,
                                                     {3, 1, 1},
                                                     "vkr_core:stonebrick"},
                                           IglooCase{"rotation_270",
                                                     -22,
                                                     {3, 20},
                                                     Scripted::Rest::Highest,
                                                     true,
                                                     {3, -1, 7},
                                                     20,
                                                     4,
                                                     {1, 1, 5},
                                                     "vkr_core:stonebrick"},
                                           IglooCase{
                                               "infested_cracked_shaft",
                                               -22,
                                               {0, 19},
                                               Scripted::Rest::Lowest,
                                               true,
                                               {7, -1, 3},
                                               23,
                                               2,
                                               {5, 1, 5},
                                               "vkr_monster_eggs:monster_egg_stonebrickcracked"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace survival
