/*
 * Covers the drop rule by itself and then the items that real digs leave in the world. The digging
 * helpers place a block, dig it with or without a player, and pass through take_items, which
 * checks each item's position, speed and count while collecting and removing it. The comparisons
 * in the tests thus see plain item strings, with the scattering already verified. The last tests
 * call the handler directly or wrap it, as another drop handling would.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/settings.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ENTITIES/vkr_item_entity/item_entity_testing.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {
namespace {

using namespace item_entity_testing;

// 1 to 5, a whole number, for a horizontal speed of a scattered item.
void expect_scatter_speed(double v) {
  // A speed of 0 makes the inverse infinite and fails the checks below, so an item without
  // sideways motion is caught too.
  const double inverse = 1 / std::abs(v);
  EXPECT_NEAR(inverse, std::round(inverse), 1e-9) << v;
  EXPECT_TRUE(inverse >= 1 && inverse <= 5) << v;
}

// Beside the ranks of the pickaxe, the cases cover the wrong kind of tool (a diamond axe on
// pick3), both immediate ratings, and an unknown block, which no tool harvests.
TEST(DropRule, WhichToolGetsAUsefulDrop) {
  testing::SurvivalWorld w(options());
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  struct Case {
    const char* block;
    const char* tool;  // "" the bare hand, "-" no tool profile at all
    bool drops;
  };
  const Case cases[] = {
      {"itemtest:pick3", "", false},
      {"itemtest:pick3", "-", false},
      {"itemtest:pick3", "vkr_tools:pick_wood", false},
      {"itemtest:pick3", "vkr_tools:pick_gold", false},
      {"itemtest:pick3", "vkr_tools:pick_stone", true},
      {"itemtest:pick3", "vkr_tools:pick_iron", true},
      {"itemtest:pick3", "vkr_tools:pick_diamond", true},
      {"itemtest:pick3", "vkr_tools:axe_diamond", false},
      {"itemtest:soft", "", true},  // handy 1
      {"itemtest:soft", "-", true},
      {"itemtest:immediate2", "-", true},
      {"itemtest:immediate3", "vkr_tools:pick_wood", true},
      {"itemtest:shear_self", "vkr_tools:shears", true},
      {"itemtest:shear_self", "vkr_tools:sword_diamond", false},
      {"itemtest:shear_self", "", false},
      {"itemtest:tree", "vkr_tools:axe_wood", true},
      {"vkr_core:stone", "vkr_tools:pick_wood", true},
      {"vkr_core:stone", "", false},
      {"no:such_block", "vkr_tools:pick_diamond", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " / " + c.tool);
    std::optional<engine::ToolProfile> profile;
    if (std::string(c.tool) != "-") {
      profile = reg.item_definition(c.tool).tool;
      // An item without a profile would otherwise be tested as the "-" case, and a false result
      // would pass for the wrong reason.
      ASSERT_TRUE(profile) << "no profile";
    }
    EXPECT_EQ(VkrItemEntity::check_can_drop(reg, c.block, profile ? &*profile : nullptr), c.drops);
  }
}

// A test calls open first, since the world and the player don't exist before it.
class DigDrops : public ::testing::Test {
 protected:
  void open(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(options(std::move(settings)));
    ASSERT_TRUE(w->ok());
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  // Digs the block as the player holding the tool ("" the hand); the dropped items that
  // it leaves at once, checked for one item each, thrown up at 2 and scattered.
  std::vector<std::string> dig(const char* block, const char* tool) {
    s().map().set_block(pos, engine::Node{block, 0, 0});
    // An empty text gives an empty stack, which is the bare hand.
    testing::wield(*p, engine::ItemStack::from_string(tool));
    EXPECT_TRUE(testing::dig_as_player(*w, *p, pos).dug);
    return take_items();
  }
  std::vector<std::string> script_dig(const char* block) {
    s().map().set_block(pos, engine::Node{block, 0, 0});
    EXPECT_TRUE(s().interact().dig_block(pos));
    return take_items();
  }
  // Looks through the whole world, not just around the block, so an item made in a wrong place is
  // noticed as well.
  std::vector<std::string> take_items() {
    std::vector<std::string> out;
    for (const engine::ObjectRef& o : all_items(*w)) {
      EXPECT_EQ(o->get_pos(), engine::v3f(pos));
      // The upward 2 is set when the item is activated. The scattering replaces only x and z and
      // must leave it alone.
      EXPECT_EQ(o->get_velocity().y, 2);
      expect_scatter_speed(o->get_velocity().x);
      expect_scatter_speed(o->get_velocity().z);
      EXPECT_EQ(engine::ItemStack::from_string(itemstring(o)).get_count(), 1);
      out.push_back(itemstring(o));
      // Removing the item lets the next dig in the same world start from none.
      o->remove();
    }
    return out;
  }
  const engine::v3i pos{2, 1, 0};
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

using Drops = std::vector<std::string>;

TEST_F(DigDrops, ThePlayersToolDecidesAndEveryItemFliesOnItsOwn) {
  open();
  struct Case {
    const char* block;
    const char* tool;
    Drops drops;
  };
  const Case cases[] = {
      {"itemtest:soft", "", Drops(3, "vkr_core:stick")},
      {"itemtest:pick3", "vkr_tools:pick_wood", {}},
      {"itemtest:pick3", "vkr_tools:pick_gold", {}},
      {"itemtest:pick3", "vkr_tools:pick_stone", {"itemtest:pick3"}},
      {"itemtest:pick3", "vkr_tools:pick_diamond", {"itemtest:pick3"}},
      {"itemtest:shear_self", "vkr_tools:shears", {"itemtest:shear_self"}},
      {"itemtest:immediate3", "", {"itemtest:immediate3"}},
      {"vkr_core:stone", "vkr_tools:pick_wood", {"vkr_core:cobble"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " / " + c.tool);
    // The order matters in this comparison, and so does the number: "vkr_core:stick 3" must come
    // out as three entries.
    EXPECT_EQ(dig(c.block, c.tool), c.drops);
    // Nothing went straight into the digger's inventory.
    for (const std::string& d : c.drops)
      EXPECT_FALSE(p->inventory().contains_item("main", engine::ItemStack(d)));
  }
}

TEST_F(DigDrops, WithoutADiggerEverythingDrops) {
  open();
  EXPECT_EQ(script_dig("itemtest:pick3"), Drops{"itemtest:pick3"});
  EXPECT_EQ(script_dig("itemtest:soft"), Drops(3, "vkr_core:stick"));
  // The shears' drop needs a tool profile with the shears ability. A script dig has none, so the
  // block gives its normal stick.
  EXPECT_EQ(script_dig("itemtest:shear_self"), Drops{"vkr_core:stick"});
}

TEST_F(DigDrops, TheTileDropsRuleTurnsOffEveryDrop) {
  open({{"vkr_doTileDrops", "false"}});
  // The hand could harvest this block, so the empty result comes from the setting and not from the
  // tool rule.
  EXPECT_EQ(dig("itemtest:soft", ""), Drops{});
  EXPECT_EQ(script_dig("itemtest:pick3"), Drops{});
  s().settings().set("vkr_doTileDrops", "true");  // read each time
  EXPECT_EQ(dig("itemtest:soft", "").size(), 3u);
}

TEST_F(DigDrops, InCreativeModeThisHandlingDropsNothingForAPlayer) {
  open({{"creative_mode", "true"}});
  // Called directly: in the game the creative inventory's handling comes first.
  s().map().set_block(pos, engine::Node{"itemtest:soft", 0, 0});
  const engine::Node node{"itemtest:soft", 0, 0};
  // The block is handy, so only the creative check can stop this drop.
  items(*w).drop_handling(
      {.pos = pos, .node = node, .digger = p->shared_from_this(), .drops = {"vkr_core:stick 3"}});
  EXPECT_EQ(take_items(), Drops{});
  // Without a digger the creative check doesn't apply, and the three sticks appear even in
  // creative mode.
  items(*w).drop_handling({.pos = pos, .node = node, .drops = {"vkr_core:stick 3"}});
  EXPECT_EQ(take_items(), Drops(3, "vkr_core:stick"));
}

TEST_F(DigDrops, TheLastDigOfABreakingToolStillGetsTheDrop) {
  open();
  engine::ItemStack pick("vkr_tools:pick_wood");
  pick.set_wear(1093 * 59);  // one use left
  // The item string carries the wear, so dig wields the nearly broken pickaxe. The temporary text
  // lives until the call has returned.
  EXPECT_EQ(dig("vkr_core:stone", pick.to_string().c_str()), Drops{"vkr_core:cobble"});
  EXPECT_TRUE(p->wielded().is_empty());
}

TEST_F(DigDrops, AnotherDropHandlingCanWrapThisOne) {
  // Has to be fetched before the new handler is set, or the wrapper would have nothing but itself
  // to call.
  open();
  // As the creative inventory does later: the handler in place is replaceable and callable.
  engine::Interact::DropHandler previous = s().interact().drop_handler();
  std::vector<std::string> seen;
  // Captures the locals by reference, so it may run only while this test body does.
  s().interact().set_drop_handler([&](const engine::DigOutcome& dig) {
    seen = dig.drops;
    previous(dig);
  });
  EXPECT_EQ(script_dig("itemtest:soft"), Drops(3, "vkr_core:stick"));
  // The wrapper sees the drop as one string with its count. Splitting into single items happens
  // later, inside the wrapped handler.
  EXPECT_EQ(seen, Drops{"vkr_core:stick 3"});
}

}  // namespace
}  // namespace survival
