/*
 * Plays through the ender chest in a survival world with one or two joined players, checking that
 * items live with the player and not with the block. The fixture places chests, opens them by a
 * secondary click and reads the ender list straight from the player's inventory. Items move by the
 * same shift-click request a client would send, so the form's ring is tested along with the list.
 * The remaining cases cover what digging yields, the block's registered values and the list after
 * a restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;

class EnderChest : public ::testing::Test {
 protected:
  // Both players join on the floor before each test. A failed world start ends the set-up at once,
  // before the player pointers are used.
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    ana = &testing::join_on_floor(w, "ana");
    bob = &testing::join_on_floor(w, "bob");
  }
  engine::Server& s() { return w.server(); }
  // Sets an ender chest at pos on a stone block and stands the player beside it.
  void chest_at(v3i pos, engine::Player& p) {
    // The cells around pos must be active before blocks are set there, as some cases lie far from
    // both players.
    w.world().activate_area(pos - v3i{8, 8, 8}, pos + v3i{8, 8, 8});
    s().map().set_block(pos - v3i{0, 1, 0}, engine::Node{"vkr_core:stone", 0, 0});
    s().map().set_block(pos, engine::Node{kEnderChest, 0, 0});
    // Block centres lie on whole coordinates, so a floor block at y 0 has its top at 0.5. For a
    // chest at y 1 the offset of -0.5 puts the feet exactly there, two cells to the side.
    p.set_pos(engine::v3f(pos) + engine::v3f{2, -0.5, 0});
  }
  // True when the form now shown to the player names the ender list. The text is spelled out here,
  // so it has to change together with kEnderList.
  bool open(engine::Player& p, v3i pos) {
    s().interact().secondary(p, engine::PointedThing::node(pos, pos + v3i{0, 1, 0}));
    return engine::testing::form_text_of(s(), p.name()).find("current_player;enderchest") !=
           std::string::npos;
  }
  ItemStack ender_slot(engine::Player& p, int i) { return p.inventory().get_stack(kEnderList, i); }
  testing::SurvivalWorld w{testing::with_standins()};
  // Both players belong to the world w. The pointers must not be used after a restart, which is
  // why the restart test joins anew.
  engine::Player* ana = nullptr;
  engine::Player* bob = nullptr;
};

TEST_F(EnderChest, EveryChestShowsTheViewersOwnListAnywhere) {
  EXPECT_EQ(ana->inventory().get_size(kEnderList), kEnderListSize);
  const v3i home{3, 1, 0};
  chest_at(home, *ana);
  ASSERT_TRUE(open(*ana, home));
  ana->inventory().set_stack("main", 4, ItemStack("vkr_core:diamond", 3));
  // Shift-clicking goes into the ender list: the screen's ring.
  ASSERT_TRUE(s().inventories().inventory_shift(*ana, "current_player", "main", 4));
  EXPECT_EQ(ender_slot(*ana, 0).to_string(), "vkr_core:diamond 3");
  EXPECT_TRUE(s().map().meta(home)->inventory().lists().empty()) << "the block holds nothing";

  // Taken from the world's own Nether floor, so the case stays inside the Nether if that height
  // changes.
  const int nether = w.game().vkr_vars->mg_nether_min + 40;
  struct Case {
    const char* where;
    v3i pos;
  };
  const Case cases[] = {
      {"the same chest", home},
      {"far away", {1200, 30, -900}},
      {"in the Nether", {20, nether, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The first case reuses the chest already standing at home, while the others get a new one.
    // The diamonds must show up at each without being moved again.
    if (c.pos != home) chest_at(c.pos, *ana);
    ASSERT_TRUE(open(*ana, c.pos));
    EXPECT_EQ(ender_slot(*ana, 0).to_string(), "vkr_core:diamond 3");
    // The other player at the same block finds a list of their own: what they put in and
    // take out never touches ana's.
    bob->set_pos(ana->get_pos());
    ASSERT_TRUE(open(*bob, c.pos));
    EXPECT_TRUE(bob->inventory().is_empty(kEnderList));
    bob->inventory().set_stack("main", 2, ItemStack("vkr_core:dirt", 9));
    ASSERT_TRUE(s().inventories().inventory_shift(*bob, "current_player", "main", 2));
    EXPECT_EQ(ender_slot(*bob, 0).to_string(), "vkr_core:dirt 9");
    // Shifting the dirt back out empties bob's list, which the check for an empty list in the next
    // round relies on.
    ASSERT_TRUE(s().inventories().inventory_shift(*bob, "current_player", kEnderList, 0));
    EXPECT_TRUE(bob->inventory().is_empty(kEnderList));
    EXPECT_EQ(ender_slot(*ana, 0).to_string(), "vkr_core:diamond 3");
    // If the two players shared a list, bob's dirt would have landed in the slot after the
    // diamonds.
    EXPECT_TRUE(ender_slot(*ana, 1).is_empty());
  }
}

TEST_F(EnderChest, DiggingGivesObsidianAndKeepsTheList) {
  const v3i pos{2, 1, 0};
  chest_at(pos, *ana);
  // Slot 26 is the last of the 27, so the check also covers the end of the list.
  ana->inventory().set_stack(kEnderList, 26, ItemStack("vkr_core:gold_ingot", 5));
  testing::wield(*ana, ItemStack("vkr_tools:pick_diamond"));
  // Items already lying about would otherwise be counted with what the digging throws.
  testing::clear_dropped_items(w);
  ASSERT_TRUE(testing::dig_as_player(w, *ana, pos).dug);
  EXPECT_EQ(s().map().get_block(pos).name, "air");
  int obsidian = 0;
  for (const std::string& item : testing::dropped_items(w, pos, 1.5)) {
    const ItemStack stack = s().registry().make_stack(item);
    EXPECT_EQ(stack.get_name(), "vkr_core:obsidian") << item;
    // Counts are added up, so the check holds whether the eight obsidian fall as one stack or as
    // several.
    obsidian += stack.get_count();
  }
  EXPECT_EQ(obsidian, 8);
  EXPECT_EQ(ender_slot(*ana, 26).to_string(), "vkr_core:gold_ingot 5");

  const engine::NodeDef& def = *s().registry().block(kEnderChest);
  EXPECT_EQ(def.light_source, 7);
  EXPECT_EQ(vkr_autogroup::kBlastResistance.get(def, 0), 3000);
  EXPECT_EQ(def.group("container"), 0) << "hoppers, droppers and comparators ignore it";
}

// The join after the restart runs the size hook on a list that already holds items, so this also
// shows that the hook doesn't clear it.
TEST_F(EnderChest, TheEnderListSurvivesARestart) {
  ana->inventory().set_stack(kEnderList, 3, ItemStack("vkr_core:diamond", 2));
  ASSERT_TRUE(w.restart());
  engine::Player& again = w.join("ana");
  EXPECT_EQ(again.inventory().get_size(kEnderList), kEnderListSize);
  EXPECT_EQ(again.inventory().get_stack(kEnderList, 3).to_string(), "vkr_core:diamond 2");
}

}  // namespace
}  // namespace survival
