/*
 * Checks how a dropped item moves and what the blocks around it do to it: falling and resting,
 * hanging over unloaded map, merging, burning, drifting in liquid and being pushed out of solid
 * blocks. The fixture builds one world per test and turns random speed off, so paths can be
 * predicted. Tests lay blocks with set() and fill(), spawn an item, then run either a single short
 * step to see one reaction or step_until() to wait for a state. The `physical_state` field tells
 * whether the item's physics is on, and `_force` whether a sideways push is under way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "survival/ENTITIES/vkr_item_entity/item_entity_testing.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"

namespace survival {
namespace {

using namespace item_entity_testing;

// A world of air without players: the cells of map chunk 0 (-32 to 47) are loaded, those
// beyond 47 read "ignore".
class ItemMotion : public ::testing::Test {
 protected:
  // Random speed is switched off after the world is built and before any item exists; the scatter
  // test turns it on again for itself.
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(options());
    ASSERT_TRUE(w->ok());
    w->world().activate_area({-20, -20, -20}, {47, 47, 47});
    items(*w).item_drop_settings.random_item_velocity = false;
  }
  engine::Server& s() { return w->server(); }
  // `state` goes into the block's third value, which holds the level of a flowing liquid.
  void set(engine::v3i p, const std::string& name, uint8_t state = 0) {
    s().map().set_block(p, engine::Node{name, 0, state});
  }
  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(ItemMotion, ItFallsAndComesToRestWithPhysicsOff) {
  fill(*w, {-2, 0, -2}, {2, 0, 2}, "vkr_core:stone");
  engine::ObjectRef o = spawn(*w, {0, 3, 0}, "vkr_core:stick 64");
  // Resting is recognised by physics being switched off, not by speed, which is also 0 for a
  // moment at the top of a throw.
  ASSERT_TRUE(step_until(*w, 3, [&] { return !physical_state(o); }));
  EXPECT_NEAR(o->get_pos().y, 0.5 + 0.3, 1e-6);  // on the stone, by its box of 0.3
  EXPECT_EQ(o->get_velocity(), (engine::v3f{0, 0, 0}));
  EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, 0, 0}));
  EXPECT_FALSE(o->get_properties().physical);
  // The stone taken away, it falls again.
  set({0, 0, 0}, "air");
  w->world().step();
  EXPECT_TRUE(physical_state(o));
  EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, -9.81, 0}));
  // The item's box is 0.6 wide and fits the one-block hole; half a second of free fall covers
  // about 1.2 blocks, enough to drop below the floor's top at 0.5.
  w->step_seconds(0.5);
  EXPECT_LT(o->get_pos().y, 0.5);
}

TEST_F(ItemMotion, OverMapThatIsNotLoadedItHangsStill) {
  engine::ObjectRef o = spawn(*w, {46, 40, 0}, "vkr_core:stick");
  // Spawned in loaded map first, then moved to x = 48.2, which lies in cell 48, the first one past
  // the loaded chunk.
  o->set_pos({48.2, 40, 0});
  w->world().step();
  EXPECT_FALSE(physical_state(o));
  EXPECT_EQ(o->get_velocity(), (engine::v3f{0, 0, 0}));
  const engine::v3f at = o->get_pos();
  w->step_seconds(1);
  EXPECT_EQ(o->get_pos(), at);
}

// The landing item takes the resting one in: it survives with the summed count, while the resting
// one is flagged and removed. Name, wear and metadata must match, and the sum must not exceed the
// full stack.
TEST_F(ItemMotion, LikeStacksMergeWhenOneLandsBesideTheOther) {
  fill(*w, {-8, 0, -2}, {16, 0, 2}, "vkr_core:stone");
  engine::ItemStack named("vkr_core:stick", 5);
  named.meta().set_string("name", "Lucky");
  struct Case {
    std::string resting, landing;
    const char* merged;  // nullptr: no merge
  };
  const Case cases[] = {
      {"vkr_core:stick 20", "vkr_core:stick 30", "vkr_core:stick 50"},
      {"vkr_core:stick 30", "vkr_core:stick 34", "vkr_core:stick 64"},
      {"vkr_core:stick 30", "vkr_core:stick 40", nullptr},  // 70 would exceed the maximum
      {"vkr_core:stick 5", "vkr_core:stick 5 7", nullptr},  // other wear
      {"vkr_core:stick 5", named.to_string(), nullptr},     // other metadata
      {"vkr_core:flint 5", "vkr_core:stick 5", nullptr},
      {"vkr_core:stick", "vkr_core:stick 64", nullptr},  // the landing stack is full
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resting + " + " + c.landing);
    // Cases sit 3 blocks apart, from x = -6 to x = 12, so items left over from one case do not
    // reach those of the next.
    const engine::v3f spot{-6.0 + 3 * row++, 1.5, 0};
    engine::ObjectRef resting = spawn(*w, spot, c.resting);
    ASSERT_TRUE(step_until(*w, 3, [&] { return !physical_state(resting); }));
    const engine::v3f at = resting->get_pos();
    // Dropped from 1 block above and slightly to the side, so it comes down next to the resting
    // item and not exactly on it.
    engine::ObjectRef landing = spawn(*w, at + engine::v3f{0.3, 1.0, 0.2}, c.landing);
    // Ends in either outcome: the resting item is gone after a merge, or the landing one has come
    // to rest on its own.
    ASSERT_TRUE(
        step_until(*w, 3, [&] { return !resting->is_valid() || !physical_state(landing); }));
    if (!c.merged) {
      EXPECT_TRUE(resting->is_valid());
      EXPECT_EQ(itemstring(resting), c.resting);
      EXPECT_EQ(itemstring(landing), engine::ItemStack::from_string(c.landing).to_string());
      continue;
    }
    ASSERT_TRUE(landing->is_valid());
    EXPECT_EQ(itemstring(landing), c.merged);
    // The merged item sits where the resting one lay, raised by 0.15 * count / 64 with the count
    // of the resting stack: 20 sticks raise it by about 0.047.
    const int count = engine::ItemStack::from_string(c.resting).get_count();
    const engine::v3f raised = at + engine::v3f{0, 0.15 * count / 64, 0};
    EXPECT_NEAR(engine::distance(landing->get_pos(), raised), 0, 1e-9);
    // Merging starts the age again at 0; the fallback of -1 shows a missing field.
    EXPECT_EQ(landing->entity()->field("age").as_number(-1), 0);
    EXPECT_EQ(resting->entity()->field(item_fields::kRemoved).as_bool(), true);
  }
}

TEST_F(ItemMotion, TheItemsOfOneDigScatterAndKeepTheirCount) {
  items(*w).item_drop_settings.random_item_velocity = true;
  fill(*w, {-8, 0, -8}, {8, 0, 8}, "vkr_core:stone");
  set({0, 1, 0}, "itemtest:soft");
  ASSERT_TRUE(s().interact().dig_block({0, 1, 0}));
  // The block drops "vkr_core:stick 3", which comes out as three entities of one stick each.
  ASSERT_EQ(all_items(*w).size(), 3u);
  w->step_seconds(3);
  int total = 0;
  for (const engine::ObjectRef& o : all_items(*w)) {
    // Some may have merged after landing, so the sticks are counted and not the entities.
    total += engine::ItemStack::from_string(itemstring(o)).get_count();
    EXPECT_FALSE(physical_state(o));
  }
  EXPECT_EQ(total, 3);
}

TEST_F(ItemMotion, LavaAndFireBurnItems) {
  struct Case {
    const char* block;
    bool burns;
    bool sound;
  };
  // The group `destroys_items` alone does not burn: `itemtest:harmless` has it without lava or
  // fire. With lava, the value 1 burns with a sound and 2 burns silently; fire burns with a sound
  // even without that group.
  const Case cases[] = {
      {"itemtest:lava", true, true},
      {"itemtest:fire", true, true},
      {"itemtest:quiet_lava", true, false},
      {"itemtest:harmless", false, false},
      {"air", false, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const engine::v3i cell{3 * row++, 10, 0};
    set(cell, c.block);
    // The log keeps the sounds of earlier cases, so only entries from this index on belong to this
    // one.
    const size_t sounds = s().screens().sound_log().size();
    engine::ObjectRef o = spawn(*w, engine::v3f(cell), "vkr_core:stick");
    // Without gravity and the upward throw the item stays in its cell, and the sound can be
    // expected within 0.01 of the centre.
    o->set_acceleration({0, 0, 0});
    o->set_velocity({0, 0, 0});
    w->world().step(1, 0.01);
    EXPECT_EQ(!o->is_valid(), c.burns);
    bool heard = false;
    for (size_t i = sounds; i < s().screens().sound_log().size(); ++i) {
      const engine::SoundEvent& e = s().screens().sound_log().items()[i];
      if (e.spec.name != "builtin_item_lava") continue;
      heard = true;
      EXPECT_DOUBLE_EQ(e.spec.gain, 0.5);
      // The position is optional and is read on the next line, so the test must stop here when it
      // is absent.
      ASSERT_TRUE(e.pos);
      EXPECT_NEAR(engine::distance(*e.pos, engine::v3f(cell)), 0, 0.01);
    }
    EXPECT_EQ(heard, c.sound);
    o->remove();
  }
}

TEST_F(ItemMotion, FlowingLiquidCarriesItems) {
  // Flow speed is 1.39 in total; on a diagonal each axis gets 1.39 / sqrt(2), about 0.98.
  const double d = 1.39 / std::numbers::sqrt2;
  struct Case {
    std::vector<engine::v3i> air;     // free neighbours (the rest stone)
    std::vector<engine::v3i> source;  // source neighbours
    engine::v3f velocity;
  };
  // The item drifts towards the free neighbours, and away from the source in the first case, while
  // sinking at 0.22. With two free sides at right angles the flow is their diagonal.
  const Case cases[] = {
      {{{1, 0, 0}}, {{-1, 0, 0}}, {1.39, -0.22, 0}},
      {{{0, 0, -1}}, {}, {0, -0.22, -1.39}},
      {{{1, 0, 0}, {0, 0, 1}}, {}, {d, -0.22, d}},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row);
    const engine::v3i cell{6 * row++, 20, 6};
    // The stone shell comes first, because filling it later would overwrite the openings and the
    // liquid set below.
    fill(*w, cell - engine::v3i{1, 1, 1}, cell + engine::v3i{1, 1, 1}, "vkr_core:stone");
    set(cell + engine::v3i{0, 1, 0}, "air");
    for (engine::v3i a : c.air) set(cell + a, "air");
    for (engine::v3i a : c.source) set(cell + a, "itemtest:water_source");
    set(cell, "itemtest:water_flowing", 6);
    engine::ObjectRef o = spawn(*w, engine::v3f(cell), "vkr_core:stick");
    w->world().step(1, 0.01);
    EXPECT_NEAR(engine::distance(o->get_velocity(), c.velocity), 0, 1e-9);
    EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, 0, 0}));
    EXPECT_TRUE(o->entity()->field("_flowing").as_bool());
    EXPECT_TRUE(physical_state(o));
    // Out of the liquid it drops straight down, physics on.
    set(cell, "air");
    w->world().step(1, 0.01);
    // The fallback is true, so the field must really have been set to false.
    EXPECT_FALSE(o->entity()->field("_flowing").as_bool(true));
    EXPECT_TRUE(physical_state(o));
    EXPECT_EQ(o->get_velocity(), (engine::v3f{0, 0, 0}));
    EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, -9.81, 0}));
    o->remove();
  }
}

// Each case encloses one cell, turns it to stone around the item and looks at the speed after one
// step: 3 towards a free side, 3 upwards if no side is free, and no change if the map above is not
// loaded.
TEST_F(ItemMotion, ItemsArePushedOutOfSolidBlocks) {
  struct Case {
    const char* what;
    engine::v3i cell;
    std::vector<engine::v3i> air;  // neighbours made air (the others stone)
    engine::v3f velocity;          // after one step; (9, 9, 9): not pushed
  };
  // Every case starts with this speed, so finding it unchanged means no push took place.
  const engine::v3f none{9, 9, 9};
  const Case cases[] = {
      {"only -x free", {0, 30, 0}, {{-1, 0, 0}}, {-3, 0, 0}},
      {"only +z free", {4, 30, 0}, {{0, 0, 1}}, {0, 0, 3}},
      {"all sides blocked", {8, 30, 0}, {}, {0, 3, 0}},
      {"free only into unloaded map", {47, 30, 4}, {}, {0, 3, 0}},  // +x is "ignore"
      {"buried under unloaded map", {12, 47, 0}, {}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const engine::v3i d :
         {engine::v3i{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}})
      set(c.cell + d, "vkr_core:stone");
    for (engine::v3i a : c.air) set(c.cell + a, "air");
    // Spawned while the cell is still air; the stone is put around it on the next line.
    engine::ObjectRef o = spawn(*w, engine::v3f(c.cell), "vkr_core:stick");
    set(c.cell, "vkr_core:stone");
    // At 9 per second a step of 0.01 s moves the item by 0.09 on an axis, so it is still in the
    // same cell. With no gravity and no collisions, nothing but a push can change the speed.
    o->set_velocity({9, 9, 9});
    o->set_acceleration({0, 0, 0});
    o->properties().physical = false;
    w->world().step(1, 0.01);
    EXPECT_EQ(o->get_velocity(), c.velocity);
    if (c.velocity == none) {
      // push_out() returns before it touches physics here. Only the object's property was turned
      // off above, so the entity's own field still reads true.
      EXPECT_TRUE(physical_state(o));
      EXPECT_TRUE(o->entity()->field(item_fields::kForce).is_nil());
    } else {
      EXPECT_FALSE(physical_state(o));
      EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, 0, 0}));
      // Only a sideways push stores its force for follow_push(); an upward one returns before
      // that, so the field is nil exactly when the speed has a y part.
      EXPECT_EQ(o->entity()->field(item_fields::kForce).is_nil(), c.velocity.y != 0);
    }
    o->remove();
  }
}

TEST_F(ItemMotion, APushedItemLeavesTheBlockAndFallsOnceClear) {
  fill(*w, {-3, 38, -3}, {3, 40, 3}, "vkr_core:stone");
  set({-1, 40, 0}, "air");
  set({-2, 40, 0}, "air");
  engine::ObjectRef o = spawn(*w, {0, 40, 0}, "vkr_core:stick");
  // Cancels the upward throw, so any movement comes from the push alone.
  o->set_velocity({0, 0, 0});
  o->set_acceleration({0, 0, 0});
  // Steps of 0.02 s move a pushed item by 0.06 each, finer than the default of 0.05 s would.
  ASSERT_TRUE(step_until(
      *w, 2, [&] { return physical_state(o) && o->get_pos().x < -0.5; }, 0.02));
  EXPECT_TRUE(o->entity()->field(item_fields::kForce).is_nil());
  // follow_push() writes -1 only when the item has cleared the block; a push that ran out of time
  // would leave the timer at about 0.
  EXPECT_EQ(o->entity()->field(item_fields::kForceTimer).as_number(), -1);
  EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, -9.81, 0}));
  // Out on the -x side, never along another axis.
  EXPECT_NEAR(o->get_pos().z, 0, 1e-9);
  EXPECT_NEAR(o->get_pos().y, 40, 1e-9);

  // A block that is not opaque (glass) does not push.
  set({10, 40, 0}, "itemtest:glass");
  engine::ObjectRef in_glass = spawn(*w, {10, 40, 0}, "vkr_core:stick");
  w->world().step(1, 0.01);
  // The glass has air at its sides, so a push would have gone sideways and stored its force here.
  EXPECT_TRUE(in_glass->entity()->field(item_fields::kForce).is_nil());
  EXPECT_NE(in_glass->get_velocity().x, -3);
}

}  // namespace
}  // namespace survival
