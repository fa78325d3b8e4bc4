/*
 * Places blocks in a small test world, both through a player's secondary action and by calling
 * place_block_item and place_oriented directly. The direct calls reach cases that a look direction
 * cannot easily give, such as a missing placer or a chosen state byte. Callbacks on the test
 * blocks write to traces held by the fixture, and the tests compare these with the map, the
 * returned stack and the wielded item. Flags in the fixture decide whether the callbacks ask to
 * keep the stack.
 */
#include <gtest/gtest.h>

#include "engine/players/interact.h"
#include "engine/players/interact_test_support.h"
#include "engine/players/screens.h"

namespace engine {
namespace {

using testing::interact_package;
using testing::TestWorld;

// Fixture with one player, ana, on a floor, and one test block for each placement feature: facing,
// wall mounting with support, right click and after_place.
class PlaceTest : public ::testing::Test {
 protected:
  // The function given to world_ captures this before the traces and flags are initialised, as
  // they are declared after world_. It may therefore only store callbacks that use them later, not
  // touch them itself.
  PlaceTest()
      : world_({interact_package([this](Server& s) {
          Registry& reg = s.registry();
          NodeDef furnace = testing::test_block("t:furnace", {{"cracky", 3}});
          furnace.state_mode = StateMode::Facing;
          reg.register_block(furnace);
          NodeDef torch =
              testing::test_block("t:torch", {{"attached_node", 1}, {"dig_immediate", 3}});
          torch.state_mode = StateMode::Wallmount;
          torch.blocks_movement = false;
          reg.register_block(torch);
          NodeDef chest = testing::test_block("t:chest", {{"cracky", 3}});
          chest.on_right_click = [this](v3i pos, const Node&, const ObjectRef& clicker,
                                        ItemStack stack,
                                        const PointedThing&) -> std::optional<ItemStack> {
            clicks_.push_back(clicker->player_name() + " " + stack.to_string());
            // No value means that the handler leaves the clicker's stack unchanged.
            return std::nullopt;
          };
          reg.register_block(chest);
          NodeDef sign = testing::test_block("t:sign", {});
          sign.after_place = [this](v3i, const ObjectRef&, const ItemStack& stack,
                                    const PointedThing&) {
            trace_.push_back("after_place " + stack.to_string());
            return keep_after_place_;
          };
          reg.register_block(sign);
          s.hooks().place_block.push_back([this](v3i pos, const Node& placed,
                                                 const ObjectRef& placer, const Node& old,
                                                 const ItemStack&, const PointedThing&) {
            // Names both the new and the replaced block, so a test can see that the hook got the
            // old block although the map already holds the new one.
            trace_.push_back("hook " + placed.name + " over " + old.name);
            return keep_in_hook_;
          });
        })}) {
    testing::make_floor(world_);
    player_ = &testing::join_at(world_, "ana");
  }
  Server& s() { return world_.server(); }
  Interact& interact() { return s().interact(); }
  Player& p() { return *player_; }
  ObjectRef ref() { return player_->weak_from_this().lock(); }
  void set(v3i pos, const std::string& name, uint8_t state = 0) {
    ASSERT_TRUE(s().map().set_block(pos, Node{name, 0, state}));
  }
  Node at(v3i pos) { return s().map().get_block(pos); }
  void wield(const ItemStack& stack) {
    p().inventory().set_stack("main", p().wield_index(), stack);
  }
  PointedThing point_at(v3i pos) {
    testing::look_at(p(), v3f(pos));
    return interact().pointed_from_player(p());
  }
  // Replaces the whole control state, so any other control goes back to its default.
  void sneak(bool on) {
    Controls c;
    c.sneak = on;
    p().set_controls(c);
  }

  TestWorld world_;
  Player* player_ = nullptr;
  std::vector<std::string> clicks_, trace_;
  bool keep_after_place_ = false, keep_in_hook_ = false;
};

TEST_F(PlaceTest, PlacingAgainstASideFacePutsTheBlockInFrontFacingAwayFromThePlayer) {
  set({2, 1, 0}, "t:stone");
  wield(ItemStack("t:furnace", 5));
  PointedThing pt = point_at({2, 1, 0});
  ASSERT_EQ(pt.above, (v3i{1, 1, 0}));
  ASSERT_TRUE(interact().secondary(p(), pt));
  // The light is copied from the placed block itself, which limits the comparison to the name and
  // the state.
  EXPECT_EQ(at({1, 1, 0}), (Node{"t:furnace", at({1, 1, 0}).light, 1}));  // toward +X: 1
  EXPECT_EQ(p().wielded(), ItemStack("t:furnace", 4));
  EXPECT_TRUE(world_.logged("ana places t:furnace at (1,1,0)", LogLevel::Action));
}

TEST_F(PlaceTest, FacingFollowsTheDirectionFromThePlayerToTheCell) {
  struct Case {
    v3i cell;
    uint8_t facing;
  };
  const Case cases[] = {
      {{1, 1, 0}, 1}, {{-1, 1, 0}, 3}, {{0, 1, 1}, 0}, {{0, 1, -1}, 2}, {{2, 1, 1}, 1}};
  for (const Case& c : cases) {
    // The pointed block is the floor below the cell. It is not replaceable, so the block lands in
    // the cell itself.
    auto [rest, placed] = interact().place_block_item(
        ItemStack("t:furnace"), ref(), PointedThing::node(c.cell - v3i{0, 1, 0}, c.cell));
    ASSERT_EQ(placed, c.cell);
    EXPECT_EQ(at(c.cell).state, c.facing) << c.cell.x << "," << c.cell.z;
    EXPECT_TRUE(rest.is_empty());
  }
  // Without a placer the facing is 0; a given state byte wins.
  EXPECT_EQ(interact()
                .place_block_item(ItemStack("t:furnace"), nullptr,
                                  PointedThing::node({3, 0, 3}, {3, 1, 3}))
                .second,
            (v3i{3, 1, 3}));
  EXPECT_EQ(at({3, 1, 3}).state, 0);
  interact().place_block_item(ItemStack("t:furnace"), ref(),
                              PointedThing::node({4, 0, 3}, {4, 1, 3}), 7);
  EXPECT_EQ(at({4, 1, 3}).state, 7);
}

// Covers how the target is chosen. Grass in the under cell gives way to the stone, although the
// cell above it is free as well.
TEST_F(PlaceTest, ReplaceableUnderIsReplacedAndSolidTargetsRefuse) {
  set({1, 1, 0}, "t:grass");
  auto [rest, placed] = interact().place_block_item(ItemStack("t:stone", 3), ref(),
                                                    PointedThing::node({1, 1, 0}, {1, 2, 0}));
  EXPECT_EQ(placed, (v3i{1, 1, 0}));
  EXPECT_EQ(rest, ItemStack("t:stone", 2));
  // Both under and above solid: refused, the stack unchanged.
  set({1, 2, 0}, "t:stone");
  auto refused = interact().place_block_item(ItemStack("t:stone", 3), ref(),
                                             PointedThing::node({1, 1, 0}, {1, 2, 0}));
  // The stone placed above now fills the under cell, so neither cell can be replaced. The full
  // count of 3 shows that a refusal takes no item.
  EXPECT_FALSE(refused.second);
  EXPECT_EQ(refused.first, ItemStack("t:stone", 3));
  // Not a block item, or pointed at nothing: nothing happens.
  EXPECT_FALSE(
      interact()
          .place_block_item(ItemStack("t:stick"), ref(), PointedThing::node({2, 0, 0}, {2, 1, 0}))
          .second);
  // A default PointedThing does not point at a block, so there is no cell to work with.
  EXPECT_FALSE(interact().place_block_item(ItemStack("t:stone"), ref(), PointedThing{}).second);
}

TEST_F(PlaceTest, ProtectedCellRecordsAViolationAndChangesNothing) {
  interact().set_protection_check([](v3i pos, const std::string& name) {
    return pos == v3i{1, 1, 0};
  });
  std::vector<std::string> seen;
  s().hooks().protection_violation.push_back(
      [&](v3i, const std::string& name) { seen.push_back(name); });
  set({2, 1, 0}, "t:stone");
  wield(ItemStack("t:stone", 5));
  // The action itself is accepted, as the player may click there; it is the placement behind it
  // that refuses and leaves the stack of 5 whole.
  ASSERT_TRUE(interact().secondary(p(), point_at({2, 1, 0})));
  EXPECT_EQ(at({1, 1, 0}).name, "air");
  EXPECT_EQ(p().wielded(), ItemStack("t:stone", 5));
  EXPECT_EQ(seen, std::vector<std::string>{"ana"});
  ASSERT_EQ(interact().protection_violations().size(), 1u);
  EXPECT_EQ(interact().protection_violations()[0].pos, (v3i{1, 1, 0}));
  // The protection check comes before the place hooks, so they must not have seen the attempt.
  EXPECT_TRUE(trace_.empty());
  // A wrapper may call the check it replaces.
  Interact::ProtectionCheck previous = interact().protection_check();
  // The old check is captured by value and stays callable after the replacement. The wrapper frees
  // ana and leaves the answer for other names to the old check.
  interact().set_protection_check([previous](v3i pos, const std::string& name) {
    return name != "ana" && previous(pos, name);
  });
  EXPECT_FALSE(interact().is_protected({1, 1, 0}, "ana"));
  EXPECT_TRUE(interact().is_protected({1, 1, 0}, ""));
}

// The same pointed thing is used for all three clicks, since the chest stays where it is. The
// first click runs the handler and places nothing; sneaking skips the handler and places the stone
// in front.
TEST_F(PlaceTest, RightClickHandlerRunsFirstUnlessSneaking) {
  set({2, 1, 0}, "t:chest");
  wield(ItemStack("t:stone", 5));
  PointedThing pt = point_at({2, 1, 0});
  ASSERT_TRUE(interact().secondary(p(), pt));
  EXPECT_EQ(clicks_, std::vector<std::string>{"ana t:stone 5"});
  EXPECT_EQ(at({1, 1, 0}).name, "air");
  EXPECT_EQ(p().wielded(), ItemStack("t:stone", 5));
  sneak(true);
  ASSERT_TRUE(interact().secondary(p(), pt));
  EXPECT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(at({1, 1, 0}).name, "t:stone");
  EXPECT_EQ(p().wielded(), ItemStack("t:stone", 4));
  // An empty hand right-clicks too, but cannot place.
  sneak(false);
  wield(ItemStack());
  ASSERT_TRUE(interact().secondary(p(), pt));
  // The text of an empty stack is empty, which leaves just the space after the name.
  EXPECT_EQ(clicks_.back(), "ana ");
}

// The stone has neither a click handler nor a stored form, so an empty hand has nothing to do and
// the action is refused, unlike on the chest.
TEST_F(PlaceTest, PlaceWithAnEmptyHandIsRefused) {
  set({2, 1, 0}, "t:stone");
  wield(ItemStack());
  EXPECT_FALSE(interact().secondary(p(), point_at({2, 1, 0})));
  EXPECT_EQ(p().last_refusal(), "nothing to place");
  EXPECT_EQ(at({1, 1, 0}).name, "air");
  EXPECT_TRUE(world_.logged("ana secondary refused: nothing to place", LogLevel::Verbose));
  // Out of reach is refused before anything else.
  wield(ItemStack("t:stone"));
  // The hand now holds a stone, so the refusal can come only from the distance.
  EXPECT_FALSE(interact().secondary(p(), PointedThing::node({8, 0, 0}, {8, 1, 0})));
  EXPECT_EQ(p().last_refusal(), "pointed block out of reach");
  EXPECT_EQ(at({8, 1, 0}).name, "air");
}

// The stone has no click handler, so the form in its metadata is used. Opening it ends the action,
// and the stack stays whole.
TEST_F(PlaceTest, StoredFormOpensInsteadOfPlacing) {
  set({2, 1, 0}, "t:stone");
  s().map().meta({2, 1, 0})->set_string("formspec", "size[8,9]label[0,0;Hi]");
  wield(ItemStack("t:stone", 5));
  ASSERT_TRUE(interact().secondary(p(), point_at({2, 1, 0})));
  const OpenForm* open = s().screens().open_form("ana");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->block, (v3i{2, 1, 0}));
  EXPECT_EQ(at({1, 1, 0}).name, "air");
  EXPECT_EQ(p().wielded(), ItemStack("t:stone", 5));
}

TEST_F(PlaceTest, WallMountAndAttachedBlocks) {
  set({2, 1, 0}, "t:stone");
  wield(ItemStack("t:torch", 3));
  ASSERT_TRUE(interact().secondary(p(), point_at({2, 1, 0})));
  EXPECT_EQ(at({1, 1, 0}).name, "t:torch");
  EXPECT_EQ(at({1, 1, 0}).state, 2);  // toward the stone at +X
  // Its support would be air: refused.
  auto r = interact().place_block_item(ItemStack("t:torch"), ref(),
                                       PointedThing::node({4, 2, 4}, {4, 2, 5}));
  // The under cell is air and thus the target. The mount direction is under minus above, (0,0,-1),
  // so the support would be (4,2,3), which is air and does not block movement.
  EXPECT_FALSE(r.second);
  EXPECT_EQ(at({4, 2, 4}).name, "air");
}

// Each round clears the cell first, because the sign left there would block the next placement.
// Either flag alone is enough to keep both signs.
TEST_F(PlaceTest, AfterPlaceAndPlaceHooksMayKeepTheStack) {
  auto place = [&] {
    return interact().place_block_item(ItemStack("t:sign", 2), ref(),
                                       PointedThing::node({3, 0, 0}, {3, 1, 0}));
  };
  EXPECT_EQ(place().first, ItemStack("t:sign", 1));
  // The handler still sees 2 signs, as the item is taken after the callbacks, and the definition's
  // handler runs before the hook.
  EXPECT_EQ(trace_, (std::vector<std::string>{"after_place t:sign 2", "hook t:sign over air"}));
  s().map().remove_block({3, 1, 0});
  keep_after_place_ = true;
  EXPECT_EQ(place().first, ItemStack("t:sign", 2));
  s().map().remove_block({3, 1, 0});
  keep_after_place_ = false;
  keep_in_hook_ = true;
  EXPECT_EQ(place().first, ItemStack("t:sign", 2));
  // prevent_after_place skips the definition's handler, not the hooks.
  s().map().remove_block({3, 1, 0});
  trace_.clear();
  interact().place_block_item(ItemStack("t:sign"), ref(), PointedThing::node({3, 0, 0}, {3, 1, 0}),
                              std::nullopt, true);
  EXPECT_EQ(trace_, std::vector<std::string>{"hook t:sign over air"});
}

// One case for each of the six faces, all with the same target cell (2,2,2) and the solid block on
// a different side of it.
TEST_F(PlaceTest, OrientedPlacementTurnsTheTopAlongTheFaceNormal) {
  struct Case {
    v3i under, above;
    uint8_t facing;
  };
  const Case cases[] = {{{2, 1, 2}, {2, 2, 2}, 0},  {{2, 3, 2}, {2, 2, 2}, 20},
                        {{2, 2, 1}, {2, 2, 2}, 4},  {{2, 2, 3}, {2, 2, 2}, 8},
                        {{1, 2, 2}, {2, 2, 2}, 12}, {{3, 2, 2}, {2, 2, 2}, 16}};
  for (const Case& c : cases) {
    set(c.under, "t:stone");
    auto r = interact().place_oriented(ItemStack("t:furnace"), ref(),
                                       PointedThing::node(c.under, c.above));
    ASSERT_EQ(r.second, c.above);
    EXPECT_EQ(at(c.above).state, c.facing);
    // Checks the facing number on its own terms: the top it stands for must point along the face
    // normal, away from the solid block.
    EXPECT_EQ(facing_top(c.facing), c.above - c.under);
    // Both cells are cleared, so the next case finds its target free and only its own block beside
    // it.
    s().map().remove_block(c.above);
    s().map().remove_block(c.under);
  }
}

}  // namespace
}  // namespace engine
