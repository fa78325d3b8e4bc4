/*
 * Tests the clocks in a complete test world, from the frame arithmetic to the items in players'
 * inventories. Most tests set the time of day, put a stack into a slot, step the world and read
 * the item's name back, since the name is what carries the picture. Timing matters: faces change
 * only inside a step, so a stack must be in place before the step that should change it. Crafting
 * is checked without a step, because the craft hook alone must set the face.
 */
#include "survival/ITEMS/vkr_clock/vkr_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/vkr_compass/vkr_compass.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using vkr_clock::face_item;
using vkr_clock::kStereotype;

class Clocks : public ::testing::Test {
 protected:
  // The settings go to the world when it is built, so a test that needs others derives a fixture,
  // as StillClocks does.
  explicit Clocks(std::map<std::string, std::string> settings = {}) : w(std::move(settings)) {}
  void SetUp() override { ASSERT_TRUE(w.ok()) << w.server().start_error(); }
  engine::Server& s() { return w.server(); }
  VkrClock& clock() { return *w.game().vkr_clock; }
  void set_time(double t) { s().clock().set_time_of_day(t); }
  std::string slot(engine::Player& p, int i) {
    return p.inventory().get_stack("main", i).get_name();
  }
  void give(engine::Player& p, int i, const engine::ItemStack& stack) {
    p.inventory().set_stack("main", i, stack);
  }
  testing::SurvivalWorld w;
};

TEST_F(Clocks, TheTimeFrameIsSixtyFourTimesTheTimeOfDayRoundedHalfUp) {
  struct Case {
    double time;
    int frame;
  };
  // The cases sit around the rounding points: 1/128 is exactly half a frame and goes up to 1,
  // 0.007 is 0.448 of a frame and goes down to 0, and 0.995 is 63.68, which rounds to 64 and so to
  // 0.
  const Case cases[] = {{0, 0},         {0.5, 32},  {0.995, 0},         {0.25, 16},
                        {1.0 / 128, 1}, {0.007, 0}, {0.75 - 0.001, 48}, {63.4 / 64, 63}};
  for (const Case& c : cases) EXPECT_EQ(VkrClock::time_frame(c.time), c.frame) << c.time;
}

TEST_F(Clocks, EachFaceShowsThePictureHalfADayOn) {
  struct Case {
    int frame;
    const char* image;
  };
  const Case cases[] = {{0, "vkr_clock_clock_32.png"},
                        {32, "vkr_clock_clock_00.png"},
                        {31, "vkr_clock_clock_63.png"},
                        {40, "vkr_clock_clock_08.png"}};
  for (const Case& c : cases) {
    const engine::ItemDef* def = s().registry().item(face_item(c.frame));
    ASSERT_NE(def, nullptr) << c.frame;
    EXPECT_EQ(def->inventory_image, c.image);
    // The rating is one more than the frame, so face 0 is still in the group.
    EXPECT_EQ(def->group("clock"), c.frame + 1);
    EXPECT_EQ(def->group("not_in_creative_inventory"), 1);
  }
  const engine::ItemDef* canonical = s().registry().item(kStereotype);
  ASSERT_NE(canonical, nullptr);
  EXPECT_EQ(canonical->inventory_image, "vkr_clock_clock_00.png");
  // Only the canonical clock is offered in the creative inventory; the faces are hidden there.
  EXPECT_EQ(canonical->group("not_in_creative_inventory"), 0);
  EXPECT_EQ(canonical->group("clock"), 1);
  // Every face opens the clock's help entry.
  EXPECT_TRUE(w.game().doc->entry_exists("craftitems", face_item(17)));
}

TEST_F(Clocks, AClockChangesPictureOnlyAtANewFrameOrAfterSixtySeconds) {
  engine::Player& p = w.join("ana", {0, 1.5, 0});
  // A frame lasts 1200 / 64 = 18.75 s; start just after a new one begins.
  set_time(9.52 / 64);
  give(p, 3, engine::ItemStack(kStereotype, 2));
  w.step_seconds(0.05);
  EXPECT_EQ(slot(p, 3), face_item(10));
  EXPECT_EQ(p.inventory().get_stack("main", 3).get_count(), 2);
  // A face put in by hand stays until the frame changes.
  give(p, 4, engine::ItemStack(face_item(40)));
  // Frame 11 begins at 10.5 / 64, which is 0.98 of a frame or about 18.4 s after the start. At
  // 17.05 s the frame is still 10 and the 60 s refresh is far off, so the hand-placed face stays.
  w.step_seconds(17);
  EXPECT_EQ(slot(p, 4), face_item(40));
  // Now 19.55 s have passed, beyond the 18.4 s, and one swap brings both slots to frame 11.
  w.step_seconds(2.5);
  EXPECT_EQ(slot(p, 3), face_item(11));
  EXPECT_EQ(slot(p, 4), face_item(11));
}

class StillClocks : public Clocks {
 protected:
  // A day so long that the frame never changes during the test.
  StillClocks() : Clocks({{"day_length", "10000000"}}) {}
};

TEST_F(StillClocks, WithoutANewFrameTheFacesAreRefreshedEverySixtySeconds) {
  engine::Player& p = w.join("ana", {0, 1.5, 0});
  // Noon is the middle of frame 32, half a frame away from either change.
  set_time(0.5);
  w.step_seconds(0.05);
  // Put in after the step that dealt with the jump to noon. That swap sets the refresh timer to 0,
  // and an earlier face would have been replaced by it.
  give(p, 0, engine::ItemStack(face_item(3)));
  // 59 s is short of the refresh, and the further 1.1 s below takes the timer past 60 s.
  w.step_seconds(59);
  EXPECT_EQ(slot(p, 0), face_item(3));
  w.step_seconds(1.1);
  EXPECT_EQ(slot(p, 0), face_item(32));
}

TEST_F(Clocks, ANewFaceKeepsTheCountTheWearAndACustomName) {
  engine::Player& p = w.join("ana", {0, 1.5, 0});
  set_time(0.5);
  engine::ItemStack named(face_item(3), 5);
  named.set_wear(100);
  named.meta().set_string("name", "Sundial");
  named.meta().set_string("description", "Sundial");
  give(p, 7, named);
  w.step_seconds(0.05);
  // The expected stack is a copy of the old one with only the name changed, so comparing whole
  // stacks also catches a loss in the count, wear or metadata.
  engine::ItemStack expected = named;
  expected.set_name(face_item(32));
  EXPECT_EQ(p.inventory().get_stack("main", 7), expected);
}

TEST_F(Clocks, AClockOutsideTheMainListKeepsItsPicture) {
  engine::Player& p = w.join("ana", {0, 1.5, 0});
  set_time(0.5);
  // The step walks the list "main" alone, so a clock lying in the crafting grid is not touched.
  p.inventory().set_stack("craft", 0, engine::ItemStack(face_item(3)));
  w.step_seconds(0.05);
  EXPECT_EQ(p.inventory().get_stack("craft", 0).get_name(), face_item(3));
}

TEST_F(Clocks, AFreshlyCraftedClockIsAlreadyOnTheTimeFrameEvenInTheNether) {
  const int nether = w.game().vkr_vars->mg_nether_min + 40;
  struct Case {
    double y;
    double time;
    int frame;
  };
  const Case cases[] = {{1.5, 0.5, 32}, {nether + 0.5, 0.25, 16}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // Each case joins a player under a new name, so both can be in the world at once.
    engine::Player& p = w.join("crafter" + std::to_string(n++), {0, c.y, 0});
    set_time(c.time);
    const engine::ItemStack gold("vkr_core:gold_ingot"), red("ohmlinks:redstone");
    p.inventory().set_size("craft", 9);
    p.inventory().set_width("craft", 3);
    p.inventory().set_list("craft", {engine::ItemStack(), gold, engine::ItemStack(), gold, red,
                                     gold, engine::ItemStack(), gold, engine::ItemStack()});
    // No step lies between setting the time and crafting, so the face can only come from the craft
    // hook. In the Nether it must be 16, from 64 × 0.25, and not the wandering frame.
    EXPECT_EQ(s().crafting().craft(p).get_name(), face_item(c.frame));
  }
}

TEST_F(Clocks, TheWanderingFrameMovesByUpToFourEverySecond) {
  std::set<int> moves;
  // The loop counts from a timer at zero, so a step added before it would shift the moment of each
  // move and fail the check inside.
  int last = clock().random_frame;
  for (int second = 0; second < 200; ++second) {
    // 19 steps make 0.95 s, too short for a move. The twentieth completes the second, and the
    // timer's tolerance makes up for the rounding error of the sum.
    for (int i = 0; i < 19; ++i) {
      w.step_seconds(0.05);
      ASSERT_EQ(clock().random_frame, last) << "moved before a second passed";
    }
    w.step_seconds(0.05);
    // Undoes the wrap at 64: from 62 to 1 the sum is 7, which gives a move of 3, and from 2 to 62
    // it is 128, which gives -4. A move beyond the range comes out larger than 4 and fails.
    const int move = ((clock().random_frame - last + 64 + 4) % 64) - 4;
    ASSERT_LE(std::abs(move), 4);
    moves.insert(move);
    last = clock().random_frame;
  }
  // All nine moves must turn up, including standing still. With even draws, 200 of them miss one
  // with a chance below one in a billion.
  EXPECT_EQ(moves, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4}));
}

// Where clocks and compasses work: by the dimension of the holder's position.
TEST_F(Clocks, InTheNetherTheEndAndTheDeepVoidEveryClockAndCompassShowsTheSharedRandomFrame) {
  const VkrVars& vars = *w.game().vkr_vars;
  struct Case {
    const char* where;
    double y;
    bool works;
  };
  // The two void cases enclose the limit: 30.5 below the overworld's bottom clocks still work,
  // 100.5 below it they do not.
  const Case cases[] = {
      {"overworld", 1.5, true},
      {"void just below the overworld", vars.mg_overworld_min - 30.5, true},
      {"nether", vars.mg_nether_min + 40.5, false},
      {"end", vars.mg_end_min + 40.5, false},
      {"deep void", vars.mg_overworld_min - 100.5, false},
  };
  set_time(0.5);
  // All players are joined before the single step, so one swap serves them all and they can be
  // compared with the same random frame.
  std::vector<engine::Player*> players;
  int n = 0;
  for (const Case& c : cases) {
    engine::Player& p = w.join("p" + std::to_string(n++), {0, c.y, -10});
    give(p, 0, engine::ItemStack(kStereotype));
    give(p, 1, engine::ItemStack(vkr_compass::kStereotype));
    players.push_back(&p);
  }
  w.step_seconds(0.05);
  // Read after the step, because the step may move the wandering frame before it swaps the faces.
  const int random_clock = clock().random_frame;
  const int random_compass = w.game().vkr_compass->random_frame;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].where);
    EXPECT_EQ(slot(*players[i], 0), face_item(cases[i].works ? 32 : random_clock));
    // The origin lies straight ahead (+Z) of a player at z = -10 looking along +Z.
    EXPECT_EQ(slot(*players[i], 1), vkr_compass::frame_item(cases[i].works ? 16 : random_compass));
  }
}

TEST_F(Clocks, TheRecipeMakesTheCanonicalClock) {
  const std::vector<engine::RecipeInfo> recipes = s().crafting().recipes_for(kStereotype);
  ASSERT_EQ(recipes.size(), 1u);
  const engine::ItemStack gold("vkr_core:gold_ingot"), red("ohmlinks:redstone"), none;
  // This asks for the recipe's plain result without a player, so it is the canonical clock; the
  // face is only set by the hook when a player crafts.
  const auto [result, rest] = s().crafting().craft_result(
      engine::CraftMethod::Normal, 3, {none, gold, none, gold, red, gold, none, gold, none});
  EXPECT_EQ(result.item.get_name(), kStereotype);
}

TEST_F(Clocks, TheRecipeBookShowsTheCanonicalClockAndCompassForTheirGroups) {
  const VkrCraftguide& book = *w.game().vkr_craftguide;
  // All 64 faces are in the group as well, so the book has to prefer the canonical item.
  EXPECT_EQ(book.groups_to_item({"clock"}), kStereotype);
  EXPECT_EQ(book.groups_to_item({"compass"}), vkr_compass::kStereotype);
}

}  // namespace
}  // namespace survival
