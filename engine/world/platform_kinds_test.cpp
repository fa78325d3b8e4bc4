/*
 * Runs dropped items and falling blocks through a real server: the tests spawn them, step the
 * world, then inspect fields, inventories and map cells. ItemWorld gives each test its own
 * movement world with a flat floor and optional settings. Object handles outlive their entities,
 * so is_valid() tells whether one was removed. After a restart the area has to be activated again
 * before stored entities take part in steps.
 */
#include <gtest/gtest.h>

#include "engine/core/table_text.h"
#include "engine/players/players.h"
#include "engine/world/entity_test_world.h"

namespace engine {
namespace {

using testing::TestWorld;
using Conf = std::map<std::string, std::string>;

struct ItemWorld {
  std::unique_ptr<TestWorld> w;
  explicit ItemWorld(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<TestWorld>(testing::movement_world_options(std::move(settings)));
    EXPECT_TRUE(w->ok());
    testing::flat_floor(*w);
  }
  Server& server() { return w->server(); }
  Entities& entities() { return w->server().entities(); }
  // A joined player (held as a handle, as punches take one).
  std::shared_ptr<Player> join() {
    auto j = server().players().join("ana");
    EXPECT_TRUE(j);
    // shared_from_this gives a handle of the base type; the cast shares its ownership, so the
    // player object lives as long as the test holds it.
    return std::static_pointer_cast<Player>(j.player->shared_from_this());
  }
};

// At a gravity of 9.81 the fall from 5 to -0.2 takes about 1.03 s, so 3 s leave time to come to
// rest.
TEST(DroppedItem, FallsAndRestsOnTheFloor) {
  ItemWorld iw;
  ObjectRef item = iw.entities().spawn_item({0.5, 5, 0.5}, ItemStack("t:stone", 4));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->kind_name(), "platform:item");
  EXPECT_EQ(item->entity()->field("itemstring").as_string(), "t:stone 4");
  iw.w->step_seconds(3, 0.05);
  // The box's lower face is then at -0.2 - 0.3 = -0.5, the top face of the floor's blocks.
  EXPECT_DOUBLE_EQ(item->get_pos().y, -0.2);  // box 0.3 below its centre
  EXPECT_EQ(item->get_velocity().y, 0.0);
}

TEST(DroppedItem, KeepsWearAndMetadata) {
  ItemWorld iw;
  ItemStack stack("t:stone", 1, 77);
  stack.meta().set_string("description", "Marked");
  ObjectRef item = iw.entities().spawn_item({0, 1, 0}, stack);
  // Compares parsed stacks rather than text, so wear 77 and the description must both survive the
  // round trip through the field.
  EXPECT_EQ(ItemStack::from_string(item->entity()->field("itemstring").as_string()), stack);
}

TEST(DroppedItem, PunchPutsTheStackIntoTheMainList) {
  ItemWorld iw;
  auto player = iw.join();
  ObjectRef item = iw.entities().spawn_item({0, 0, 1}, ItemStack("t:stone", 5));
  item->punch(player, 1.0, ToolProfile{}, {0, 0, 1});
  EXPECT_FALSE(item->is_valid());
  EXPECT_EQ(player->inventory().get_stack("main", 0), ItemStack("t:stone", 5));
}

// Slabs fill the other slots, so only the 97 stones in slot 3 can grow. They take 2 to reach 99,
// and 5 - 2 = 3 stay in the entity.
TEST(DroppedItem, WhatDoesNotFitStaysOnTheGround) {
  ItemWorld iw;
  auto player = iw.join();
  const int slots = player->inventory().get_size("main");
  for (int i = 0; i < slots; ++i) player->inventory().set_stack("main", i, ItemStack("t:slab", 99));
  player->inventory().set_stack("main", 3, ItemStack("t:stone", 97));
  ObjectRef item = iw.entities().spawn_item({0, 0, 1}, ItemStack("t:stone", 5));
  item->punch(player, 1.0, ToolProfile{}, {0, 0, 1});
  ASSERT_TRUE(item->is_valid());
  EXPECT_EQ(item->entity()->field("itemstring").as_string(), "t:stone 3");
  EXPECT_EQ(player->inventory().get_stack("main", 3).get_count(), 99);
}

TEST(DroppedItem, VanishesAfterItsTimeToLive) {
  struct Case {
    const char* ttl;
    double wait;
    bool remains;
  };
  // The waits keep 0.1 s away from the limit of 2, so rounding in the summed steps cannot decide
  // the result. Both 0 and -1 switch expiry off.
  const Case cases[] = {{"2", 1.9, true}, {"2", 2.1, false}, {"0", 30, true}, {"-1", 30, true}};
  for (const Case& c : cases) {
    ItemWorld iw(Conf{{"item_entity_ttl", c.ttl}});
    ObjectRef item = iw.entities().spawn_item({0, 1, 0}, ItemStack("t:stone"));
    iw.w->step_seconds(c.wait, 0.1);
    EXPECT_EQ(item->is_valid(), c.remains) << c.ttl << " " << c.wait;
  }
}

// Neither 4 s in the world nor 8 s in storage reaches the limit of 10, but their sum of 12 does.
TEST(DroppedItem, AgeCountsWhileStored) {
  ItemWorld iw(Conf{{"item_entity_ttl", "10"}});
  ObjectRef item = iw.entities().spawn_item({0, 1, 0}, ItemStack("t:stone"));
  iw.w->step_seconds(4, 0.5);
  ASSERT_TRUE(iw.w->restart());
  iw.w->step_seconds(8, 0.5);  // stored meanwhile
  iw.w->activate_area(testing::kBoxMin, testing::kBoxMax);
  // Activation only adds the stored time to the age; the removal happens in this step.
  iw.w->step();
  EXPECT_TRUE(iw.entities().objects_in_radius({0, 0, 0}, 3).empty());
}

TEST(DroppedItem, SavedDataHoldsTheStackAndAge) {
  ItemWorld iw;
  ObjectRef item = iw.entities().spawn_item({0, 1, 0}, ItemStack("t:stone", 2));
  iw.w->step(10, 0.1);
  std::optional<Value> saved = deserialize(item->entity()->saved_data());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get("itemstring").as_string(), "t:stone 2");
  // Ten steps of 0.1 do not add up to exactly 1.0 in binary floating point, hence the tolerance.
  EXPECT_NEAR(saved->get("age").as_number(), 1.0, 1e-9);
}

// The second item falls two cells beside the fire and serves as the control: it must survive the
// same 2 s.
TEST(DroppedItem, DestroyedInsideFire) {
  ItemWorld iw;
  testing::put(iw.server(), {4, 0, 4}, "t:fire");
  ObjectRef burnt = iw.entities().spawn_item({4, 3, 4}, ItemStack("t:stone"));
  ObjectRef safe = iw.entities().spawn_item({6, 3, 4}, ItemStack("t:stone"));
  iw.w->step_seconds(2, 0.05);
  EXPECT_FALSE(burnt->is_valid());
  EXPECT_TRUE(safe->is_valid());
}

// ---- Falling blocks

Value meta_with(const std::string& key, const std::string& value) {
  // Block metadata keeps its strings under "fields", so owner = ana becomes {fields = {owner =
  // ana}}.
  Value fields = Value::table();
  fields.set(key, value);
  Value t = Value::table();
  t.set("fields", fields);
  return t;
}

// State 3 and the owner string differ from the defaults, so both must have travelled with the
// entity. The air check above the landing cell shows that the block was placed just once.
TEST(FallingBlock, LandsAndPlacesItsNodeWithMetadata) {
  ItemWorld iw;
  ObjectRef fb =
      iw.entities().spawn_falling_block({2, 6, 2}, Node{"t:sand", 0, 3}, meta_with("owner", "ana"));
  ASSERT_TRUE(fb);
  EXPECT_EQ(fb->kind_name(), "platform:falling_block");
  iw.w->step_seconds(3, 0.05);
  EXPECT_FALSE(fb->is_valid());
  const Node placed = iw.server().map().get_block({2, 0, 2});
  EXPECT_EQ(placed.name, "t:sand");
  EXPECT_EQ(placed.state, 3);
  const BlockMeta* m = iw.server().map().find_meta({2, 0, 2});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->get_string("owner"), "ana");
  EXPECT_EQ(iw.server().map().get_block({2, 1, 2}).name, "air");
}

// The grass does not stop the fall, so the entity comes to rest inside its cell and replaces it.
TEST(FallingBlock, ReplacesAReplaceableBlock) {
  ItemWorld iw;
  testing::put(iw.server(), {2, 0, 2}, "t:grass");
  iw.entities().spawn_falling_block({2, 4, 2}, Node{"t:sand", 0, 0}, Value());
  iw.w->step_seconds(3, 0.05);
  EXPECT_EQ(iw.server().map().get_block({2, 0, 2}).name, "t:sand");
}

TEST(FallingBlock, DropsItsItemsWhereItCannotBePlaced) {
  ItemWorld iw;
  // A walk-through block that is not replaceable takes the landing cell.
  testing::put(iw.server(), {2, 0, 2}, "t:torch");
  ObjectRef fb = iw.entities().spawn_falling_block({2, 4, 2}, Node{"t:torch", 0, 0}, Value());
  iw.w->step_seconds(3, 0.05);
  EXPECT_FALSE(fb->is_valid());
  EXPECT_EQ(iw.server().map().get_block({2, 0, 2}).name, "t:torch");
  auto items = iw.entities().objects_in_radius({2, 0, 2}, 1.5);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->kind_name(), "platform:item");
  // The torch drops "t:stone 2" rather than itself, which shows that the items come from drops_for
  // and not from the carried block's name.
  EXPECT_EQ(items[0]->entity()->field("itemstring").as_string(), "t:stone 2");
}

// The damage of 100 has no effect because falling_activate gives the entity immortal armor.
TEST(FallingBlock, PunchesDoNotDestroyIt) {
  ItemWorld iw;
  auto player = iw.join();
  ObjectRef fb = iw.entities().spawn_falling_block({1, 6, 1}, Node{"t:sand", 0, 0}, Value());
  ToolProfile strong;
  strong.damage["fleshy"] = 100;
  fb->punch(player, 1.0, strong, {0, 0, 1});
  EXPECT_TRUE(fb->is_valid());
}

TEST(FallingBlock, SurvivesARestartInFlight) {
  ItemWorld iw;
  iw.entities().spawn_falling_block({3, 20, 3}, Node{"t:sand", 0, 5}, meta_with("k", "v"));
  // Only 0.1 s passes, so the block is still close to y = 20 when the world restarts. State and
  // metadata can then reach the map only through falling_saved and falling_activate.
  iw.w->step(2, 0.05);
  ASSERT_TRUE(iw.w->restart());
  iw.w->activate_area(testing::kBoxMin, testing::kBoxMax);
  iw.w->step_seconds(4, 0.05);
  const Node placed = iw.server().map().get_block({3, 0, 3});
  EXPECT_EQ(placed.name, "t:sand");
  EXPECT_EQ(placed.state, 5);
  ASSERT_TRUE(iw.server().map().find_meta({3, 0, 3}));
  EXPECT_EQ(iw.server().map().find_meta({3, 0, 3})->get_string("k"), "v");
}

TEST(FallingBlock, UnreadableSavedDataIsIgnored) {
  ItemWorld iw;
  // The text breaks off inside a table, so read_saved returns nil. The entity still spawns and
  // falls, but carries no block.
  ObjectRef fb = iw.entities().spawn_entity({1, 3, 1}, "platform:falling_block", "return {node = ");
  ASSERT_TRUE(fb);
  iw.w->step_seconds(2, 0.05);
  EXPECT_FALSE(fb->is_valid());  // nothing to place: gone without a trace
  EXPECT_EQ(iw.server().map().get_block({1, 0, 1}).name, "air");
}

}  // namespace
}  // namespace engine
