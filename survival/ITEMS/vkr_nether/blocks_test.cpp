/*
 * Checks the Nether's full blocks in a running world, from their registered properties to what a
 * player gets by digging, cooking, crafting and placing them. Each test builds its own
 * SurvivalWorld, so no blocks, drops or random state carry over between tests. Digging and placing
 * go through a player who joins on a floor, while the recipe and drop-list tests ask the engine
 * directly. Random drops are judged by their frequencies over many seeded draws, everything else
 * by exact values.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

// All cases run in one world with one player, so each has to leave the cell and the dropped items
// as it found them. Glowstone is not in the list because its drop is random; the frequency test
// below covers it.
TEST(NetherBlocks, EachBlockDigsWithItsToolAndDropsWhatItShould) {
  SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  struct Case {
    const char* block;
    // An empty text means digging with the bare hand, as for soul sand and the wart block, which
    // are in the "handy" group.
    const char* tool;
    std::vector<std::string> drops;
  };
  const Case cases[] = {
      {"vkr_nether:quartz_ore", "vkr_tools:pick_wood", {"vkr_nether:quartz"}},
      {"vkr_nether:netherrack", "vkr_tools:pick_wood", {"vkr_nether:netherrack"}},
      {"vkr_nether:magma", "vkr_tools:pick_wood", {"vkr_nether:magma"}},
      {"vkr_nether:soul_sand", "", {"vkr_nether:soul_sand"}},
      {"vkr_nether:nether_brick", "vkr_tools:pick_stone", {"vkr_nether:nether_brick"}},
      {"vkr_nether:red_nether_brick", "vkr_tools:pick_stone", {"vkr_nether:red_nether_brick"}},
      {"vkr_nether:nether_wart_block", "", {"vkr_nether:nether_wart_block"}},
      {"vkr_nether:quartz_block", "vkr_tools:pick_wood", {"vkr_nether:quartz_block"}},
      {"vkr_nether:quartz_chiseled", "vkr_tools:pick_wood", {"vkr_nether:quartz_chiseled"}},
      {"vkr_nether:quartz_pillar", "vkr_tools:pick_wood", {"vkr_nether:quartz_pillar"}},
      {"vkr_nether:quartz_smooth", "vkr_tools:pick_wood", {"vkr_nether:quartz_smooth"}},
  };
  const engine::v3i pos{2, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const engine::NodeDef* def = w.server().registry().block(c.block);
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->group("building_block"), 1);
    w.server().map().set_block(pos, engine::Node{c.block, 0, 0});
    testing::wield(p, c.tool[0] ? engine::ItemStack(c.tool) : engine::ItemStack());
    ASSERT_TRUE(testing::dig_as_player(w, p, pos).dug);
    EXPECT_EQ(w.server().map().get_block(pos).name, "air");
    // Compares the whole list, so an extra or a missing stack fails as well as a wrong item.
    EXPECT_EQ(testing::dropped_items(w, pos), c.drops);
    // The next case digs at the same position and would otherwise find these items among its own.
    testing::clear_dropped_items(w);
  }
}

TEST(NetherBlocks, GroundContentLightAndSoulSandHeight) {
  SurvivalWorld w(testing::up_to("vkr_nether"));
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  // These five names and the seven below together make up the twelve rows of the block table, so a
  // new row should be added to one of the two lists.
  for (const char* ground : {"glowstone", "quartz_ore", "netherrack", "magma", "soul_sand"})
    EXPECT_TRUE(reg.block(std::string("vkr_nether:") + ground)->ground_content) << ground;
  for (const char* built : {"nether_brick", "red_nether_brick", "nether_wart_block", "quartz_block",
                            "quartz_chiseled", "quartz_pillar", "quartz_smooth"})
    EXPECT_FALSE(reg.block(std::string("vkr_nether:") + built)->ground_content) << built;
  EXPECT_EQ(reg.block(vkr_nether::kGlowstone)->light_source, 14);
  EXPECT_TRUE(reg.block(vkr_nether::kGlowstone)->carries_light);
  EXPECT_EQ(reg.block(vkr_nether::kMagma)->light_source, 3);
  EXPECT_FALSE(reg.block(vkr_nether::kMagma)->sunlight_passes);
  const auto& box = reg.block(vkr_nether::kSoulSand)->collision_box;
  // The two assertions guard the access to fixed[0] below.
  ASSERT_TRUE(box.has_value());
  ASSERT_EQ(box->fixed.size(), 1u);
  // The top face is at 0.5 - 2/16 = 0.375, a value that a double holds exactly.
  EXPECT_DOUBLE_EQ(box->fixed[0].max.y, 0.375);
  EXPECT_EQ(reg.group_rating(vkr_nether::kSoulSand, "soil_nether_wart"), 1);
  // The quartz block stands in for all rows that use the shared building-block text.
  EXPECT_EQ(doc_items::kLongdesc.get(*reg.block("vkr_nether:quartz_block")),
            "This block is a building block for creating various buildings.");
}

TEST(NetherBlocks, RecipesCookAndCraftTheNetherItems) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Crafting& crafting = w.server().crafting();
  // Cooks a single stack in a grid of width 1 and keeps only the first part of the answer, which
  // holds the item and the time.
  auto cook = [&](const char* in) {
    return crafting.craft_result(engine::CraftMethod::Cooking, 1, {engine::ItemStack(in)}).first;
  };
  for (auto [in, out] : {std::pair{"vkr_nether:quartz_ore", "vkr_nether:quartz"},
                         std::pair{"vkr_nether:netherrack", "vkr_nether:netherbrick"}}) {
    const engine::CraftResult r = cook(in);
    EXPECT_EQ(r.item.to_string(), out) << in;
    EXPECT_DOUBLE_EQ(r.time, 10) << in;
  }
  const std::string q = "vkr_nether:quartz", b = "vkr_nether:quartz_block",
                    d = "vkr_nether:glowstone_dust", br = "vkr_nether:netherbrick",
                    wt = "vkr_nether:nether_wart_item", m = "vkr_mobitems:magma_cream", e = "";
  struct Case {
    std::vector<std::string> grid;  // 3 by 3, row by row
    const char* result;
  };
  // Smaller patterns sit in the top left corner of the grid. The pillar's two blocks are at
  // indices 0 and 3, one above the other, because each row has three cells. Both diagonals of the
  // red brick are tried, since each is a recipe of its own.
  const Case cases[] = {
      {{q, q, e, q, q, e, e, e, e}, "vkr_nether:quartz_block"},
      {{b, e, e, b, e, e, e, e, e}, "vkr_nether:quartz_pillar 2"},
      {{d, d, e, d, d, e, e, e, e}, "vkr_nether:glowstone"},
      {{m, m, e, m, m, e, e, e, e}, "vkr_nether:magma"},
      {{br, br, e, br, br, e, e, e, e}, "vkr_nether:nether_brick"},
      {{wt, br, e, br, wt, e, e, e, e}, "vkr_nether:red_nether_brick"},
      {{br, wt, e, wt, br, e, e, e, e}, "vkr_nether:red_nether_brick"},
      {{wt, wt, wt, wt, wt, wt, wt, wt, wt}, "vkr_nether:nether_wart_block"},
      // Not a recipe: two warts beside each other.
      {{wt, wt, e, br, br, e, e, e, e}, ""},
  };
  for (const Case& c : cases) {
    std::vector<engine::ItemStack> grid;
    for (const std::string& name : c.grid)
      grid.push_back(name.empty() ? engine::ItemStack() : engine::ItemStack(name));
    // The text form includes the count, so "vkr_nether:quartz_pillar 2" also checks that two
    // pillars come out.
    EXPECT_EQ(crafting.craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string(),
              c.result)
        << c.result;
  }
}

// Over many digs with a seeded generator the drop lists give 4, 3 and 2 items in 1/3, 2/9
// and 4/9 of the digs; never fewer than 2 or more than 4.
TEST(NetherBlocks, GlowstoneAndMatureWartDropTwoToFourWithTheSameSplit) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  // The fixed seed makes the draws repeat from run to run, so the test cannot fail now and then by
  // chance.
  s.random().seed(2024);
  // With 1800 digs the expected counts are whole numbers: 600 digs with 4 items, 400 with 3 and
  // 800 with 2.
  constexpr int kDigs = 1800;
  for (auto [block, item] :
       {std::pair{vkr_nether::kGlowstone, vkr_nether::kGlowstoneDust},
        std::pair{vkr_nether::kNetherWartMature, vkr_nether::kNetherWartItem}}) {
    SCOPED_TRACE(block);
    // Maps the number of items from one dig to how many digs gave that number.
    std::map<int, int> counts;
    for (int i = 0; i < kDigs; ++i) {
      int total = 0;
      for (const std::string& drop : s.interact().drops_for(engine::Node{block, 0, 0}, "")) {
        const engine::ItemStack stack = engine::ItemStack::from_string(drop);
        ASSERT_EQ(stack.get_name(), item);
        total += stack.get_count();
      }
      ++counts[total];
    }
    // Every dig is counted once, so this sum reaches kDigs only if no dig gave a total other than
    // 2, 3 or 4.
    EXPECT_EQ(counts[2] + counts[3] + counts[4], kDigs);
    // The standard deviation of these counts is about 19 to 21, so a margin of 75 is more than
    // three of them. It is still narrow enough to tell the three shares apart from an even split
    // of 600 each.
    EXPECT_NEAR(counts[4], kDigs / 3.0, 75);
    EXPECT_NEAR(counts[3], kDigs * 2 / 9.0, 75);
    EXPECT_NEAR(counts[2], kDigs * 4 / 9.0, 75);
  }
}

// Places two pillars against the same stone, one on its top and one on its +Z side, which is why
// the player holds a stack of 2. The upright one must have state 0 and the one lying along Z state
// 6.
TEST(NetherBlocks, ThePillarLiesAlongTheAxisOfTheFaceItIsPlacedOn) {
  SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i rock{2, 1, 0};
  w.server().map().set_block(rock, engine::Node{"vkr_core:stone", 0, 0});
  testing::wield(p, engine::ItemStack::from_string("vkr_nether:quartz_pillar 2"));
  ASSERT_TRUE(w.server().interact().secondary(
      p, engine::PointedThing::node(rock, rock + engine::v3i{0, 1, 0})));
  EXPECT_EQ(w.server().map().get_block(rock + engine::v3i{0, 1, 0}).state, 0);
  ASSERT_TRUE(w.server().interact().secondary(
      p, engine::PointedThing::node(rock, rock + engine::v3i{0, 0, 1})));
  EXPECT_EQ(w.server().map().get_block(rock + engine::v3i{0, 0, 1}).name,
            "vkr_nether:quartz_pillar");
  EXPECT_EQ(w.server().map().get_block(rock + engine::v3i{0, 0, 1}).state, 6);
}

}  // namespace
}  // namespace survival
