/*
 * Checks that shears used on a side of a pumpkin carve a face towards that side, drop the seeds
 * there, play one sound and wear once. Each table row runs in a new world, so drops, sounds and
 * violations from one row cannot count in another. The use passes through interact().secondary
 * into use_tool_on_block, where a refused target or a protected position returns before wear,
 * sound, swap and seeds. A second test covers blocks that cannot be carved.
 */
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kPumpkin = "vkr_farming:pumpkin";
constexpr const char* kFace = "vkr_farming:pumpkin_face";

struct Case {
  const char* what;
  engine::v3i front;  // from the pumpkin to the cell in front of the pointed face
  bool creative;
  bool protect;
  bool carves;
  // Computed from the direction opposite to `front`: for the -X side, pos - front is {1, 0, 0},
  // which gives 1. Rows that do not carve hold an unused 0.
  uint8_t facing;
  // One use of new shears: 276 fits 238 uses, since 65535 / 238 = 275.4 is rounded up.
  int wear;
};

TEST(PumpkinCarving, ShearsCarveAFaceTowardsThePointedSide) {
  const Case cases[] = {
      {"-Z side", {0, 0, -1}, false, false, true, 0, 276},
      {"-X side", {-1, 0, 0}, false, false, true, 1, 276},
      {"+Z side", {0, 0, 1}, false, false, true, 2, 276},
      {"+X side", {1, 0, 0}, false, false, true, 3, 276},
      {"top", {0, 1, 0}, false, false, false, 0, 0},
      {"creative mode: no wear", {-1, 0, 0}, true, false, true, 1, 0},
      {"protected", {-1, 0, 0}, false, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld w(
        testing::with_standins({{"creative_mode", c.creative ? "true" : "false"}}));
    ASSERT_TRUE(w.ok());
    engine::Server& s = w.server();
    engine::Player& p = testing::join_on_floor(w);
    const engine::v3i pos{2, 1, 1};
    // The position and the name must both match, so this also checks that the pumpkin's own cell
    // is asked about, not the cell in front of it.
    s.interact().set_protection_check([&c, pos](engine::v3i at, const std::string& name) {
      return c.protect && at == pos && name == "ana";
    });
    s.map().set_block(pos, engine::Node{kPumpkin, 0, 0});
    testing::wield(p, engine::ItemStack("vkr_tools:shears"));
    ASSERT_TRUE(s.interact().secondary(p, engine::PointedThing::node(pos, pos + c.front)));
    const engine::Node node = s.map().get_block(pos);
    EXPECT_EQ(node.name, c.carves ? kFace : kPumpkin);
    if (c.carves) {
      EXPECT_EQ(node.state, c.facing);
    }
    EXPECT_EQ(p.wielded().get_name(), "vkr_tools:shears");
    EXPECT_EQ(p.wielded().get_wear(), c.wear);
    // Four seeds as one dropped item in front of the carved side.
    const std::vector<std::string> seeds = testing::dropped_items(w, pos + c.front, 0.1);
    // The seeds spawn at pointed.above, the cell in front of the carved side, and only after the
    // swap. The refused rows must leave that cell without drops.
    EXPECT_EQ(seeds, c.carves ? std::vector<std::string>{"vkr_farming:pumpkin_seeds 4"}
                              : std::vector<std::string>{});
    EXPECT_EQ(
        engine::testing::sounds_heard_by(s, "ana"),
        c.carves ? std::vector<std::string>{"default_grass_footstep"} : std::vector<std::string>{});
    EXPECT_EQ(s.interact().protection_violations().size(), c.protect ? 1u : 0u);
  }
}

// A face already carved has another block name, so a second use can neither turn it nor give more
// seeds.
TEST(PumpkinCarving, ACarvedPumpkinOrAnotherBlockIsLeftAlone) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 1};
  for (const char* block : {kFace, "vkr_core:stone"}) {
    SCOPED_TRACE(block);
    s.map().set_block(pos, engine::Node{block, 0, 0});
    // New shears for each block keep the wear check of one round independent of the other.
    testing::wield(p, engine::ItemStack("vkr_tools:shears"));
    ASSERT_TRUE(
        s.interact().secondary(p, engine::PointedThing::node(pos, pos + engine::v3i{-1, 0, 0})));
    EXPECT_EQ(s.map().get_block(pos).name, block);
    EXPECT_EQ(p.wielded().get_wear(), 0);
  }
}

}  // namespace
}  // namespace survival
