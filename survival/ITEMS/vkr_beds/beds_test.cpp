/*
 * Drives beds through a running survival world and checks the blocks, stacks and drops that
 * result. The fixture builds the world and joins one player. Most tests then either click with a
 * wielded bed, which takes the normal interaction path, or write both halves straight into the map
 * and dig, blow up or remove one of them. Expected positions rest on one rule: the head lies one
 * step from the foot along facing_dir. The last two tests turn to recipes, aliases and block
 * definitions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/vkr_beds/vkr_beds.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

constexpr const char* kFoot = "vkr_beds:bed_red_bottom";
constexpr const char* kHead = "vkr_beds:bed_red_top";
constexpr const char* kStone = "vkr_core:stone";

class Beds : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion, so a world that failed to load ends the test before a player joins it.
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  engine::Node at(engine::v3i pos) { return s().map().get_block(pos); }
  void set(engine::v3i pos, const std::string& name, uint8_t facing = 0) {
    ASSERT_TRUE(s().map().set_block(pos, engine::Node{name, 0, facing})) << name;
  }
  // Right-clicks the top face of the cell `under` with the stack wielded, looking at it.
  engine::ItemStack place(engine::v3i under, const engine::ItemStack& stack, bool sneak = false) {
    testing::wield(*p, stack);
    // The aim decides the bed's facing: looking along +X at {3, 0, 0} gives facing 1, so the head
    // goes to {4, 1, 0}.
    testing::look_at(*p, engine::v3f(under) + engine::v3f{0, 0.5, 0});
    engine::Controls c;
    c.sneak = sneak;
    p->set_controls(c);
    s().interact().secondary(*p, engine::PointedThing::node(under, under + engine::v3i{0, 1, 0}));
    // Controls are released again so that a sneaking click does not carry over into the next one.
    p->set_controls({});
    return p->wielded();
  }
  // Writes the halves directly, without the placement checks. Both get the same facing: a foot at
  // {1, 1, 2} with facing 1 has its head at {2, 1, 2}.
  void put_bed(engine::v3i foot, uint8_t facing, const char* bed = "vkr_beds:bed_red") {
    set(foot, vkr_beds::foot_name(bed), facing);
    set(foot + VkrBeds::facing_dir(facing), vkr_beds::head_name(bed), facing);
  }
  testing::SurvivalWorld w{colour_test::colour_world()};
  engine::Player* p = nullptr;
};

TEST_F(Beds, PlacingPutsTheFootWherePlacedAndTheHeadAlongTheLook) {
  struct Case {
    const char* what;
    engine::v3i under;     // the pointed cell
    const char* in_under;  // set there first ("" leaves the floor)
    const char* in_head;   // set in the cell the head would take first
    bool sneak;
    engine::v3i foot;  // where the foot ends up
    bool placed;
    std::string wielded;  // what the player holds afterwards
  };
  // A placed bed empties the hand because the stack held one item, and a refused one stays in it.
  // The stick in the clickable case shows that the click went to the block instead of placing the
  // bed.
  const Case cases[] = {
      {"on the floor", {3, 0, 0}, "", "", false, {3, 1, 0}, true, ""},
      {"head cell not free", {3, 0, 0}, "", kStone, false, {3, 1, 0}, false, std::string(kFoot)},
      {"into tall grass", {3, 1, 0}, "vkr_flowers:tallgrass", "", false, {3, 1, 0}, true, ""},
      {"onto a clickable block",
       {3, 0, 0},
       testing::kClickable,
       "",
       false,
       {3, 1, 0},
       false,
       "vkr_core:stick"},
      {"sneaking onto it", {3, 0, 0}, testing::kClickable, "", true, {3, 1, 0}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one world, so the cells a former bed or blocking stone may fill are emptied
    // first. The floor cell returns to stone before in_under is applied, as a clickable block may
    // have replaced it.
    for (int x = 2; x <= 5; ++x)
      for (int y = 1; y <= 2; ++y) set({x, y, 0}, "air");
    set({3, 0, 0}, kStone);
    if (*c.in_under) set(c.under, c.in_under);
    if (*c.in_head) set(c.foot + engine::v3i{1, 0, 0}, c.in_head);
    place(c.under, engine::ItemStack(kFoot), c.sneak);
    EXPECT_EQ(p->wielded().to_string(), c.wielded);
    if (c.placed) {
      EXPECT_EQ(at(c.foot).name, kFoot);
      EXPECT_EQ(at(c.foot).state, 1);
      EXPECT_EQ(at(c.foot + engine::v3i{1, 0, 0}).name, kHead);
      EXPECT_EQ(at(c.foot + engine::v3i{1, 0, 0}).state, 1);
    } else {
      // The wielded stack was compared above, so a refusal has to leave both the hand and the foot
      // cell without a trace of the bed.
      EXPECT_NE(at(c.foot).name, kFoot);
    }
  }
}

TEST_F(Beds, ACreativePlacerKeepsTheStack) {
  // Creative mode is a setting given when the world is built, so this test needs a world besides
  // the fixture's.
  testing::SurvivalWorld cw{colour_test::colour_world({{"creative_mode", "true"}})};
  ASSERT_TRUE(cw.ok());
  engine::Player& q = testing::join_on_floor(cw, "bo");
  testing::wield(q, engine::ItemStack(kFoot));
  testing::look_at(q, {0, 0.5, 3});
  cw.server().interact().secondary(q, engine::PointedThing::node({0, 0, 3}, {0, 1, 3}));
  EXPECT_EQ(cw.server().map().get_block({0, 1, 3}).name, kFoot);
  EXPECT_EQ(cw.server().map().get_block({0, 1, 4}).name, kHead);
  EXPECT_EQ(q.wielded().to_string(), kFoot);
}

TEST_F(Beds, ProtectedCellsRefuseAndRecordTheViolationThere) {
  std::vector<engine::v3i> violations;
  s().hooks().protection_violation.push_back(
      [&](engine::v3i pos, const std::string&) { violations.push_back(pos); });
  // First the foot's cell is guarded, then the head's. With just the head guarded the foot's cell
  // must still end up as air: a bed is placed whole or not at all.
  for (const engine::v3i guarded : {engine::v3i{3, 1, 0}, engine::v3i{4, 1, 0}}) {
    violations.clear();
    s().interact().set_protection_check(
        [guarded](engine::v3i pos, const std::string&) { return pos == guarded; });
    place({3, 0, 0}, engine::ItemStack(kFoot));
    EXPECT_EQ(at({3, 1, 0}).name, "air");
    EXPECT_EQ(p->wielded().to_string(), kFoot);
    // Compares the whole list, so a second report or one for the unguarded cell fails too.
    EXPECT_EQ(violations, std::vector<engine::v3i>{guarded});
  }
}

TEST_F(Beds, DiggingEitherHalfGivesOneBedAndTakesTheOtherHalf) {
  // The foot is dug in the first pass and the head in the second, each time from a freshly written
  // bed.
  for (const engine::v3i dug : {engine::v3i{1, 1, 2}, engine::v3i{2, 1, 2}}) {
    put_bed({1, 1, 2}, 1);
    SCOPED_TRACE(at(dug).name);
    // Otherwise the bed dropped in the first pass would be counted again in the second.
    testing::clear_dropped_items(w);
    testing::wield(*p, engine::ItemStack());
    const testing::DigOutcome d = testing::dig_as_player(w, *p, dug);
    ASSERT_TRUE(d.dug);
    EXPECT_LT(d.time, 0.5) << "a quick dig by hand";
    EXPECT_EQ(at({1, 1, 2}).name, "air");
    EXPECT_EQ(at({2, 1, 2}).name, "air");
    const std::vector<std::string> drops = testing::dropped_items(w, {1, 1, 2}, 3);
    // Counting feet and then the total shows that one foot dropped and nothing beside it, such as
    // a head item.
    int beds = 0;
    for (const std::string& d2 : drops) beds += d2 == kFoot;
    EXPECT_EQ(beds, 1);
    EXPECT_EQ(drops.size(), 1u);
  }
}

TEST_F(Beds, AnExplosionOverBothHalvesRemovesBothAndBedsStillPairAfterwards) {
  // Facing 2 points to -Z, so the head is at {2, 1, 3} and the blast at z 3.5 is centred on the
  // seam between the halves.
  put_bed({2, 1, 4}, 2);
  w.game().tnt->boom({2, 1, 3.5});
  EXPECT_EQ(at({2, 1, 4}).name, "air");
  EXPECT_EQ(at({2, 1, 3}).name, "air");
  // Removal keeps no state between beds: the next bed still goes as a pair.
  put_bed({-3, 1, 4}, 3);
  s().map().remove_block({-3, 1, 4});
  EXPECT_EQ(at({-4, 1, 4}).name, "air");
}

TEST_F(Beds, ALoneHalfRemovesOnlyTheMatchingPartner) {
  struct Case {
    const char* what;
    const char* neighbour;  // what lies where the partner would
    uint8_t neighbour_facing;
    bool neighbour_goes;
  };
  // The foot under test sits at {0, 1, -3} with facing 1, so its partner cell is {1, 1, -3}. A
  // partner has to match in bed name, half and facing; the first four rows each break one of
  // these.
  const Case cases[] = {
      {"a chest", "vkr_chests:chest", 0, false},
      {"another bed's head", "vkr_beds:bed_blue_top", 1, false},
      {"a head turned otherwise", kHead, 3, false},
      {"a second foot", kFoot, 1, false},
      {"the matching head", kHead, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set({1, 1, -3}, c.neighbour, c.neighbour_facing);
    set({0, 1, -3}, kFoot, 1);
    s().map().remove_block({0, 1, -3});
    EXPECT_EQ(at({1, 1, -3}).name, c.neighbour_goes ? "air" : c.neighbour);
    set({1, 1, -3}, "air");
  }
  // A chest beside a lone head keeps its contents.
  set({0, 1, 5}, "vkr_chests:chest");
  s().map().meta({0, 1, 5})->inventory().set_stack("main", 0, engine::ItemStack(kStone, 7));
  set({1, 1, 5}, kHead, 3);
  s().map().remove_block({1, 1, 5});
  EXPECT_EQ(at({0, 1, 5}).name, "vkr_chests:chest");
  // The block's name alone would not show an emptied inventory, so the stack of 7 is read back as
  // well.
  EXPECT_EQ(s().map().meta({0, 1, 5})->inventory().get_stack("main", 0).get_count(), 7);
}

TEST_F(Beds, RecipesGiveTheBedOfTheWoolOrDyeColour) {
  struct Case {
    std::vector<std::string> cells;
    int width;
    std::string result;
  };
  const std::string wood = "vkr_core:wood";
  auto from_wool = [&](const std::string& wool) {
    return std::vector<std::string>{wool, wool, wool, wood, wood, wood, "", "", ""};
  };
  // Dye and bed names differ in places: dark_grey dye gives the grey bed, grey dye the silver one.
  // The green dye comes first in its row to show that the order of cells does not matter. A red
  // bed cannot be dyed, as the recipes start from the white foot.
  const Case cases[] = {
      {from_wool("vkr_wool:red"), 3, "vkr_beds:bed_red_bottom"},
      {from_wool("vkr_wool:light_blue"), 3, "vkr_beds:bed_light_blue_bottom"},
      {from_wool("vkr_wool:silver"), 3, "vkr_beds:bed_silver_bottom"},
      {{vkr_beds::kWhiteFoot, "vkr_dye:violet"}, 2, "vkr_beds:bed_purple_bottom"},
      {{vkr_beds::kWhiteFoot, "vkr_dye:dark_grey"}, 2, "vkr_beds:bed_grey_bottom"},
      {{vkr_beds::kWhiteFoot, "vkr_dye:grey"}, 2, "vkr_beds:bed_silver_bottom"},
      {{"vkr_dye:green", vkr_beds::kWhiteFoot}, 2, "vkr_beds:bed_lime_bottom"},
      {{vkr_beds::kWhiteFoot, "vkr_dye:white"}, 2, "vkr_beds:bed_white_bottom"},
      {{"vkr_beds:bed_red_bottom", "vkr_dye:blue"}, 2, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colour_test::craft(s(), *p, c.width, c.cells), c.result) << c.cells[0];
}

TEST_F(Beds, OldNamesAndTheSixteenBedsAreRegistered) {
  EXPECT_EQ(s().registry().resolve_alias("beds:bed_bottom"), kFoot);
  EXPECT_EQ(s().registry().resolve_alias("beds:bed_top"), kHead);
  EXPECT_EQ(s().registry().resolve_alias("vkr_beds:bed_red"), kFoot);
  int feet = 0;
  // Group 1 marks feet, so a bed is counted once although it consists of two blocks.
  for (const engine::NodeDef* def : s().registry().registered_blocks())
    if (def->group("bed") == 1) {
      ++feet;
      EXPECT_EQ(def->stack_max.value_or(0), 1) << def->name;
      // The 7 is the length of "_bottom": "vkr_beds:bed_red_bottom" is cut to "vkr_beds:bed_red"
      // and becomes "vkr_beds:bed_red_top".
      const engine::NodeDef* head =
          s().registry().block(def->name.substr(0, def->name.size() - 7) + "_top");
      ASSERT_NE(head, nullptr) << def->name;
      EXPECT_EQ(head->group("bed"), 2);
      EXPECT_EQ(head->group("bouncy"), 33);
      EXPECT_EQ(def->group("bouncy"), 66);
    }
  EXPECT_EQ(feet, 16);
}

}  // namespace
}  // namespace survival
