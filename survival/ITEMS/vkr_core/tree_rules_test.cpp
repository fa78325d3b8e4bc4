/*
 * Checks sapling growth, leaf decay and vines in a small running world: a test places blocks by
 * hand, forces one named timed rule at one cell, then reads the map back. The growth tests plant
 * soil, sapling and lamp, often jump the counter to 2, and let the rule for the block found at the
 * cell take the deciding step. The leaf tests share the search budget in the decay state, which
 * has to be set before the rule is run. A derived fixture changes only the generator setting, so
 * that the same steps reach the procedural shapes. The last test grows nothing and reads the tree
 * files themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "engine/world/schematics.h"
#include "survival/ITEMS/vkr_core/ice_trees_test_support.h"
#include "survival/ITEMS/vkr_core/tree_rules.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"

namespace survival {
namespace {

using engine::v3i;
constexpr v3i kUp{0, 1, 0};
constexpr const char* kDirt = "vkr_core:dirt";
constexpr const char* kFarmland = "vkr_farming:soil";
constexpr const char* kVine = "vkr_core:vine";

// Farmland with its sapling rating, and a vine, for as long as their packages are missing.
void register_growth_standins(engine::Server& s) {
  engine::Registry& reg = s.registry();
  // Only a block that is still missing is registered, so a definition that is already there keeps
  // its own groups and boxes.
  if (!reg.item(kFarmland)) {
    // A soil rating of 1 meets the oak's and birch's need of 1 but not the 2 that acacia and dark
    // oak ask for; the growth cases below rest on that difference.
    engine::NodeDef soil =
        engine::testing::test_block(":vkr_farming:soil", {{"handy", 1}, {"soil_sapling", 1}});
    soil.drawtype = "nodebox";
    // The top lies at 0.4375 instead of 0.5, so the box is 15/16 of a cell high and not a full
    // cube.
    soil.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.4375, 0.5}}});
    reg.register_block(soil);
  }
  if (!reg.item(kVine)) {
    engine::NodeDef vine = engine::testing::test_block(":vkr_core:vine", {{"handy", 1}});
    vine.drawtype = "signlike";
    // The state byte holds the side the vine is fixed to; the tests below use 3 for -X and 5 for
    // -Z.
    vine.state_mode = engine::StateMode::Wallmount;
    vine.blocks_movement = false;
    vine.carries_light = true;
    vine.sunlight_passes = true;
    engine::NodeBox box;
    box.type = engine::NodeBox::Type::Wallmounted;
    vine.box = box;
    reg.register_block(vine);
  }
}

class TreeRules : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to get a fresh world for each case, so it must not
  // depend on being run only once.
  void SetUp() override {
    testing::SurvivalWorldOptions o = testing::cold_trees_options(settings());
    o.inserted.insert(o.inserted.begin(), engine::testing::test_package("tree_rules_standins",
                                                                        register_growth_standins));
    // On a repeated call the new world is built completely before the assignment destroys the old
    // one, so both exist for a moment.
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    testing::join_on_floor(*w);
    s().clock().set_time_of_day(0.0);  // midnight: the light comes from the lamps
  }
  // Called from SetUp and not from a constructor, so an override in a derived fixture is reached.
  virtual std::map<std::string, std::string> settings() { return {}; }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  VkrCore& core() { return *w->game().vkr_core; }
  std::string name(v3i p) { return map().get_block(p).name; }
  void set(v3i p, const std::string& n, uint8_t state = 0) {
    ASSERT_TRUE(map().set_block(p, engine::Node{n, 0, state}));
  }
  // Reads through find_meta as growth_step does: a sapling without metadata counts as stage 0.
  int64_t stage(v3i p) {
    const engine::BlockMeta* m = map().find_meta(p);
    return m ? m->get_int("stage") : 0;
  }
  // Call it after the sapling is placed, on a cell that can hold metadata, as the pointer is used
  // directly. A value of 2 makes the next step the deciding one: 2 + 1 = 3 = kFullGrownStage.
  void set_stage(v3i p, int64_t v) { map().meta(p)->set_int("stage", v); }
  // A sapling on its soil at p, with a lamp at `lamp_distance` cells toward -X (none for 0).
  void plant(v3i p, const std::string& sapling, const std::string& soil = kDirt,
             int lamp_distance = 1) {
    set(p - kUp, soil);
    set(p, sapling);
    // The lamp takes the neighbouring cell toward -X at the default distance, so tests that build
    // a square pass 0 and place their own lamp.
    if (lamp_distance > 0) set(p - v3i{lamp_distance, 0, 0}, testing::kLamp);
  }
  // Must match the labels in kSaplings, since rules are found by label. A name outside the six
  // makes at() throw.
  std::string label(const std::string& sapling) {
    static const std::map<std::string, std::string> labels = {
        {"vkr_core:sapling", "Oak tree growth"},
        {"vkr_core:darksapling", "Dark oak tree growth"},
        {"vkr_core:junglesapling", "Jungle tree growth"},
        {"vkr_core:sprucesapling", "Spruce tree growth"},
        {"vkr_core:birchsapling", "Birch tree growth"},
        {"vkr_core:acaciasapling", "Acacia tree growth"}};
    return labels.at(sapling);
  }
  // The rule is chosen by the block now at p, so p must still hold a sapling. True does not mean
  // that the stage advanced: the rule's action drops the result of growth_step.
  bool grow(v3i p) { return s().rules().run_rule_now(label(name(p)), p); }
  std::unique_ptr<testing::SurvivalWorld> w;
};

// ---- Growth steps: light, soil and the stage counter.

TEST_F(TreeRules, AStepAdvancesOnlyWithLightNineAndEnoughSoil) {
  struct Case {
    const char* sapling;
    const char* soil;
    int lamp_distance;  // block light 14 - distance at the sapling
    int64_t stage_after;
  };
  // A row expects 0 when growth_step returns before counting, either for light below 9 or for a
  // soil rating below the sapling's need. The acacia row on dirt also shows that dirt rates at
  // least 2.
  const Case cases[] = {
      {"vkr_core:sapling", kDirt, 5, 1},      // light 9
      {"vkr_core:sapling", kDirt, 6, 0},      // light 8 never advances
      {"vkr_core:sapling", kFarmland, 1, 1},  // farmland serves an oak
      {"vkr_core:birchsapling", kFarmland, 1, 1},
      {"vkr_core:acaciasapling", kFarmland, 1, 0},  // acacia needs 2
      {"vkr_core:darksapling", kFarmland, 1, 0},    // dark oak needs 2
      {"vkr_core:acaciasapling", kDirt, 1, 1},
      {"vkr_core:sprucesapling", "vkr_core:stone", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sapling) + " on " + c.soil + ", lamp " +
                 std::to_string(c.lamp_distance));
    const v3i p{0, 1, 5};
    // Clears the lamp and sapling of the case before. The counter has to go with its block: the
    // first case leaves stage 1, and the second expects 0 at the same cell.
    for (int x = -7; x <= 0; ++x) set(v3i{x, 1, 5}, "air");
    plant(p, c.sapling, c.soil, c.lamp_distance);
    // Pins the light first, so that a stray light source shows up here and not as a puzzling
    // stage.
    ASSERT_EQ(s().light().light_at(p), 14 - c.lamp_distance);
    ASSERT_TRUE(grow(p));
    EXPECT_EQ(name(p), c.sapling);
    EXPECT_EQ(stage(p), c.stage_after);
  }
}

TEST_F(TreeRules, TheThirdStepGrowsTheTreeOfTheKindAndNeverStoresStageThree) {
  struct Case {
    const char* sapling;
    const char* trunk;
  };
  // Dark oak is left out because it does not grow alone.
  const Case cases[] = {{"vkr_core:sapling", "vkr_core:tree"},
                        {"vkr_core:birchsapling", "vkr_core:birchtree"},
                        {"vkr_core:sprucesapling", "vkr_core:sprucetree"},
                        {"vkr_core:junglesapling", "vkr_core:jungletree"},
                        {"vkr_core:acaciasapling", "vkr_core:acaciatree"}};
  // The saplings stand at x = -6, -3, 0, 3 and 6, too far apart to form a square, so spruce and
  // jungle, which try squares first, fall through to their single shapes.
  int x = -6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sapling);
    const v3i p{x, 1, -6};
    x += 3;
    plant(p, c.sapling);
    ASSERT_TRUE(grow(p));
    ASSERT_TRUE(grow(p));
    EXPECT_EQ(stage(p), 2);
    ASSERT_TRUE(grow(p));
    EXPECT_EQ(name(p), c.trunk);
    EXPECT_EQ(name(p + kUp), c.trunk);
    EXPECT_EQ(name(p - kUp), kDirt)
        << "the file's lowest layer lies at the soil and writes nothing";
    // Step three computes 3 but does not store it: growth_step clears the cell and builds, and the
    // counter goes with the sapling.
    EXPECT_EQ(stage(p), 0);
  }
}

// ---- 2x2 squares.

TEST_F(TreeRules, ALoneDarkOakSaplingWaitsAtStageTwo) {
  const v3i p{0, 1, 5};
  plant(p, "vkr_core:darksapling");
  set_stage(p, 2);
  // Each run computes 2 + 1 = 3, finds no whole square and returns before it touches the cell, so
  // block and counter stay as they were.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(grow(p));
  EXPECT_EQ(name(p), "vkr_core:darksapling");
  EXPECT_EQ(stage(p), 2);
}

TEST_F(TreeRules, FourSaplingsInASquareGrowOneTreeAtTheAnchorWhicheverGrows) {
  struct Case {
    const char* sapling;
    const char* trunk;
    v3i grower;  // offset from the anchor of the sapling that takes its third step
    // Counted from the anchor's own cell, so the top lies at height - 1. That offset is capped at
    // 13: for 22 the check looks at y = 1 + 13 = 14.
    int trunk_height;
  };
  // The four dark oak rows reach the first, second, fourth and third entry of kSquares. For the
  // grower at {1, 0, -1} the third entry's anchor offset {-1, 0, 1} leads back to {0, 0, 0}, so
  // the tree stands in the same place in each row.
  const Case cases[] = {
      {"vkr_core:darksapling", "vkr_core:darktree", {0, 0, 0}, 7},
      {"vkr_core:darksapling", "vkr_core:darktree", {1, 0, 0}, 7},
      {"vkr_core:darksapling", "vkr_core:darktree", {0, 0, -1}, 7},
      {"vkr_core:darksapling", "vkr_core:darktree", {1, 0, -1}, 7},
      {"vkr_core:sprucesapling", "vkr_core:sprucetree", {1, 0, -1}, 18},
      {"vkr_core:junglesapling", "vkr_core:jungletree", {0, 0, -1}, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sapling) + " growing at " + std::to_string(c.grower.x) + "," +
                 std::to_string(c.grower.z));
    // Every row uses the same anchor, so the trunk and crown of the row before must be gone.
    SetUp();
    const v3i anchor{0, 1, 0};
    const v3i square[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0, -1}};
    // No lamp from plant here: for the sapling at {1, 0, 0} it would land on the one at {0, 0, 0}.
    for (const v3i& d : square) plant(anchor + d, c.sapling, kDirt, 0);
    set(anchor + c.grower + v3i{-2, 0, 1}, testing::kLamp);  // beside the square
    // The lamp is 2 + 1 = 3 steps away, so it can give 14 - 3 = 11, enough for the 9 needed.
    ASSERT_GE(s().light().light_at(anchor + c.grower).value_or(0), 9);
    // Only the grower has to be due. growth_step compares the other three by block name alone, so
    // they may still be at stage 0.
    set_stage(anchor + c.grower, 2);
    ASSERT_TRUE(grow(anchor + c.grower));
    for (const v3i& d : square) {
      EXPECT_EQ(name(anchor + d), c.trunk);
      // The loaded map ends at y = 15: a taller trunk is checked as high as it is loaded.
      EXPECT_EQ(name(anchor + d + v3i{0, std::min(c.trunk_height - 1, 13), 0}), c.trunk);
    }
    EXPECT_NE(name(anchor + v3i{-1, 0, 0}), c.trunk) << "the trunk is 2x2";
    EXPECT_NE(name(anchor + v3i{0, 0, 1}), c.trunk);
  }
}

TEST_F(TreeRules, TheEarlierSquareInTheOrderIsTaken) {
  // P belongs to the square toward -Z (first) and the one toward +Z (fourth).
  const v3i p{0, 1, 0};
  // Six saplings in a strip two wide and three deep: with P in the middle row both squares are
  // whole at once, and only the order of kSquares decides.
  const v3i cells[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0, -1}, {0, 0, 1}, {1, 0, 1}};
  for (const v3i& d : cells) plant(p + d, "vkr_core:darksapling", kDirt, 0);
  set(p + v3i{-2, 0, 0}, testing::kLamp);
  set_stage(p, 2);
  ASSERT_TRUE(grow(p));
  EXPECT_EQ(name(p + v3i{0, 0, -1}), "vkr_core:darktree");
  // growth_step returns after the first whole square, so the pair toward +Z is not touched.
  EXPECT_EQ(name(p + v3i{0, 0, 1}), "vkr_core:darksapling");
  EXPECT_EQ(name(p + v3i{1, 0, 1}), "vkr_core:darksapling");
}

TEST_F(TreeRules, ASpruceWithTwoNeighboursGrowsAnOrdinarySpruce) {
  const v3i p{0, 1, 0};
  // The cell at {1, 0, -1} stays without a sapling, so none of the four squares is whole. Spruce
  // may also grow alone and goes on to the single shape, where dark oak would stop and wait.
  for (const v3i& d : {v3i{0, 0, 0}, v3i{1, 0, 0}, v3i{0, 0, -1}})
    plant(p + d, "vkr_core:sprucesapling", kDirt, 0);
  set(p + v3i{-2, 0, 0}, testing::kLamp);
  set_stage(p, 2);
  ASSERT_TRUE(grow(p));
  EXPECT_EQ(name(p), "vkr_core:sprucetree");
  EXPECT_EQ(name(p + v3i{1, 0, 0}), "vkr_core:sprucesapling");
  EXPECT_EQ(name(p + v3i{0, 0, -1}), "vkr_core:sprucesapling");
}

// ---- The growth entry of bone meal.

TEST_F(TreeRules, GrowSaplingAnswersForTheSixSaplingsEvenInDarkness) {
  const char* saplings[] = {"vkr_core:sapling",       "vkr_core:darksapling",
                            "vkr_core:junglesapling", "vkr_core:acaciasapling",
                            "vkr_core:sprucesapling", "vkr_core:birchsapling"};
  int x = -6;
  for (const char* sapling : saplings) {
    const v3i p{x, 1, 6};
    x += 2;
    plant(p, sapling, kDirt, 0);
    ASSERT_LT(s().light().light_at(p).value_or(0), 9);
    // Too little light makes growth_step return true before it counts, so the caller gets true
    // although the stage stays 0. False is left for a block that is no sapling and for a due tree
    // without room.
    EXPECT_TRUE(core().grow_sapling(p, map().get_block(p))) << sapling;
    EXPECT_EQ(stage(p), 0) << sapling;
  }
  // The node passed in decides: sapling_kind finds no row for these names, and the answer is false
  // before the map is read.
  for (const char* other : {"vkr_core:stone", "vkr_core:leaves", "air"})
    EXPECT_FALSE(core().grow_sapling(v3i{0, 1, 6}, engine::Node{other, 0, 0})) << other;
}

// ---- Procedural shapes.

class ProceduralTrees : public TreeRules {
 protected:
  // load_tree_rules reads this setting once, so it has to be in the options before the world is
  // built. It switches oak, spruce and jungle to their v6 shapes; birch, acacia and the 2x2 trees
  // stay the same.
  std::map<std::string, std::string> settings() override { return {{"mg_name", "v6"}}; }
};

TEST_F(ProceduralTrees, AnOakUnderARoofBuildsNothingAndKeepsItsSapling) {
  // Without this flag the tests of this fixture would run against the ordinary shapes.
  ASSERT_TRUE(core().v6_trees);
  // The roof is the stone's height above the sapling. The oak's trunk fills offsets 0 to 4, so
  // each roof from 1 to 4 stands in its way. The saplings stand at x = -5, -2, 1 and 4.
  for (int roof = 1; roof <= 4; ++roof) {
    SCOPED_TRACE(roof);
    const v3i p{roof * 3 - 8, 1, 0};
    plant(p, "vkr_core:sapling");
    set(p + v3i{0, roof, 0}, "vkr_core:stone");
    set_stage(p, 2);
    EXPECT_FALSE(core().grow_sapling(p, map().get_block(p)))
        << "bone meal that grew nothing is kept";
    // growth_step had already turned this cell to air; the sapling seen here was written back by
    // restore_sapling with stage 3 - 1 = 2.
    EXPECT_EQ(name(p), "vkr_core:sapling");
    EXPECT_EQ(stage(p), 2);
    for (int dy = 1; dy < 7; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        for (int dz = -2; dz <= 2; ++dz) EXPECT_NE(name(p + v3i{dx, dy, dz}), "vkr_core:leaves");
  }
}

TEST_F(ProceduralTrees, AnOakHasAFiveCellTrunkAndLeavesInTheRoundedSquare) {
  const v3i p{0, 1, 0};
  plant(p, "vkr_core:sapling");
  set_stage(p, 2);
  ASSERT_TRUE(grow(p));
  for (int dy = 0; dy <= 4; ++dy) EXPECT_EQ(name(p + v3i{0, dy, 0}), "vkr_core:tree");
  EXPECT_NE(name(p + v3i{0, 5, 0}), "vkr_core:tree");
  int leaves = 0;
  // The scan reaches one cell or more beyond the allowed crown on each side, so a leaf out of
  // place is found and fails below.
  for (int dy = -1; dy <= 8; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      for (int dz = -3; dz <= 3; ++dz) {
        const engine::Node n = map().get_block(p + v3i{dx, dy, dz});
        if (n.name != "vkr_core:leaves") continue;
        ++leaves;
        // A leaf with state 1 is spared by decay, as the player-placed case below shows, so a
        // grown crown has to carry 0 to be able to decay.
        EXPECT_EQ(n.state, 0);
        // A layer is 5 x 5 without its four corners, 25 - 4 = 21 cells, at offsets 3 to 6 above
        // the base.
        EXPECT_TRUE(dy >= 3 && dy <= 6 && std::abs(dx) <= 2 && std::abs(dz) <= 2 &&
                    !(std::abs(dx) == 2 && std::abs(dz) == 2))
            << dx << "," << dy << "," << dz;
      }
  EXPECT_GE(leaves, 40);  // 4 layers of 21 cells, most of them filled
}

TEST_F(ProceduralTrees, ASpruceReplacesTopSnowInItsWay) {
  const v3i p{0, 1, 0};
  plant(p, "vkr_core:sprucesapling");
  // Fills the eight cells over the sapling, so a shape that accepted only air would find no room.
  for (int dy = 1; dy <= 8; ++dy) set(p + v3i{0, dy, 0}, "vkr_core:snow");
  set_stage(p, 2);
  ASSERT_TRUE(grow(p));
  for (int dy = 0; dy <= 8; ++dy) EXPECT_EQ(name(p + v3i{0, dy, 0}), "vkr_core:sprucetree") << dy;
}

TEST_F(ProceduralTrees, AJungleTreeOnALedgeSendsRootsIntoTheAirBelow) {
  // The single dirt block at y = 5 has air on all sides, so roots have somewhere to go.
  const v3i p{0, 6, 0};
  plant(p, "vkr_core:junglesapling");
  set_stage(p, 2);
  ASSERT_TRUE(grow(p));
  EXPECT_EQ(name(p), "vkr_core:jungletree");
  int roots = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz) {
      const std::string below = name(p + v3i{dx, -1, dz});
      if (dx == 0 && dz == 0) {
        EXPECT_EQ(below, kDirt);
        continue;
      }
      if (below == "vkr_core:jungletree") ++roots;
      // A side cell without a root below must have none at trunk level either: a root beside the
      // trunk has to continue down past the soil's layer.
      if (below != "vkr_core:jungletree") {
        EXPECT_NE(name(p + v3i{dx, 0, dz}), "vkr_core:jungletree");
      }
    }
  EXPECT_GE(roots, 2);
}

// ---- Leaf decay.

TEST_F(TreeRules, LeavesDecayOnlyWithoutAKeeperWithinFour) {
  struct Case {
    const char* what;
    std::vector<v3i> trunks;  // offsets from the leaf
    uint8_t state;
    bool stays;
  };
  // The reach is counted per axis: {4, -4, 4} keeps the leaf although it is almost 7 cells away in
  // a straight line, while {5, 0, 0} does not.
  const Case cases[] = {
      {"trunk at the far corner", {{4, -4, 4}}, 0, true},
      {"trunk one too far", {{5, 0, 0}}, 0, false},
      {"no trunk", {}, 0, false},
      {"placed by a player", {}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases use the same leaf cell, so old trunks and a remembered keeper must not carry over.
    SetUp();
    const v3i leaf{0, 6, 0};
    set(leaf, "vkr_core:leaves", c.state);
    for (const v3i& t : c.trunks) set(leaf + t, "vkr_core:tree");
    // With an empty budget the leaf would stay for lack of a search; this makes the outcome depend
    // on trunks and state only.
    core().leafdecay->allow_accumulator = 10;
    ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, leaf));
    EXPECT_EQ(name(leaf), c.stays ? "vkr_core:leaves" : "air");
  }
}

TEST_F(TreeRules, TheKeeperCacheSkipsTheSearchUntilTheTrunkGoes) {
  const v3i leaf{0, 6, 0};
  set(leaf, "vkr_core:leaves");
  set(leaf + v3i{2, 0, 0}, "vkr_core:tree");
  // Enough for exactly one search, so each later run shows whether it needed another.
  core().leafdecay->allow_accumulator = 1;
  ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, leaf));
  const v3i keeper = leaf + v3i{2, 0, 0};
  EXPECT_EQ(core().leafdecay->trunk_cache.at(leaf), keeper);
  EXPECT_EQ(core().leafdecay->allow_accumulator, 0);
  ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, leaf));  // no budget needed
  EXPECT_EQ(name(leaf), "vkr_core:leaves");
  set(leaf + v3i{2, 0, 0}, "air");
  ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, leaf));  // the budget is spent: waits
  EXPECT_EQ(name(leaf), "vkr_core:leaves");
  // The run found the remembered cell without its trunk and dropped the entry, though it had no
  // budget to search again. The next run therefore starts a real search.
  EXPECT_EQ(core().leafdecay->trunk_cache.count(leaf), 0u);
  core().leafdecay->allow_accumulator = 1;
  ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, leaf));
  EXPECT_EQ(name(leaf), "air");
}

TEST_F(TreeRules, TheBudgetIsSetEachStepToFiveThousandPerSecond) {
  // A large leftover shows that the step replaces the budget and does not add to it.
  core().leafdecay->allow_accumulator = 99999;
  w->step_seconds(0.0005, 0.0005);
  // 5000 x 0.0005 s = 2.5, cut down to 2 whole searches.
  EXPECT_EQ(core().leafdecay->allow_accumulator, 2);
  std::vector<v3i> leaves;
  for (int x = -6; x <= 6; x += 4) leaves.push_back(v3i{x, 8, 0});
  for (const v3i& l : leaves) set(l, "vkr_core:leaves");
  // No server step lies between these runs, so the budget is not refilled: two leaves are searched
  // for and decay, the other two wait.
  for (const v3i& l : leaves) ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, l));
  int left = 0;
  for (const v3i& l : leaves) left += name(l) == "vkr_core:leaves";
  EXPECT_EQ(left, 2);
}

TEST_F(TreeRules, LeavesAtTheEdgeOfTheLoadedMapStay) {
  int edge = 1;
  while (edge < 1000 && name(v3i{0, edge, 0}) != "ignore") ++edge;
  ASSERT_LT(edge, 1000) << "no unloaded cell above the floor";
  // With the first unloaded cell at 16 the leaf would be at 14, and a search of 4 cells reaches
  // 18. A trunk might stand in the part that is not loaded, so the leaf has to stay.
  const v3i leaf{0, edge - 2, 0};
  set(leaf, "vkr_core:leaves");
  core().leafdecay->allow_accumulator = 5;
  ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, leaf));
  EXPECT_EQ(name(leaf), "vkr_core:leaves");
}

TEST_F(TreeRules, AVineOnADecayingLeafGoesInTheSameRun) {
  const v3i leaf{0, 6, 0};
  set(leaf, "vkr_core:leaves");
  set(leaf + v3i{1, 0, 0}, kVine, 3);   // fixed toward -X: on the leaf
  set(leaf + v3i{0, 0, 1}, kVine, 5);   // fixed toward -Z: on the leaf
  set(leaf + v3i{-1, 0, 0}, kVine, 3);  // fixed toward -X: on air, held by the vine above
  set(leaf + v3i{-1, 1, 0}, kVine, 3);
  set(leaf + v3i{-2, 1, 0}, "vkr_core:stone");
  core().leafdecay->allow_accumulator = 5;
  // Only the leaf rule is run, so the vines that vanish are removed by it and not by the vine
  // decay rule.
  ASSERT_TRUE(s().rules().run_rule_now(kLeafDecayRule, leaf));
  EXPECT_EQ(name(leaf), "air");
  EXPECT_EQ(name(leaf + v3i{1, 0, 0}), "air");
  EXPECT_EQ(name(leaf + v3i{0, 0, 1}), "air");
  // The leaf was on this vine's +X side and not its support. It hangs under a vine with the same
  // state 3, which is fixed to the stone at {-2, 1, 0}.
  EXPECT_EQ(name(leaf + v3i{-1, 0, 0}), kVine);
}

// ---- Vines.

TEST_F(TreeRules, SupportsVinesNeedsAFullCubeThatBlocksMovement) {
  // Each false case fails in its own way: the sapling does not block movement, the slab is no full
  // cube, and the last name has no definition at all.
  const std::pair<const char*, bool> cases[] = {{"vkr_core:stone", true},
                                                {"vkr_core:leaves", true},
                                                {"vkr_core:sapling", false},
                                                {testing::kSlab, false},
                                                {"air", false},
                                                {"nothing:such", false}};
  for (const auto& [block, expected] : cases)
    EXPECT_EQ(core().supports_vines(block), expected) << block;
}

TEST_F(TreeRules, AVineUnderAVineOfTheSameFacingStaysUnderAnotherItDecays) {
  struct Case {
    uint8_t above_state;
    bool stays;
  };
  for (const Case& c : {Case{3, true}, Case{2, false}}) {
    SCOPED_TRACE(static_cast<int>(c.above_state));
    SetUp();
    const v3i vine{0, 5, 0};
    set(vine + kUp, kVine, c.above_state);
    set(vine, kVine, 3);  // toward -X, where there is only air
    // The upper vine has only air at its own side, yet the lower one stays when the states match:
    // the check asks for a vine of the same facing above, not whether that one is held.
    EXPECT_EQ(core().check_vines_supported(vine, map().get_block(vine)), c.stays);
    ASSERT_TRUE(s().rules().run_rule_now(kVinesDecayRule, vine));
    EXPECT_EQ(name(vine), c.stays ? kVine : "air");
  }
}

TEST_F(TreeRules, VinesGrowDownIntoAirAndAlongTheirWall) {
  // A wall of stone at x = -1; a vine on it at the top.
  for (int y = 1; y <= 10; ++y)
    for (int z = -4; z <= 4; ++z) set(v3i{-1, y, z}, "vkr_core:stone");
  const v3i vine{0, 8, 0};
  set(vine, kVine, 3);
  // Growth is drawn at random, so the rule runs often enough to make a miss very unlikely.
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(s().rules().run_rule_now(kVinesGrowthRule, vine));
  EXPECT_EQ(name(vine - kUp), kVine) << "downward growth, 1 in 2 per draw";
  for (const v3i& d : {v3i{1, 0, 0}})
    EXPECT_EQ(name(vine + d), "air") << "never away from the wall";
  int grown = 0;
  // Also looks at x = 1, one cell off the wall, so that a vine growing away from it is caught.
  for (int y = 1; y <= 10; ++y)
    for (int z = -4; z <= 4; ++z)
      for (int x = 0; x <= 1; ++x) {
        const engine::Node n = map().get_block(v3i{x, y, z});
        if (n.name != kVine) continue;
        ++grown;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(n.state, 3);
      }
  // The starting vine and the one below it make two, so a third proves growth in another direction
  // as well.
  EXPECT_GE(grown, 3);
}

TEST_F(TreeRules, ACrowdedVineGrowsOnlyDownward) {
  for (int y = 1; y <= 10; ++y)
    for (int z = -4; z <= 4; ++z) set(v3i{-1, y, z}, "vkr_core:stone");
  const v3i vine{0, 8, 0};
  for (int z = -2; z <= 2; ++z) set(vine + v3i{0, 0, z}, kVine, 3);  // five in the box
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(s().rules().run_rule_now(kVinesGrowthRule, vine));
  // The stone reaches y = 10, so this cell has a wall to hold a vine; it is the crowding that
  // keeps it empty.
  EXPECT_EQ(name(vine + kUp), "air");
  EXPECT_EQ(name(vine + v3i{0, 0, 3}), "air");
  EXPECT_EQ(name(vine + v3i{0, 0, -3}), "air");
  EXPECT_EQ(name(vine - kUp), kVine);
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

// Every shipped tree file loads, is a square footprint, holds its trunk where the growth
// code expects the trunk base (the negated offset) and nothing in the soil layer, and its
// leaves carry state byte 0.
TEST_F(TreeRules, EveryTreeFileHoldsItsTrunkBaseAtTheNegatedOffset) {
  struct Case {
    std::string file;
    // The cell of the file that lands on the sapling's cell, or on the anchor of a square. Its y
    // is 1 because layer 0 falls on the soil.
    v3i base;
    bool two_by_two;
  };
  std::vector<Case> cases = {{"vkr_core_oak_classic.tvxs", {2, 1, 2}, false},
                             {"vkr_core_oak_balloon.tvxs", {2, 1, 2}, false},
                             {"vkr_core_birch.tvxs", {2, 1, 2}, false},
                             {"vkr_core_dark_oak.tvxs", {3, 1, 4}, true},
                             {"vkr_core_jungle_tree.tvxs", {2, 1, 2}, false}};
  for (int n = 1; n <= 4; ++n) {
    const int half = n % 2 == 1 ? 3 : 4;
    cases.push_back({"vkr_core_oak_large_" + std::to_string(n) + ".tvxs", {half, 1, half}, false});
    cases.push_back({"vkr_core_spruce_huge_" + std::to_string(n) + ".tvxs", {4, 1, 5}, true});
  }
  for (int n = 1; n <= 3; ++n)
    cases.push_back({"vkr_core_spruce_" + std::to_string(n) + ".tvxs", {3, 1, 3}, false});
  for (int n = 1; n <= 7; ++n) {
    const int half = (n == 2 || n == 3) ? 4 : (n == 1 || n == 5) ? 5 : 3;
    cases.push_back({"vkr_core_acacia_" + std::to_string(n) + ".tvxs", {half, 1, half}, false});
  }
  for (int n = 1; n <= 2; ++n)
    cases.push_back({"vkr_core_jungle_tree_huge_" + std::to_string(n) + ".tvxs", {6, 1, 7}, true});
  // 5 listed files, 8 large oaks and huge spruces, 3 spruces, 7 acacias and 2 huge jungle trees.
  ASSERT_EQ(cases.size(), 25u);
  const auto folder = s().package_path("vkr_core");
  ASSERT_TRUE(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto schematic = s().schematics().load_schematic(*folder / "schematics" / c.file);
    ASSERT_TRUE(schematic);
    const v3i size = schematic->size;
    // A quarter turn swaps X and Z, so unequal sides would change the footprint.
    EXPECT_EQ(size.x, size.z);
    // The cells hold palette indices, so a lookup takes two steps. Coordinates must lie within the
    // file's size, as nothing checks them here.
    auto at = [&](v3i p) {
      return schematic->palette[schematic->cells[schematic->index(p.x, p.y, p.z)]];
    };
    std::vector<v3i> trunk = {c.base};
    if (c.two_by_two)
      trunk = {c.base, c.base + v3i{1, 0, 0}, c.base + v3i{0, 0, -1}, c.base + v3i{1, 0, -1}};
    // For a single trunk with base x = 2 the formula below gives 4 = size - 1, so the file is 5
    // wide. For a square with base x = 4 it gives 9, so the file is 10 wide with the trunk in
    // columns 4 and 5.
    for (const v3i& t : trunk) {
      EXPECT_NE(at(t).name.find("tree"), std::string::npos);
      // The footprint is centred on the trunk, so every quarter turn keeps the base in place.
      EXPECT_EQ(t.x * 2 + (c.two_by_two ? 1 : 0) - (t.x - c.base.x) * 2, size.x - 1);
    }
    for (int32_t x = 0; x < size.x; ++x)
      for (int32_t z = 0; z < size.z; ++z) {
        const auto& soil = at(v3i{x, 0, z});
        // Probability 0 matters as much as the name: air that was written would replace the soil
        // under the tree.
        EXPECT_TRUE(soil.name == "air" && soil.probability == 0) << x << "," << z;
        for (int32_t y = 1; y < size.y; ++y) {
          const auto& e = at(v3i{x, y, z});
          if (e.name.find("leaves") != std::string::npos) {
            EXPECT_EQ(e.state, 0);
          }
        }
      }
  }
}

}  // namespace
}  // namespace survival
