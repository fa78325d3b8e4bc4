#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

// Each block carries just the groups that a branch of check_can_drop looks at, so a wrong result
// points to one branch.
engine::PackageSpec drop_blocks() {
  return engine::testing::test_package("droptest", [](engine::Server& s) {
    // Every block gets the same hardness. Without a drop argument the definition's drop stays
    // unset, and the block then drops itself, as the tests with pick3 expect.
    auto add = [&s](const char* name, engine::Groups groups,
                    std::optional<engine::Drop> drop = std::nullopt) {
      engine::NodeDef d = engine::testing::test_block(name, std::move(groups));
      vkr_autogroup::kHardness.set(d, 0.5);
      d.drop = std::move(drop);
      return d;
    };
    engine::Registry& reg = s.registry();
    reg.register_block(
        add("droptest:soft", {{"handy", 1}}, engine::Drop(std::string("vkr_core:stick 3"))));
    reg.register_block(add("droptest:immediate", {{"dig_immediate", 3}}));
    reg.register_block(add("droptest:pick3", {{"pickaxey", 3}}));
    engine::NodeDef shear_self =
        add("droptest:shear_self", {{"shearsy", 1}}, engine::Drop(std::string("vkr_core:stick")));
    // The normal drop is a stick and the shears' drop is the block itself, so the two results
    // can't be confused.
    vkr_item_entity::kShearsDrop.set(shear_self, true);
    reg.register_block(shear_self);
    // Handy 1 lets the bare hand harvest it too, which shows the normal drop and the shears' list
    // on the same block.
    engine::NodeDef shear_list = add("droptest:shear_list", {{"handy", 1}, {"shearsy", 1}});
    vkr_item_entity::kShearsDrop.set(shear_list,
                                     engine::Value::list({"vkr_core:paper 2", "vkr_core:flint"}));
    reg.register_block(shear_list);
  });
}

testing::SurvivalWorldOptions options(std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
  o.inserted.push_back(drop_blocks());
  return o;
}

// For pick3 the material's rank must reach 3: wood and gold fall short, stone, iron and diamond
// pass. The diamond shovel fails in spite of its rank, since it lacks the pickaxe ability.
TEST(DropRule, WhichToolGetsTheUsefulDrop) {
  testing::SurvivalWorld w(options());
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  struct Case {
    const char* block;
    const char* tool;  // "" the bare hand, "-" no profile at all
    bool drops;
  };
  const Case cases[] = {
      {"droptest:soft", "", true},
      {"droptest:soft", "-", true},
      {"droptest:immediate", "", true},
      {"droptest:pick3", "", false},
      {"droptest:pick3", "-", false},
      {"droptest:pick3", "vkr_tools:pick_wood", false},
      {"droptest:pick3", "vkr_tools:pick_gold", false},
      {"droptest:pick3", "vkr_tools:pick_stone", true},
      {"droptest:pick3", "vkr_tools:pick_iron", true},
      {"droptest:pick3", "vkr_tools:pick_diamond", true},
      {"droptest:pick3", "vkr_tools:shovel_diamond", false},
      {"droptest:shear_self", "vkr_tools:shears", true},
      {"droptest:shear_self", "vkr_tools:sword_diamond", false},
      {"droptest:shear_self", "", false},
      {"vkr_core:dirt_with_grass", "vkr_tools:pick_wood", true},  // handy
      {"no:such_block", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " / " + c.tool);
    std::optional<engine::ToolProfile> profile;
    if (std::string(c.tool) != "-") profile = reg.item_definition(c.tool).tool;
    // A null pointer stands for no profile. Blocks with handy 1 or dig_immediate 2 or 3 are
    // decided before the profile is looked at, so they still drop.
    EXPECT_EQ(VkrItemEntity::check_can_drop(reg, c.block, profile ? &*profile : nullptr), c.drops);
  }
}

class DropHandling : public ::testing::Test {
 protected:
  // Kept out of SetUp because the tests need different settings. It must run before dig or
  // script_dig, which use the world and the player it makes.
  void open(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(options(std::move(settings)));
    ASSERT_TRUE(w->ok());
    p = &testing::join_on_floor(*w);
  }
  // Digs as the player with the tool ("" the hand, "-" what the player holds now).
  std::vector<std::string> dig(const char* block, const char* tool) {
    w->server().map().set_block(pos, engine::Node{block, 0, 0});
    if (std::string(tool) != "-")
      testing::wield(*p, tool[0] ? engine::ItemStack(tool) : engine::ItemStack());
    EXPECT_TRUE(testing::dig_as_player(*w, *p, pos).dug);
    std::vector<std::string> out = testing::dropped_items(*w, pos);
    // Cleared so that the next dig in the same test counts only its own items.
    testing::clear_dropped_items(*w);
    return out;
  }
  std::vector<std::string> script_dig(const char* block) {
    w->server().map().set_block(pos, engine::Node{block, 0, 0});
    // No player is passed, so the outcome reaches the drop handling without a digger and the tool
    // rule is skipped.
    EXPECT_TRUE(w->server().interact().dig_block(pos));
    std::vector<std::string> out = testing::dropped_items(*w, pos);
    testing::clear_dropped_items(*w);
    return out;
  }
  const engine::v3i pos{2, 1, 0};
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

TEST_F(DropHandling, EveryItemIsItsOwnDroppedItemThrownSideways) {
  open();
  w->server().map().set_block(pos, engine::Node{"droptest:soft", 0, 0});
  ASSERT_TRUE(testing::dig_as_player(*w, *p, pos).dug);
  int items = 0;
  // The items are made at the block's centre and are read before they fly off, so a tiny radius is
  // enough.
  for (const engine::ObjectRef& o :
       w->server().entities().objects_in_radius(engine::v3f(pos), 0.1)) {
    ++items;
    for (double v : {o->get_velocity().x, o->get_velocity().z}) {
      // The speed is a sign divided by a whole number from 1 to 5: -0.25, for example, gives 4.
      const double inverse = 1 / std::abs(v);  // 1 to 5, a whole number
      EXPECT_NEAR(inverse, std::round(inverse), 1e-9);
      EXPECT_TRUE(inverse >= 1 && inverse <= 5) << v;
    }
  }
  EXPECT_EQ(items, 3);
  EXPECT_EQ(testing::dropped_items(*w, pos), std::vector<std::string>(3, "vkr_core:stick"));
  // Nothing went into the digger's inventory.
  EXPECT_FALSE(p->inventory().contains_item("main", engine::ItemStack("vkr_core:stick")));
}

TEST_F(DropHandling, ShearsGetTheBlocksOwnShearsDrop) {
  open();
  EXPECT_EQ(dig("droptest:shear_self", "vkr_tools:shears"),
            std::vector<std::string>{"droptest:shear_self"});
  // The listed "vkr_core:paper 2" is split into single items, so two entries of the list become
  // three drops.
  EXPECT_EQ(dig("droptest:shear_list", "vkr_tools:shears"),
            (std::vector<std::string>{"vkr_core:paper", "vkr_core:paper", "vkr_core:flint"}));
  // The hand passes by handy 1 but has no shears ability, so the block's normal drop comes out
  // instead of the list.
  EXPECT_EQ(dig("droptest:shear_list", ""), std::vector<std::string>{"droptest:shear_list"});
  // Even the best pickaxe gets nothing: the block isn't handy, and its only group asks for the
  // shears.
  EXPECT_TRUE(dig("droptest:shear_self", "vkr_tools:pick_diamond").empty());
}

TEST_F(DropHandling, ADigWithoutADiggerDropsEverything) {
  open();
  EXPECT_EQ(script_dig("droptest:pick3"), std::vector<std::string>{"droptest:pick3"});
  // Stone gives cobble here, so the dig's own drop list is used and not simply the block's name.
  EXPECT_EQ(script_dig("vkr_core:stone"), std::vector<std::string>{"vkr_core:cobble"});
}

TEST_F(DropHandling, TheTileDropsRuleTurnsEveryDropOff) {
  open();
  // Changed in the running world: the handler reads the setting at each dig, so no restart is
  // needed.
  w->server().settings().set("vkr_doTileDrops", "false");
  EXPECT_TRUE(dig("droptest:soft", "").empty());
  EXPECT_TRUE(script_dig("droptest:pick3").empty());
  w->server().settings().set("vkr_doTileDrops", "true");
  EXPECT_EQ(dig("droptest:soft", "").size(), 3u);
}

// With the whole game loaded, the creative inventory's drop handling decides: a player's
// drop goes into the main list, a dig without a player gives nothing.
TEST_F(DropHandling, CreativeModeGivesThePlayerTheDropAndTheWorldNothing) {
  open({{"creative_mode", "true"}});
  EXPECT_TRUE(dig("droptest:soft", "").empty());
  EXPECT_TRUE(p->inventory().contains_item("main", engine::ItemStack("vkr_core:stick", 3)));
  EXPECT_TRUE(script_dig("droptest:pick3").empty());
}

TEST_F(DropHandling, TheLastDigOfABreakingToolStillGetsTheDrop) {
  open();
  engine::ItemStack pick("vkr_tools:pick_wood");
  pick.set_wear(1093 * 59);  // one use left
  testing::wield(*p, pick);
  // The dash keeps the worn pickaxe in hand. It breaks in this dig, and the handler then takes the
  // profile from the tool as it was before; judged by the empty hand afterwards, stone would drop
  // nothing.
  EXPECT_EQ(dig("vkr_core:stone", "-"), std::vector<std::string>{"vkr_core:cobble"});
  EXPECT_TRUE(p->wielded().is_empty());
  // Punched with a pickaxe, finished by hand from another slot: the hand's rule.
  w->server().map().set_block(pos, engine::Node{"vkr_core:stone", 0, 0});
  testing::wield(*p, engine::ItemStack("vkr_tools:pick_wood"));
  testing::look_at(*p, engine::v3f(pos));
  ASSERT_TRUE(w->server().interact().primary(*p, w->server().interact().pointed_from_player(*p)));
  // The dig began with the pickaxe in slot 0. Moving to the empty slot 1 makes the hand the tool
  // that finishes it.
  ASSERT_TRUE(w->server().players().select_slot(*p, 1));
  // Long enough for the hand's slower dig, so that dig_finish is accepted.
  w->step_seconds(7.5);
  ASSERT_TRUE(w->server().interact().dig_finish(*p, pos));
  EXPECT_TRUE(testing::dropped_items(*w, pos).empty());
}

}  // namespace
}  // namespace survival
