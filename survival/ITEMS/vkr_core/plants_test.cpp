#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_core/cactus_cane.h"
#include "survival/ITEMS/vkr_core/climbing.h"
#include "survival/ITEMS/vkr_core/ice_trees_test_support.h"
#include "survival/ITEMS/vkr_core/liquids.h"

namespace survival {
namespace {

using engine::v3i;
constexpr v3i kUp{0, 1, 0};
constexpr const char* kSand = "vkr_core:sand";
constexpr const char* kPane = "test:pane";
constexpr const char* kLantern = "vkr_ocean:sea_lantern";

// Blocks of packages not in the game yet: glowstone, a sea lantern whose right-click gives a
// stick (a ladder must never reach it), and a thin pane.
void register_plant_standins(engine::Server& s) {
  engine::Registry& reg = s.registry();
  if (!reg.item("vkr_nether:glowstone"))
    reg.register_block(engine::testing::test_block(":vkr_nether:glowstone", {{"handy", 1}}));
  if (!reg.item(kLantern)) {
    engine::NodeDef lantern = engine::testing::test_block(":vkr_ocean:sea_lantern", {{"handy", 1}});
    // The stick is a marker: if a stack comes back as sticks, this handler has run.
    lantern.on_right_click = [&s](v3i, const engine::Node&, const engine::ObjectRef&,
                                  engine::ItemStack, const engine::PointedThing&) {
      return std::optional<engine::ItemStack>(s.registry().make_stack("vkr_core:stick"));
    };
    reg.register_block(lantern);
  }
  engine::NodeDef pane = engine::testing::test_block(":test:pane", {{"handy", 1}});
  pane.drawtype = "nodebox";
  // Full in width and height but only 2 x 0.0625 = 1/8 of a block thick, so it is no full cube.
  pane.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.0625}, {0.5, 0.5, 0.0625}}});
  reg.register_block(pane);
}

// Holds the world and the player in it. The world owns the player, so p is valid just as long as w
// is.
class Plants : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions o = testing::cold_trees_options();
    o.inserted.push_back(engine::testing::test_package("plant_standins", register_plant_standins));
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    // The helper returns a reference to the joined player, and its address is kept for the placing
    // and digging calls.
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  std::string name(v3i c) { return map().get_block(c).name; }
  // Writes to the map without a player, so the rows can build setups that placement would refuse,
  // such as a cactus on dirt.
  void set(v3i c, const std::string& n, uint8_t state = 0) {
    ASSERT_TRUE(map().set_block(c, engine::Node{n, 0, state}));
  }
  // Counts entries equal to the bare item name, so every dropped item has to be an entry of its
  // own.
  int count(const std::vector<std::string>& items, const std::string& item) {
    return static_cast<int>(std::count(items.begin(), items.end(), item));
  }
  // Matches by the name of the sound alone, so the sound of another block that shares it would
  // count too. The block must have a place sound, since at() has no fallback.
  int place_sounds(uint64_t from, const std::string& block) {
    const std::string sound = s().registry().item_definition(block).sounds.at("place").name;
    const auto& log = s().screens().sound_log();
    int n = 0;
    // Starts at the oldest entry still held, which keeps the index from going below zero.
    for (uint64_t i = std::max(from, log.first_seq()); i < log.next_seq(); ++i)
      if (log.items()[i - log.first_seq()].spec.name == sound) ++n;
    return n;
  }
  // A stone block at eye height with a vine placed on its -X side, the cells below both
  // cleared (the floor taken out there); gives the vine's cell.
  v3i hang_vine() {
    // The vine ends up at (2, 2, 0), with this wall as its support.
    const v3i wall{3, 2, 0};
    // Clears y from -3 to 1 in both columns. The vine column gets room for a curtain, and the wall
    // column loses every block that could hold a lower vine by itself.
    for (int y = -3; y < 2; ++y) {
      set({2, y, 0}, "air");
      set({3, y, 0}, "air");
    }
    set(wall, "vkr_core:stone");
    testing::place_as_player(*w, *p, engine::ItemStack(kVineBlock), wall, wall - v3i{1, 0, 0});
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(name(wall - v3i{1, 0, 0}), kVineBlock);
    return wall - v3i{1, 0, 0};
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Both the block above the soil and the stack are checked: a refused cactus must stay in the hand,
// so 5 remain 5, while a placed one leaves 4.
TEST_F(Plants, CactusStandsOnSandRedSandOrCactus) {
  const struct {
    const char* soil;
    bool placed;
  } rows[] = {{kSand, true},
              {"vkr_core:redsand", true},
              {kCactus, true},
              {"vkr_core:dirt", false},
              {"vkr_core:sandstone", false},
              {"vkr_core:gravel", false}};
  const v3i soil{2, 1, 0};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.soil);
    set(soil, r.soil);
    const engine::ItemStack left =
        testing::place_as_player(*w, *p, engine::ItemStack(kCactus, 5), soil, soil + kUp);
    EXPECT_EQ(name(soil + kUp), r.placed ? kCactus : "air");
    EXPECT_EQ(left.get_count(), r.placed ? 4 : 5);
    set(soil + kUp, "air");
  }
}

// The bottom cactus is dug by the player and the two above lose their support. Three items must be
// found, so those that fall give their item too.
TEST_F(Plants, BreakingTheLowestCactusDropsTheWholeColumn) {
  set({2, 0, 0}, kSand);
  for (int y = 1; y <= 3; ++y) set({2, y, 0}, kCactus);
  ASSERT_TRUE(testing::dig_as_player(*w, *p, {2, 1, 0}).dug);
  for (int y = 1; y <= 3; ++y) EXPECT_EQ(name({2, y, 0}), "air") << y;
  EXPECT_EQ(count(testing::dropped_items(*w, {2, 2, 0}, 3), kCactus), 3);
}

// Growth adds one block at the top, up to a height of three, and starts from the cactus that
// stands on sand. In the row with height 2 and run_at 2 the rule meets a cactus with another
// cactus below it, so nothing grows.
TEST_F(Plants, CactusGrowsOnlyFromTheBlockOnSandToThree) {
  const struct {
    const char* soil;
    int height;  // cacti stacked on the soil
    int run_at;  // which of them the rule runs at (1 = bottom)
    int after;
  } rows[] = {{kSand, 1, 1, 2},
              {kSand, 2, 1, 3},
              {kSand, 3, 1, 3},
              {kSand, 2, 2, 2},
              {"vkr_core:redsand", 1, 1, 2},
              {"vkr_core:dirt", 1, 1, 1}};
  const v3i soil{4, 1, 4};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.soil) + " " + std::to_string(r.height) + " at " +
                 std::to_string(r.run_at));
    set(soil, r.soil);
    for (int y = 1; y <= r.height; ++y) set(soil + v3i{0, y, 0}, kCactus);
    ASSERT_TRUE(s().rules().run_rule_now(kCactusGrowthRule, soil + v3i{0, r.run_at, 0}));
    // Counts upwards from the soil and stops at the first cell that is no cactus, so a gap would
    // show as a lower height.
    int h = 0;
    while (name(soil + v3i{0, h + 1, 0}) == kCactus) ++h;
    EXPECT_EQ(h, r.after);
    // Clears four cells, one more than the height limit, so a column that grew too far would not
    // spoil the next row.
    for (int y = 1; y <= 4; ++y) set(soil + v3i{0, y, 0}, "air");
  }
}

// For placing, the water must touch a side face of the soil. A diagonal cell or one beside the
// cane itself is not enough. Frosted ice counts as water here, and a cane on another cane needs no
// water of its own.
TEST_F(Plants, SugarCaneNeedsWaterAtASideFaceOfItsSoil) {
  const struct {
    const char* soil;
    std::optional<v3i> water;  // relative to the soil
    const char* water_block;
    bool placed;
  } rows[] = {
      {kSand, v3i{1, 0, 0}, kWaterSource, true},
      {"vkr_core:dirt", v3i{0, 0, -1}, kWaterFlowing, true},
      {kSand, v3i{-1, 0, 0}, "vkr_core:frosted_ice_0", true},
      {kSand, v3i{1, 0, 1}, kWaterSource, false},
      {kSand, v3i{1, 1, 0}, kWaterSource, false},
      {kSand, std::nullopt, "", false},
      {"vkr_core:gravel", v3i{1, 0, 0}, kWaterSource, false},
      {kReeds, std::nullopt, "", true},
  };
  const v3i soil{2, 1, 0};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.soil);
    set(soil, r.soil);
    // The rows without water leave this out, so the soil stands dry.
    if (r.water)
      set(soil + *r.water, r.water_block, r.water_block == std::string(kWaterFlowing) ? 7 : 0);
    const engine::ItemStack left =
        testing::place_as_player(*w, *p, engine::ItemStack(kReeds, 3), soil, soil + kUp);
    EXPECT_EQ(name(soil + kUp), r.placed ? kReeds : "air");
    EXPECT_EQ(left.get_count(), r.placed ? 2 : 3);
    set(soil + kUp, "air");
    if (r.water) set(soil + *r.water, "air");
  }
}

// Growth is less strict than placing: water in any of the cells of the 3 x 3 x 3 cube around the
// soil will do, even at a corner. Two cells away is too far, and a column of three stays at three.
TEST_F(Plants, SugarCaneGrowsWithWaterAnywhereAroundItsSoil) {
  const struct {
    std::optional<v3i> water;  // relative to the soil
    int height, after;
  } rows[] = {{v3i{1, 1, 1}, 1, 2},
              {v3i{-1, -1, -1}, 2, 3},
              {v3i{1, 0, 0}, 3, 3},
              {std::nullopt, 1, 1},
              {v3i{2, 0, 0}, 1, 1}};
  // One layer higher than in the cactus test, so the row with water one below the soil still has
  // it at y = 1.
  const v3i soil{4, 2, 4};
  for (const auto& r : rows) {
    set(soil, kSand);
    if (r.water) set(soil + *r.water, kWaterSource);
    for (int y = 1; y <= r.height; ++y) set(soil + v3i{0, y, 0}, kReeds);
    // The rule runs at the lowest cane, which is the one standing on the soil.
    ASSERT_TRUE(s().rules().run_rule_now(kReedsGrowthRule, soil + kUp));
    int h = 0;
    while (name(soil + v3i{0, h + 1, 0}) == kReeds) ++h;
    EXPECT_EQ(h, r.after) << r.height;
    for (int y = 1; y <= 4; ++y) set(soil + v3i{0, y, 0}, "air");
    if (r.water) set(soil + *r.water, "air");
  }
}

// The canes below the dug block stay and those from it upwards fall. Digging at height 2 leaves
// one standing and gives two items: the dug cane and the one above it. Digging the soil brings
// down all three.
TEST_F(Plants, DiggingUnderCanesTakesTheCanesAbove) {
  const struct {
    int dig_y;  // 0 = the soil, 1-3 the canes
    int left_standing;
    int cane_items;
  } rows[] = {{0, 0, 3}, {2, 1, 2}, {3, 2, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dig_y);
    testing::clear_dropped_items(*w);
    set({2, 0, 0}, kSand);
    for (int y = 1; y <= 3; ++y) set({2, y, 0}, kReeds);
    // Dug through the server and not by the player, so the canes above must fall without anyone
    // holding a tool.
    ASSERT_TRUE(s().interact().dig_block({2, r.dig_y, 0}));
    int h = 0;
    while (name({2, h + 1, 0}) == kReeds) ++h;
    EXPECT_EQ(h, r.left_standing);
    EXPECT_EQ(count(testing::dropped_items(*w, {2, 2, 0}, 3), kReeds), r.cane_items);
    for (int y = 1; y <= 3; ++y) set({2, y, 0}, "air");
    set({2, 0, 0}, "vkr_core:stone");
  }
}

// The stack is checked for its name as well as its count. The lantern would hand back a stick if
// its right-click ran, so the name shows that a refused block is turned down before its handler is
// reached.
TEST_F(Plants, LadderHangsOnlyOnTheSidesOfAllowedBlocks) {
  const struct {
    const char* wall;
    bool top_face;
    bool placed;
  } rows[] = {{"vkr_core:stone", false, true},  {"vkr_core:stone", true, false},
              {"vkr_core:glass", false, false}, {"vkr_core:leaves", false, false},
              {testing::kSlab, false, false},   {kLadder, false, false},
              {"vkr_core:ice", false, false},   {"vkr_nether:glowstone", false, false},
              {kLantern, false, false}};
  const v3i wall{2, 1, 0};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.wall) + (r.top_face ? " top" : " side"));
    set(wall, r.wall, r.wall == std::string(kLadder) ? 3 : 0);
    const v3i cell = r.top_face ? wall + kUp : wall - v3i{1, 0, 0};
    // Taken just before placing, so sounds of earlier rows are not counted.
    const uint64_t before = s().screens().sound_log().next_seq();
    const engine::ItemStack left =
        testing::place_as_player(*w, *p, engine::ItemStack(kLadder, 4), wall, cell);
    EXPECT_EQ(left.get_name(), kLadder) << "a refused block's right-click handler ran";
    EXPECT_EQ(left.get_count(), r.placed ? 3 : 4);
    EXPECT_EQ(name(cell), r.placed ? kLadder : "air");
    EXPECT_EQ(place_sounds(before, kLadder), r.placed ? 1 : 0);
    if (r.placed) {
      // Hanging on the stone at +X.
      EXPECT_EQ(map().get_block(cell).state, engine::dir_to_wallmount(engine::v3f(wall - cell)));
    }
    set(cell, "air");
    set(wall, "air");
  }
}

// Covers two ways in which no ladder is placed: the wall reacts to the click, or the cell in front
// of it is full.
TEST_F(Plants, LadderOpensAClickableBlockAndFailsSilently) {
  const v3i wall{2, 1, 0};
  set(wall, testing::kClickable);
  engine::ItemStack left =
      testing::place_as_player(*w, *p, engine::ItemStack(kLadder, 4), wall, wall - v3i{1, 0, 0});
  // The result of the handler replaces the ladders in hand. Unlike the lantern above, this block
  // is clickable without being refused first.
  EXPECT_EQ(left.get_name(), "vkr_core:stick");
  EXPECT_EQ(name(wall - v3i{1, 0, 0}), "air");
  // The cell in front is taken: nothing placed, no sound.
  set(wall, "vkr_core:stone");
  set(wall - v3i{1, 0, 0}, "vkr_core:stone");
  // A fresh mark, because this part must prove that no place sound follows.
  const uint64_t before = s().screens().sound_log().next_seq();
  left = testing::place_as_player(*w, *p, engine::ItemStack(kLadder, 4), wall, wall - v3i{1, 0, 0});
  EXPECT_EQ(left.get_count(), 4);
  EXPECT_EQ(place_sounds(before, kLadder), 0);
}

// Leaves carry vines although they refuse ladders, so the two blocks do not share one list. The
// slab and the pane fail because neither fills its cell.
TEST_F(Plants, VinesHangOnlyOnTheSidesOfFullCubes) {
  const struct {
    const char* wall;
    bool top_face;
    bool placed;
  } rows[] = {{"vkr_core:stone", false, true},
              {"vkr_core:leaves", false, true},
              {"vkr_core:stone", true, false},
              {testing::kSlab, false, false},
              {kPane, false, false}};
  const v3i wall{2, 1, 0};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.wall) + (r.top_face ? " top" : " side"));
    set(wall, r.wall);
    const v3i cell = r.top_face ? wall + kUp : wall - v3i{1, 0, 0};
    const uint64_t before = s().screens().sound_log().next_seq();
    const engine::ItemStack left =
        testing::place_as_player(*w, *p, engine::ItemStack(kVineBlock, 4), wall, cell);
    EXPECT_EQ(left.get_count(), r.placed ? 3 : 4);
    EXPECT_EQ(name(cell), r.placed ? kVineBlock : "air");
    EXPECT_EQ(place_sounds(before, kVineBlock), r.placed ? 1 : 0);
    set(cell, "air");
    set(wall, "air");
  }
}

// The curtain is five vines long with a wall behind the top one only. Cutting the top brings down
// the rest, and the tool decides the items: shears give one for each of the five vines, a bare
// hand gives none.
TEST_F(Plants, DiggingTheTopOfAVineCurtainTakesItAll) {
  for (const bool shears : {true, false}) {
    SCOPED_TRACE(shears ? "shears" : "hand");
    testing::clear_dropped_items(*w);
    // Rebuilt on every pass, as the cut of the pass before removed the whole curtain.
    const v3i top = hang_vine();
    const uint8_t mount = map().get_block(top).state;
    // The lower vines copy the mount direction of the placed one, so that they form one curtain.
    // They fill y from 1 down to -2, inside the shaft that hang_vine cleared.
    for (int d = 1; d < 5; ++d) set(top - v3i{0, d, 0}, kVineBlock, mount);
    testing::wield(*p, shears ? engine::ItemStack("vkr_tools:shears") : engine::ItemStack());
    ASSERT_TRUE(testing::dig_as_player(*w, *p, top).dug);
    for (int d = 0; d < 5; ++d) EXPECT_EQ(name(top - v3i{0, d, 0}), "air") << d;
    // Centred on the middle vine with a radius of 4, so the items of both ends, two cells away,
    // are included.
    EXPECT_EQ(count(testing::dropped_items(*w, top - v3i{0, 2, 0}, 4), kVineBlock), shears ? 5 : 0);
  }
}

// The extra stone at (3, 0, 0) stands behind the vine at y = 0. Cutting the top at y = 2 takes the
// one at y = 1, which had no wall, and stops there. The last vine at y = -1 has no wall either,
// but stays because the vine above it still hangs.
TEST_F(Plants, AVineWithItsOwnWallStopsTheCut) {
  const v3i top = hang_vine();
  set(top + v3i{1, -2, 0}, "vkr_core:stone");  // the third vine has a wall of its own
  const uint8_t mount = map().get_block(top).state;
  for (int d = 1; d < 4; ++d) set(top - v3i{0, d, 0}, kVineBlock, mount);
  ASSERT_TRUE(testing::dig_as_player(*w, *p, top).dug);
  EXPECT_EQ(name(top - v3i{0, 1, 0}), "air");
  EXPECT_EQ(name(top - v3i{0, 2, 0}), kVineBlock);
  EXPECT_EQ(name(top - v3i{0, 3, 0}), kVineBlock);
}

}  // namespace
}  // namespace survival
