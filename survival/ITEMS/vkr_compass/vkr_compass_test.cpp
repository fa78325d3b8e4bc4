/*
 * Runs the compass inside a started survival world and checks what players would see. The fixture
 * starts the world and stops the test early if that did not work; its helper places a player, runs
 * one step and reads the item name that the step left in main slot 2. Other tests check the target
 * read from the settings, the timing of the wandering frame, and the registered items with their
 * help, alias and recipe.
 */
#include "survival/ITEMS/vkr_compass/vkr_compass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using vkr_compass::frame_item;
using vkr_compass::kStereotype;

constexpr double kPi = std::numbers::pi;

class Compasses : public ::testing::Test {
 protected:
  explicit Compasses(std::map<std::string, std::string> settings = {}) : w(std::move(settings)) {}
  void SetUp() override { ASSERT_TRUE(w.ok()) << w.server().start_error(); }
  engine::Server& s() { return w.server(); }
  // The needle the player's compass shows after one step, standing at pos with the yaw.
  std::string needle(engine::Player& p, engine::v3f pos, double yaw) {
    // Slot 2 must already hold a compass, since the step swaps the needle in place and gives none
    // out.
    p.set_pos(pos);
    s().players().set_look(p, yaw, 0);
    w.step_seconds(0.05);
    p.set_pos(pos);  // undo the fall of one step
    return p.inventory().get_stack("main", 2).get_name();
  }
  testing::SurvivalWorld w;
};

TEST_F(Compasses, TheNeedlePointsToTheOriginAndTurnsAtOnceWithThePlayer) {
  engine::Player& p = w.join("ana", {0, 1.5, -10});
  p.inventory().set_stack("main", 2, engine::ItemStack(kStereotype));
  struct Case {
    const char* what;
    engine::v3f pos;
    double yaw;
    int frame;
  };
  // For an eighth to the right the target angle is 45, so (45 + 180) / 11.25 is frame 20. With yaw
  // pi the sum is a full 360, which folds to 0.
  const Case cases[] = {
      {"looking at the target", {0, 1.5, -10}, 0, 16},
      {"target behind", {0, 1.5, -10}, kPi, 0},
      {"target to the right", {-10, 1.5, 0}, 0, 24},
      {"target to the left", {10, 1.5, 0}, 0, 8},
      // Looking along -X (yaw pi/2) at a target on -X.
      {"looking along -X at it", {10, 1.5, 0}, kPi / 2, 16},
      {"an eighth to the right", {-10, 1.5, -10}, 0, 20},
  };
  for (const Case& c : cases) EXPECT_EQ(needle(p, c.pos, c.yaw), frame_item(c.frame)) << c.what;
}

TEST_F(Compasses, EveryCompassOfTheMainListTurnsKeepingItsCountWearAndName) {
  engine::Player& p = w.join("ana", {0, 1.5, -10});
  engine::ItemStack named(frame_item(3), 4);
  named.set_wear(7);
  named.meta().set_string("name", "North");
  p.inventory().set_stack("main", 20, named);
  p.inventory().set_stack("main", 2, engine::ItemStack(frame_item(9)));
  s().players().set_look(p, 0, 0);
  w.step_seconds(0.05);
  // A copy of the stack with only the name changed, so the comparison also covers count, wear and
  // metadata.
  engine::ItemStack expected = named;
  expected.set_name(frame_item(16));
  EXPECT_EQ(p.inventory().get_stack("main", 20), expected);
  EXPECT_EQ(p.inventory().get_stack("main", 2).get_name(), frame_item(16));
}

TEST(CompassTarget, TheStaticSpawnPointWhenItReadsAsAPositionElseTheOrigin) {
  struct Case {
    const char* setting;  // nullptr: unset
    engine::v3f target;
  };
  const Case cases[] = {{nullptr, {0, 0, 0}},
                        {"(100, 5, -20)", {100, 5, -20}},
                        {"100,5,-20", {100, 5, -20}},
                        {"somewhere", {0, 0, 0}},
                        {"(1, 2)", {0, 0, 0}}};
  for (const Case& c : cases) {
    // The settings go in when the world is built, so each case needs a world of its own.
    std::map<std::string, std::string> settings;
    if (c.setting) settings["static_spawnpoint"] = c.setting;
    testing::SurvivalWorld w(settings);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.game().vkr_compass->target(), c.target) << (c.setting ? c.setting : "unset");
  }
}

TEST_F(Compasses, TheWanderingFrameMovesByAtMostOneEveryHalfSecond) {
  VkrCompass& compass = *w.game().vkr_compass;
  std::set<int> moves;
  int last = compass.random_frame;
  for (int turn = 0; turn < 200; ++turn) {
    // Nine steps of 0.05 s make 0.45 s, short of the interval, so the frame must hold; the tenth
    // step below completes the half second.
    for (int i = 0; i < 9; ++i) {
      w.step_seconds(0.05);
      ASSERT_EQ(compass.random_frame, last);
    }
    w.step_seconds(0.05);
    // Brings a move across the end of the circle back to a small number: from 31 to 0 gives (0 -
    // 31 + 33) % 32 - 1, which is 1, and from 0 to 31 gives -1.
    const int move = ((compass.random_frame - last + 32 + 1) % 32) - 1;
    ASSERT_LE(std::abs(move), 1);
    moves.insert(move);
    last = compass.random_frame;
  }
  EXPECT_EQ(moves, (std::set<int>{-1, 0, 1}));
}

TEST_F(Compasses, SeventeenIsTheCreativeAndHelpItemEighteenTheCraftedOne) {
  const engine::Registry& reg = s().registry();
  for (int f = 0; f < vkr_compass::kFrames; ++f) {
    const engine::ItemDef* def = reg.item(frame_item(f));
    ASSERT_NE(def, nullptr) << f;
    EXPECT_EQ(def->group("compass"), f + 1);
    EXPECT_EQ(def->group("not_in_creative_inventory"), f == 17 ? 0 : 1) << f;
    EXPECT_EQ(def->inventory_image,
              "vkr_compass_compass_" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ".png");
    // Holds for every frame, though only 17 has an entry of its own; the others are reached
    // through their aliases.
    EXPECT_TRUE(w.game().doc->entry_exists("craftitems", def->name)) << f;
  }
  EXPECT_EQ(reg.resolve_alias("vkr_compass:compass"), kStereotype);
  const engine::ItemStack iron("vkr_core:iron_ingot"), red("ohmlinks:redstone"), none;
  const auto [result, rest] = s().crafting().craft_result(
      engine::CraftMethod::Normal, 3, {none, iron, none, iron, red, iron, none, iron, none});
  EXPECT_EQ(result.item.get_name(), kStereotype);
}

}  // namespace
}  // namespace survival
