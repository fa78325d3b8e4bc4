/*
 * Checks pane shapes, drops, recipes, aliases and help links in a running world. The fixture
 * builds a new world with a joined player for each test, and its helper places panes through the
 * player's interaction, so the place hook runs as in play. Blocks written straight to the map
 * bypass that hook, which the tests use to set up neighbours without reshaping anything. Expected
 * directions follow from the facing: even states run along X, odd ones along Z.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vitrask/vitrask.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3i;
constexpr const char* kFlat = "vitrask:pane_natural_flat";
constexpr const char* kJoined = "vitrask:pane_natural";

// The player pointer refers to the world's own player, so it is valid only as long as that world.
class Panes : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(testing::with_standins());
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  // Places a glass pane as a player on the floor cell below pos.
  void place(v3i pos, const char* item = kFlat) {
    p->set_pos({double(pos.x), 0.5, pos.z - 2.0});  // in reach, in front of it
    testing::wield(*p, engine::ItemStack(item));
    // Points at the block below with pos as the cell above it, so pos needs something solid
    // underneath; the tests use y = 1, right above the floor.
    ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(pos - v3i{0, 1, 0}, pos)));
  }
  engine::Node at(v3i pos) { return s().map().get_block(pos); }
  // Checks the name too, because a joined pane has state 0 and would pass for an even facing.
  bool along_x(v3i pos) { return at(pos).name == kFlat && at(pos).state % 2 == 0; }
  bool along_z(v3i pos) { return at(pos).name == kFlat && at(pos).state % 2 == 1; }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

TEST_F(Panes, PanesShapeThemselvesByTheirNeighbours) {
  // A lone pane keeps the facing the placement gave it.
  const v3i lone{2, 1, 2};
  place(lone);
  const uint8_t facing = at(lone).state;
  EXPECT_EQ(at(lone).name, kFlat);
  // Two in a row along X: both flat along X.
  const v3i a{2, 1, -3}, b{3, 1, -3};
  place(a);
  place(b);
  // The first pane sees +X, direction 1, and gets state 2; the second sees -X, direction 3, and
  // gets state 0. Both are even.
  EXPECT_TRUE(along_x(a));
  EXPECT_TRUE(along_x(b));
  // A third at a right angle to the first turns it into the joined pane.
  place(a + v3i{0, 0, 1});
  // Now the first pane has neighbours in directions 0 and 1, which are not opposite, so it cannot
  // stay flat.
  EXPECT_EQ(at(a).name, kJoined);
  EXPECT_EQ(at(a).state, 0);
  EXPECT_TRUE(along_z(a + v3i{0, 0, 1}));
  // Between two opposite neighbours a pane stays flat.
  const v3i mid{-3, 1, -2};
  // The outer two are a cell apart and do not touch until the middle one fills the gap.
  place(mid + v3i{0, 0, -1});
  place(mid + v3i{0, 0, 1});
  place(mid);
  EXPECT_TRUE(along_z(mid));
  // None of the later panes stand next to the lone one, so its facing must not have moved.
  EXPECT_EQ(at(lone).state, facing);
}

TEST_F(Panes, PanesJoinStoneGlassPlanksAndTrunksButNotCobbleDirtOrSandstone) {
  struct Case {
    const char* block;
    bool joins;
  };
  const Case cases[] = {
      {"vkr_core:stone", true}, {"vkr_core:stonebrick", true}, {"vkr_core:glass", true},
      {"vkr_core:wood", true},  {"vkr_core:tree", true},       {"vkr_core:cobble", false},
      {"vkr_core:dirt", false}, {"vkr_core:sandstone", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // Spreads the cases over rows of five, 3 apart along X and 5 along Z, so that no case touches
    // another. Case 4 lands at x = 5, z = -6 and case 5 starts the next row at x = -7, z = -1.
    const v3i pane{-7 + 3 * (i % 5), 1, -6 + 5 * (i / 5)};
    ++i;
    s().map().set_block(pane + v3i{1, 0, 0}, engine::Node{c.block, 0, 0});
    // The side pane alone would leave the tested pane flat along Z, so only a block that joins
    // makes the corner that turns it into the joined shape.
    place(pane + v3i{0, 0, 1});  // a pane at a right angle to the block
    place(pane);
    EXPECT_EQ(at(pane).name, c.joins ? kJoined : kFlat);
  }
}

TEST_F(Panes, DiggingBesideAPaneUpdatesItButSettingABlockByCodeDoesNot) {
  const v3i pane{2, 1, 2};
  s().map().set_block(pane + v3i{1, 0, 0}, engine::Node{"vkr_core:stone", 0, 0});
  place(pane + v3i{0, 0, 1});
  place(pane);
  // Without the joined shape first, the flat result after digging would prove nothing.
  ASSERT_EQ(at(pane).name, kJoined);
  testing::wield(*p, engine::ItemStack("vkr_tools:pick_iron"));
  ASSERT_TRUE(testing::dig_as_player(*w, *p, pane + v3i{1, 0, 0}).dug);
  // Only the pane at +Z, direction 0, is left, which gives state 1.
  EXPECT_TRUE(along_z(pane));
  // The stone is back, but no place hook ran, so the pane keeps its flat shape.
  s().map().set_block(pane + v3i{1, 0, 0}, engine::Node{"vkr_core:stone", 0, 0});
  EXPECT_TRUE(along_z(pane));
}

TEST_F(Panes, DropsRecipesAndOlderNames) {
  const v3i pos{2, 1, 2};
  for (auto [block, drops] :
       {std::pair{kFlat, std::vector<std::string>{}},
        std::pair{kJoined, std::vector<std::string>{}},
        std::pair{"vitrask:bar", std::vector<std::string>{"vitrask:bar_flat"}},
        std::pair{"vitrask:bar_flat", std::vector<std::string>{"vitrask:bar_flat"}}}) {
    // Written directly, so a joined block stays joined even without neighbours and its own drop
    // can be tested.
    s().map().set_block(pos, engine::Node{block, 0, 0});
    ASSERT_TRUE(s().interact().dig_block(pos)) << block;
    EXPECT_EQ(testing::dropped_items(*w, pos, 0.9), drops) << block;
    // Leftover items would be counted in the next case at the same cell.
    testing::clear_dropped_items(*w);
  }
  auto six = [&](const char* m) {
    std::vector<engine::ItemStack> grid(9);
    // Slots 0 to 5 are the two upper rows of the 3 by 3 grid, the shape of the pane recipe.
    for (int i = 0; i < 6; ++i) grid[i] = engine::ItemStack(m);
    return s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string();
  };
  EXPECT_EQ(six("vkr_core:glass"), "vitrask:pane_natural_flat 16");
  EXPECT_EQ(six("vkr_core:iron_ingot"), "vitrask:bar_flat 16");
  EXPECT_EQ(six("vkr_core:glass_gray"), "vitrask:pane_gray_flat 16");
  // 15 is the last numbered alias, and the bar's 7 is one from the middle of the range.
  EXPECT_EQ(s().registry().resolve_alias("vitrask:pane_red_15"), "vitrask:pane_red_flat");
  EXPECT_EQ(s().registry().resolve_alias("vitrask:bar_7"), "vitrask:bar_flat");
  EXPECT_EQ(s().registry().block("vitrask:pane_gray_flat")->description, "Grey Stained Glass Pane");
}

TEST_F(Panes, JoinedPanesAndOtherColoursOpenTheFlatOrTheYellowPanesHelp) {
  const Doc& doc = *w->game().doc;
  // The alias flag tells a name that is only a link from one that owns its entry; resolving must
  // succeed for both.
  struct Case {
    const char* block;
    const char* entry;  // the entry a help lookup lands on
    bool alias;
  };
  const Case cases[] = {
      {"vitrask:bar", "vitrask:bar_flat", true},
      {"vitrask:bar_flat", "vitrask:bar_flat", false},
      {kJoined, kFlat, true},
      {kFlat, kFlat, false},
      {"vitrask:pane_yellow", "vitrask:pane_yellow_flat", true},
      {"vitrask:pane_yellow_flat", "vitrask:pane_yellow_flat", false},
      {"vitrask:pane_red", "vitrask:pane_yellow_flat", true},
      {"vitrask:pane_red_flat", "vitrask:pane_yellow_flat", true},
      {"vitrask:pane_gray_flat", "vitrask:pane_yellow_flat", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(doc.alias_target("nodes", c.block).has_value(), c.alias);
    const auto found = doc.resolve("nodes", c.block);
    // Stops the test here if nothing was found, as the next check reads through the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->entry_id, c.entry);
  }
}

}  // namespace
}  // namespace survival
