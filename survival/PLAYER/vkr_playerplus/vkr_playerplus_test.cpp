/*
 * Runs a whole survival world in 0.1 s steps and checks the surroundings record together with the
 * effects that read it. The fixture joins one player on a known floor and lines the step count up
 * with the passes. Each test then changes blocks around the player, steps a counted number of
 * times and reads the record, health, speed, exhaustion or particle logs. The record and the
 * effects keep separate timers, so a block change may take two passes to show, and a test that
 * stops between passes has to step on to the next one to stay aligned.
 */
#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/PLAYER/vkr_playerinfo/vkr_playerinfo.h"
#include "survival/PLAYER/vkr_playerplus/vkr_playerplus.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

// Blocks of packages built elsewhere, registered only when missing, and two test shapes.
engine::PackageSpec surroundings_standins() {
  return engine::testing::test_package("test_surroundings", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    auto add = [&reg](engine::NodeDef def) {
      // The leading colon is not part of the registered name, so substr(1) drops it for the
      // lookup; a block the world already has is kept as it is.
      if (!reg.item(def.name.substr(1))) reg.register_block(std::move(def));
    };
    add(engine::testing::test_block(":vkr_nether:soul_sand", {{"handy", 1}}));
    add(engine::testing::test_block(":vkr_core:packed_ice", {{"handy", 1}, {"slippery", 3}}));
    add(engine::testing::test_block(":vkr_core:cactus", {{"handy", 1}}));
    engine::NodeDef glass = engine::testing::test_block(":vkr_core:glass", {{"handy", 1}});
    glass.sunlight_passes = true;
    glass.carries_light = true;
    add(glass);
    engine::NodeDef ladder = engine::testing::test_block(":vkr_core:ladder", {{"handy", 1}});
    ladder.blocks_movement = false;
    ladder.climbable = true;
    add(ladder);
    engine::NodeDef slab = engine::testing::test_block(":test_surroundings:slab", {{"handy", 1}});
    // Half height, so it is no full cube and must not suffocate.
    slab.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}}});
    add(slab);
    add(engine::testing::test_block(":test_surroundings:bouncy",
                                    {{"handy", 1}, {"disable_jump", 1}}));
  });
}

class Surroundings : public ::testing::Test {
 protected:
  // The options are completed inside a lambda because `w` is built in the initializer list, before
  // the constructor body runs.
  Surroundings()
      : w([] {
          testing::SurvivalWorldOptions o = testing::with_standins();
          o.inserted.push_back(surroundings_standins());
          return o;
        }()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(
        w, "ana");  // position (0, 0.5, 0): stand y 0, below -1, feet 1, head 2
    h = w.game().vkr_hunger.get();
    // Step until a scan sees a marker block at head height: that step was a pass.
    set({0, 2, 0}, "vkr_core:glass");
    // Ten steps are 1 s, twice the scan interval, so a working scan falls within them; the
    // assertion below catches the case where none did.
    for (int i = 0; i < 10 && info().node_head != "vkr_core:glass"; ++i) step();
    ASSERT_EQ(info().node_head, "vkr_core:glass");
    set({0, 2, 0}, "air");
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) w.server().step(0.1);
  }
  // Steps up to and including the next pass (every fifth step of 0.1 s).
  void pass(int n = 1) { step(5 * n); }
  const PlayerInfo& info() { return *w.game().vkr_playerinfo->get("ana"); }
  void set(engine::v3i pos, const std::string& name) {
    w.server().map().set_block(pos, engine::Node{name, 0, 0});
  }
  void zero_exhaustion() { p->meta().set_string(VkrHunger::kExhaustionKey, "0"); }

  SurvivalWorld w;
  engine::Player* p = nullptr;
  VkrHunger* h = nullptr;
};

TEST_F(Surroundings, RecordsTheFourBlocksEveryHalfSecondAndAirWhereUnloaded) {
  set({0, -1, 0}, "vkr_core:dirt");
  set({0, 1, 0}, "vkr_core:ladder");
  set({0, 2, 0}, "vkr_core:glass");
  // Only 0.4 s after the aligned scan, so the old record must still stand; the fifth step renews
  // it.
  step(4);
  EXPECT_NE(info().node_stand_below, "vkr_core:dirt") << "not scanned again before 0.5 s";
  step(1);
  EXPECT_EQ(info().node_stand, "vkr_core:stone");
  EXPECT_EQ(info().node_stand_below, "vkr_core:dirt");
  EXPECT_EQ(info().node_feet, "vkr_core:ladder");
  EXPECT_EQ(info().node_head, "vkr_core:glass");

  // Far from every player nothing is loaded.
  EXPECT_EQ(w.game().vkr_playerinfo->node_at({20000, 0, 20000}), "air");
}

TEST_F(Surroundings, SoulSandSlowsMoreOverSlipperyBlocksAndLeavingEndsIt) {
  struct Case {
    const char* stand;
    const char* below;
    double speed;
  };
  const Case cases[] = {
      {"vkr_nether:soul_sand", "vkr_core:packed_ice", 0.1},
      {"vkr_nether:soul_sand", "vkr_core:water_source", 0.1},
      {"vkr_nether:soul_sand", "vkr_core:dirt", 0.4},
      {"vkr_core:stone", "vkr_core:dirt", 1},
  };
  // The order matters: going from 0.1 to 0.4 shows that the factor is replaced, and the final
  // stone case shows that it is removed.
  for (const Case& c : cases) {
    set({0, 0, 0}, c.stand);
    set({0, -1, 0}, c.below);
    pass(2);  // the scan of one pass, the effects (at the latest) of the next
    EXPECT_DOUBLE_EQ(p->movement_multipliers().speed, c.speed) << c.stand << " over " << c.below;
  }
  // A speed of 1 could also come from a factor of 1 left behind, so the stored text is searched
  // for the key.
  EXPECT_EQ(p->meta().get_string("engine:movement_factors").find(VkrPlayerplus::kSurfaceFactor),
            std::string::npos);
}

TEST_F(Surroundings, HeadInAnOpaqueFullBlockSuffocatesUnlessNoclip) {
  struct Case {
    const char* head;
    bool noclip;
    double loss_per_second;
  };
  const Case cases[] = {
      {"vkr_core:stone", false, 2},
      {"vkr_core:glass", false, 0},
      {"test_surroundings:slab", false, 0},
      {"vkr_core:stone", true, 0},
  };
  for (const Case& c : cases) {
    if (c.noclip)
      w.server().commands().grant("ana", {"noclip"});
    else
      w.server().commands().revoke("ana", {"noclip"});
    set({0, 2, 0}, c.head);
    // Lets the new head block reach the record and the previous case's effect end before health is
    // set to full. The two passes after that last 1 s, so the loss equals the rate per second.
    pass(2);
    p->set_health(20);
    pass(2);
    EXPECT_EQ(p->health(), 20 - c.loss_per_second) << c.head << " noclip " << c.noclip;
    if (c.loss_per_second > 0) {
      EXPECT_EQ(w.game().vkr_death_messages->pending_message("ana").value_or(""),
                "ana suffocated to death.");
    }
  }
}

TEST_F(Surroundings, ACactusCloserThanOnePointOneHurts) {
  struct Case {
    double x;  // player's x; the cactus centre is (1, 1, 0)
    bool hurt;
  };
  const Case cases[] = {
      {0.1, true},    // 1.03 from the position
      {-0.1, false},  // 1.21 from the position, farther from the point below
  };
  set({1, 1, 0}, "vkr_core:cactus");
  // From x = 0.1 the point below, (0.1, -0.5, 0), is about 1.75 from the cactus, so the hit comes
  // from the position alone.
  for (const Case& c : cases) {
    p->set_pos({c.x, 0.5, 0});
    pass();
    p->set_health(20);
    pass(2);
    EXPECT_EQ(p->health() < 20, c.hurt) << c.x;
    if (c.hurt) {
      EXPECT_EQ(w.game().vkr_death_messages->pending_message("ana").value_or(""),
                "ana was prickled to death by a cactus.");
    }
  }
}

TEST_F(Surroundings, SwimmingCostsTenPerWholeBlockAndKeepsTheRest) {
  // Long enough that the player is still in water after moving to z = 2.5.
  for (int z = -2; z <= 8; ++z) set({0, 1, z}, "vkr_core:water_source");
  pass(2);  // the record shows the water, the last position is set
  zero_exhaustion();
  // One pass sees 2.5 blocks of travel: 2 whole blocks cost 20 and 0.5 stays for later.
  p->set_pos(p->get_pos() + engine::v3f{0, 0, 2.5});
  pass();
  EXPECT_DOUBLE_EQ(h->get_exhaustion(*p), 20);
  EXPECT_DOUBLE_EQ(w.game().vkr_playerplus->effects["ana"].swim_distance, 0.5);
}

TEST_F(Surroundings, JumpsCostOnFirmGroundOncePerCooldown) {
  struct Case {
    const char* feet;
    const char* stand;
    bool sprint;
    double exhaustion;
  };
  const Case cases[] = {
      {"air", "vkr_core:stone", false, 50},
      {"air", "vkr_core:stone", true, 200},
      {"vkr_core:ladder", "vkr_core:stone", false, 0},
      {"air", "test_surroundings:bouncy", false, 0},
      {"vkr_core:water_source", "vkr_core:stone", false, 0},  // last: the water spreads
  };
  for (const Case& c : cases) {
    p->set_pos({0, 0.5, 0});
    set({0, 1, 0}, c.feet);
    set({0, 0, 0}, c.stand);
    pass(2);
    zero_exhaustion();
    // Replaces the predicate so that the case picks the rate without holding the sprint keys.
    w.game().vkr_playerplus->is_sprinting = [&c](const std::string&) { return c.sprint; };
    engine::Controls jump;
    jump.jump = true;
    // Ready at once, whatever cooldown the previous case left.
    w.game().vkr_playerplus->effects["ana"].jump_cooldown = -1;
    p->set_controls(jump);
    step(4);  // 0.4 s: inside the 0.45 s cooldown, before the next pass
    p->set_controls({});
    EXPECT_DOUBLE_EQ(h->get_exhaustion(*p), c.exhaustion) << c.feet << " on " << c.stand;
    step(1);  // back in step with the passes
  }
}

TEST_F(Surroundings, HeldBarrierShowsBarriersWithinEightBlocksToThisPlayerOnly) {
  w.join("bo", {3, 0.5, 3});
  set({8, 1, 0}, "vkr_core:barrier");
  set({9, 1, 0}, "vkr_core:barrier");  // 9 away on x: outside
  set({0, 1, -8}, "vkr_core:realm_barrier");
  testing::wield(*p, engine::ItemStack("vkr_core:barrier"));
  // Only particles logged after this point are counted, so earlier ones cannot distort the total.
  const size_t before = w.server().screens().particle_log().size();
  pass();
  std::vector<engine::ParticleDef> shown;
  const auto& log = w.server().screens().particle_log().items();
  for (size_t i = before; i < log.size(); ++i) shown.push_back(log[i].def);
  // Both marker kinds show although only one is held; x = 8 is just inside the range and x = 9 is
  // out. Copies for the second player would raise the count.
  ASSERT_EQ(shown.size(), 2u);
  for (const engine::ParticleDef& d : shown) {
    EXPECT_EQ(d.player, "ana");
    EXPECT_EQ(d.expiration_time, 1);
    EXPECT_EQ(d.size, 8);
    EXPECT_EQ(d.glow, 14);
  }
  // The realm barrier comes first because the box is scanned by rising z and it stands at z = -8.
  EXPECT_EQ(shown[0].texture, "vkr_core_barrier.png^[colorize:#FF00FF:127^[transformFX");
  EXPECT_EQ(shown[1].texture, "vkr_core_barrier.png");
  EXPECT_EQ(shown[1].pos.x, 8);
}

TEST_F(Surroundings, HeadUnderWaterRisesBubbles) {
  set({0, 2, 0}, "vkr_core:water_source");
  pass(2);
  bool bubbles = false;
  // The attached id ties the spawner to this player, which the texture alone would not.
  for (const engine::SpawnerRecord& r : w.server().screens().spawner_log().items())
    if (r.def.texture == "vkr_particles_bubble.png" && r.attached_id == p->id()) bubbles = true;
  EXPECT_TRUE(bubbles);
}

}  // namespace
}  // namespace survival
