/*
 * Drops players, creatures and items into the void of a small test world and checks who is hurt,
 * sent home or removed. The fixture opens the world, lays a stone floor at the spawn and joins one
 * player. A test then places an object, runs a step just over the check interval and reads health,
 * position, chat and pending death messages. Placing comes right before stepping, because an
 * object left alone would go on falling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENVIRONMENT/vkr_void_damage/vkr_void_damage.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_spawn/vkr_spawn.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

constexpr const char* kBeast = "test_void:beast";
// The world spawn, on the floor the fixture lays.
constexpr engine::v3f kHome{0, 0.5, 0};

// Positions are compared with a tiny tolerance, so rounding in the coordinates does not fail a
// test.
bool near(engine::v3f a, engine::v3f b) { return engine::distance(a, b) < 1e-6; }

// A creature kind: no armor rating of its own, 10 health.
engine::PackageSpec beast_package() {
  return engine::testing::test_package("test_void", [](engine::Server& s) {
    engine::EntityKind kind;
    kind.initial_properties.max_health = 10;
    s.entities().register_entity(kBeast, kind);
  });
}

testing::SurvivalWorldOptions void_world(std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o;
  o.settings = std::move(settings);
  // Written after the caller's settings are moved in, so it wins over a spawn point given there.
  // It must name the same place as `kHome`.
  o.settings["static_spawnpoint"] = "(0,0.5,0)";
  // The creature kind is registered by a package loaded ahead of the void check, so it exists
  // before a test spawns it.
  o.insert_before = "vkr_void_damage";
  o.inserted = {beast_package()};
  return o;
}

class VoidDamage : public ::testing::Test {
 protected:
  void open(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(void_world(std::move(settings)));
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    // Two areas are made active: one around y -127, where the deadly void begins, and one around
    // the spawn.
    w->world().activate_area({-8, -140, -8}, {8, -110, 8});
    w->world().activate_area({-8, -8, -8}, {8, 8, 8});
    // Blocks are centred on their coordinates, so a floor at y 0 has its top at 0.5, the height of
    // `kHome`.
    for (int x = -8; x <= 8; ++x)
      for (int z = -8; z <= 8; ++z)
        w->server().map().set_block({x, 0, z}, engine::Node{"vkr_core:stone", 0, 0});
    p = &w->join("ana", kHome);
  }
  // Puts the player at the height with no speed and runs one step just longer than the
  // check's span (so exactly one check runs).
  void one_check_at(engine::Object& o, double y) {
    place(o, {0, y, 0});
    w->server().step(0.51);
  }
  // The simple terrain is stone down there: the object gets air around it, so that it
  // does not suffocate.
  void place(engine::Object& o, engine::v3f pos) {
    // Four cells are cleared. For a position at y -127 they are -128 to -125.
    for (int dy = -1; dy <= 2; ++dy)
      w->server().map().set_block(engine::cell_of(pos) + engine::v3i{0, dy, 0},
                                  engine::Node{"air", 0, 0});
    o.set_pos(pos);
    // Speed from an earlier fall is cleared, so that it does not carry the object away from the
    // chosen height during the step.
    o.set_velocity({0, 0, 0});
  }
  size_t void_lines() {
    const std::vector<std::string> chat = engine::testing::chat_of(w->server(), "ana");
    return std::count(chat.begin(), chat.end(), "The void is off-limits to you!");
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// The heights stand in pairs on both sides of a limit. With the overworld's floor at -62, y -126
// is 64 below it and harmless, while -127 is 65 below and costs 4 health.
TEST_F(VoidDamage, OnlyTheDeadlyVoidHurtsAPlayerFourPerCheckWithTheVoidDeathMessage) {
  open();
  const auto& vars = *w->game().vkr_vars;
  struct Case {
    double y;
    double loss;
  };
  const Case cases[] = {
      {-126, 0},  // in the void, 64 layers below the overworld: harmless
      {-127, 4},
      {static_cast<double>(vars.mg_end_min - 65), 4},
      {static_cast<double>(vars.mg_end_min - 64), 0},
      {static_cast<double>(vars.mg_nether_max + 64), 0},
      {static_cast<double>(vars.mg_nether_min - 65), 4},
      {40000 - 10000, 0},  // above the overworld's top: never deadly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(w->game().vkr_worlds->is_in_void({0, c.y, 0}).second, c.loss > 0);
    p->set_health(20);
    // The fixture's areas do not reach the heights near the other dimensions, so each case
    // activates its own surroundings.
    w->world().activate_area({-2, static_cast<int>(c.y) - 2, -2},
                             {2, static_cast<int>(c.y) + 2, 2});
    one_check_at(*p, c.y);
    EXPECT_EQ(p->health(), 20 - c.loss);
    EXPECT_EQ(w->game().vkr_death_messages->pending_message("ana").has_value(), c.loss > 0);
    // The player leaves the void before the wait. Otherwise the checks during these 1.1 seconds
    // would take more health and leave a new message.
    p->set_pos(kHome);
    w->step_seconds(1.1);  // the pending text runs out
  }
}

TEST_F(VoidDamage, TheCheckRunsOnceMoreThanHalfASecondHasAddedUp) {
  open();
  p->set_health(20);
  struct Step {
    double dtime;
    double health_after;
  };
  const Step steps[] = {
      {0.5, 20},              // exactly 0.5: not yet
      {0.01, 16}, {1.5, 12},  // one long step: one check, the excess dropped
      {0.3, 12},  {0.3, 8},   // 0.6 added up
  };
  for (const Step& s : steps) {
    // The player is put back before each step, since the fall during the last one could change the
    // height being tested.
    place(*p, {0, -127, 0});
    w->server().step(s.dtime);
    EXPECT_EQ(p->health(), s.health_after) << s.dtime;
  }
}

TEST_F(VoidDamage, ADeadPlayerGetsNothingMore) {
  open();
  // Four health is exactly one hit, so the first check kills.
  p->set_health(4);
  one_check_at(*p, -127);
  EXPECT_EQ(p->health(), 0);
  const std::vector<std::string> chat = engine::testing::chat_of(w->server(), "ana");
  EXPECT_NE(std::find_if(chat.begin(), chat.end(),
                         [](const std::string& line) {
                           return line.find("ana fell into the endless void.") != std::string::npos;
                         }),
            chat.end());
  w->step_seconds(1.5);  // the pending text runs out
  // This check finds a player already at zero health. No new pending message shows that it stopped
  // before the message was left.
  one_check_at(*p, -127);
  EXPECT_EQ(p->health(), 0);
  EXPECT_FALSE(w->game().vkr_death_messages->pending_message("ana").has_value());
}

TEST_F(VoidDamage, EntitiesLoseHealthUnlessImmortalWhichAreRemoved) {
  open();
  engine::Entities& entities = w->server().entities();
  engine::ObjectRef beast = entities.spawn_entity({2, -127, 2}, kBeast);
  engine::ObjectRef item = entities.spawn_item({-2, -127, -2}, engine::ItemStack("vkr_core:stick"));
  ASSERT_TRUE(beast && item);
  // The removal below depends on dropped items being immortal without the test's help, so that is
  // confirmed first.
  ASSERT_GT(item->armor_group("immortal"), 0);
  beast->set_health(10);
  place(*beast, {2, -127, 2});
  place(*item, {-2, -127, -2});
  w->server().step(0.51);
  EXPECT_FALSE(item->is_valid());
  ASSERT_TRUE(beast->is_valid());
  // One check took 4 of the 10 health.
  EXPECT_EQ(beast->health(), 6);
}

TEST_F(VoidDamage, WithDamageOffPlayersGoHomeAndCreaturesAreRemoved) {
  open({{"enable_damage", "false"}});
  engine::ObjectRef beast = w->server().entities().spawn_entity({2, -127, 2}, kBeast);
  ASSERT_TRUE(beast);
  p->set_health(20);
  one_check_at(*p, -127);
  EXPECT_TRUE(near(p->get_pos(), kHome));  // the world spawn
  EXPECT_EQ(p->health(), 20);
  EXPECT_EQ(void_lines(), 1u);
  EXPECT_EQ(w->game().vkr_worlds->last_dimension("ana"), "overworld");
  // The creature was never placed again, yet the same pass that sent the player home removed it.
  EXPECT_FALSE(beast->is_valid());
  // A bed spawn in the overworld wins; each check that finds the player there says so.
  ASSERT_TRUE(w->game().vkr_spawn->set_spawn_pos(*p, engine::v3f{5, 0.5, -4}));
  one_check_at(*p, -127);
  EXPECT_TRUE(near(p->get_pos(), engine::v3f{5, 0.5, -4}));
  EXPECT_EQ(void_lines(), 2u);
}

TEST_F(VoidDamage, AnImmortalPlayerGoesHomeEvenWithDamageOn) {
  open();
  p->set_health(20);
  // Damage stays enabled here, so the armor group alone must lead to the rescue.
  p->set_armor({{"immortal", 1}});
  one_check_at(*p, -127);
  EXPECT_TRUE(near(p->get_pos(), kHome));
  EXPECT_EQ(p->health(), 20);
  EXPECT_EQ(void_lines(), 1u);
}

}  // namespace
}  // namespace survival
