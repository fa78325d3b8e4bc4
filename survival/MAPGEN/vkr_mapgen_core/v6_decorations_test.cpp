// The decoration rules of a "v6" world: 28, in their order, only for that generator, with
// the heights, grounds and neighbours of the rows that differ most.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

// The assignment replaces the whole settings list, so mg_name is the one setting a test world gets
// from here.
SurvivalWorldOptions core_only(const char* mg_name) {
  SurvivalWorldOptions o = testing::up_to("vkr_mapgen_core");
  o.settings = {{"mg_name", mg_name}};
  return o;
}

// What a rule places: its block, or the names of its schematic's placed cells.
std::string places(const engine::DecorationDef& d) {
  // A rule without blocks must have a schematic, which is read below without a check. Palette
  // order is cell order from the bottom up, and the ground cell is left out by its probability of
  // 0. The lily pad's palette of water, water and pad therefore gives
  // "vkr_core:water_source+vkr_flowers:waterlily", with the water once.
  if (!d.blocks.empty()) return d.blocks.front();
  std::string out;
  for (const engine::SchematicEntry& e : d.schematic->palette)
    if (e.probability != 0) out += (out.empty() ? "" : "+") + e.name;
  return out;
}

TEST(V6Decorations, TwentyEightRulesInTableOrderOnlyForV6) {
  // The loader compares mg_name with "v6" exactly, so these worlds must end up with an empty list.
  for (const char* other : {"v7", "flat", "singlenode"}) {
    SurvivalWorld w(core_only(other));
    ASSERT_TRUE(w.ok()) << other;
    EXPECT_TRUE(w.server().mapgen().registered_decorations().empty()) << other;
  }
  SurvivalWorld w(core_only("v6"));
  ASSERT_TRUE(w.ok());
  const std::vector<engine::DecorationDef>& rules = w.server().mapgen().registered_decorations();
  // Stops the test on a wrong count, since the loop below uses the index of a rule to read the 28
  // names.
  ASSERT_EQ(rules.size(), 28u);
  const char* const order[] = {
      "vkr_core:cactus",
      "vkr_core:reeds",
      "vkr_flowers:double_grass+vkr_flowers:double_grass_top",
      "vkr_flowers:double_fern+vkr_flowers:double_fern_top",
      "vkr_flowers:rose_bush+vkr_flowers:rose_bush_top",
      "vkr_flowers:peony+vkr_flowers:peony_top",
      "vkr_flowers:lilac+vkr_flowers:lilac_top",
      "vkr_flowers:sunflower+vkr_flowers:sunflower_top",
      "vkr_core:water_source+vkr_flowers:waterlily",
      "vkr_farming:pumpkin_face",
      "vkr_farming:melon",
      "vkr_flowers:tallgrass",
      "vkr_flowers:tallgrass",
      "vkr_flowers:tallgrass",
      "vkr_mushrooms:mushroom_red",
      "vkr_mushrooms:mushroom_brown",
      "vkr_core:deadbush",
      "vkr_flowers:tulip_red",
      "vkr_flowers:tulip_orange",
      "vkr_flowers:tulip_pink",
      "vkr_flowers:tulip_white",
      "vkr_flowers:azure_bluet",
      "vkr_flowers:dandelion",
      "vkr_flowers:allium",
      "vkr_flowers:blue_orchid",
      "vkr_flowers:oxeye_daisy",
      "vkr_flowers:poppy",
      "vkr_core:snow",
  };
  for (size_t i = 0; i < rules.size(); ++i)
    EXPECT_EQ(places(rules[i]), order[i]) << "rule " << i + 1;
}

TEST(V6Decorations, HeightsGroundsAndNeighboursOfTheRowsThatDiffer) {
  SurvivalWorld w(core_only("v6"));
  ASSERT_TRUE(w.ok());
  const std::vector<engine::DecorationDef>& r = w.server().mapgen().registered_decorations();
  ASSERT_EQ(r.size(), 28u);
  // An empty place_on means that the ground is not compared, as in rows 15 and 17. Empty
  // neighbours are compared: the rule must have none.
  struct Row {
    size_t n;  // 1-based
    int y_min, y_max;
    std::vector<std::string> place_on, neighbours;
  };
  // The overworld's top as these test worlds have it, which the rules take from mg_overworld_max.
  const int top = 31000;
  // Row 25 is the blue orchid, the eighth of the flowers that start at 18. Its upper bound of 5 is
  // the height of overworld layer 67, so it also checks the conversion from layer to height.
  const Row rows[] = {
      {1, 4, top, {"group:sand"}, {}},
      {2,
       1,
       top,
       {"vkr_core:dirt", "vkr_core:coarse_dirt", "group:grass_block_no_snow", "group:sand",
        "vkr_core:podzol", "vkr_core:reeds"},
       {"vkr_core:water_source", "group:frosted_ice"}},
      {4, 1, top, {"group:grass_block_no_snow"}, {"vkr_core:jungletree", "vkr_flowers:fern"}},
      {9, 0, 0, {"vkr_core:dirt"}, {}},
      {11, 1, 40, {"group:grass_block_no_snow"}, {"vkr_core:jungletree", "vkr_flowers:fern"}},
      {15,
       1,
       top,
       {},
       {"vkr_core:tree", "vkr_core:sprucetree", "vkr_core:darktree", "vkr_core:birchtree"}},
      {17, 4, top, {}, {}},
      {25, 1, 5, {"group:grass_block_no_snow"}, {}},
      {28, 1, top, {"group:grass_block_snow"}, {}},
  };
  for (const Row& row : rows) {
    // Adds the rule's number to a failure message, as the expectations below do not show it.
    SCOPED_TRACE(row.n);
    const engine::DecorationDef& d = r[row.n - 1];
    EXPECT_EQ(d.y_min, row.y_min);
    EXPECT_EQ(d.y_max, row.y_max);
    if (!row.place_on.empty()) {
      EXPECT_EQ(d.place_on, row.place_on);
    }
    EXPECT_EQ(d.neighbours, row.neighbours);
    // A rule that names no neighbours keeps the default count of -1.
    EXPECT_EQ(d.neighbour_count, row.neighbours.empty() ? -1 : 1);
  }
  // Top snow has a fill ratio of 11 and no noise; the lily pad turns at random; the pumpkin
  // faces any of four ways; cacti and cane grow to 3.
  EXPECT_FALSE(r[27].noise);
  EXPECT_EQ(r[27].fill_ratio, 11.0);
  EXPECT_EQ(r[8].rotation, "random");
  // With the first state at 0, a last state of 3 makes four facings.
  EXPECT_EQ(r[9].state_max, 3);
  EXPECT_EQ(r[0].height_max, 3);
  EXPECT_EQ(r[1].height_max, 3);
  // Rows 3, 12 and 13 share seed offset 420, rows 4 and 11 share 333.
  for (size_t n : {3, 12, 13}) EXPECT_EQ(r[n - 1].noise->seed, 420) << n;
  // Reading the seed needs a noise to be present. Row 14, the third tall grass rule, has none and
  // so cannot join the list of rows 3, 12 and 13.
  for (size_t n : {4, 11}) EXPECT_EQ(r[n - 1].noise->seed, 333) << n;
}

}  // namespace
}  // namespace survival
