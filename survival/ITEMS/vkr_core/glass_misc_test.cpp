// Glass and the miscellaneous blocks as players meet them: placing the technical blocks,
// digging glass, cobwebs and dead bushes with tools, falling onto slime.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/testing/player_fixtures.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/glass.h"
#include "survival/ITEMS/vkr_core/technical_blocks.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// Runs a survival world in which a joined player places, digs and falls, and checks the map, chat,
// particles, drops and health that result. The fixture builds its world from options(), and its
// helpers place() and dig_drops() put an item in the player's hand before acting on a cell.
// Several tests loop over a table with one player and one cell, so state left by an earlier case
// has to be reset before the next. The last test reads registered definitions instead of playing.
constexpr engine::v3i kFloorCell{2, 0, 0};

// Adds a package that supplies the string item, which the cobweb cases expect as the drop for a
// sword.
testing::SurvivalWorldOptions options() {
  testing::SurvivalWorldOptions o = testing::with_standins();
  o.inserted.push_back(engine::testing::test_package("test_string", [](engine::Server& s) {
    // Leaves an item that is already registered alone, so the package also works in a world that
    // brings its own string.
    if (s.registry().item("vkr_mobitems:string")) return;
    engine::ItemDef def;
    // The leading colon is not part of the final name: the check above and the expected drops use
    // the name without it.
    def.name = ":vkr_mobitems:string";
    def.description = "String";
    s.registry().register_craft_item(def);
  }));
  return o;
}

// Googletest creates a new fixture object for each test, so privileges, chat and map changes do
// not carry over between tests.
class GlassMisc : public ::testing::Test {
 protected:
  testing::SurvivalWorld w{options()};
  engine::Server& s() { return w.server(); }
  // Places the stack on top of the floor cell as the player; gives the wielded stack after.
  engine::ItemStack place(engine::Player& p, const std::string& item) {
    testing::wield(p, engine::ItemStack(item));
    testing::look_at(p, engine::v3f(kFloorCell));
    s().interact().secondary(
        p, engine::PointedThing::node(kFloorCell, kFloorCell + engine::v3i{0, 1, 0}));
    // The returned stack tells the outcome: a refused placement leaves the item in hand, and a
    // successful one uses up the single item.
    return p.wielded();
  }
  std::vector<std::string> dig_drops(engine::Player& p, engine::v3i pos, const std::string& block,
                                     const std::string& tool) {
    // Table cases dig at the same cell, so drops of the previous case would otherwise be counted
    // again.
    testing::clear_dropped_items(w);
    s().map().set_block(pos, engine::Node{block, 0, 0});
    testing::wield(p, engine::ItemStack(tool));
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns a vector.
    EXPECT_TRUE(testing::dig_as_player(w, p, pos).dug) << block << " with " << tool;
    return testing::dropped_items(w, pos);
  }
};

TEST_F(GlassMisc, BarrierNeedsMaphackAndShowsItselfToThePlacer) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  const engine::v3i above = kFloorCell + engine::v3i{0, 1, 0};
  // Revoked explicitly, so that the refusal does not depend on the privileges a joining player
  // starts with.
  s().commands().revoke("ana", {"maphack"});
  EXPECT_EQ(place(p, "vkr_core:barrier").to_string(), "vkr_core:barrier");
  EXPECT_EQ(s().map().get_block(above).name, "air");
  EXPECT_EQ(engine::testing::chat_of(s(), "ana").back(), kBarrierDenied);

  s().commands().grant("ana", {"maphack"});
  // Counting beforehand ties the single new particle to the successful placement; the refused
  // attempt above is not part of the comparison.
  const size_t particles = s().screens().particle_log().size();
  EXPECT_TRUE(place(p, "vkr_core:barrier").is_empty());
  EXPECT_EQ(s().map().get_block(above).name, "vkr_core:barrier");
  ASSERT_EQ(s().screens().particle_log().size(), particles + 1);
  const engine::ParticleDef& shown = s().screens().particle_log().items().back().def;
  EXPECT_EQ(shown.pos, engine::v3f(above));
  EXPECT_EQ(shown.expiration_time, 1);
  EXPECT_EQ(shown.size, 8);
  EXPECT_EQ(shown.texture, "vkr_core_barrier.png");
  EXPECT_EQ(shown.glow, 14);
  EXPECT_EQ(shown.player, "ana");
}

TEST_F(GlassMisc, RealmBarrierAndVoidAreNeverPlacedByHand) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  // With these privileges granted, a refusal cannot be put down to a missing maphack, unlike for
  // the ordinary barrier.
  s().commands().grant("ana", {"maphack", "server", "give"});
  struct Case {
    const char* item;
    const char* message;
  } cases[] = {{"vkr_core:realm_barrier", kRealmBarrierDenied}, {"vkr_core:void", kVoidDenied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(place(p, c.item).to_string(), c.item);
    EXPECT_EQ(s().map().get_block(kFloorCell + engine::v3i{0, 1, 0}).name, "air");
    EXPECT_EQ(engine::testing::chat_of(s(), "ana").back(), engine::colorize("#FF0000", c.message));
  }
}

TEST_F(GlassMisc, DigDrops) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  const engine::v3i pos{2, 1, 0};
  struct Case {
    const char* block;
    const char* tool;
    std::vector<std::string> drops;
  } cases[] = {
      {"vkr_core:glass", "", {}},
      {"vkr_core:glass", "vkr_tools:pick_diamond", {}},
      {"vkr_core:glass_red", "vkr_tools:shovel_iron", {}},
      {"vkr_core:cobweb", "vkr_tools:sword_iron", {"vkr_mobitems:string"}},
      {"vkr_core:cobweb", "vkr_tools:shears", {"vkr_core:cobweb"}},
      {"vkr_core:cobweb", "", {}},
      {"vkr_core:cobweb", "vkr_tools:pick_iron", {}},
      {"vkr_core:deadbush", "vkr_tools:shears", {"vkr_core:deadbush"}},
      {"vkr_core:bone_block", "vkr_tools:pick_wood", {"vkr_core:bone_block"}},
      {"vkr_core:slimeblock", "", {"vkr_core:slimeblock"}},
  };
  for (const Case& c : cases) {
    // An empty tool name stands for the bare hand, which is why the first character is tested.
    SCOPED_TRACE(std::string(c.block) + " with " + (*c.tool ? c.tool : "the hand"));
    EXPECT_EQ(dig_drops(p, pos, c.block, c.tool), c.drops);
  }
}

// Sorts 400 digs by the number of sticks dropped. The tolerances leave room for chance: at a share
// of 0.5 the standard deviation is about 0.025, so 0.08 is more than three of them, and 0.07 is
// likewise more than three at a share of 0.25.
TEST_F(GlassMisc, DeadBushGivesTwoSticksHalfTheTimeAndOneAQuarter) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  const engine::v3i pos{2, 1, 0};
  int counts[3] = {0, 0, 0};
  constexpr int kDigs = 400;
  for (int i = 0; i < kDigs; ++i) {
    const std::vector<std::string> drops = dig_drops(p, pos, "vkr_core:deadbush", "");
    // Guards the index below, as counts has slots for zero, one and two drops.
    ASSERT_LE(drops.size(), 2u);
    for (const std::string& d : drops) ASSERT_EQ(d, "vkr_core:stick");
    ++counts[drops.size()];
  }
  EXPECT_NEAR(counts[2] / double(kDigs), 0.5, 0.08);
  EXPECT_NEAR(counts[1] / double(kDigs), 0.25, 0.07);
  EXPECT_NEAR(counts[0] / double(kDigs), 0.25, 0.07);
}

TEST_F(GlassMisc, SlimeBlockBouncesAndTakesTheFallDamage) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  struct Case {
    const char* ground;
    bool bounces;
    bool hurt;
  } cases[] = {{"vkr_core:slimeblock", true, false}, {"vkr_core:stone", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground);
    // The same player falls in both cases, so health, position and velocity are all set afresh.
    p.set_health(20);
    s().map().set_block({4, 0, 4}, engine::Node{c.ground, 0, 0});
    p.set_pos({4, 10.5, 4});
    p.set_velocity({0, 0, 0});
    bool went_up = false, landed = false;
    // Sixty steps of 0.05 s simulate three seconds, sampled finely enough to catch the upward
    // speed after the impact.
    for (int i = 0; i < 60; ++i) {
      w.step_seconds(0.05);
      if (p.get_pos().y < 1.5) landed = true;
      // Upward speed counts only after the player has come down near the ground, so a bounce
      // cannot be recorded during the first fall.
      if (landed && p.get_velocity().y > 3) went_up = true;
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(went_up, c.bounces);
    EXPECT_EQ(p.health() < 20, c.hurt);
  }
}

TEST_F(GlassMisc, OneStainedGlassEntryForEveryColour) {
  const engine::Registry& reg = s().registry();
  const engine::NodeDef* yellow = reg.block("vkr_core:glass_yellow");
  ASSERT_NE(yellow, nullptr);
  EXPECT_EQ(doc_items::kEntryName.get(*yellow), "Stained Glass");
  const std::vector<std::pair<std::string, std::string>> aliases = glass_help_aliases();
  EXPECT_EQ(aliases.size(), 15u);
  for (const auto& [entry, alias] : aliases) {
    SCOPED_TRACE(alias);
    EXPECT_EQ(entry, "vkr_core:glass_yellow");
    const engine::NodeDef* def = reg.block(alias);
    ASSERT_NE(def, nullptr);
    // The fallback is true, so a colour that failed to set the field would fail here rather than
    // pass unnoticed.
    EXPECT_FALSE(doc_items::kCreateEntry.get(*def, true));
    EXPECT_EQ(def->group("glass"), 1);
  }
  EXPECT_TRUE(std::any_of(aliases.begin(), aliases.end(),
                          [](const auto& a) { return a.second == "vkr_core:glass_red"; }));
  // The digging-time pass sees every block here; the barrier stays unsolid.
  EXPECT_EQ(reg.group_rating("vkr_core:barrier", "solid"), 0);
  // The glass definition sets "handy" but not "handy_dig", so a positive rating shows that a later
  // step has added the digging group.
  EXPECT_GT(reg.group_rating("vkr_core:glass", "handy_dig"), 0);
}

}  // namespace
}  // namespace survival
