/*
 * Digs, places, eats and lights the base blocks in small worlds and compares the outcome with what
 * their registration promises. Each test builds its own world, and the tests with a player act on
 * the spot at {2, 1, 0}, just above the floor. Where a result could come from chance or from a
 * wrong aim, the registered definition or the pointed block is checked as well.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/world/light.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::ItemStack;
using engine::v3i;
using testing::TutorialWorld;

testing::TutorialWorldOptions with_standins(std::map<std::string, std::string> settings = {}) {
  testing::TutorialWorldOptions o;
  o.settings = std::move(settings);
  o.extra = {testing::standin_package()};
  return o;
}

// The main list's stacks as item strings, empty slots left out.
std::vector<std::string> main_list(engine::Player& p) {
  std::vector<std::string> out;
  for (const ItemStack& s : p.inventory().get_list("main"))
    if (!s.is_empty()) out.push_back(s.to_string());
  return out;
}

TEST(DefaultBlocks, EachBlockDropsItsItemIntoTheDiggersList) {
  struct Case {
    const char* block;
    const char* drop;
    uint8_t state = 0;
    engine::v3f aim = {0, 0, 0};  // a point of the block's selection box
  };
  // The aims follow the selection boxes: -0.47 lies inside the ladder's wall plate from -0.5 to
  // -0.4375, -0.2 inside the standing torch's box from -0.5 to 0.1, and -0.25 inside the apple's
  // from -0.5 to 0. An aim at the middle of the block would miss the ladder.
  const Case cases[] = {
      {"default:stone", "default:cobble"},
      {"default:stone_with_coal", "default:coal_lump"},
      {"default:stone_with_iron", "default:iron_lump"},
      {"default:stone_with_gold", "default:gold_lump"},
      {"default:stone_with_diamond", "default:diamond"},
      {"default:dirt_with_grass", "default:dirt"},
      {"default:dirt", "default:dirt"},
      {"default:sand", "default:sand"},
      {"default:tree", "default:tree"},
      {"default:leaves", "default:leaves"},
      {"default:grass_5", "default:grass_5"},
      {"default:ladder", "default:ladder", 3, {-0.47, 0, 0}},
      {"default:wood", "default:wood"},
      {"default:torch", "default:torch", 1, {0, -0.2, 0}},
      {"default:cobble", "default:cobble"},
      {"default:apple", "default:apple", 0, {0, -0.25, 0}},
  };
  // The drops are expected to be the same with creative mode on and off, each in a fresh world.
  for (const bool creative : {false, true}) {
    TutorialWorld w(with_standins({{"creative_mode", creative ? "true" : "false"}}));
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w);
    const v3i at{2, 1, 0};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.block) + (creative ? " (creative)" : ""));
      ASSERT_TRUE(w.server().map().set_block(at, {c.block, 0, c.state}));
      // Emptied for every case, as the last drop would otherwise still be there. The hand is
      // wielded after this, because clearing the list later would take it away again.
      p.inventory().set_list("main", std::vector<ItemStack>(32));
      testing::wield(p, ItemStack(testing::kAllHand));
      const testing::DigOutcome dug = testing::dig_as_player(w, p, at, c.aim);
      ASSERT_TRUE(dug.dug);
      EXPECT_EQ(w.server().map().get_block(at).name, "air");
      // The tool stays in the list and comes first; the drop follows as exactly one more stack.
      EXPECT_EQ(main_list(p), (std::vector<std::string>{testing::kAllHand, c.drop}));
    }
  }
}

TEST(DefaultBlocks, LeavesNeverDropTheUnregisteredSapling) {
  TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::Interact& interact = w.server().interact();
  // The sapling entry named an item no tutorial package registers; it is gone from the
  // registered drop list, so every dig gives exactly one leaves block.
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(interact.drops_for({"default:leaves", 0, 0}, ""),
              (std::vector<std::string>{"default:leaves"}));
  const engine::NodeDef* leaves = w.server().registry().block("default:leaves");
  ASSERT_TRUE(leaves && leaves->drop);
  const auto& table = std::get<engine::DropTable>(*leaves->drop);
  EXPECT_EQ(table.max_items, 1);
  for (const engine::DropEntry& e : table.items)
    for (const std::string& item : e.items) EXPECT_TRUE(w.server().registry().item(item)) << item;
}

TEST(DefaultBlocks, TheTorchGivesOneLessThanTheBrightestLight) {
  TutorialWorld w;
  ASSERT_TRUE(w.ok());
  const engine::NodeDef* torch = w.server().registry().block("default:torch");
  ASSERT_TRUE(torch);
  // The plain 13 is checked beside the expression so that a change of LIGHT_MAX shows up here; the
  // expression alone would follow it.
  EXPECT_EQ(torch->light_source, 13);
  EXPECT_EQ(torch->light_source, LIGHT_MAX - 1);
  w.world().activate_area({-16, -16, -16}, {15, 15, 15});
  // A cube of 7 blocks a side is filled and then hollowed by one of 5, which leaves walls one
  // block thick. The order matters, since cobblestone filled in last would close the room.
  w.fill({-3, 20, -3}, {3, 26, 3}, "default:cobble");
  w.fill({-2, 21, -2}, {2, 25, 2}, "air");
  ASSERT_TRUE(w.server().map().set_block({0, 21, 0}, {"default:torch", 0, 1}));
  // Inside a closed room at midnight only the torch lights.
  EXPECT_EQ(w.server().light().light_at({0, 21, 0}, 0.0), 13);
  // Light drops by one for each block: 13 at the torch, 12 beside it.
  EXPECT_EQ(w.server().light().light_at({1, 21, 0}, 0.0), 12);
}

TEST(DefaultBlocks, WaterIsNeitherPointedNorDugAndGivesWayToPlacedBlocks) {
  TutorialWorld w(with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  for (const char* name : {"default:water_source", "default:water_flowing"}) {
    SCOPED_TRACE(name);
    const engine::NodeDef* water = w.server().registry().block(name);
    ASSERT_TRUE(water);
    EXPECT_FALSE(water->pointable);
    EXPECT_FALSE(water->diggable);
    EXPECT_TRUE(water->replaceable);
    EXPECT_FALSE(water->blocks_movement);
    EXPECT_EQ(water->liquid.viscosity, WATER_VISC);
    EXPECT_EQ(w.server().interact().drops_for({name, 0, 0}, ""), std::vector<std::string>{});
    const v3i at{2, 1, 0};
    ASSERT_TRUE(w.server().map().set_block(at, {name, 0, 7}));
    // The eye looks through the water onto the floor behind it.
    testing::look_at(p, engine::v3f{2, 0.5, 0});
    // The water is at {2, 1, 0}, so a hit on {2, 0, 0} shows that the ray went through it.
    engine::PointedThing pointed = w.server().interact().pointed_from_player(p);
    ASSERT_TRUE(pointed.is_node());
    EXPECT_EQ(pointed.under, (v3i{2, 0, 0}));
    // Digs the water directly, without the aim, so that the refusal comes from the block and not
    // from a missed target.
    EXPECT_FALSE(w.server().interact().dig(p, at));
    testing::wield(p, ItemStack("default:dirt", 2));
    // The player clicks the top of the floor block, and the spot above it is the one that holds
    // the water. The dirt goes there, and one of the two is used up.
    ASSERT_TRUE(w.server().interact().secondary(p, engine::PointedThing::node({2, 0, 0}, at)));
    EXPECT_EQ(w.server().map().get_block(at).name, "default:dirt");
    EXPECT_EQ(p.wielded().get_count(), 1);
  }
}

TEST(DefaultBlocks, AnAppleIsEatenAndAPlacedOneIsMarked) {
  TutorialWorld w(with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  // Lowered first so that there is room for the point the apple gives.
  p.set_health(10);
  testing::wield(p, ItemStack("default:apple", 3));
  // Nothing is pointed at: eating needs no target.
  ASSERT_TRUE(w.server().interact().primary(p, engine::PointedThing{}));
  EXPECT_EQ(p.health(), 11);
  EXPECT_EQ(p.wielded().get_count(), 2);
  const v3i at{2, 1, 0};
  ASSERT_TRUE(w.server().interact().secondary(p, engine::PointedThing::node({2, 0, 0}, at)));
  EXPECT_EQ(w.server().map().get_block(at).name, "default:apple");
  // The byte comes from the apple's after_place handler, which writes it only for a player.
  EXPECT_EQ(w.server().map().get_block(at).state, 1);
}

// The three calls share one trunk block. It has to survive a missing digger and then a different
// name, and only the last call may take it, so the order of the calls is part of the test.
TEST(DefaultBlocks, DigUpTakesTheSameKindAboveOnlyWithADigger) {
  TutorialWorld w(with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  testing::wield(p, ItemStack(testing::kAllHand));
  Default& d = *w.game().default_;
  engine::Map& map = w.server().map();
  const engine::ObjectRef digger = p.shared_from_this();
  const v3i at{2, 1, 0}, above{2, 2, 0};
  map.set_block(above, {"default:tree", 0, 0});
  // The spot at itself is never given a trunk; dig_up goes by the node it is passed.
  d.dig_up(at, {"default:tree", 0, 0}, nullptr);
  EXPECT_EQ(map.get_block(above).name, "default:tree");
  d.dig_up(at, {"default:wood", 0, 0}, digger);
  EXPECT_EQ(map.get_block(above).name, "default:tree");
  d.dig_up(at, {"default:tree", 0, 0}, digger);
  EXPECT_EQ(map.get_block(above).name, "air");
}

}  // namespace
}  // namespace tutorial
