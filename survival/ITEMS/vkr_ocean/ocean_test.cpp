// The sea blocks: what a sea lantern drops when a player digs it, and the recipes of the
// prismarine family.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_ocean/vkr_ocean.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3i;
using namespace vkr_ocean;

// Digs the same cell sixteen times, since one dig shows only one outcome of the random drop. With
// an even choice between two and three crystals, all sixteen digs would agree only about once in
// 32,768 runs.
TEST(SeaLantern, GivesLightAndDropsTwoOrThreeCrystalsNeverItself) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  engine::Player& p = testing::join_on_floor(w, "ana");
  ASSERT_TRUE(w.server().registry().block(kSeaLantern));
  EXPECT_EQ(w.server().registry().block(kSeaLantern)->light_source, 14);
  std::set<int> counts;
  const v3i pos{2, 1, 0};
  for (int i = 0; i < 16; ++i) {
    w.server().map().set_block(pos, engine::Node{kSeaLantern, 0, 0});
    ASSERT_TRUE(testing::dig_as_player(w, p, pos).dug);
    int crystals = 0;
    for (const std::string& item : testing::dropped_items(w, pos)) {
      const engine::ItemStack stack(item);
      // Any other item on the ground, the lantern itself included, ends the test here.
      ASSERT_EQ(stack.get_name(), kCrystals) << item;
      crystals += stack.get_count();
    }
    EXPECT_TRUE(crystals == 2 || crystals == 3) << crystals;
    counts.insert(crystals);
    // Without this, crystals left from one pass would be counted in the next: 2 and then 3 would
    // read as 5 and fail the range check.
    testing::clear_dropped_items(w);
  }
  EXPECT_EQ(counts.size(), 2u) << "both counts occur";
}

TEST(SeaBlocks, RecipesOfThePrismarineFamily) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  const std::string s = kShard, c = kCrystals, black = "vkr_dye:black", blue = "vkr_dye:blue";
  // The grid is listed row by row, width cells to a row. An empty string is an empty cell, and an
  // empty result means that no recipe may match.
  struct Case {
    const char* name;
    int width;
    std::vector<std::string> grid;
    std::string result;
  };
  const Case cases[] = {
      {"four shards in a square", 2, {s, s, s, s}, kPrismarine},
      {"three shards in a square", 2, {s, s, s, ""}, ""},
      {"nine shards", 3, {s, s, s, s, s, s, s, s, s}, kPrismarineBrick},
      {"eight shards around black dye", 3, {s, s, s, s, black, s, s, s, s}, kPrismarineDark},
      {"eight shards around blue dye", 3, {s, s, s, s, blue, s, s, s, s}, ""},
      {"shards at the corners, crystals between", 3, {s, c, s, c, c, c, s, c, s}, kSeaLantern},
      {"the lantern's pattern turned over", 3, {c, s, c, s, s, s, c, s, c}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<engine::ItemStack> grid;
    for (const std::string& cell : k.grid) grid.push_back(engine::ItemStack(cell));
    const engine::ItemStack out =
        w.server().crafting().craft_result(engine::CraftMethod::Normal, k.width, grid).first.item;
    // A count above one shows in the string form, so a recipe that yields two blocks would fail
    // here too.
    EXPECT_EQ(out.to_string(), k.result);
  }
}

}  // namespace
}  // namespace survival
