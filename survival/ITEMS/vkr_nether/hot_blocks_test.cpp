/*
 * Tests how netherrack and magma treat fire and players: ignition on the top face, putting eternal
 * fire out when the block goes, and magma's damage. The ignition tests fetch the hook from the
 * registered block and call it directly, while the others dig, replace blocks or step time and let
 * the handlers run. Cases that share a world use separate cells or clear up afterwards, because
 * the map and the violation log carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kEternalFire = "vkr_fire:eternal_fire";
constexpr const char* kFire = "vkr_fire:fire";
constexpr engine::v3i kUp{0, 1, 0};

engine::ObjectRef ref(engine::Player& p) { return p.shared_from_this(); }

// The stand-ins plus an ordinary fire block, until the fire package exists.
testing::SurvivalWorldOptions with_fire(std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
  o.inserted.push_back(engine::testing::test_package("test_fire", [](engine::Server& s) {
    if (s.registry().block(kFire)) return;
    engine::NodeDef fire = engine::testing::test_block(":vkr_fire:fire", {{"fire", 1}});
    fire.blocks_movement = false;
    s.registry().register_block(fire);
  }));
  return o;
}

// The hook accepts only when the cell in front of the pointed face is the flame cell, one above
// the rock. For rock {-2, 1, 2} and face {1, 0, 0} the flame cell is {-2, 2, 2} but the pointed
// cell is {-1, 1, 2}, so it refuses despite the air above.
TEST(NetherEternalFire, IgnitionSetsEternalFireOnlyOnTheTopFaceWithAirAbove) {
  testing::SurvivalWorld w(with_fire());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i protected_cell{4, 2, 4};
  // Cell and name must both match, so the protected case also shows that the hook asks about the
  // flame cell, not the rock, and passes the player's name.
  w.server().interact().set_protection_check(
      [protected_cell](engine::v3i pos, const std::string& name) {
        return pos == protected_cell && name == "ana";
      });
  struct Case {
    const char* what;
    const char* block;
    engine::v3i rock;
    engine::v3i face;   // from the block to the cell in front of the pointed face
    const char* above;  // what the flame cell holds
    bool handled;
  };
  const Case cases[] = {
      {"netherrack, top face", vkr_nether::kNetherrack, {2, 1, 0}, kUp, "air", true},
      {"magma, top face", vkr_nether::kMagma, {2, 1, 2}, kUp, "air", true},
      {"netherrack, stone above",
       vkr_nether::kNetherrack,
       {-2, 1, 0},
       kUp,
       "vkr_core:stone",
       false},
      {"netherrack, side face", vkr_nether::kNetherrack, {-2, 1, 2}, {1, 0, 0}, "air", false},
      {"magma, side face", vkr_nether::kMagma, {-2, 1, -2}, {0, 0, -1}, "air", false},
      {"netherrack in the End",
       vkr_nether::kNetherrack,
       {0, w.game().vkr_vars->mg_end_min + 100, 0},
       kUp,
       "air",
       true},
      {"protected flame cell", vkr_nether::kNetherrack, protected_cell - kUp, kUp, "air", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The End case lies far from the player, so its cells are activated before blocks are written;
    // two cells upward take in the flame cell.
    w.world().activate_area(c.rock - engine::v3i{1, 1, 1}, c.rock + engine::v3i{1, 2, 1});
    const OnIgnite* ignite = vkr_fire::kOnIgnite.get(*w.server().registry().block(c.block));
    ASSERT_NE(ignite, nullptr);
    w.server().map().set_block(c.rock, engine::Node{c.block, 0, 0});
    w.server().map().set_block(c.rock + kUp, engine::Node{c.above, 0, 0});
    // The log grows over the whole loop, so only this case's difference is compared.
    const size_t violations = w.server().interact().protection_violations().size();
    EXPECT_EQ((*ignite)(ref(p), engine::PointedThing::node(c.rock, c.rock + c.face)), c.handled);
    EXPECT_EQ(w.server().map().get_block(c.rock + kUp).name, c.handled ? kEternalFire : c.above);
    // A side face's own cell is left to the fire starter.
    if (c.face != kUp) {
      EXPECT_EQ(w.server().map().get_block(c.rock + c.face).name, "air");
    }
    // Only the rock at {4, 1, 4} has its flame cell at {4, 2, 4}. The hook records the violation
    // itself, before it looks at the face or the air.
    const bool violated = c.rock + kUp == protected_cell;
    EXPECT_EQ(w.server().interact().protection_violations().size(),
              violations + (violated ? 1 : 0));
  }
}

TEST(NetherEternalFire, WithoutTheEternalFireBlockNothingIsSet) {
  testing::SurvivalWorld w;  // no stand-ins: the fire package is not in the game yet
  ASSERT_TRUE(w.ok());
  if (w.server().registry().block(kEternalFire)) GTEST_SKIP() << "the fire package exists";
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i rock{2, 1, 0};
  w.server().map().set_block(rock, engine::Node{vkr_nether::kNetherrack, 0, 0});
  const OnIgnite* ignite =
      vkr_fire::kOnIgnite.get(*w.server().registry().block(vkr_nether::kNetherrack));
  // The hook is present even without the fire block, which it looks up when called and not when it
  // is registered.
  ASSERT_NE(ignite, nullptr);
  EXPECT_FALSE((*ignite)(ref(p), engine::PointedThing::node(rock, rock + kUp)));
  EXPECT_EQ(w.server().map().get_block(rock + kUp).name, "air");
}

// The after_destruct handler looks one cell up and removes what it finds only if that is eternal
// fire, so ordinary fire and stone must survive the dig.
TEST(NetherEternalFire, DiggingTheBlockPutsOutEternalFireButNotOrdinaryFire) {
  testing::SurvivalWorld w(with_fire());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  testing::wield(p, engine::ItemStack("vkr_tools:pick_iron"));
  struct Case {
    const char* block;
    const char* above;
    const char* after;
  };
  const Case cases[] = {
      {vkr_nether::kNetherrack, kEternalFire, "air"},
      {vkr_nether::kMagma, kEternalFire, "air"},
      {vkr_nether::kNetherrack, kFire, kFire},
      {vkr_nether::kMagma, "vkr_core:stone", "vkr_core:stone"},
  };
  const engine::v3i pos{2, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " under " + c.above);
    w.server().map().set_block(pos, engine::Node{c.block, 0, 0});
    // Written raw: fire set on nether ground by its handlers turns into eternal fire.
    engine::Map& map = w.server().map();
    ASSERT_TRUE(map.set_raw(pos + kUp, w.server().registry().content_id(c.above), 0));
    ASSERT_TRUE(testing::dig_as_player(w, p, pos).dug);
    EXPECT_EQ(w.server().map().get_block(pos + kUp).name, c.after);
    // Ordinary fire or stone is still here after the dig and would carry over into the next case.
    w.server().map().remove_block(pos + kUp);
  }
  // Replacing the block by code counts too.
  w.server().map().set_block(pos, engine::Node{vkr_nether::kNetherrack, 0, 0});
  w.server().map().set_block(pos + kUp, engine::Node{kEternalFire, 0, 0});
  // Overwriting the netherrack destroys it, so the same handler runs although a solid block takes
  // its place.
  w.server().map().set_block(pos, engine::Node{"vkr_core:stone", 0, 0});
  EXPECT_EQ(w.server().map().get_block(pos + kUp).name, "air");
}

size_t magma_deaths(engine::Server& s, const std::string& name) {
  const std::vector<std::string> chat = engine::testing::chat_of(s, name);
  return std::count_if(chat.begin(), chat.end(), [&](const std::string& line) {
    return line.find(name + " stood too long on a magma block.") != std::string::npos;
  });
}

// One health is gone by 0.35 seconds (20 to 19) and two more by 0.95 (19 to 17), which fits a
// walk-over about every 0.3 seconds. The expected numbers depend on that pace.
TEST(NetherMagma, StandingOnMagmaTakesOneHealthPerWalkOverAndAnnouncesTheDeath) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w, "ana", vkr_nether::kMagma);
  p.set_health(20);
  w.step_seconds(0.35);
  EXPECT_EQ(p.health(), 19);
  // The handler passes the message on before it lowers the health, so it is already waiting if the
  // hit is fatal.
  EXPECT_EQ(w.game().vkr_death_messages->pending_message("ana"),
            "ana stood too long on a magma block.");
  w.step_seconds(0.6);
  EXPECT_EQ(p.health(), 17);
  p.set_health(1);
  w.step_seconds(0.3);
  EXPECT_EQ(p.health(), 0);
  EXPECT_EQ(magma_deaths(w.server(), "ana"), 1u);
  // Dead on the magma: nothing more happens.
  w.step_seconds(1.5);
  // At zero health the handler returns before it touches message or health, so further walk-overs
  // add no second chat line.
  EXPECT_EQ(p.health(), 0);
  EXPECT_EQ(magma_deaths(w.server(), "ana"), 1u);
}

// Takes the three conditions in can_hurt one at a time, in a new world for each.
TEST(NetherMagma, NobodyIsHurtWhereDamageIsOffInCreativeModeOrWhenImmortal) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> settings;
    bool immortal;
  };
  const Case cases[] = {
      {"damage off", {{"enable_damage", "false"}}, false},
      {"creative mode", {{"creative_mode", "true"}}, false},
      {"immortal player", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld w(testing::with_standins(c.settings));
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w, "ana", vkr_nether::kMagma);
    p.set_health(20);
    for (int i = 0; i < 4; ++i) {
      // The armor package may renew the armor groups; the rating is put back each time.
      if (c.immortal) p.set_armor({{"immortal", 1}, {"fleshy", 100}});
      // Four steps make 1.4 seconds, time for several walk-overs, so full health is not just the
      // result of a short wait.
      w.step_seconds(0.35);
    }
    EXPECT_EQ(p.health(), 20);
    EXPECT_FALSE(w.game().vkr_death_messages->pending_message("ana").has_value());
  }
}

}  // namespace
}  // namespace survival
