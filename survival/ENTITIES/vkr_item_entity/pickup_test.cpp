/*
 * Checks the pickup magnet by stepping a survival world and looking at what became of the items,
 * the main list, the sounds and the achievements. open() has to come first, since the world and
 * the player pointer are empty until it runs; still_item then puts items at chosen offsets from
 * the collection point. Many distances and times sit close to the defaults in ItemDropSettings, so
 * changing a default there can break several tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "survival/ENTITIES/vkr_item_entity/item_entity_testing.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {
namespace {

using namespace item_entity_testing;

constexpr const char* kPickupAchievements[] = {"vkr:mineWood", "vkr:blazeRod", "vkr:killCow",
                                               "vkr:diamonds"};

class Pickup : public ::testing::Test {
 protected:
  // Settings and extra packages differ between tests, so each test calls this itself; a second
  // call replaces the world and points p at the new player. Random velocity is switched off so
  // that items keep the exact offsets they are given.
  void open(std::map<std::string, std::string> settings = {},
            std::vector<engine::PackageSpec> extra = {}) {
    testing::SurvivalWorldOptions o = options(std::move(settings));
    o.inserted.insert(o.inserted.end(), extra.begin(), extra.end());
    w = std::make_unique<testing::SurvivalWorld>(std::move(o));
    ASSERT_TRUE(w->ok());
    p = &testing::join_on_floor(*w);
    items(*w).item_drop_settings.random_item_velocity = false;
  }
  engine::Server& s() { return w->server(); }
  // The collection point: 1.0 above the player's feet.
  engine::v3f point() const { return p->get_pos() + engine::v3f{0, 1.0, 0}; }
  // Physics is marked off in both the property and the field, which have to agree. In mid-air the
  // item's own step switches it on again, so an item that is not pulled falls.
  engine::ObjectRef still_item(engine::v3f pos, const std::string& item) {
    engine::ObjectRef o = spawn(*w, pos, item);
    o->set_velocity({0, 0, 0});
    o->set_acceleration({0, 0, 0});
    o->properties().physical = false;
    o->entity()->set_field("physical_state", false);
    return o;
  }
  std::vector<engine::SoundEvent> pickup_sounds() {
    std::vector<engine::SoundEvent> out;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.spec.name == "item_drop_pickup") out.push_back(e);
    return out;
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Each pull moves the item to the midpoint, so 1.2 becomes 0.6, 0.3 and 0.15. Only 0.15 is within
// the collect radius of 0.2, so the fourth step takes the item.
TEST_F(Pickup, AnItemInReachHalvesItsDistanceEachStepAndIsCollected) {
  open();
  engine::ObjectRef o = still_item(point() + engine::v3f{1.2, 0, 0}, "vkr_core:stick 5");
  const double expected[] = {0.6, 0.3, 0.15};
  for (double d : expected) {
    w->world().step(1, 0.05);
    ASSERT_TRUE(o->is_valid());
    EXPECT_NEAR(engine::distance(o->get_pos(), point()), d, 1e-9);
    EXPECT_TRUE(o->entity()->field(item_fields::kMagnetActive).as_bool());
    EXPECT_FALSE(physical_state(o));
  }
  w->world().step(1, 0.05);
  EXPECT_FALSE(o->is_valid());
  EXPECT_EQ(p->inventory().get_stack("main", 0).to_string(), "vkr_core:stick 5");
  const std::vector<engine::SoundEvent> sounds = pickup_sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_DOUBLE_EQ(sounds[0].spec.gain, 1.0);
  EXPECT_DOUBLE_EQ(sounds[0].distance, 16);
  ASSERT_TRUE(sounds[0].pos);
  EXPECT_EQ(*sounds[0].pos, p->get_pos());
}

// The radius is 2.0. From 1.95, four pulls lead to about 0.12 and the next step collects; the item
// at 2.05 only gets farther from the point as it falls.
TEST_F(Pickup, OnlyItemsWithinTheMagnetRadiusArePulled) {
  open();
  engine::ObjectRef near = still_item(point() + engine::v3f{0, 0, 1.95}, "vkr_core:stick");
  engine::ObjectRef far = still_item(point() + engine::v3f{0, 0, -2.05}, "vkr_core:flint");
  const engine::v3f far_at = far->get_pos();
  w->step_seconds(0.5);
  EXPECT_FALSE(near->is_valid());
  EXPECT_TRUE(far->is_valid());
  // Not pulled: it only fell to the floor.
  EXPECT_EQ(far->get_pos().x, far_at.x);
  EXPECT_EQ(far->get_pos().z, far_at.z);
  EXPECT_FALSE(far->entity()->field(item_fields::kMagnetActive).as_bool(true));
}

TEST_F(Pickup, AThrownItemWaitsOneSecond) {
  open();
  engine::ObjectRef o = still_item(point(), "vkr_core:stick");
  // Without this flag the age has to exceed 1.0. The item falls in the meantime, so the extra 0.2
  // s also covers the pulls back up to the point.
  vkr_item_entity::kInstaCollect.set(*o->entity(), false);
  ASSERT_FALSE(step_until(*w, 0.95, [&] { return !o->is_valid(); }));
  EXPECT_TRUE(step_until(*w, 0.2, [&] { return !o->is_valid(); }));
  EXPECT_TRUE(p->inventory().contains_item("main", engine::ItemStack("vkr_core:stick")));
}

TEST_F(Pickup, AFullMainListNeitherPullsNorCollects) {
  open();
  const int slots = p->inventory().get_size("main");
  for (int i = 0; i < slots; ++i)
    p->inventory().set_stack("main", i, engine::ItemStack("vkr_core:flint", 64));
  // This item is near enough to be collected, the next one only to be pulled, so the full list has
  // to stop both. They lie 0.9 apart, beyond the merge radius of 0.8, and so stay two items.
  engine::ObjectRef o = still_item(point() + engine::v3f{0.1, 0, 0}, "vkr_core:stick");
  engine::ObjectRef o2 = still_item(point() + engine::v3f{1.0, 0, 0}, "vkr_core:stick");
  const engine::v3f at = o2->get_pos();
  w->step_seconds(2);
  EXPECT_TRUE(o->is_valid());
  EXPECT_TRUE(o2->is_valid());
  // Not pulled: it only fell to the floor.
  EXPECT_EQ(o2->get_pos().x, at.x);
  EXPECT_EQ(o2->get_pos().z, at.z);
  EXPECT_FALSE(o2->entity()->field(item_fields::kMagnetActive).as_bool(true));
  // A free slot: both come in at the next pull window.
  p->inventory().set_stack("main", 7, engine::ItemStack());
  // The magnet timer keeps cycling while the list is full. From 0.75 to 1.0, then from -0.75 to 0
  // at double speed, about 0.625 s pass without a pull, well within the 2 s allowed.
  EXPECT_TRUE(step_until(*w, 2, [&] { return !o->is_valid() && !o2->is_valid(); }));
  EXPECT_EQ(p->inventory().get_stack("main", 7).to_string(), "vkr_core:stick 2");
}

TEST_F(Pickup, APartlyFittingStackIsNotTaken) {
  open();
  const int slots = p->inventory().get_size("main");
  for (int i = 0; i < slots; ++i)
    p->inventory().set_stack("main", i, engine::ItemStack("vkr_core:flint", 64));
  // The magnet asks for room for the whole stack before it pulls or collects, so the 5 sticks are
  // not split to top up this slot.
  p->inventory().set_stack("main", 3, engine::ItemStack("vkr_core:stick", 60));
  engine::ObjectRef o = still_item(point(), "vkr_core:stick 5");
  w->step_seconds(2);
  EXPECT_TRUE(o->is_valid());
  EXPECT_EQ(p->inventory().get_stack("main", 3).get_count(), 60);
}

// Health 0 excludes a player only when damage is enabled, so the item survives with true and is
// collected with false.
TEST_F(Pickup, DeadPlayersCollectOnlyWithoutDamage) {
  for (const char* damage : {"true", "false"}) {
    SCOPED_TRACE(damage);
    open({{"enable_damage", damage}});
    p->set_health(0);
    ASSERT_TRUE(p->is_dead());
    engine::ObjectRef o = still_item(point() + engine::v3f{0.5, 0, 0}, "vkr_core:stick");
    w->step_seconds(1);
    EXPECT_EQ(o->is_valid(), std::string(damage) == "true");
  }
}

// The first player's turn removes the item within the same magnet step, so bo's turn finds nothing
// to take; the single sound confirms it.
TEST_F(Pickup, TheFirstPlayerInJoinOrderCollectsAnItemInReachOfBoth) {
  open();
  engine::Player& bo = w->join("bo", {0.1, 0.5, 0});
  engine::ObjectRef o = still_item(point() + engine::v3f{0.05, 0, 0}, "vkr_core:stick");
  w->world().step(1, 0.05);
  EXPECT_FALSE(o->is_valid());
  EXPECT_TRUE(p->inventory().contains_item("main", engine::ItemStack("vkr_core:stick")));
  EXPECT_FALSE(bo.inventory().contains_item("main", engine::ItemStack("vkr_core:stick")));
  EXPECT_EQ(pickup_sounds().size(), 1u);
}

TEST_F(Pickup, AnItemThrownByOnePlayerFliesToAnotherAfterOneSecond) {
  open();
  engine::Player& bo = w->join("bo", {3, 0.5, 0});
  p->set_yaw(engine::dir_to_yaw({1, 0, 0}));
  p->set_pitch(0);
  p->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:diamond", 2));
  // The stack goes through the drop path instead of still_item, so it flies along the look
  // direction, +x, toward bo.
  ASSERT_TRUE(s().inventories().inventory_drop(*p, "current_player", "main", 0));
  ASSERT_TRUE(step_until(*w, 3, [&] {
    return bo.inventory().contains_item("main", engine::ItemStack("vkr_core:diamond", 2));
  }));
  EXPECT_GE(s().clock().game_time_precise(), 1.0);
  EXPECT_TRUE(p->inventory().is_empty("main"));
  const std::vector<engine::SoundEvent> sounds = pickup_sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(*sounds[0].pos, bo.get_pos());
  EXPECT_TRUE(s().screens().has_achievement("bo", "vkr:diamonds"));
  EXPECT_FALSE(s().screens().has_achievement("ana", "vkr:diamonds"));
}

TEST_F(Pickup, PickingUpCertainItemsUnlocksAchievements) {
  open();
  struct Case {
    const char* item;
    const char* achievement;  // nullptr: none
  };
  const Case cases[] = {
      {"vkr_core:stick", nullptr},
      {"itemtest:tree", "vkr:mineWood"},
      {"vkr_mobitems:blaze_rod", "vkr:blazeRod"},
      {"vkr_mobitems:leather", "vkr:killCow"},
      {"vkr_core:diamond", "vkr:diamonds"},
  };
  // Achievements stay unlocked across the loop, so the expected set grows with the cases. Checking
  // every id each time also catches one that unlocks too early.
  std::set<std::string> held;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    engine::ObjectRef o = still_item(point(), c.item);
    w->world().step(1, 0.05);
    ASSERT_FALSE(o->is_valid());
    if (c.achievement) held.insert(c.achievement);
    for (const char* id : kPickupAchievements)
      EXPECT_EQ(s().screens().has_achievement("ana", id), held.count(id) > 0) << id;
  }
}

TEST_F(Pickup, OnlyTheFirstMatchingAchievementIsUnlocked) {
  // A diamond that is also a tree trunk: the trunk's achievement comes first.
  open({}, {engine::testing::test_package("itemtest_order", [](engine::Server& s) {
         s.registry().override_item("vkr_core:diamond",
                                    [](engine::ItemDef& d) { d.groups["tree"] = 1; });
       })});
  engine::ObjectRef o = still_item(point(), "vkr_core:diamond");
  w->world().step(1, 0.05);
  ASSERT_FALSE(o->is_valid());
  EXPECT_TRUE(s().screens().has_achievement("ana", "vkr:mineWood"));
  EXPECT_FALSE(s().screens().has_achievement("ana", "vkr:diamonds"));
}

TEST_F(Pickup, AHeldItemOutOfReachIsLetGoAndFalls) {
  open();
  engine::ObjectRef o = still_item(point() + engine::v3f{1.5, 0, 0}, "vkr_core:stick");
  w->world().step(1, 0.05);
  ASSERT_TRUE(o->entity()->field(item_fields::kMagnetActive).as_bool());
  // Carried out of reach before the next pull.
  o->set_pos(point() + engine::v3f{5, 0, 0});
  // At 5 away the magnet no longer visits the item, so the release has to come from the item's own
  // step: the collector timer passes 0.75 between the checks at 0.6 and 0.9 s.
  w->step_seconds(0.6);
  EXPECT_TRUE(o->entity()->field(item_fields::kMagnetActive).as_bool())
      << "held while pulled within 0.75 s";
  w->step_seconds(0.3);
  EXPECT_FALSE(o->entity()->field(item_fields::kMagnetActive).as_bool(true));
  // Released about 0.15 s earlier, the item has fallen only about 0.1 and is still in the air, so
  // its physics is on.
  EXPECT_TRUE(physical_state(o));
  EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, -9.81, 0}));
}

}  // namespace
}  // namespace survival
