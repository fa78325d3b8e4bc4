/*
 * Runs the wire blocks in a started game world and compares block names, since a wire's name holds
 * both its shape and its power. The fixture builds a fresh world for each test, with a lamp-like
 * block added, and offers two ways to change the map: one writes blocks directly, the other goes
 * through player placement and so sets off the shape update. Tests that write directly run the
 * update hooks by hand before they look at the result. The remaining tests check registration,
 * drops, aliases, the cooking recipe and the help pairs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_alias/ohmlinks_alias.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

// Scenes are laid out around this point and must stay within 16 blocks of it, the area the fixture
// activates.
const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
constexpr const char* kDot = "ohmlinks:wire_00000000_off";

// The game up to the signal components, a lamp-like block with six face rules, and a
// scene of air high above the ground.
class Wire : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::up_to("vkr_autogroup");
    // The lamp reads the rules of the signal core when it registers, so its package has to come
    // after the core; it is put in just before the last package of the list.
    options.insert_before = "vkr_autogroup";
    options.game_packages.push_back(
        {"test_lamp", [](Game& g) {
           engine::NodeDef lamp = engine::testing::test_block(":test:lamp", {{"handy", 1}});
           ohmlinks::SignalDef s;
           s.effector = ohmlinks::Effector{};
           s.effector->rules = {g.ohmlink->rules.alldirs, {}};
           ohmlinks::kOhmlinks.set(lamp, s);
           g.server().registry().register_block(lamp);
         }});
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    // Covers (-12, 8, -8) to (20, 40, 24).
    w->world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
  }
  engine::Server& s() { return w->server(); }
  Ohmlink& o() { return *w->game().ohmlink; }
  // Writes the map directly, without the placement path that `place` takes.
  void set(v3i p, const char* name, uint8_t state = 0) { s().map().set_block(p, {name, 0, state}); }
  std::string at(v3i p) { return s().map().get_block(p).name; }
  // Places as a player's placement does, on a stone below when there is nothing.
  void place(v3i p, const char* name) {
    if (at(p - kY) == "air") set(p - kY, "vkr_core:stone");
    // There is no placer; the pointed thing names the block below as the one clicked and p as the
    // cell to fill.
    s().interact().place_block_item(engine::ItemStack(name), nullptr,
                                    engine::PointedThing::node(p - kY, p));
  }

  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(Wire, EveryShapeExistsAndDropsOneRedstone) {
  engine::Registry& reg = s().registry();
  const std::vector<std::string>& codes = ohmlinks_wires::shape_codes();
  ASSERT_EQ(codes.size(), 81u);
  int wires = 0;
  for (const engine::NodeDef* d : reg.registered_blocks())
    if (ohmlinks_wires::kWire.get(*d)) ++wires;
  // 81 shapes, each with an off and an on block.
  EXPECT_EQ(wires, 162);
  for (const std::string& code : codes) {
    // A climb only where there is an arm on that side.
    for (int side = 0; side < 4; ++side)
      if (code[side + 4] == '1') {
        EXPECT_EQ(code[side], '1') << code;
      }
    for (bool on : {false, true}) {
      // Each of the 162 blocks is checked, so a powered or branched trail cannot drop its own
      // variant.
      Node wire{ohmlinks_wires::wire_name(code, on), 0, 0};
      EXPECT_EQ(s().interact().drops_for(wire, ""), (std::vector<std::string>{kDot})) << wire.name;
    }
  }
  EXPECT_EQ(reg.item_definition(kDot).description, "Redstone");
  EXPECT_EQ(reg.item_definition("ohmlinks:wire_00000000_on").description,
            "Powered Redstone Spot (00000000)");
  EXPECT_EQ(reg.item_definition("ohmlinks:wire_10100000_on").description,
            "Powered Redstone Trail (10100000)");
  // The off dot is the one wire a player can pick; a shaped wire is hidden even when off.
  EXPECT_EQ(reg.group_rating(kDot, "not_in_creative_inventory"), 0);
  EXPECT_EQ(reg.group_rating("ohmlinks:wire_10000000_off", "not_in_creative_inventory"), 1);

  // A player's dig of a trail gives one redstone.
  set(kBase - kY, "vkr_core:stone");
  set(kBase, "ohmlinks:wire_10101010_on");
  ASSERT_TRUE(s().interact().dig_block(kBase));
  EXPECT_EQ(at(kBase), "air");
}

TEST_F(Wire, ShapesFollowTheLinkingNeighbours) {
  place(kBase, kDot);
  EXPECT_EQ(at(kBase), kDot);
  // Placing the second wire reshapes the first as well: the first gains an arm toward +X, the new
  // one an arm toward -X.
  place(kBase + kX, kDot);
  EXPECT_EQ(at(kBase), "ohmlinks:wire_10000000_off");
  EXPECT_EQ(at(kBase + kX), "ohmlinks:wire_00100000_off");

  // A link straight up sets nothing.
  const v3i lone = kBase + v3i{0, 0, 6};
  place(lone, kDot);
  // The lamp has rules toward all six faces, so it does link to the wire below, but a vertical
  // link belongs to no side.
  place(lone + kY, "test:lamp");
  EXPECT_EQ(at(lone), kDot);

  struct Case {
    const char* beside;
    const char* shape;
  };
  const Case cases[] = {
      {"vkr_core:stone", "ohmlinks:wire_00000000_off"},
      {"test:lamp", "ohmlinks:wire_01000000_off"},
  };
  // The cases share one cell, so wire and neighbour are cleared first. Stone has no signal rules
  // and gives no arm; the lamp on +Z sets the second character.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beside);
    const v3i wire = kBase + v3i{6, 0, 0};
    set(wire, "air");
    set(wire + kZ, "air");
    place(wire, kDot);
    place(wire + kZ, c.beside);
    EXPECT_EQ(at(wire), c.shape);
  }
}

TEST_F(Wire, AWireOneLevelUpClimbsTheBlockBetween) {
  const v3i lower = kBase, block = kBase + kX, upper = kBase + kX + kY;
  set(block, "vkr_core:stone");
  // The lower wire finds the upper at (1, 1, 0) and gets an arm and a climb on +X. The upper finds
  // the lower at (-1, -1, 0) and gets a plain arm on -X, since climbs are drawn from the lower
  // wire.
  place(lower, kDot);
  place(upper, kDot);
  EXPECT_EQ(at(lower), "ohmlinks:wire_10001000_off");
  EXPECT_EQ(at(upper), "ohmlinks:wire_00100000_off");
}

TEST_F(Wire, ALeverGivesAnArmOnlyWhereItsRulesPoint) {
  const v3i wire = kBase;
  place(wire, kDot);
  // A lever one level up and beside the wire has no rule toward it.
  set(wire + kX, "vkr_core:stone");
  set(wire + kX + kY + kX, "vkr_core:stone");
  set(wire + kX + kY, "ohmlinks_walllever:wall_lever_off", 1);
  // The lever was written directly, so the hook is run by hand. The wire does look at the lever's
  // cell, which is one of its own offsets, but the lever would need the rule (-1, -1, 0) to link
  // back.
  o().execute_autoconnect_hooks_now(wire, s().map().get_block(wire));
  EXPECT_EQ(at(wire), kDot);
  // Beside it, one of its face rules points at the wire.
  const v3i wire2 = kBase + v3i{0, 0, 6};
  place(wire2, kDot);
  set(wire2 + kZ + kZ, "vkr_core:stone");
  set(wire2 + kZ, "ohmlinks_walllever:wall_lever_off", 0);
  // Here the lever stands level with the wire on +Z, and its rule toward -Z gives the arm.
  o().execute_autoconnect_hooks_now(wire2, s().map().get_block(wire2));
  EXPECT_EQ(at(wire2), "ohmlinks:wire_01000000_off");
}

TEST_F(Wire, ADigBesideAWireReshapesItWhenTheQueuedUpdateRuns) {
  place(kBase, kDot);
  place(kBase + kX, "test:lamp");
  EXPECT_EQ(at(kBase), "ohmlinks:wire_10000000_off");
  ASSERT_TRUE(s().interact().dig_block(kBase + kX));
  // The dig only queues the update, so the arm toward the missing lamp is still there.
  EXPECT_EQ(at(kBase), "ohmlinks:wire_10000000_off");
  w->world().step(1);
  EXPECT_EQ(at(kBase), "ohmlinks:wire_10000000_off");  // the queue still pauses after the start
  // Steps past the pause, after which the queued update runs and the wire falls back to the dot.
  w->step_seconds(4.05);
  EXPECT_EQ(at(kBase), kDot);
}

TEST_F(Wire, OldNamesGiveTheCurrentItemsAndOreCooksIntoRedstone) {
  engine::Registry& reg = s().registry();
  struct Case {
    const char* old_name;
    const char* current;
  };
  const Case cases[] = {
      {"ohmlinks:redstone", kDot},
      {"ohmlinks:ohmlink_off", kDot},
      {"ohmlinks:torch", "ohmlinks_torch:ohmlink_torch_on"},
      {"ohmlinks:piston", "ohmlinks_pistons:piston_normal_off"},
      {"ohmlinks_pistons:piston_sticky", "ohmlinks_pistons:piston_sticky_on"},
      {"ohmlinks:delayer", "ohmlinks_delayer:delayer_off_1"},
      {"ohmlinks_materials:glue", "vkr_mobitems:slimeball"},
  };
  // Resolving must reach the current name in one call, whichever package the old name came from.
  for (const Case& c : cases) EXPECT_EQ(reg.resolve_alias(c.old_name), c.current) << c.old_name;
  EXPECT_EQ(signal_aliases().size(), 22u);
  // Goes through the whole alias table, so an entry whose target does not resolve as listed is
  // caught even if it is not among the cases above.
  for (const SignalAlias& a : signal_aliases())
    EXPECT_EQ(reg.resolve_alias(std::string(a.old_name)), a.current);
  EXPECT_EQ(reg.make_stack("ohmlinks:redstone").get_name(), kDot);

  // The recipe was registered with the alias as its result, yet the crafted stack must carry the
  // real block name.
  auto [result, left] = s().crafting().craft_result(
      engine::CraftMethod::Cooking, 1, {engine::ItemStack("vkr_core:stone_with_redstone")});
  EXPECT_EQ(result.item.get_name(), kDot);
  EXPECT_EQ(result.item.get_count(), 1);
  EXPECT_EQ(result.time, 10);
}

TEST_F(Wire, EveryOtherWireIsAHelpAliasOfRedstone) {
  std::vector<std::pair<std::string, std::string>> aliases = wire_help_aliases();
  // 162 wire blocks less the off dot, which is the entry itself.
  EXPECT_EQ(aliases.size(), 161u);
  for (const auto& [entry, alias] : aliases) EXPECT_EQ(entry, kDot);
}

}  // namespace
}  // namespace survival
