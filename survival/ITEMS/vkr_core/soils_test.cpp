/*
 * Checks the ground blocks by putting them into a running world and digging them, or by reading
 * their definitions. The fixture's open builds a world of one biome type, clears the scene and
 * joins a player beside the test cell, so a test must call it before it touches the world or the
 * player. Digging cases go through dig_with, which places, digs and collects at that same cell;
 * others ask the registry or the interaction code directly. Tables of cases share one world,
 * except in the biome test, which opens a new one for each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

const engine::v3i kCell{0, 30, 0};
const engine::v3i kUp{0, 1, 0};
constexpr const char* kDirt = "vkr_core:dirt";
constexpr const char* kGrass = "vkr_core:dirt_with_grass";
constexpr const char* kDryGrass = "vkr_core:dirt_with_dry_grass";

// A player standing on a stone pillar two cells west of the scene's cell.
class Soils : public ::testing::Test {
 protected:
  // Replaces any earlier world, so nothing taken from the old one may be used after this call; the
  // player pointer is set again at the end. The function returns void because the ASSERT macros
  // need that.
  void open(const std::string& biome_type = "medium") {
    w = std::make_unique<testing::SurvivalWorld>(testing::ground_world(biome_type));
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    testing::clear_scene(*w, kCell);
    // The feet cell is (-2, 30, 0), the stone goes to (-2, 29, 0), and the player joins at y 29.5,
    // half a block below the centre of the feet cell, where the stone's top face is.
    const engine::v3i feet = kCell + engine::v3i{-2, 0, 0};
    s().map().set_block(feet - kUp, engine::Node{"vkr_core:stone", 0, 0});
    p = &w->join("ana", engine::v3f(feet) + engine::v3f{0, -0.5, 0});
  }
  engine::Server& s() { return w->server(); }
  std::string at(engine::v3i pos) { return s().map().get_block(pos).name; }
  void set(engine::v3i pos, const std::string& name) {
    s().map().set_block(pos, engine::Node{name, 0, 0});
  }
  // Digs the block at the scene's cell with the item and gives what dropped.
  std::vector<std::string> dig_with(const std::string& block, const std::string& tool) {
    // Items left by the case before would otherwise count as drops of this one.
    testing::clear_dropped_items(*w);
    set(kCell, block);
    // A new stack for each dig keeps wear from adding up over the cases.
    testing::wield(*p, tool.empty() ? engine::ItemStack() : engine::ItemStack(tool));
    const testing::DigOutcome dug = testing::dig_as_player(*w, *p, kCell);
    // The dig must succeed even where no drop is expected, so an empty result means that the block
    // gave nothing, not that it is still there.
    EXPECT_TRUE(dug.dug) << block << " with " << (tool.empty() ? "the hand" : tool);
    std::vector<std::string> drops = testing::dropped_items(*w, kCell, 0.6);
    // Sorted so that a comparison does not depend on the order in which the items are found.
    std::sort(drops.begin(), drops.end());
    return drops;
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  // Null until the first open, and valid only as long as the world that open created.
  engine::Player* p = nullptr;
};

using Items = std::vector<std::string>;

// Sandstone dug by hand or with a shovel is still removed, but its expected list is empty; only
// the row with the pickaxe expects the block back. The podzol row with a shovel shows that a tool
// does not change what the dirt family gives.
TEST_F(Soils, TheDirtFamilyYieldsDirtToAnyDiggerAndSandstoneOnlyToAPickaxe) {
  struct Case {
    const char* block;
    const char* tool;  // "" is the bare hand
    Items drops;
  };
  const Items dirt{kDirt};
  // Clay is expected as four separate strings of one lump, because the drops are listed item by
  // item and not as a stack of 4.
  const Items lumps(4, "vkr_core:clay_lump");
  const Case cases[] = {
      {kGrass, "", dirt},
      {kDryGrass, "", dirt},
      {"vkr_core:grass_path", "", dirt},
      {"vkr_core:mycelium", "", dirt},
      {"vkr_core:podzol", "", dirt},
      {"vkr_core:dirt_with_grass_snow", "", dirt},
      {"vkr_core:dirt_with_dry_grass_snow", "", dirt},
      {"vkr_core:mycelium_snow", "", dirt},
      {"vkr_core:podzol_snow", "", dirt},
      {"vkr_core:podzol", "vkr_tools:shovel_wood", dirt},
      {kDirt, "", dirt},
      {"vkr_core:coarse_dirt", "", {"vkr_core:coarse_dirt"}},
      {"vkr_core:sand", "", {"vkr_core:sand"}},
      {"vkr_core:redsand", "vkr_tools:shovel_gold", {"vkr_core:redsand"}},
      {"vkr_core:clay", "", lumps},
      {"vkr_core:sandstone", "", {}},
      {"vkr_core:redsandstonecarved", "vkr_tools:shovel_diamond", {}},
      {"vkr_core:sandstonesmooth2", "vkr_tools:pick_wood", {"vkr_core:sandstonesmooth2"}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " with " + (*c.tool ? c.tool : "the hand"));
    EXPECT_EQ(dig_with(c.block, c.tool), c.drops);
  }
}

TEST_F(Soils, GravelYieldsFlintOneTimeInTen) {
  open();
  int flint = 0;
  // At a chance of 1 in 10, 2000 draws give 200 flints on average with a standard deviation of
  // about 13.4. The accepted counts, 141 to 259, reach more than four deviations to each side, so
  // bad luck alone hardly ever fails the test.
  constexpr int kDraws = 2000;
  for (int i = 0; i < kDraws; ++i) {
    const std::vector<std::string> drops =
        s().interact().drops_for(engine::Node{"vkr_core:gravel", 0, 0}, "");
    // Flint takes the place of the gravel and does not come on top of it, so a draw gives exactly
    // one item.
    ASSERT_EQ(drops.size(), 1u);
    ASSERT_TRUE(drops[0] == "vkr_core:flint" || drops[0] == "vkr_core:gravel") << drops[0];
    flint += drops[0] == "vkr_core:flint";
  }
  EXPECT_GT(flint, kDraws / 10 - 60);
  EXPECT_LT(flint, kDraws / 10 + 60);
  // One real dig confirms that a single item also reaches the world; which of the two it is stays
  // open to chance.
  const Items dug = dig_with("vkr_core:gravel", "");
  ASSERT_EQ(dug.size(), 1u);
}

TEST_F(Soils, PodzolCountsAsTheRightBlockOnlyForStoneIronAndDiamondShovels) {
  struct Case {
    const char* shovel;
    double divisor;  // the shovel material's
    bool right_tool;
  };
  // Speed and eligibility are separate: gold has the largest divisor, 12, yet is refused like
  // wood, while stone with only 4 is accepted.
  const Case cases[] = {
      {"vkr_tools:shovel_wood", 2, false},   {"vkr_tools:shovel_gold", 12, false},
      {"vkr_tools:shovel_stone", 4, true},   {"vkr_tools:shovel_iron", 6, true},
      {"vkr_tools:shovel_diamond", 8, true},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shovel);
    set(kCell, "vkr_core:podzol");
    testing::wield(*p, engine::ItemStack(c.shovel));
    // For the wooden shovel this is 0.6 * 5 / 2 = 1.5 seconds, and for the stone one 0.6 * 1.5 / 4
    // = 0.225 before any rounding. The block must be in the map and the shovel in hand first, as
    // both are read here.
    const double t = s().interact().player_dig_params(*p, s().map().get_block(kCell)).params.time;
    // An eligible rating digs at factor 1.5, a too-low one at 5.
    EXPECT_DOUBLE_EQ(t, VkrAutogroup::dig_time(0.6, c.right_tool ? 3 : 1, 3, c.divisor));
    // The drop is dirt either way, so eligibility shows in the digging time alone.
    EXPECT_EQ(dig_with("vkr_core:podzol", c.shovel), Items{kDirt});
  }
}

TEST_F(Soils, AGrassBlockChoosesItsKindByTheBiomeAndTurnsSnowyUnderSnow) {
  struct Case {
    const char* biome_type;
    const char* set;    // the block set
    const char* above;  // what lies on it ("" nothing)
    const char* result;
  };
  // Snow and biome act independently: in the hot biome snow-covered grass becomes the dry snowy
  // form, and a snowy block set with nothing above it turns back into a clear one. Mycelium and
  // podzol react to snow only, and a flower on top does not count as snow.
  const Case cases[] = {
      {"medium", kGrass, "", kGrass},
      {"medium", kGrass, "vkr_core:snow", "vkr_core:dirt_with_grass_snow"},
      {"medium", kGrass, "vkr_core:snowblock", "vkr_core:dirt_with_grass_snow"},
      {"hot", kGrass, "", kDryGrass},
      {"hot", kGrass, "vkr_core:snow_3", "vkr_core:dirt_with_dry_grass_snow"},
      {"hot", "vkr_core:dirt_with_grass_snow", "", kDryGrass},
      {"cold", kGrass, "", kGrass},
      {"", kGrass, "", kGrass},  // no biome registered
      {"medium", kDryGrass, "vkr_core:snow", "vkr_core:dirt_with_dry_grass_snow"},
      {"hot", "vkr_core:mycelium", "vkr_core:snow", "vkr_core:mycelium_snow"},
      {"medium", "vkr_core:podzol", "vkr_core:snowblock", "vkr_core:podzol_snow"},
      {"medium", "vkr_core:podzol", testing::kFlower, "vkr_core:podzol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " under " + (*c.above ? c.above : "nothing") +
                 " in a biome of type " + (*c.biome_type ? c.biome_type : "(none)"));
    // The biome type is fixed when the world is built, so each row needs its own world.
    open(c.biome_type);
    // The cover goes in before the block, because the result is read right after the block is set
    // and the cover has to be there by then.
    if (*c.above) set(kCell + kUp, c.above);
    set(kCell, c.set);
    EXPECT_EQ(at(kCell), c.result);
  }
}

TEST_F(Soils, SnowCoveredFormsAreCopiesThatNoLongerSpreadNorGetCarriedOff) {
  struct Case {
    const char* snowed;
    const char* clear;
    bool grass;
  };
  const Case cases[] = {
      {"vkr_core:dirt_with_grass_snow", kGrass, true},
      {"vkr_core:dirt_with_dry_grass_snow", kDryGrass, true},
      {"vkr_core:mycelium_snow", "vkr_core:mycelium", false},
      {"vkr_core:podzol_snow", "vkr_core:podzol", false},
  };
  open();
  const engine::Registry& reg = s().registry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snowed);
    const engine::NodeDef* snowed = reg.block(c.snowed);
    const engine::NodeDef* clear = reg.block(c.clear);
    ASSERT_TRUE(snowed && clear);
    EXPECT_EQ(snowed->description, "");
    EXPECT_EQ(snowed->group("not_in_creative_inventory"), 1);
    // The clear block may have these groups; a copy that kept them would go on spreading or could
    // be carried off, so both must read 0.
    EXPECT_EQ(snowed->group("spreading_dirt_type"), 0);
    EXPECT_EQ(snowed->group("enderman_takable"), 0);
    EXPECT_EQ(snowed->group("grass_block"), c.grass ? 1 : 0);
    EXPECT_EQ(snowed->group("grass_block_no_snow"), 0);
    EXPECT_EQ(snowed->group("grass_block_snow"), c.grass ? 1 : 0);
    EXPECT_EQ(snowed->group("shovely"), clear->group("shovely"));
    // The two links have to agree: the snowed form names its clear block, and both forms name the
    // same snowed block.
    EXPECT_EQ(vkr_core::kSnowless.get(*snowed), c.clear);
    EXPECT_EQ(vkr_core::kSnowed.value(*snowed), vkr_core::kSnowed.value(*clear));
    EXPECT_EQ(vkr_core::kGrassPaletteIndex.value(*snowed),
              vkr_core::kGrassPaletteIndex.value(*clear));
    EXPECT_EQ(vkr_autogroup::kHardness.get(*snowed), 0.6);
    EXPECT_FALSE(doc_items::kLongdesc.has(*snowed));
    EXPECT_EQ(snowed->tiles.front(), "default_snow.png");
    EXPECT_EQ(snowed->sounds.at("footstep"),
              (engine::SoundSpec{"pedology_snow_soft_footstep", 0.5}));
  }
}

TEST_F(Soils, GroundGroupsThatRulesAndToolsRead) {
  struct Case {
    const char* block;
    const char* group;
    int value;
  };
  // A value of 0 stands for a group the block must not have. The cultivatable rating differs
  // within the family: 2 for dirt, 1 for coarse dirt and 0 for podzol and mycelium.
  const Case cases[] = {
      {"vkr_core:mycelium", "soil", 0},
      {"vkr_core:mycelium", "cultivatable", 0},
      {"vkr_core:podzol", "cultivatable", 0},
      {"vkr_core:coarse_dirt", "soil_sapling", 0},
      {"vkr_core:coarse_dirt", "cultivatable", 1},
      {kDirt, "cultivatable", 2},
      {"vkr_core:grass_path", "solid", 0},
      {"vkr_core:grass_path", "opaque", 0},
      {kGrass, "solid", 1},
      {kGrass, "opaque", 1},
      {kDryGrass, "not_in_creative_inventory", 1},
      {"vkr_core:sand", "falling_node", 1},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.group);
    EXPECT_EQ(s().registry().group_rating(c.block, c.group), c.value);
  }
}

TEST_F(Soils, SandAndGravelFallWhenTheBlockBelowIsDug) {
  open();
  for (const char* loose : {"vkr_core:sand", "vkr_core:redsand", "vkr_core:gravel"}) {
    SCOPED_TRACE(loose);
    // Drops and falling blocks from the previous round would spoil the count below; players must
    // stay, since the same one digs again.
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (!o->is_player()) o->remove();
    set(kCell + kUp, loose);
    set(kCell, kDirt);
    testing::wield(*p, engine::ItemStack());
    ASSERT_TRUE(testing::dig_as_player(*w, *p, kCell).dug);
    EXPECT_EQ(at(kCell + kUp), "air");
    // The dug dirt may lie nearby as an item. Dropped items carry a string field "itemstring", so
    // leaving those out counts just the falling block.
    int falling = 0;
    for (const engine::ObjectRef& o :
         s().entities().objects_in_radius(engine::v3f(kCell + kUp), 0.5))
      if (!o->is_player() && o->entity() && !o->entity()->field("itemstring").is_string())
        ++falling;
    EXPECT_EQ(falling, 1);
  }
}

}  // namespace
}  // namespace survival
