// Stairs and slabs as a player places and digs them: upright or upside down by where the
// player points, slabs stacking into a double slab, stairs becoming corner stairs, and the
// drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;

// Plays a joined player's right-clicks and digs against a small world, then compares the blocks,
// state bytes, wielded stack and drops that result. A shared fixture holds the world and the
// player; tests write blocks straight into its map, place a stack at a chosen face and read the
// cell back. Most cases share one world, so cells, controls and drops are reset between them,
// while the stacking test builds a new world per case. Expected facings rest on the player
// standing at the origin, because a stair's facing comes from the direction between the player and
// the target cell.
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kGrass = "vkr_flowers:tallgrass";
constexpr const char* kStair = "vkr_stairs:stair_cobble";
constexpr const char* kSlab = "vkr_stairs:slab_cobble";
// place_slab builds the upper and double names at run time by adding "_top" and "_double" to the
// lower slab's name, so these strings must follow those suffixes.
constexpr const char* kSlabTop = "vkr_stairs:slab_cobble_top";
constexpr const char* kSlabDouble = "vkr_stairs:slab_cobble_double";

std::string text(v3i p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

// The player stands at the origin on a stone floor (y = 0) and places around itself.
class Placing : public ::testing::Test {
 protected:
  // Replaces the whole world, so blocks, grants and a protection check from an earlier call are
  // gone afterwards. The assertion leaves only this helper when the server does not start; it does
  // not end the calling test.
  void start(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(testing::with_standins(std::move(settings)));
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w, "ana");
  }
  void SetUp() override { start(); }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  engine::Node at(v3i pos) { return map().get_block(pos); }
  // Writes the block directly with the given state byte, without a player's placement, so a test
  // can set up a stair or upper slab in exactly the orientation it needs.
  void set(v3i pos, const std::string& name, uint8_t state = 0) {
    map().set_block(pos, engine::Node{name, 0, state});
  }
  // Places the stack at the pointed target, with the line of sight meeting the pointed face
  // at `point` when one is given (else at the face's centre).
  void place(const std::string& item, v3i under, v3i above, std::optional<v3f> point = {},
             int count = 5) {
    // Each placement begins with a fresh stack, so the expected remainders do not depend on
    // earlier cases: 5 slabs before the click leave 4 after one is used.
    p->set_wielded(engine::ItemStack(item, count));
    engine::PointedThing pointed = engine::PointedThing::node(under, above);
    if (point) pointed.intersection_point = *point;
    s().interact().secondary(*p, pointed);
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  // Borrowed from the current world, so start() has to set it again whenever it replaces w.
  engine::Player* p = nullptr;
};

// One placement of the upper-half test: what is pointed at, and what lands in the cell.
struct HalfCase {
  const char* name;
  v3i under, above;
  std::optional<v3f> point;
  const char* under_block;  // set before placing
  // Upright stairs use 0 to 3 and upside-down ones 20 to 23, where facings 1 and 3 trade places:
  // facing 1 turned over is 23 and facing 3 is 21.
  uint8_t stair_state;      // the stair's state byte
  bool high;                // the slab goes into the upper half
  v3i landed;               // where the block lands (the front cell unless replaceable)
};

TEST_F(Placing, StairsAndSlabsGoIntoTheUpperHalfWhenPointedAtFromBelowOrHighOnASide) {
  const HalfCase cases[] = {
      {"upper half of a side face, facing 0",
       {0, 1, 3},
       {0, 1, 2},
       v3f{0, 1.25, 2.5},
       kStone,
       20,
       true,
       {0, 1, 2}},
      {"upper half of a side face, facing 1",
       {3, 1, 0},
       {2, 1, 0},
       v3f{2.5, 1.25, 0},
       kStone,
       23,
       true,
       {2, 1, 0}},
      {"upper half of a side face, facing 2",
       {0, 1, -3},
       {0, 1, -2},
       v3f{0.2, 1.4, -2.5},
       kStone,
       22,
       true,
       {0, 1, -2}},
      {"upper half of a side face, facing 3",
       {-3, 1, 0},
       {-2, 1, 0},
       v3f{-2.5, 1.01, 0},
       kStone,
       21,
       true,
       {-2, 1, 0}},
      {"upper half below the ground",
       {2, -1, 0},
       {1, -1, 0},
       v3f{1.5, -0.75, 0},
       kStone,
       23,
       true,
       {1, -1, 0}},
      {"the underside of a block", {2, 2, 0}, {2, 1, 0}, std::nullopt, kStone, 23, true, {2, 1, 0}},
      {"exactly mid-height of a side face",
       {3, 1, 0},
       {2, 1, 0},
       v3f{2.5, 1.0, 0},
       kStone,
       1,
       false,
       {2, 1, 0}},
      {"lower half of a side face",
       {3, 1, 0},
       {2, 1, 0},
       v3f{2.5, 0.75, 0},
       kStone,
       1,
       false,
       {2, 1, 0}},
      {"the top face of a block",
       {2, 0, 0},
       {2, 1, 0},
       v3f{2, 0.5, 0.2},
       kStone,
       1,
       false,
       {2, 1, 0}},
      {"a replaceable block pointed at itself",
       {2, 1, 0},
       {2, 1, 0},
       v3f{2.5, 1.25, 0},
       kGrass,
       1,
       false,
       {2, 1, 0}},
  };
  for (const HalfCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The landing cell is emptied before the pointed block is set, and the order matters: for the
    // replaceable grass both are the same cell, and the reverse order would wipe out the grass
    // before the click.
    for (const bool stair : {true, false}) {
      set(c.landed, "air");
      set(c.under, c.under_block);
      place(stair ? kStair : kSlab, c.under, c.above, c.point);
      const engine::Node placed = at(c.landed);
      if (stair) {
        EXPECT_EQ(placed.name, kStair);
        EXPECT_EQ(placed.state, c.stair_state);
      } else {
        EXPECT_EQ(placed.name, c.high ? kSlabTop : kSlab);
        // A slab's half is told by its name and not by its state byte, so the state stays 0
        // whichever way the player faces.
        EXPECT_EQ(placed.state, 0);
        // The stack keeps the lower slab's name.
        EXPECT_EQ(p->wielded(), engine::ItemStack(kSlab, 4));
      }
      set(c.landed, "air");
    }
  }
}

// The pointed face is the top of the clickable block, so a sneaking player's stair or slab lands
// upright in the front cell. Without sneaking that cell must stay empty.
TEST_F(Placing, ARightClickHandlerTakesTheClickUnlessThePlayerSneaks) {
  for (const char* item : {kStair, kSlab}) {
    for (const bool sneak : {false, true}) {
      SCOPED_TRACE(std::string(item) + (sneak ? " sneaking" : ""));
      const v3i block{2, 1, 0}, front{2, 2, 0};
      set(block, testing::kClickable);
      set(front, "air");
      engine::Controls controls;
      controls.sneak = sneak;
      // Controls stay with the player between rounds, so they are set for both values of sneak.
      p->set_controls(controls);
      place(item, block, front);
      EXPECT_EQ(at(front).name, sneak ? item : "air");
      // The stick is what the clickable block's handler hands back, which proves that the
      // handler's result becomes the wielded stack instead of being dropped.
      EXPECT_EQ(p->wielded().get_name(), sneak ? item : "vkr_core:stick");
    }
  }
}

// One slab placement at a slab standing at B = (2, 1, 0).
struct StackCase {
  const char* name = "";
  const char* below = "";  // the block at B
  const char* item = "";   // the wielded slab
  v3i above = {};          // the cell in front of the pointed face of B
  std::optional<v3f> point = std::nullopt;
  // Answers whether a cell is protected from the named player; left empty, no check is installed
  // for the case.
  std::function<bool(v3i, std::string)> protect = {};
  bool bypass = false;
  bool creative = false;
  const char* at_b = "";      // B afterwards
  const char* at_above = "";  // the front cell afterwards
  // Counts what remains of the 5 slabs that place() puts in hand, so 4 means one was used and 5
  // means none.
  int left = 0;               // slabs left of 5
  bool violation = false;
};

TEST_F(Placing, TwoSlabsOfOneKindStackIntoADoubleSlab) {
  // B is the slab's cell. The cell named bottom belongs to the stone floor, which is why stacking
  // from below expects stone there afterwards: the new slab goes into B and not into the front
  // cell.
  const v3i b{2, 1, 0}, top{2, 2, 0}, bottom{2, 0, 0}, side{1, 1, 0};
  // Protects B alone, and only from a named player, so a violation shows that the placer's name
  // reached the check.
  auto protect_b = [b](v3i pos, const std::string& name) { return pos == b && !name.empty(); };
  const char* sandstone = "vkr_stairs:slab_sandstone";
  const StackCase cases[] = {
      {.name = "on the top face of a lower slab",
       .below = kSlab,
       .item = kSlab,
       .above = top,
       .at_b = kSlabDouble,
       .at_above = "air",
       .left = 4},
      {.name = "creative mode keeps the stack",
       .below = kSlab,
       .item = kSlab,
       .above = top,
       .creative = true,
       .at_b = kSlabDouble,
       .at_above = "air",
       .left = 5},
      {.name = "at the underside of an upper slab",
       .below = kSlabTop,
       .item = kSlab,
       .above = bottom,
       .at_b = kSlabDouble,
       .at_above = kStone,
       .left = 4},
      {.name = "on the top face of an upper slab: a lower slab above it",
       .below = kSlabTop,
       .item = kSlab,
       .above = top,
       .at_b = kSlabTop,
       .at_above = kSlab,
       .left = 4},
      {.name = "at the side of a lower slab, low",
       .below = kSlab,
       .item = kSlab,
       .above = side,
       .point = v3f{1.5, 0.75, 0},
       .at_b = kSlab,
       .at_above = kSlab,
       .left = 4},
      {.name = "at the side of a lower slab, high",
       .below = kSlab,
       .item = kSlab,
       .above = side,
       .point = v3f{1.5, 1.25, 0},
       .at_b = kSlab,
       .at_above = kSlabTop,
       .left = 4},
      {.name = "at the side of an upper slab",
       .below = kSlabTop,
       .item = kSlab,
       .above = side,
       .point = v3f{1.5, 1.25, 0},
       .at_b = kSlabTop,
       .at_above = kSlabTop,
       .left = 4},
      {.name = "a sandstone slab on a cobble slab",
       .below = kSlab,
       .item = sandstone,
       .above = top,
       .at_b = kSlab,
       .at_above = sandstone,
       .left = 4},
      {.name = "an upper slab in hand stacks as its lower half does",
       .below = kSlab,
       .item = kSlabTop,
       .above = top,
       .at_b = kSlabDouble,
       .at_above = "air",
       .left = 4},
      {.name = "an upper slab in hand goes low at a low point",
       .below = kSlab,
       .item = kSlabTop,
       .above = side,
       .point = v3f{1.5, 0.75, 0},
       .at_b = kSlab,
       .at_above = kSlab,
       .left = 4},
      {.name = "a protected cell without the bypass",
       .below = kSlab,
       .item = kSlab,
       .above = top,
       .protect = protect_b,
       .at_b = kSlab,
       .at_above = "air",
       .left = 5,
       .violation = true},
      {.name = "a protected cell with the bypass",
       .below = kSlab,
       .item = kSlab,
       .above = top,
       .protect = protect_b,
       .bypass = true,
       .at_b = kSlabDouble,
       .at_above = "air",
       .left = 4},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per case keeps the creative setting, the bypass grant and the protection check
    // of one case from reaching the next.
    start({{"creative_mode", c.creative ? "true" : "false"}});
    if (c.protect) s().interact().set_protection_check(c.protect);
    if (c.bypass) engine::testing::grant(s(), "ana", {"protection_bypass"});
    set(b, c.below);
    // Counted before the click so that the later comparison sees only violations which this
    // placement added.
    const size_t violations = s().interact().protection_violations().size();
    place(c.item, b, c.above, c.point);
    EXPECT_EQ(at(b).name, c.at_b);
    EXPECT_EQ(at(c.above).name, c.at_above);
    // The stack must keep the name it was wielded under, even for an upper slab that was placed as
    // a lower one.
    EXPECT_EQ(p->wielded(), engine::ItemStack(c.item, c.left));
    EXPECT_EQ(s().interact().protection_violations().size() > violations, c.violation);
  }
}

// Upper slabs and corner stairs have no item form of their own among the drops: they give back the
// plain lower slab or stair, and a double slab gives two slabs.
TEST_F(Placing, DiggingSlabsAndCornerStairsDropsTheirParts) {
  struct Case {
    const char* block;
    std::vector<std::string> drops;
  } cases[] = {
      {kSlabDouble, {kSlab, kSlab}},
      {kSlabTop, {kSlab}},
      {"vkr_stairs:stair_cobble_outer", {kStair}},
      {"vkr_stairs:stair_wood_inner", {"vkr_stairs:stair_wood"}},
  };
  testing::wield(*p, engine::ItemStack("vkr_tools:pick_stone"));
  const v3i pos{2, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    set(pos, c.block);
    ASSERT_TRUE(testing::dig_as_player(*w, *p, pos).dug);
    std::vector<std::string> drops = testing::dropped_items(*w, pos);
    // Sorting makes the comparison independent of the order in which the dropped items are found.
    std::sort(drops.begin(), drops.end());
    EXPECT_EQ(drops, c.drops);
    // All cases dig the same cell, so leftovers would be counted as drops of the next block.
    testing::clear_dropped_items(*w);
  }
}

// The cell the player at the origin places into with facing f, two cells away along it.
v3i back_dir(int f) {
  // Indexed by facing 0 to 3, so the order has to match the engine's: +Z, +X, -Z, -X.
  constexpr v3i dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  return dirs[f];
}

struct CornerCase {
  std::string name;
  int facing;          // the placed stair's facing (from where the player stands)
  bool upside_down;    // placed at the underside of a block
  // The value 0 puts the neighbour beside the stair, where it must have no effect.
  int neighbour_side;  // +1: behind the back, -1: in front of the low side
  std::string neighbour;
  uint8_t neighbour_state;
  std::string becomes;  // the placed stair's name afterwards
};

// A stair turns into a corner when a plain stair of the same name, with its back at a right angle,
// stands directly behind it (outer) or in front of it (inner).
TEST_F(Placing, StairsInACornerPatternBecomeCornerStairs) {
  const std::string stair = kStair;
  std::vector<CornerCase> cases;
  // Adding 1 or 3 to the facing, modulo 4, gives the two perpendicular directions. For facing 0
  // the outer case has a neighbour of facing 1 behind it, and the inner case one of facing 3 in
  // front.
  for (int f = 0; f < 4; ++f) {
    const std::string fs = std::to_string(f);
    cases.push_back(
        {"outer, facing " + fs, f, false, +1, stair, uint8_t((f + 1) % 4), stair + "_outer"});
    cases.push_back(
        {"inner, facing " + fs, f, false, -1, stair, uint8_t((f + 3) % 4), stair + "_inner"});
  }
  // State 21 is facing 3 turned over, so its back points to -X, perpendicular to the +Z back of
  // the placed stair, whose state becomes 20.
  cases.push_back({"upside-down outer pair", 0, true, +1, stair, 21, stair + "_outer"});
  cases.push_back({"upside-down inner pair", 2, true, -1, stair, 23, stair + "_inner"});
  cases.push_back(
      {"a neighbour of another material", 0, false, +1, "vkr_stairs:stair_wood", 1, stair});
  cases.push_back({"a neighbour facing the same way", 1, false, +1, stair, 1, stair});
  cases.push_back({"a neighbour facing the other way", 1, false, -1, stair, 3, stair});
  cases.push_back({"a neighbour beside it", 0, false, 0, stair, 1, stair});
  // Only the plain stair's name counts as a partner, so a neighbour that is already a corner
  // leaves the new stair straight.
  cases.push_back({"a corner form as the neighbour", 0, false, +1, stair + "_outer", 1, stair});

  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const v3i d = back_dir(c.facing);
    // For facing 0 this is (0, 1, 2): two cells from the player and one above the floor, so the
    // floor block below can be pointed at.
    const v3i cell = d * 2 + v3i{0, 1, 0};
    // A neighbour "beside" stands to the side of the cell, neither behind nor in front.
    const v3i neighbour =
        c.neighbour_side == 0 ? cell + v3i{d.z, 0, d.x} : cell + d * c.neighbour_side;
    const v3i ceiling = cell + v3i{0, 1, 0};
    for (v3i pos : {cell, neighbour, ceiling}) set(pos, "air");
    set(neighbour, c.neighbour, c.neighbour_state);
    // Pointing at the ceiling's underside makes the placement high, while pointing at the floor's
    // top face makes it low.
    if (c.upside_down) {
      set(ceiling, kStone);
      place(kStair, ceiling, cell);
    } else {
      place(kStair, cell - v3i{0, 1, 0}, cell);
    }
    // Must agree with the table in place_stair, which turns a facing over without changing where
    // the back points.
    constexpr uint8_t kUpsideDown[] = {20, 23, 22, 21};
    const uint8_t state = c.upside_down ? kUpsideDown[c.facing] : uint8_t(c.facing);
    // The light value is taken from the cell itself and so is not tested; the name and the state
    // are. The state must survive the swap to the corner form.
    EXPECT_EQ(at(cell), (engine::Node{c.becomes, at(cell).light, state})) << text(cell);
    // The neighbour stays as it was.
    EXPECT_EQ(at(neighbour).name, c.neighbour);
    EXPECT_EQ(at(neighbour).state, c.neighbour_state);
    for (v3i pos : {cell, neighbour, ceiling}) set(pos, "air");
  }
}

}  // namespace
}  // namespace survival
