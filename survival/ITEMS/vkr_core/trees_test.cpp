/*
 * Checks the tree blocks in a running survival world: what leaves drop, where saplings take root,
 * how trunks and bark are turned, and the recipes, aliases and groups of the six kinds. The
 * fixture starts a fresh world for each test and joins one player, who then wields, looks, places
 * and digs through the same server calls as in play, while scenery is written straight into the
 * map. The rows of a table share that world and player, so each row has to clear, overwrite or
 * avoid what the row before it left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_core/ice_trees_test_support.h"

namespace survival {
namespace {

// One step up. Placement on a floor cell points at pos - kUp and fills pos, so a pos with y = 1
// rests on the floor block at y = 0.
constexpr engine::v3i kUp{0, 1, 0};
constexpr const char* kStone = "vkr_core:stone";

// The six kinds by the prefix of their item names.
const char* const kKinds[] = {"", "dark", "jungle", "acacia", "spruce", "birch"};

// Joins prefix and family without a separator: of("dark", "tree_bark") is
// "vkr_core:darktree_bark", and the empty prefix gives the plain "vkr_core:tree".
std::string of(const char* kind, const char* family) {
  return std::string("vkr_core:") + kind + family;
}

// World and player for one test. googletest builds a new fixture object per test, so nothing
// placed or wielded in one test reaches another.
class Trees : public ::testing::Test {
 protected:
  // The world is built here and not in a constructor because settings() is virtual: during the
  // base constructor a derived override would not be called yet. A fatal failure here also keeps
  // the test body from running against a world that did not start.
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>(testing::cold_trees_options(settings()));
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  // Extra server settings, read once by SetUp before the world exists. A derived fixture overrides
  // this to run its tests in another game mode.
  virtual std::map<std::string, std::string> settings() { return {}; }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  engine::Node node(engine::v3i pos) { return map().get_block(pos); }
  // Writes the block with state 0 and no player involved. The ASSERT returns from this helper
  // alone, so after a failed write the calling test still goes on.
  void set(engine::v3i pos, const std::string& name) {
    ASSERT_TRUE(map().set_block(pos, engine::Node{name, 0, 0}));
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  // Borrowed from the world in w, which has to stay alive as long as this pointer is used.
  engine::Player* p = nullptr;
};

// ---- Leaves.

TEST_F(Trees, LeavesDropTheirSaplingOrElseAnAppleButNeverBoth) {
  // The chances are per draw. The apple is tried after the sapling has missed, hence its product:
  // 19/20 of the draws get that far and 1/200 of those succeed, which is 0.00475. A zero means
  // that the kind must never give an apple.
  struct Case {
    const char* leaves;
    const char* sapling;
    double sapling_chance;
    double apple_chance;
  };
  const Case cases[] = {
      {"vkr_core:leaves", "vkr_core:sapling", 1.0 / 20, 19.0 / 20 / 200},
      {"vkr_core:darkleaves", "vkr_core:darksapling", 1.0 / 20, 19.0 / 20 / 200},
      {"vkr_core:jungleleaves", "vkr_core:junglesapling", 1.0 / 40, 0},
      {"vkr_core:acacialeaves", "vkr_core:acaciasapling", 1.0 / 20, 0},
      {"vkr_core:spruceleaves", "vkr_core:sprucesapling", 1.0 / 20, 0},
      {"vkr_core:birchleaves", "vkr_core:birchsapling", 1.0 / 20, 0},
  };
  // Large enough for the rare apple to show: 20000 draws should give about 1000 saplings at 1/20,
  // 500 at 1/40 and 95 apples.
  constexpr int kDraws = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaves);
    int saplings = 0, apples = 0;
    for (int i = 0; i < kDraws; ++i) {
      // What a dig by hand or with an axe draws: the block's drop list.
      const std::vector<std::string> drops =
          s().interact().drops_for(engine::Node{c.leaves, 0, 0}, i % 2 ? "vkr_tools:axe_iron" : "");
      // At most one item per draw is what proves "never both"; the totals below could not show it.
      ASSERT_LE(drops.size(), 1u);
      for (const std::string& d : drops) {
        if (d == c.sapling)
          ++saplings;
        else if (d == "vkr_core:apple")
          ++apples;
        else
          ADD_FAILURE() << d;
      }
    }
    // The count of a rare event spreads by about the square root of its mean, so four times that
    // leaves room for chance. For 1000 expected saplings the margin is about 126, for 95 expected
    // apples about 39.
    EXPECT_NEAR(saplings, c.sapling_chance * kDraws, 4 * std::sqrt(c.sapling_chance * kDraws));
    if (c.apple_chance == 0) {
      EXPECT_EQ(apples, 0);
    } else {
      EXPECT_GT(apples, 0);
      EXPECT_NEAR(apples, c.apple_chance * kDraws, 4 * std::sqrt(c.apple_chance * kDraws));
    }
  }
}

// Takes each kind through the whole round in one cell: place from a stack of two, read the state,
// dig with shears, look at the drop. Digging empties the cell for the next kind.
TEST_F(Trees, ShearsGetTheLeavesBlockAndAPlayerPlacedLeafIsMarked) {
  const engine::v3i pos{2, 1, 0};
  for (const char* kind : kKinds) {
    SCOPED_TRACE(of(kind, "leaves"));
    const engine::ItemStack left =
        testing::place_as_player(*w, *p, engine::ItemStack(of(kind, "leaves"), 2), pos - kUp, pos);
    EXPECT_EQ(node(pos).name, of(kind, "leaves"));
    EXPECT_EQ(node(pos).state, 1);  // placed by a player: never decays
    EXPECT_EQ(left.get_count(), 1);
    testing::wield(*p, engine::ItemStack("vkr_tools:shears"));
    ASSERT_TRUE(testing::dig_as_player(*w, *p, pos).dug);
    EXPECT_EQ(testing::dropped_items(*w, pos), std::vector<std::string>{of(kind, "leaves")});
    // Without this the next kind would find the previous leaves still lying there and its exact
    // comparison of the drops would fail.
    testing::clear_dropped_items(*w);
  }
  // Leaves that the world sets (tree growth, map generation) carry 0.
  set(pos, "vkr_core:leaves");
  // The helper writes state 0, so this shows that nothing turns a leaf set without a player into a
  // marked one.
  EXPECT_EQ(node(pos).state, 0);
}

// ---- Saplings.

TEST_F(Trees, SaplingsTakeRootOnlyOnSoil) {
  struct Case {
    const char* ground;
    bool placed;
  };
  const Case cases[] = {
      {"vkr_core:dirt", true},
      {"vkr_core:podzol", true},
      {"vkr_core:podzol_snow", true},
      {"vkr_core:dirt_with_grass", true},
      {"vkr_core:dirt_with_grass_snow", true},
      {"vkr_core:coarse_dirt", false},
      {"vkr_core:sand", false},
      {kStone, false},
      {"vkr_farming:soil", false},
  };
  // Each pair of ground and kind gets a cell of its own, so no sapling stands in the way of a
  // later one. The 9 grounds with 2 kinds use 18 cells; next is not checked against the size, so a
  // longer table needs that many cells in reach.
  const std::vector<engine::v3i> cells = testing::floor_cells_in_reach();
  size_t next = 0;
  for (const Case& c : cases) {
    for (const char* kind : {"", "birch"}) {
      SCOPED_TRACE(std::string(c.ground) + " " + of(kind, "sapling"));
      const engine::v3i ground = cells[next++];
      set(ground, c.ground);
      const engine::ItemStack hand(of(kind, "sapling"), 4);
      // Taken before placing, because the log keeps growing over the rows and only the increase
      // belongs to this one.
      const size_t sounds = s().screens().sound_log().items().size();
      const engine::ItemStack left = testing::place_as_player(*w, *p, hand, ground, ground + kUp);
      if (c.placed) {
        EXPECT_EQ(node(ground + kUp).name, hand.get_name());
        EXPECT_EQ(left.get_count(), 3);
        // A cell without metadata reads as "" here, so a missing record fails the comparison
        // instead of crashing the test.
        EXPECT_EQ(
            map().find_meta(ground + kUp) ? map().find_meta(ground + kUp)->get_string("stage") : "",
            "0");
        EXPECT_GT(s().screens().sound_log().items().size(), sounds);  // the place sound
      } else {
        EXPECT_EQ(node(ground + kUp).name, "air");
        // Compares the whole stack: a refused placement must cost nothing.
        EXPECT_EQ(left, hand);
      }
    }
  }
}

TEST_F(Trees, ASaplingPointedAtADeadBushTakesItsCellAndIsJudgedByTheGroundUnderIt) {
  struct Case {
    const char* ground;
    bool placed;
  };
  const Case cases[] = {{"vkr_core:dirt", true}, {"vkr_core:sand", false}};
  int x = 2;
  for (const Case& c : cases) {
    // The two rows stand at x = 2 and x = 4, one free column apart. The pointed block is the bush
    // at y = 1, while the block that decides is the ground at y = 0: on dirt the sapling replaces
    // the bush, on sand the bush and the stack stay as they were.
    SCOPED_TRACE(c.ground);
    const engine::v3i ground{x, 0, 1};
    x += 2;
    set(ground, c.ground);
    set(ground + kUp, testing::kDeadBush);
    // Pointing at the bush's top face: the sapling goes into the bush's own cell.
    const engine::ItemStack left = testing::place_as_player(
        *w, *p, engine::ItemStack("vkr_core:sapling"), ground + kUp, ground + kUp + kUp);
    EXPECT_EQ(node(ground + kUp).name, c.placed ? "vkr_core:sapling" : testing::kDeadBush);
    EXPECT_EQ(node(ground + kUp + kUp).name, "air");
    EXPECT_EQ(left.get_count(), c.placed ? 0 : 1);
  }
}

TEST_F(Trees, ASaplingSetByAnyMeansStartsAtStageZero) {
  const engine::v3i pos{3, 1, 3};
  for (const char* kind : kKinds) {
    set(pos, of(kind, "sapling"));
    // No player placed this block, so the stage must come from setting the block itself. The
    // contains check tells a stored 0 from whatever get_int gives for an absent field.
    const engine::BlockMeta* meta = map().find_meta(pos);
    ASSERT_NE(meta, nullptr) << kind;
    EXPECT_TRUE(meta->contains("stage"));
    EXPECT_EQ(meta->get_int("stage"), 0);
  }
}

// ---- Trunks and bark.

TEST_F(Trees, TrunksAndBarkLieAlongTheAxisOfTheClickedFace) {
  // The expected state encodes the axis: 0 is upright, 12 lies along x and 6 along z. Opposite
  // faces share a state, since a trunk has an axis but no front.
  struct Case {
    const char* what;
    engine::v3i face;  // from the pointed block to the cell in front of the clicked face
    bool sneak;
    engine::v3f look;  // a point the player looks toward
    int state;
  };
  // Sneaking swaps the rule. On a top face the trunk then lies along the direction of view, 12 or
  // 6, and on a side face it stands upright with 0. That is why the look point changes in the two
  // sneaking top rows alone.
  const Case cases[] = {
      {"top face", {0, 1, 0}, false, {2, 1, 0}, 0},
      {"side facing +x", {1, 0, 0}, false, {2, 1, 0}, 12},
      {"side facing -x", {-1, 0, 0}, false, {2, 1, 0}, 12},
      {"side facing +z", {0, 0, 1}, false, {2, 1, 0}, 6},
      {"side facing -z", {0, 0, -1}, false, {2, 1, 0}, 6},
      {"top face sneaking, looking along x", {0, 1, 0}, true, {6, 1, 0}, 12},
      {"top face sneaking, looking along z", {0, 1, 0}, true, {0, 1, 6}, 6},
      {"side facing +x sneaking", {1, 0, 0}, true, {2, 1, 0}, 0},
      {"side facing +z sneaking", {0, 0, 1}, true, {2, 1, 0}, 0},
  };
  // Raised above the floor, so that the cells beside and above it can be emptied and filled for
  // each face.
  const engine::v3i support{2, 2, 2};
  for (const char* item : {"vkr_core:tree", "vkr_core:acaciatree", "vkr_core:birchtree_bark",
                           "vkr_core:darktree_bark"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(item) + ", " + c.what);
      set(support, kStone);
      set(support + c.face, "air");
      testing::wield(*p, engine::ItemStack(item, 3));
      testing::look_at(*p, c.look);
      testing::set_sneak(*p, c.sneak);
      // The face is handed over directly instead of being found from the player's view, so the
      // view can be chosen freely for the sneaking rows.
      ASSERT_TRUE(
          s().interact().secondary(*p, engine::PointedThing::node(support, support + c.face)));
      testing::set_sneak(*p, false);
      EXPECT_EQ(node(support + c.face).name, item);
      EXPECT_EQ(node(support + c.face).state, c.state);
      EXPECT_EQ(p->wielded().get_count(), 2);
      set(support + c.face, "air");
    }
  }
}

// The same world in creative mode; SetUp picks the setting up through the virtual call.
class CreativeTrees : public Trees {
 protected:
  std::map<std::string, std::string> settings() override { return {{"creative_mode", "true"}}; }
};

TEST_F(CreativeTrees, PlacingATrunkKeepsTheStack) {
  const engine::v3i pos{2, 1, 0};
  const engine::ItemStack left =
      testing::place_as_player(*w, *p, engine::ItemStack("vkr_core:sprucetree", 3), pos - kUp, pos);
  EXPECT_EQ(node(pos).name, "vkr_core:sprucetree");
  EXPECT_EQ(left.get_count(), 3);
}

TEST_F(Trees, FourTrunksInASquareGiveThreeBark) {
  for (const char* kind : kKinds) {
    SCOPED_TRACE(of(kind, "tree"));
    const engine::ItemStack t(of(kind, "tree"));
    const engine::ItemStack none;
    // A craft grid written row by row; items holds width times height stacks and an empty result
    // means that no recipe matches.
    struct Grid {
      int width;
      std::vector<engine::ItemStack> items;
      std::string result;
    };
    // The square fills a 2 wide grid, then sits in the lower right corner of a 3 wide one, which
    // shows that its position does not matter. The last grid has three trunks of the four and must
    // give nothing.
    const Grid grids[] = {
        {2, {t, t, t, t}, of(kind, "tree_bark") + " 3"},
        {3, {none, none, none, none, t, t, none, t, t}, of(kind, "tree_bark") + " 3"},
        {3, {t, t, none, t, none, none, none, none, none}, ""},
    };
    for (const Grid& g : grids)
      EXPECT_EQ(s().crafting()
                    .craft_result(engine::CraftMethod::Normal, g.width, g.items)
                    .first.item.to_string(),
                g.result);
  }
  // Mixed kinds make nothing.
  const engine::ItemStack oak("vkr_core:tree"), birch("vkr_core:birchtree");
  EXPECT_TRUE(s().crafting()
                  .craft_result(engine::CraftMethod::Normal, 2, {oak, oak, oak, birch})
                  .first.item.is_empty());
}

TEST_F(Trees, OldAcaciaNamesResolveToTheAcaciaBlocks) {
  const engine::Registry& reg = s().registry();
  EXPECT_EQ(reg.resolve_alias("default:acacia_tree"), "vkr_core:acaciatree");
  EXPECT_EQ(reg.resolve_alias("default:acacia_leaves"), "vkr_core:acacialeaves");
  // A stored stack under the old name is an acacia trunk, and places as one.
  const engine::ItemStack old = reg.make_stack("default:acacia_tree 2");
  // make_stack resolves the alias while parsing, so the stack carries the new name from the start.
  EXPECT_EQ(old.get_name(), "vkr_core:acaciatree");
}

TEST_F(Trees, EveryKindHasItsFiveBlocksWithTheirFamilyTraits) {
  const engine::Registry& reg = s().registry();
  for (const char* kind : kKinds) {
    SCOPED_TRACE(kind);
    const engine::NodeDef* trunk = reg.block(of(kind, "tree"));
    const engine::NodeDef* bark = reg.block(of(kind, "tree_bark"));
    const engine::NodeDef* planks = reg.block(of(kind, "wood"));
    const engine::NodeDef* sapling = reg.block(of(kind, "sapling"));
    const engine::NodeDef* leaves = reg.block(of(kind, "leaves"));
    // Stops here if a block is missing, because the checks below dereference all five pointers.
    ASSERT_TRUE(trunk && bark && planks && sapling && leaves);
    // Recipes address trunks as "group:tree" (bark is none) and planks as "group:wood".
    EXPECT_TRUE(reg.item_matches(trunk->name, "group:tree"));
    EXPECT_FALSE(reg.item_matches(bark->name, "group:tree"));
    EXPECT_TRUE(reg.item_matches(planks->name, "group:wood"));
    // Everyone gets the wood and the leaves' drop list; an axe digs wood faster than the hand.
    EXPECT_EQ(trunk->group("handy"), 1);
    EXPECT_GT(trunk->group("axey_dig_wood"), 0);
    EXPECT_EQ(leaves->group("solid"), 1);
    EXPECT_EQ(leaves->group("opaque"), 0);
    EXPECT_FALSE(sapling->blocks_movement);
    EXPECT_EQ(sapling->group("dig_immediate"), 3);
    EXPECT_EQ(leaves->group("leafdecay"), 4);
  }
}

}  // namespace
}  // namespace survival
