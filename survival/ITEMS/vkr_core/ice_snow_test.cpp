/*
 * Checks the cold blocks in a running world with a joined player: tests set blocks, then dig,
 * place, fire timers or run the melting rule, and read back block names, drops and light. The
 * ColdBlocks fixture builds a new world for each test and holds the shared helpers; FrostedIce
 * adds the reading of stages and a search for a time of day with a given light. Many tests walk a
 * table of cases in one world, so each case has to overwrite or clear what the one before it left
 * behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/base_blocks.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/ITEMS/vkr_core/ice_snow.h"
#include "survival/ITEMS/vkr_core/ice_trees_test_support.h"

namespace survival {
namespace {

constexpr const char* kIce = "vkr_core:ice";
constexpr const char* kPackedIce = "vkr_core:packed_ice";
constexpr const char* kWater = "vkr_core:water_source";
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kGrass = "vkr_core:dirt_with_grass";
constexpr const char* kGrassSnow = "vkr_core:dirt_with_grass_snow";
constexpr const char* kSnowball = "vkr_throwing:snowball";
constexpr engine::v3i kUp{0, 1, 0};

class ColdBlocks : public ::testing::Test {
 protected:
  // The world must have started before a player can join. A fatal failure here makes gtest skip
  // the test body, so no test runs with p still null.
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(testing::cold_trees_options(settings()));
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  // Called from SetUp and not from a constructor, so an override in a derived fixture takes
  // effect.
  virtual std::map<std::string, std::string> settings() { return {}; }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  std::string at(engine::v3i pos) { return map().get_block(pos).name; }
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
  // test is marked as failed but goes on.
  void set(engine::v3i pos, const std::string& name) {
    ASSERT_TRUE(map().set_block(pos, engine::Node{name, 0, 0}));
  }
  // A room of air over a stone floor around `centre` (the floor is one layer below it),
  // with the player standing in it.
  void move_into_room(engine::v3i centre) {
    w->world().activate_area(centre - engine::v3i{8, 8, 8}, centre + engine::v3i{8, 8, 8});
    // Writes 9 by 9 columns of six cells: stone at y -1, air from 0 to 4 relative to the centre.
    // Rewriting every cell also removes what an earlier case left in the room, such as water.
    for (int x = -4; x <= 4; ++x)
      for (int z = -4; z <= 4; ++z)
        for (int y = -1; y <= 4; ++y) set(centre + engine::v3i{x, y, z}, y < 0 ? kStone : "air");
    // Cells are centred on whole coordinates, so the floor one layer down ends half a block below
    // the centre, and that is where the feet go.
    p->set_pos(engine::v3f(centre) + engine::v3f{0, -0.5, 0});
  }
  // Adds up the counts of all dropped stacks, so it makes no difference whether the snowballs lie
  // as one stack or several. An item of another kind fails the test but is still counted.
  int snowballs_around(engine::v3i pos) {
    int n = 0;
    for (const std::string& item : testing::dropped_items(*w, pos)) {
      const engine::ItemStack stack = engine::ItemStack::from_string(item);
      EXPECT_EQ(stack.get_name(), kSnowball) << item;
      n += stack.get_count();
    }
    return n;
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  // Points to a player that belongs to the world in w, so it is valid only as long as w is.
  engine::Player* p = nullptr;
};

// ---- Ice.

TEST_F(ColdBlocks, DugIceLeavesWaterOnlyWhenItRestedOnABlockOutsideTheNether) {
  // Taken from the running world's own lower Nether limit, so the case follows the configured
  // height.
  const int nether_y = w->game().vkr_vars->mg_nether_min + 60;
  struct Case {
    const char* what;
    const char* ice;
    const char* below;  // nullptr: stays as the floor of the room
    bool nether;
    const char* wield;
    const char* leaves;
  };
  const Case cases[] = {
      {"ice on stone, by hand", kIce, kStone, false, "", kWater},
      {"ice on stone, with a pickaxe", kIce, kStone, false, "vkr_tools:pick_diamond", kWater},
      {"ice on packed ice", kIce, kPackedIce, false, "vkr_tools:pick_wood", kWater},
      {"ice over air", kIce, "air", false, "", "air"},
      {"ice over the void block", kIce, "vkr_core:void", false, "", "air"},
      {"ice on stone in the Nether", kIce, kStone, true, "", "air"},
      {"packed ice on stone", kPackedIce, kStone, false, "vkr_tools:pick_iron", "air"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::v3i centre = c.nether ? engine::v3i{0, nether_y, 0} : engine::v3i{0, 1, 0};
    move_into_room(centre);
    // The ice hangs one cell above the lowest air layer, so the block under it can be chosen
    // without touching the floor. With the centre at {0, 1, 0} the ice is at {2, 2, 0} and its
    // support at {2, 1, 0}.
    const engine::v3i pos = centre + engine::v3i{2, 1, 0};
    set(pos - kUp, c.below);
    set(pos, c.ice);
    // An empty wield string stands for the bare hand.
    testing::wield(*p, c.wield[0] ? engine::ItemStack(c.wield) : engine::ItemStack());
    ASSERT_TRUE(testing::dig_as_player(*w, *p, pos).dug);
    EXPECT_EQ(at(pos), c.leaves);
    EXPECT_TRUE(testing::dropped_items(*w, pos).empty());  // ice yields nothing to any tool
    testing::clear_dropped_items(*w);
  }
}

// The water comes from the after-dig handler alone, so a removal that does not pass through a dig
// must leave plain air even though the ice rests on the floor.
TEST_F(ColdBlocks, IceTakenOtherwiseThanByDiggingLeavesNoWater) {
  const engine::v3i pos{2, 1, 0};
  set(pos, kIce);
  // Explosions take blocks away without a dig.
  ASSERT_TRUE(map().remove_block(pos));
  EXPECT_EQ(at(pos), "air");
  // Ice melting in strong block light leaves nothing either.
  set(pos, kIce);
  set(pos + engine::v3i{1, 0, 0}, testing::kLamp);
  // Asking for the light at time 0.0, midnight, leaves out daylight, so the 12 must come from the
  // lamp. A missing light value counts as 0 and fails the check.
  ASSERT_GE(s().light().light_at(pos, 0.0).value_or(0), 12);
  // Runs the rule on this one cell at once, so the test does not depend on when the rule would
  // next reach it.
  ASSERT_TRUE(s().rules().run_rule_now(kMeltingRule, pos));
  EXPECT_EQ(at(pos), "air");
  // The client of the digging player shows the water at once.
  EXPECT_EQ(s().registry().block(kIce)->node_dig_prediction, std::optional<std::string>(kWater));
}

TEST_F(ColdBlocks, OneLayerOfTopSnowMeltingInBlockLightClearsTheGround) {
  const engine::v3i ground{2, 0, 2};
  set(ground, kGrass);
  set(ground + kUp, "vkr_core:snow");
  set(ground + kUp + engine::v3i{1, 0, 0}, testing::kLamp);
  // Makes sure the ground was snowed in the first place; otherwise the last check would also pass
  // if the snow had never changed it.
  ASSERT_EQ(at(ground), kGrassSnow);
  ASSERT_TRUE(s().rules().run_rule_now(kMeltingRule, ground + kUp));
  EXPECT_EQ(at(ground + kUp), "air");
  EXPECT_EQ(at(ground), kGrass);
}

// ---- Frosted ice.

class FrostedIce : public ColdBlocks {
 protected:
  // A time of day at which the open-sky cell has exactly this light level.
  double time_for_light(engine::v3i pos, int level) {
    // Scans from midnight to noon in steps of 0.0005 and returns the first match. Should none fit,
    // the failure is recorded without ending the test, which goes on at noon.
    for (double t = 0.0; t <= 0.5; t += 0.0005)
      if (s().light().light_at(pos, t) == level) return t;
    ADD_FAILURE() << "no time of day gives light " << level;
    return 0.5;
  }
  // Anything but frosted ice gives -1, so a block that has melted into water or air also differs
  // from every stage.
  int stage(engine::v3i pos) {
    const std::string name = at(pos);
    for (int i = 0; i <= 3; ++i)
      if (name == frosted_ice_name(i)) return i;
    return -1;
  }
};

// Four checks 1.5 seconds apart take the block through stages 1, 2 and 3 and then to water, which
// makes 6 seconds. Full light and no frosted neighbours take chance out of the aging.
TEST_F(FrostedIce, ALoneLitBlockAgesAtEveryCheckAndMeltsIntoWaterAfterSixSeconds) {
  const engine::v3i pos{3, 1, 3};
  s().clock().set_time_of_day(0.5);
  set(pos, frosted_ice_name(0));
  ASSERT_GE(s().light().light_at(pos).value_or(0), 12);
  EXPECT_TRUE(map().timer(pos).is_started());
  EXPECT_DOUBLE_EQ(map().timer(pos).get_timeout(), kFrostedIceCheck);
  // The game time after setting the block at which each check changed it.
  std::vector<double> changes;
  std::string last = at(pos);
  // t is the time passed once the step below has run. The limit of 7.5 seconds leaves room for
  // late checks, and the loop ends early at the fourth change.
  for (double t = 0.05; t < 7.5 && changes.size() < 4; t += 0.05) {
    w->world().step(1, 0.05);
    if (at(pos) != last) changes.push_back(t);
    last = at(pos);
    // The number of changes equals the stage until the fourth one, when the block is water and has
    // no stage.
    if (changes.size() < 4) {
      EXPECT_EQ(stage(pos), static_cast<int>(changes.size()));
    }
  }
  ASSERT_EQ(changes.size(), 4u);
  // A timer can fire only at a step of 0.05 seconds, so each check may add a small delay. The
  // tolerance grows with it: 0.06 for the first change at 1.5, 0.24 for the fourth at 6.0.
  for (size_t k = 0; k < changes.size(); ++k)
    EXPECT_NEAR(changes[k], 1.5 * (k + 1), 0.06 * (k + 1)) << k;
  EXPECT_EQ(at(pos), kWater);
}

TEST_F(FrostedIce, InTheNetherItMeltsIntoNothing) {
  const engine::v3i centre{0, w->game().vkr_vars->mg_nether_min + 60, 0};
  move_into_room(centre);
  const engine::v3i pos = centre + engine::v3i{2, 0, 0};
  set(pos, frosted_ice_name(3));
  // Where light does not force the aging, a check succeeds only one time in three, so the timer is
  // fired until the stage changes. A hundred misses in a row are practically impossible.
  for (int i = 0; i < 100 && stage(pos) == 3; ++i) ASSERT_TRUE(map().fire_timer(pos));
  EXPECT_EQ(at(pos), "air");
}

// Aging is certain when the light is above 11 minus the stage and fewer than three other frosted
// blocks lie in the surrounding cube. Otherwise each check is a draw.
TEST_F(FrostedIce, LightAtOrBelowElevenMinusTheStageOrACrowdedCubeLeavesAgingToTheDraw) {
  s().clock().set_time_of_day(0.5);
  struct Case {
    const char* what;
    int stage;
    int light;   // 0: noon
    int others;  // frosted blocks around each tested one
    bool always;
  };
  // The cases come in pairs on either side of a limit. For stage 3 the limit is 11 - 3 = 8, so
  // light 9 ages every block and light 8 leaves it to the draw.
  const Case cases[] = {
      {"stage 0 at light 12", 0, 12, 0, true},
      {"stage 0 at light 11", 0, 11, 0, false},
      {"stage 3 at light 9", 3, 9, 0, true},
      {"stage 3 at light 8", 3, 8, 0, false},
      {"full light, two others in the cube", 1, 0, 2, true},
      {"full light, three others in the cube", 1, 0, 3, false},
  };
  // Cells around a tested block that hold its frosted neighbours (all inside its cube).
  const engine::v3i around[] = {{1, 0, 0}, {0, 0, 1}, {-1, 1, -1}};
  constexpr int kBlocks = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<engine::v3i> tested;
    // Six columns by four rows, three cells apart: index 7 is at {-5, 1, -5}. The cubes reach one
    // cell out and so never overlap, which keeps one block's neighbours, or its melting, from
    // counting for the next.
    for (int i = 0; i < kBlocks; ++i) tested.push_back({-8 + 3 * (i % 6), 1, -8 + 3 * (i / 6)});
    for (const engine::v3i& pos : tested) {
      for (const engine::v3i& d : around) set(pos + d, "air");
      set(pos, frosted_ice_name(c.stage));
      // Takes the first cells of the list, so no case may ask for more than its three entries.
      for (int k = 0; k < c.others; ++k) set(pos + around[k], frosted_ice_name(0));
    }
    // The time is looked up for the first block only; the assertion in the loop below confirms
    // that the others have the same light.
    s().clock().set_time_of_day(c.light ? time_for_light(tested[0], c.light) : 0.5);
    int aged = 0;
    for (const engine::v3i& pos : tested) {
      if (c.light) {
        ASSERT_EQ(s().light().light_at(pos), c.light);
      }
      ASSERT_TRUE(map().fire_timer(pos));
      // A stage 3 block that melts counts as aged too, since its stage then reads -1.
      if (stage(pos) != c.stage) ++aged;
      // The check always comes again while the block is frosted ice.
      EXPECT_EQ(map().timer(pos).is_started(), stage(pos) >= 0);
    }
    if (c.always) {
      EXPECT_EQ(aged, kBlocks);
    } else {
      // Of 24 blocks about 8 should age. The bounds accept 1 to 15, wide enough for chance but
      // still excluding both a rule that never ages and one that always does.
      EXPECT_GT(aged, 0);  // the 1-in-3 draw
      EXPECT_LT(aged, kBlocks * 2 / 3);
    }
    for (const engine::v3i& pos : tested) {
      set(pos, "air");
      for (const engine::v3i& d : around) set(pos + d, "air");
    }
  }
}

TEST_F(FrostedIce, AMeltAgesTheCubeAroundItOnceWithoutSpreadingFurther) {
  s().clock().set_time_of_day(0.5);
  // The centre has two other frosted blocks in its cube, one short of the crowd that would leave
  // its aging to the draw, so a single firing is sure to melt it.
  const engine::v3i centre{0, 3, 4};
  const engine::v3i melting_neighbour = centre + engine::v3i{1, 0, 0};
  // A corner of the cube, so the test also covers diagonal neighbours.
  const engine::v3i young_neighbour = centre + engine::v3i{-1, 1, -1};
  // Lies in the cube of the melting neighbour but not in that of the centre. If that neighbour's
  // melt spread in turn, this block would reach stage 1.
  const engine::v3i beyond =
      centre + engine::v3i{2, 0, 0};  // outside the cube, next to the neighbour
  set(centre, frosted_ice_name(3));
  set(melting_neighbour, frosted_ice_name(3));
  set(young_neighbour, frosted_ice_name(1));
  set(beyond, frosted_ice_name(0));
  map().timer(young_neighbour).start(kFrostedIceCheck);
  // Shorter than the 1.5 second check, so no block ages by itself, yet long enough to give the
  // timer an elapsed time that a restart would lose.
  w->step_seconds(0.5);
  const double young_elapsed = map().timer(young_neighbour).get_elapsed();

  ASSERT_TRUE(map().fire_timer(centre));
  EXPECT_EQ(at(centre), kWater);
  EXPECT_EQ(at(melting_neighbour), kWater);
  EXPECT_EQ(stage(young_neighbour), 2);
  EXPECT_EQ(stage(beyond), 0);
  // A stage swap leaves the block's running timer as it was.
  EXPECT_TRUE(map().timer(young_neighbour).is_started());
  EXPECT_DOUBLE_EQ(map().timer(young_neighbour).get_elapsed(), young_elapsed);
}

// ---- Top snow.

TEST_F(ColdBlocks, TopSnowPlacedOnTopSnowStacksInTheSameCell) {
  struct Case {
    const char* what;
    int lying;
    int in_hand;
    bool point_at_snow;  // else at the top face of the ground under it
    int expected;
  };
  // The levels add up and stop at 8: 2 and 3 make 5, while 5 and 4 would make 9 and end at 8.
  const Case cases[] = {
      {"one layer on level 3", 3, 1, true, 4},
      {"one layer on level 3, pointing at the ground", 3, 1, false, 4},
      {"one layer on level 8", 8, 1, true, 8},
      {"level 4 on level 5", 5, 4, true, 8},
      {"level 3 on level 2", 2, 3, false, 5},
  };
  const engine::v3i ground{2, 0, 1};
  const engine::v3i cell = ground + kUp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(ground, kGrass);
    set(cell, top_snow_name(c.lying));
    EXPECT_EQ(at(ground), kGrassSnow);
    const engine::ItemStack hand(top_snow_name(c.in_hand), 5);
    // Pointing at the snow offers the cell above it as the place to build, pointing at the ground
    // offers the snow's own cell. Both must end in the snow's cell, with the one above still air.
    const engine::ItemStack left = c.point_at_snow
                                       ? testing::place_as_player(*w, *p, hand, cell, cell + kUp)
                                       : testing::place_as_player(*w, *p, hand, ground, cell);
    EXPECT_EQ(at(cell), top_snow_name(c.expected));
    EXPECT_EQ(at(cell + kUp), "air");
    EXPECT_EQ(left.get_name(), hand.get_name());
    EXPECT_EQ(left.get_count(), 4);     // one item used, also when the level stays at 8
    EXPECT_EQ(at(ground), kGrassSnow);  // snow replacing snow keeps the ground snowed
  }
}

TEST_F(ColdBlocks, TopSnowLiesOnlyOnSolidGround) {
  struct Case {
    const char* ground;
    bool placed;
  };
  const Case cases[] = {
      {kStone, true},
      {"vkr_core:leaves", true},
      {"vkr_core:glass", true},
      {kPackedIce, true},
      {"vkr_core:snowblock", true},
      {testing::kSlab, false},
      {"vkr_core:grass_path", false},
      {"vkr_farming:soil", false},
  };
  // Every case gets its own floor cell, three entries further along the list. Eight cases use the
  // indexes 0 to 21, so the list must hold at least 22 cells, and more cases need more.
  const std::vector<engine::v3i> cells = testing::floor_cells_in_reach();
  size_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground);
    const engine::v3i ground = cells[next];
    next += 3;
    set(ground, c.ground);
    const engine::ItemStack left = testing::place_as_player(
        *w, *p, engine::ItemStack("vkr_core:snow", 3), ground, ground + kUp);
    if (c.placed) {
      EXPECT_EQ(at(ground + kUp), "vkr_core:snow");
      EXPECT_EQ(left.get_count(), 2);
    } else {
      // A refused placement must change nothing: the cell stays empty, the ground keeps its block
      // and the whole stack of three comes back.
      EXPECT_EQ(at(ground + kUp), "air");
      EXPECT_EQ(at(ground), c.ground);
      EXPECT_EQ(left, engine::ItemStack("vkr_core:snow", 3));
    }
  }
}

TEST_F(ColdBlocks, OnlyTheLowestLayerOfTopSnowLetsPlayersWalkThrough) {
  const engine::Registry& reg = s().registry();
  for (int level = 1; level <= kTopSnowLevels; ++level) {
    SCOPED_TRACE(level);
    const engine::NodeDef& def = *reg.block(top_snow_name(level));
    EXPECT_EQ(def.blocks_movement, level >= 2);
    // The group value must match the level in the name, as both are derived from the same number.
    EXPECT_EQ(def.group("top_snow"), level);
    EXPECT_TRUE(def.replaceable && def.floodable);
    // Only the full-height layer is solid ground for more top snow.
    EXPECT_EQ(def.group("solid"), level == kTopSnowLevels ? 1 : 0);
    // Levels 2 to 8 have no description and so stay out of the creative inventory.
    EXPECT_EQ(def.description.empty(), level >= 2);
  }
}

TEST_F(ColdBlocks, AShovelGetsSnowballsAndTheHandNothing) {
  struct Case {
    const char* block;
    const char* wield;
    int snowballs;
  };
  // With any shovel, top snow yields its level plus one, so the tool's material makes no
  // difference; the snow block yields 4. A bare hand or a pickaxe removes the block but gets
  // nothing.
  const Case cases[] = {
      {"vkr_core:snow", "vkr_tools:shovel_wood", 2},
      {"vkr_core:snow_2", "vkr_tools:shovel_gold", 3},
      {"vkr_core:snow_3", "vkr_tools:shovel_stone", 4},
      {"vkr_core:snow_4", "vkr_tools:shovel_iron", 5},
      {"vkr_core:snow_5", "vkr_tools:shovel_diamond", 6},
      {"vkr_core:snow_6", "vkr_tools:shovel_wood", 7},
      {"vkr_core:snow_7", "vkr_tools:shovel_wood", 8},
      {"vkr_core:snow_8", "vkr_tools:shovel_wood", 9},
      {"vkr_core:snowblock", "vkr_tools:shovel_stone", 4},
      {"vkr_core:snow", "", 0},
      {"vkr_core:snow_8", "", 0},
      {"vkr_core:snowblock", "", 0},
      {"vkr_core:snow_4", "vkr_tools:pick_diamond", 0},
  };
  const engine::v3i pos{2, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.wield);
    set(pos, c.block);
    testing::wield(*p, c.wield[0] ? engine::ItemStack(c.wield) : engine::ItemStack());
    ASSERT_TRUE(testing::dig_low_block(*w, *p, pos));
    EXPECT_EQ(at(pos), "air");
    EXPECT_EQ(snowballs_around(pos), c.snowballs);
    // All cases dig at the same position, so leftover snowballs would be added to the next count.
    testing::clear_dropped_items(*w);
  }
}

TEST_F(ColdBlocks, VariantsWithoutAHelpEntryStandForTheEntryOfTheirFirstForm) {
  const engine::Registry& reg = s().registry();
  std::vector<std::string> aliases;
  for (const HelpAlias& a : ice_snow_help_aliases()) {
    SCOPED_TRACE(a.alias);
    aliases.push_back(a.alias);
    const engine::NodeDef& alias = *reg.block(a.alias);
    const engine::NodeDef& entry = *reg.block(a.entry);
    // The fallback is true, so a variant that never switched its entry off fails here.
    EXPECT_FALSE(doc_items::kCreateEntry.get(alias, true));
    EXPECT_FALSE(doc_items::kLongdesc.get(entry).empty());
    EXPECT_FALSE(entry.description.empty());
  }
  std::vector<std::string> expected;
  for (int stage = 1; stage <= 3; ++stage) expected.push_back(frosted_ice_name(stage));
  for (int level = 2; level <= kTopSnowLevels; ++level) expected.push_back(top_snow_name(level));
  // Compares the order as well as the names: frosted stages 1 to 3, then snow levels 2 to 8. A new
  // level has to be added to the alias table in its place.
  EXPECT_EQ(aliases, expected);
  // Top snow and the snow block are listed in the help from the start; the ice blocks are not.
  EXPECT_FALSE(doc_items::kHidden.get(*reg.block("vkr_core:snow"), true));
  EXPECT_FALSE(doc_items::kHidden.get(*reg.block("vkr_core:snowblock"), true));
  // The ice definitions never set this field, so the fallback of true comes back; the two snow
  // checks above need an explicit false to pass.
  EXPECT_TRUE(doc_items::kHidden.get(*reg.block(kIce), true));
}

// ---- Snow covers.

TEST_F(ColdBlocks, SnowOnAGrassBlockSnowsItUntilTheSnowIsDug) {
  const engine::v3i ground{2, 0, 0};
  const engine::v3i cell = ground + kUp;
  set(ground, kGrass);
  testing::place_as_player(*w, *p, engine::ItemStack("vkr_core:snow", 2), ground, cell);
  ASSERT_EQ(at(cell), "vkr_core:snow");
  EXPECT_EQ(at(ground), kGrassSnow);
  // The second layer replaces the first in the same cell. Removing a snow cover normally clears
  // the ground, so this checks that a change from snow to snow does not.
  testing::place_as_player(*w, *p, engine::ItemStack("vkr_core:snow", 2), cell, cell + kUp);
  ASSERT_EQ(at(cell), "vkr_core:snow_2");
  EXPECT_EQ(at(ground), kGrassSnow);
  testing::wield(*p, engine::ItemStack("vkr_tools:shovel_iron"));
  ASSERT_TRUE(testing::dig_low_block(*w, *p, cell));
  EXPECT_EQ(at(ground), kGrass);

  // The snow block is a snow cover as well.
  testing::place_as_player(*w, *p, engine::ItemStack("vkr_core:snowblock"), ground, cell);
  ASSERT_EQ(at(cell), "vkr_core:snowblock");
  EXPECT_EQ(at(ground), kGrassSnow);
  testing::wield(*p, engine::ItemStack());
  ASSERT_TRUE(testing::dig_as_player(*w, *p, cell).dug);
  EXPECT_EQ(at(ground), kGrass);
}

TEST_F(ColdBlocks, WaterFlowingIntoTopSnowClearsTheGroundBelow) {
  const engine::v3i ground{3, 0, 3};
  const engine::v3i cell = ground + kUp;
  set(ground, kGrass);
  set(cell, "vkr_core:snow");
  ASSERT_EQ(at(ground), kGrassSnow);
  set(cell + engine::v3i{1, 0, 0}, kWater);
  // Gives the water source beside the snow time to flow into its cell.
  w->step_seconds(3);
  // A search from position 0 with rfind matches only at the start of the name, so any block whose
  // name begins with this prefix is accepted.
  EXPECT_NE(at(cell).rfind("vkr_core:water_", 0), std::string::npos) << at(cell);
  EXPECT_EQ(at(ground), kGrass);
}

// Only the block underneath is dug, never the snow itself, so the snow has to vanish as a result
// of losing its support.
TEST_F(ColdBlocks, TopSnowFallsOffWhenTheBlockUnderItGoes) {
  const engine::v3i ground{2, 1, 0};
  set(ground, kPackedIce);
  set(ground + kUp, "vkr_core:snow_3");
  testing::wield(*p, engine::ItemStack("vkr_tools:pick_iron"));
  p->set_pos({0, 0.5, 0});
  ASSERT_TRUE(testing::dig_as_player(*w, *p, ground).dug);
  EXPECT_EQ(at(ground + kUp), "air");
}

}  // namespace
}  // namespace survival
