/*
 * Plays the lesson blocks through a player's own actions in a TutorialWorld. A test puts blocks
 * straight into the map, turns the player towards them, clicks or digs, and then reads the result
 * from the map, the clock, the inventory or the object list. Aiming goes through the engine's
 * pointing code, so reach and line of sight count too. Tests that run several cases share one
 * world between them, so each case must first set up the blocks and items it depends on.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/world/entities.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

using engine::ItemStack;
using engine::v3f;
using engine::v3i;
using testing::TutorialWorld;

// World options with one extra package, for the dig test, whose cases wield picks and an axe from
// the default package.
testing::TutorialWorldOptions with_standins() {
  testing::TutorialWorldOptions o;
  o.extra = {testing::standin_package()};
  return o;
}

// Right-clicks the block as the player, from where the player stands.
bool right_click(TutorialWorld& w, engine::Player& p, v3i pos) {
  // The view must be turned first, because the pointed block is worked out from where the player
  // looks.
  testing::look_at(p, v3f(pos));
  const engine::PointedThing pointed = w.server().interact().pointed_from_player(p);
  // Names the cause when aiming fails: the click would otherwise go to another block, or to none,
  // and only the later checks would show it.
  EXPECT_TRUE(pointed.is_node() && pointed.under == pos) << "the player does not point at it";
  return w.server().interact().secondary(p, pointed);
}

// Puts the player two blocks in front (-Z) of the block, eye level with it.
void stand_before(engine::Player& p, v3i pos) { p.set_pos(v3f(pos) + v3f{0, -1.47, -2}); }

// The names of the items in the main list.
std::vector<std::string> held(engine::Player& p) {
  // Empty slots are skipped and stack counts are left out, so the result compares directly with a
  // short list of names.
  std::vector<std::string> out;
  for (const ItemStack& s : p.inventory().get_list("main"))
    if (!s.is_empty()) out.push_back(s.get_name());
  return out;
}

TEST(LessonBlocks, TheDayAndNightSwitchesTurnTheClockAndEachOther) {
  TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  const v3i at{0, 1, 3};
  ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:day", 0, 0}));
  // A time that neither switch sets, so the check for 0 cannot pass on the starting value.
  w.server().clock().set_time_of_day(0.3);
  ASSERT_TRUE(right_click(w, p, at));
  EXPECT_EQ(w.server().clock().time_of_day(), 0);
  EXPECT_EQ(w.server().map().get_block(at).name, "tutorial:night");
  // The same cell is clicked again and now holds the night block, which shows that the swapped
  // block answers clicks as well.
  ASSERT_TRUE(right_click(w, p, at));
  EXPECT_EQ(w.server().clock().time_of_day(), 0.5);
  EXPECT_EQ(w.server().map().get_block(at).name, "tutorial:day");
}

TEST(LessonBlocks, WaterfallSwitchesDamAndFreeTheWaterfallFromAnywhere) {
  struct Case {
    const char* what;
    const char* clicked;
    v3i at;
    bool dammed_after;
  };
  // The first two cases use the fixed switch positions, the last two a spot of their own. Clicking
  // an "on" switch must leave the waterfall dammed, and clicking an "off" switch must free it.
  const Case cases[] = {
      {"the lower switch, on", "tutorial:waterfall_on", {40, 2, 86}, true},
      {"the upper switch, off", "tutorial:waterfall_off", {30, 7, 91}, false},
      {"a switch elsewhere, on", "tutorial:waterfall_on", {20, 3, 70}, true},
      {"a switch elsewhere, off", "tutorial:waterfall_off", {20, 3, 70}, false},
  };
  TutorialWorld w;
  ASSERT_TRUE(w.ok());
  // The area takes in the dam row, both fixed switches, the spare spot at {20, 3, 70} and the
  // places where the player stands to click them.
  w.world().activate_area({16, -2, 64}, {50, 10, 95});
  engine::Player& p = w.join("singleplayer", {20, 1, 60});
  engine::Map& map = w.server().map();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The opposite state first: a free waterfall before damming, a dammed one before freeing.
    for (int x = 33; x <= 46; ++x)
      map.set_block({x, 5, 86}, {c.dammed_after ? "air" : "tutorial:wall", 0, 0});
    const bool fixed = c.at == v3i{40, 2, 86} || c.at == v3i{30, 7, 91};
    // Both fixed switches start out showing the state before the click, so each case proves that
    // both are rewritten. For a fixed case this also puts the block to be clicked in place.
    for (v3i s : {v3i{30, 7, 91}, v3i{40, 2, 86}})
      map.set_block(s, {c.dammed_after ? "tutorial:waterfall_on" : "tutorial:waterfall_off", 0, 0});
    if (!fixed) map.set_block(c.at, {c.clicked, 0, 0});
    stand_before(p, c.at);
    ASSERT_TRUE(right_click(w, p, c.at));
    // Runs one cell past each end of the dam: x 32 and 47 must be air in every case, so a dam that
    // grows too long fails here.
    for (int x = 32; x <= 47; ++x) {
      const bool dam = x >= 33 && x <= 46 && c.dammed_after;
      EXPECT_EQ(map.get_block({x, 5, 86}).name, dam ? "tutorial:wall" : "air") << x;
    }
    const char* shown = c.dammed_after ? "tutorial:waterfall_off" : "tutorial:waterfall_on";
    EXPECT_EQ(map.get_block({30, 7, 91}).name, shown);
    EXPECT_EQ(map.get_block({40, 2, 86}).name, shown);
    // A switch away from the fixed positions must still be the block that was clicked, although
    // the other two have changed.
    if (!fixed) {
      EXPECT_EQ(map.get_block(c.at).name, c.clicked);
    }
  }
}

TEST(LessonBlocks, OnlyTheWeakGlassBreaksOutsideCreativeModeAndItGivesNothing) {
  struct Case {
    const char* block;
    const char* tool;  // "" the bare hand
    bool dug;
  };
  // The kAllHand rows show that the wall and the reinforced glass can be dug at all, so the
  // refusals above them come from the tool and not from a block that nothing can break.
  const Case cases[] = {
      {"tutorial:weak_glass", "", true},
      {"tutorial:weak_glass", "default:pick_wood", true},
      {"tutorial:wall", "", false},
      {"tutorial:wall", "default:pick_steel", false},
      {"tutorial:reinforced_glass", "", false},
      {"tutorial:reinforced_glass", "default:pick_steel", false},
      {"tutorial:reinforced_glass", "default:axe_steel", false},
      {"tutorial:wall", testing::kAllHand, true},
      {"tutorial:reinforced_glass", testing::kAllHand, true},
  };
  TutorialWorld w(with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  const v3i at{0, 1, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " with \"" + c.tool + "\"");
    // Empties the list and gives it 32 slots again, so that nothing dug or wielded in an earlier
    // case turns up in held().
    p.inventory().set_list("main", {});
    p.inventory().set_size("main", 32);
    testing::wield(p, *c.tool ? ItemStack(c.tool) : ItemStack());
    ASSERT_TRUE(w.server().map().set_block(at, {c.block, 0, 0}));
    const testing::DigOutcome out = testing::dig_as_player(w, p, at);
    EXPECT_EQ(out.dug, c.dug);
    // A refused dig must leave the block itself in place, not merely report failure.
    EXPECT_EQ(w.server().map().get_block(at).name, c.dug ? "air" : c.block);
    if (std::string(c.block) == "tutorial:weak_glass") {
      // Nothing but the tool itself, and nothing dropped into the world.
      EXPECT_EQ(held(p), *c.tool ? std::vector<std::string>{c.tool} : std::vector<std::string>{});
      EXPECT_EQ(w.server().entities().all_objects().size(), 1u);  // the player
    }
  }
}

TEST(LessonBlocks, TheAppleSnatcherReachesApplesOutOfHandReach) {
  TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  // Seven blocks above the nearest cells other tests use would not matter here; what counts is the
  // distance along z, which lies between the hand's reach and the snatcher's range of 10.
  const v3i apple{0, 1, 8};
  for (const bool snatcher : {false, true}) {
    SCOPED_TRACE(snatcher ? "snatcher" : "bare hand");
    ASSERT_TRUE(w.server().map().set_block(apple, {"default:apple", 0, 0}));
    testing::wield(p, snatcher ? ItemStack("tutorial:snatcher") : ItemStack());
    testing::look_at(p, v3f(apple));
    const engine::PointedThing pointed = w.server().interact().pointed_from_player(p);
    // The same aim must find nothing with the bare hand and the apple with the snatcher, so the
    // wielded item alone makes the difference.
    EXPECT_EQ(pointed.is_node(), snatcher);
    if (snatcher) {
      EXPECT_TRUE(w.server().interact().dig(p, apple));
      EXPECT_EQ(w.server().map().get_block(apple).name, "air");
      EXPECT_EQ(p.inventory().get_stack("main", 1).get_name(), "default:apple");
    }
  }
}

}  // namespace
}  // namespace tutorial
