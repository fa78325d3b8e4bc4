/*
 * Checks the armor settings at two levels. The first tests feed text straight to the parser with a
 * private logger and compare the resulting config and messages. The others start a whole survival
 * world, some with a written armor.conf and a restart, and watch what the settings do to blocks
 * and players: hot-block damage, the protection of worn pieces, and breath under water.
 */
#include "survival/ITEMS/gearward/armor_config.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/game.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// Two calls on one config stand for the two files. The second uses semicolons, so both separators
// are covered, and the keys it leaves out must keep the first call's values or the defaults.
TEST(ArmorConf, TheWorldFileOverridesThePackageFile) {
  engine::Logger log;
  ArmorConfig c;
  apply_armor_conf(c, "ARMOR_INIT_DELAY = 2,\nARMOR_DROP = true,\nARMOR_HEAL_MULTIPLIER = 0.5\n",
                   "package", log);
  apply_armor_conf(c, "ARMOR_DROP = false; ARMOR_FIRE_PROTECT = true;\n", "world", log);
  EXPECT_EQ(c.init_delay, 2);
  EXPECT_EQ(c.heal_multiplier, 0.5);
  EXPECT_FALSE(c.drop);
  EXPECT_TRUE(c.fire_protect);
  EXPECT_EQ(c.init_times, 1);
  EXPECT_EQ(c.fire_nodes.size(), 3u);
  EXPECT_TRUE(log.lines().empty());
}

// Reads the config of a started world, so it fails when the package's own armor.conf and the
// defaults in the struct drift apart on the compared members.
TEST(ArmorConf, TheShippedFileHoldsTheDefaults) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  const ArmorConfig& c = w.game().armor->config;
  const ArmorConfig defaults;
  EXPECT_EQ(c.init_delay, defaults.init_delay);
  EXPECT_EQ(c.update_time, defaults.update_time);
  EXPECT_EQ(c.fire_protect, false);
  ASSERT_EQ(c.fire_nodes.size(), 3u);
  EXPECT_EQ(c.fire_nodes[0].name, "vkr_core:lava_source");
  EXPECT_EQ(c.fire_nodes[2].name, "vkr_torches:torch");
  EXPECT_EQ(c.fire_nodes[2].protection, 1);
  EXPECT_EQ(c.fire_nodes[2].damage, 1);
  EXPECT_TRUE(w.world().log_lines(engine::LogLevel::Warning).size() == 0 ||
              !w.world().logged("[gearward]", engine::LogLevel::Warning));
}

// Each case gets a fresh log and config, and the same defaults are checked after all of them, so a
// bad entry that changes one of these members is caught whichever key it was written under.
TEST(ArmorConf, BadFilesAndValuesKeepWhatWasThere) {
  struct Case {
    const char* what;
    const char* text;
    const char* logged;
  };
  // The first two texts fail to parse, which rejects the whole file: the valid-looking
  // ARMOR_INIT_DELAY = 3 in the second must not be applied. The rest parse and fail on a single
  // key, for example 1e12 against a maximum of 100, or an interval of 0 against a minimum of 0.05.
  const Case cases[] = {
      {"not table text", "ARMOR_INIT_DELAY = = 3", "not readable"},
      {"lines without separators", "ARMOR_INIT_DELAY = 3\nARMOR_DROP = true\n", "not readable"},
      {"a text for a number", "ARMOR_INIT_DELAY = \"3\",", "bad value for ARMOR_INIT_DELAY"},
      {"a huge count", "ARMOR_INIT_TIMES = 1e12,", "bad value for ARMOR_INIT_TIMES"},
      {"no update interval", "ARMOR_UPDATE_TIME = 0,", "bad value for ARMOR_UPDATE_TIME"},
      {"a negative factor", "ARMOR_LEVEL_MULTIPLIER = -1,", "bad value for ARMOR_LEVEL_MULTIPLIER"},
      {"a number for a switch", "ARMOR_DROP = 1,", "bad value for ARMOR_DROP"},
      {"hot blocks not a list", "ARMOR_FIRE_NODES = 5,", "bad value for ARMOR_FIRE_NODES"},
      {"an unknown key", "ARMOR_COLOUR = 1,", "unknown key ARMOR_COLOUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Logger log;
    ArmorConfig config;
    apply_armor_conf(config, c.text, "armor.conf", log);
    EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().back().text);
    EXPECT_EQ(config.init_delay, 1);
    EXPECT_EQ(config.init_times, 1);
    EXPECT_EQ(config.update_time, 1);
    EXPECT_EQ(config.level_multiplier, 1);
    EXPECT_FALSE(config.drop);
    EXPECT_EQ(config.fire_nodes.size(), 3u);
  }
}

// The middle row has a text where the protection belongs. It is reported by its place counted from
// 1, and the third row moves up to index 1.
TEST(ArmorConf, HotBlockRowsAreReadInOrderAndBadRowsSkipped) {
  engine::Logger log;
  ArmorConfig c;
  apply_armor_conf(
      c, "ARMOR_FIRE_NODES = {{\"a:hot\", 2, 3}, {\"b:bad\", \"x\", 1}, {\"c:warm\", 0, 0.5}},",
      "f", log);
  ASSERT_EQ(c.fire_nodes.size(), 2u);
  EXPECT_EQ(c.fire_nodes[0].name, "a:hot");
  EXPECT_EQ(c.fire_nodes[0].protection, 2);
  EXPECT_EQ(c.fire_nodes[0].damage, 3);
  EXPECT_EQ(c.fire_nodes[1].name, "c:warm");
  EXPECT_TRUE(log.contains("row 2 of ARMOR_FIRE_NODES"));
}

// With fire protection off, lava keeps the damage of its own block definition, and the notice must
// be printed exactly once.
TEST(ArmorConf, WithoutFireProtectionTheServerSaysSo) {
  testing::SurvivalWorld w(armor_test::armor_options());
  ASSERT_TRUE(w.ok());
  const std::vector<std::string> out = w.world().printed();
  EXPECT_EQ(std::count(out.begin(), out.end(), "[gearward] Fire Nodes disabled"), 1);
  EXPECT_EQ(w.server().registry().block(armor_test::kLava)->damage_per_second, 8);
}

// The settings are read while the world loads, so the file is written into an already running
// world and takes effect only through the restart.
class FireProtection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    armor_test::write_world_conf(w, "ARMOR_FIRE_PROTECT = true,\n");
    ASSERT_TRUE(w.restart());
  }
  engine::Server& s() { return w.server(); }
  testing::SurvivalWorld w{armor_test::armor_options()};
};

// With protection on, the blocks' own damage must be 0; otherwise a player would be hurt twice,
// once by the block and once by the armor check.
TEST_F(FireProtection, HotBlocksHurtOnlyThroughTheArmorCheck) {
  EXPECT_FALSE(w.world().logged("Fire Nodes disabled"));
  for (const char* hot : {armor_test::kLava, armor_test::kTorch})
    EXPECT_EQ(s().registry().block(hot)->damage_per_second, 0) << hot;
  struct Case {
    const char* what;
    const char* block;
    engine::v3i at;   // from the feet cell
    const char* cap;  // "" none
    double lost_per_second;
  };
  // Lava needs a protection of 5 and the cap gives 5, so the fourth case also shows that an equal
  // value is enough. The second case puts lava only at head height, one cell above the feet.
  const Case cases[] = {
      {"feet in lava", armor_test::kLava, {0, 0, 0}, "", 8},
      {"head in lava", armor_test::kLava, {0, 1, 0}, "", 8},
      {"feet at a torch", armor_test::kTorch, {0, 0, 0}, "", 1},
      {"lava with fire protection 5", armor_test::kLava, {0, 0, 0}, armor_test::kFireCap, 0},
      {"a torch with fire protection 5", armor_test::kTorch, {0, 0, 0}, armor_test::kFireCap, 0},
      {"nothing hot", "air", {0, 0, 0}, "", 0},
  };
  // What hot blocks take, apart from what else happens to the player (hunger may heal).
  double burnt = 0;
  // A loss arrives as a negative change, so subtracting it adds up: a change of -8 raises burnt by
  // 8.
  s().hooks().health_change.push_back(
      [&burnt](engine::Player&, double change, const engine::HpReason& why) {
        if (why.type == "node_damage") burnt -= change;
      });
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new name per case gives each player a fresh start, without armor or lost health from the
    // case before.
    const std::string name = "p" + std::to_string(n++);
    engine::Player& p = testing::join_on_floor(w, name);
    if (*c.cap) {
      ASSERT_TRUE(armor_test::put_on(s(), p, c.cap, 2));
    }
    // The small lift keeps a player standing right on a cell border from being placed in the
    // floor's cell.
    const engine::v3i feet = engine::cell_of(p.get_pos() + engine::v3f{0, 0.2, 0});
    s().map().set_block(feet + c.at, engine::Node{c.block, 0, 0});
    // One check of the armor's one-second timer.
    w.game().armor->timer = 0;
    // With the timer at 0 and an interval of one second, 1.5 seconds hold one check and stop short
    // of a second, so the loss equals one second's damage.
    burnt = 0;
    w.step_seconds(1.5);
    EXPECT_EQ(burnt, c.lost_per_second);
    // The block is cleared before the next player joins, so that no heat is left over for the
    // following case.
    s().map().set_block(feet + c.at, engine::Node{"air", 0, 0});
    s().players().leave(name);
  }
}

// Both players have their heads in the same kind of block, and only one wears the diver piece, so
// the difference in breath comes from the armor.
TEST(ArmorWater, WaterBreathingKeepsTheBreathUp) {
  testing::SurvivalWorld w(armor_test::armor_options());
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Player& diver = testing::join_on_floor(w, "diver");
  ASSERT_TRUE(armor_test::put_on(s, diver, armor_test::kDiver, 2));
  EXPECT_EQ(w.game().armor->def().at("diver").water, 1);
  engine::Player& plain = testing::join_on_floor(w, "plain");
  // Moved aside so that each player's head gets a cell of its own.
  plain.set_pos({4, 0.5, 0});
  for (engine::Player* p : {&diver, &plain})
    s.map().set_block(engine::cell_of(p->eye_pos()), engine::Node{armor_test::kMurk, 0, 0});
  w.step_seconds(3);
  // Limits instead of exact values leave room for when breath is counted within the three seconds.
  EXPECT_GE(diver.breath(), 9);
  EXPECT_LE(plain.breath(), 6);
}

}  // namespace
}  // namespace survival
