/*
 * Runs pistons inside a started survival world and compares the blocks, sounds, drops, metadata
 * and player positions that result with what is expected. A typical scene puts a piston at kP,
 * lays a row in front of it, flips a lever beside it and steps the world until the signal has
 * worked through. Table-driven tests call open() for a case to get a new world, so a player, map
 * reference or sound event taken from the previous one must not be used after that. Blocks are
 * written straight into the map, which leaves a piston without a placer; the tests that need one
 * place it through a player.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pistons/ohmlinks_pistons.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3f;
using engine::v3i;

// In these names off is the retracted block and on the extended one; the pusher is the separate
// block that stands in the cell the extended piston pushes into.
constexpr const char* kNormalOff = "ohmlinks_pistons:piston_normal_off";
constexpr const char* kNormalOn = "ohmlinks_pistons:piston_normal_on";
constexpr const char* kNormalPusher = "ohmlinks_pistons:piston_pusher_normal";
constexpr const char* kStickyOff = "ohmlinks_pistons:piston_sticky_off";
constexpr const char* kStickyOn = "ohmlinks_pistons:piston_sticky_on";
constexpr const char* kStickyPusher = "ohmlinks_pistons:piston_pusher_sticky";
constexpr const char* kUpOff = "ohmlinks_pistons:piston_up_normal_off";
constexpr const char* kUpOn = "ohmlinks_pistons:piston_up_normal_on";
constexpr const char* kDownOff = "ohmlinks_pistons:piston_down_normal_off";
constexpr const char* kLeverOff = "ohmlinks_walllever:wall_lever_off";
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kPoppy = "vkr_flowers:poppy";

// The piston stands here; facing 2 pushes toward +Z.
const v3i kP{4, 24, 8};
// Unit steps for addressing cells: kP + kZ * 2 is {4, 24, 10}, two cells in front of a piston that
// pushes toward +Z.
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
// Goes into the block's state. The pusher is expected to carry the same value as the piston it
// belongs to.
constexpr uint8_t kPushZ = 2;

// A stone floor under the scene (y - 1), a lever beside the piston on the -X side, and the
// signal queue past its pause after the start.
class Pistons : public ::testing::Test {
 protected:
  // This world has the default settings. A scene that needs other settings or an untouched world
  // calls open() again, which replaces it.
  void SetUp() override { open(); }

  // Builds the world and the floor from nothing, so a case inherits no blocks, hooks, sounds or
  // players from the case before it. The settings are handed to the server as it starts, which is
  // why they are a parameter here and not changed later.
  void open(std::map<std::string, std::string> settings = {}) {
    // Up to the tools: the bare hand digs.
    testing::SurvivalWorldOptions options = testing::up_to("vkr_tools");
    options.settings = std::move(settings);
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    // The area reaches further along +Z because rows run that way: twelve pushed blocks end 13
    // cells from the piston, and the cell after them is read too.
    w->world().activate_area(kP - v3i{16, 16, 16}, kP + v3i{16, 16, 24});
    // The floor lies at y 23 and runs 16 cells ahead, so it passes under the longest row. Levers
    // and players stand on it, and scenes that need a gap cut it open themselves.
    for (int x = -3; x <= 3; ++x)
      for (int z = -3; z <= 16; ++z) set(kP + v3i{x, -1, z}, kStone);
    w->step_seconds(4.05);
  }
  engine::Server& s() { return w->server(); }
  Ohmlink& o() { return *w->game().ohmlink; }
  void set(v3i at, const std::string& name, uint8_t state = 0) {
    s().map().set_block(at, {name, 0, state});
  }
  // A cell that is not loaded, or lies past the world's edge, reads as "ignore", not "air"; the
  // edge cases depend on telling the two apart.
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  // A lever on the floor at pos (its rules reach the four cells around it).
  void lever(v3i pos) { set(pos, kLeverOff, 10); }
  // Calls the right-click handler of whatever block is there now, without a player. Because the
  // node is read anew, the first call switches the lever on and the next one switches it off. The
  // cell must hold a block that has such a handler.
  void flip(v3i pos) {
    const Node node = s().map().get_block(pos);
    s().registry().block(node.name)->on_right_click(pos, node, nullptr, engine::ItemStack(),
                                                    engine::PointedThing{});
  }
  // Steps until the cell holds the name (at most a second); false when it never did.
  bool step_until(v3i pos, const std::string& name) {
    // The cell is looked at before stepping, so the world stops at the first step that shows the
    // name, and does not step at all if the name is there already. Callers use this to examine the
    // exact step in which a piston moved.
    for (int i = 0; i < 20; ++i) {
      if (at(pos) == name) return true;
      w->world().step();
    }
    // The loop looks before each step, so the outcome of the twentieth step is seen only here.
    return at(pos) == name;
  }
  // Counts over the log of the current world, so open() brings the count back to zero.
  size_t sounds(const std::string& name) {
    size_t n = 0;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.spec.name == name) ++n;
    return n;
  }
  // Later matches overwrite earlier ones, which leaves the newest. The result is null when the
  // sound was never played, and it points into the log, so read it before stepping on.
  const engine::SoundEvent* last_sound(const std::string& name) {
    const engine::SoundEvent* found = nullptr;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.spec.name == name) found = &e;
    return found;
  }
  engine::Player& join_at(const std::string& name, v3f pos) { return w->join(name, pos); }
  // The feet of a player standing on the floor in the cell.
  static v3f standing_in(v3i cell) { return v3f(cell) - v3f{0, 0.5, 0}; }

  // Owns the running world. Assigning a new one in open() destroys the old one with all that was
  // reached through it.
  std::unique_ptr<testing::SurvivalWorld> w;
};

// Checks both sides of PISTON_MAXIMUM_PUSH, and that a refused push is not repeated by itself
// while the power stays on.
TEST_F(Pistons, TwelveBlocksMoveAndAThirteenthHoldsThePistonWhilePowered) {
  for (int count : {12, 13}) {
    SCOPED_TRACE(count);
    open();
    set(kP, kNormalOff, kPushZ);
    // The stones fill cells 1 to count. With 12 they end in cells 2 to 13, and cell 1 goes to the
    // pusher.
    for (int i = 1; i <= count; ++i) set(kP + kZ * i, kStone);
    lever(kP - kX);
    flip(kP - kX);
    w->step_seconds(0.5);
    if (count == 12) {
      EXPECT_EQ(at(kP), kNormalOn);
      EXPECT_EQ(at(kP + kZ), kNormalPusher);
      // The pusher takes over the facing of its piston.
      EXPECT_EQ(s().map().get_block(kP + kZ).state, kPushZ);
      for (int i = 2; i <= 13; ++i) EXPECT_EQ(at(kP + kZ * i), kStone) << i;
      EXPECT_EQ(sounds("piston_extend"), 1u);
      const engine::SoundEvent* e = last_sound("piston_extend");
      EXPECT_DOUBLE_EQ(e->spec.gain, 0.3);
      EXPECT_DOUBLE_EQ(e->distance, 31);
      continue;
    }
    EXPECT_EQ(at(kP), kNormalOff);
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(at(kP + kZ * i), kStone) << i;
    // Had the row of 13 moved, its last stone would be in this cell.
    EXPECT_EQ(at(kP + kZ * 14), "air");
    EXPECT_EQ(sounds("piston_extend"), 0u);
    // Shortening the row while the power stays on changes nothing: the push is not tried
    // again until the next activation.
    set(kP + kZ * 13, "air");
    w->step_seconds(1);
    EXPECT_EQ(at(kP), kNormalOff);
    // Two flips are needed: the lever is still on, so the first one cuts the power and the second
    // one makes the new activation.
    flip(kP - kX);
    w->step_seconds(0.5);
    flip(kP - kX);
    w->step_seconds(0.5);
    EXPECT_EQ(at(kP), kNormalOn);
    // Twelve stones were left in cells 1 to 12, so after the push the last of them is back in cell
    // 13.
    EXPECT_EQ(at(kP + kZ * 13), kStone);
  }
}

// The lever stands in the very cell the piston would push into, and power from that side has to be
// ignored.
TEST_F(Pistons, PowerFromThePushSideAloneDoesNotExtend) {
  struct Case {
    const char* what;
    const char* piston;
    uint8_t state;
    v3i lever;  // beside the piston, on its push side
  };
  const Case cases[] = {
      {"horizontal, lever in front", kNormalOff, kPushZ, kP + kZ},
      {"upward, lever on top", kUpOff, 0, kP + kY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    set(kP, c.piston, c.state);
    lever(c.lever);
    flip(c.lever);
    w->step_seconds(0.5);
    EXPECT_EQ(at(kP), c.piston);
    // Makes sure that the lever really was on, so that the retracted piston cannot be explained by
    // missing power.
    EXPECT_EQ(at(c.lever), "ohmlinks_walllever:wall_lever_on");
  }
  // The same lever beside the piston extends it.
  set(kP + kX, kLeverOff, 10);
  // The world is still that of the upward case, with the lit lever on top, so what is new here is
  // the power from the side.
  flip(kP + kX);
  w->step_seconds(0.5);
  EXPECT_EQ(at(kP), kUpOn);
}

// Tells three outcomes apart: a plant that is dug and drops its item, a replaceable block that is
// overwritten without a drop, and a refused push that must leave the plant standing.
TEST_F(Pistons, PlantsInTheRowAreDugAndReplaceableEndsAreOverwritten) {
  struct Case {
    const char* what;
    std::vector<std::string> row;
    bool extends;
    std::vector<std::string> after;  // the cells from kP + 2Z on
    bool poppy_dropped;
  };
  // In the first case the obsidian behind the flower refuses the move, so the flower must not have
  // been dug before the whole row was judged. In the second the flower gives up its cell: the
  // first stone moves from cell 1 to 2, and the second one stays in cell 3.
  const Case cases[] = {
      {"stone, flower, obsidian",
       {kStone, kPoppy, "vkr_core:obsidian"},
       false,
       {kPoppy, "vkr_core:obsidian", "air"},
       false},
      {"stone, flower, stone", {kStone, kPoppy, kStone}, true, {kStone, kStone, "air"}, true},
      {"stone, water", {kStone, "vkr_core:water_source"}, true, {kStone}, false},
      {"stone, tall grass", {kStone, "vkr_flowers:tallgrass"}, true, {kStone, "air"}, false},
      {"flower alone", {kPoppy}, true, {"air"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    int digs = 0;
    // The hook separates digging from overwriting: the flower must raise the count to 1, while
    // water and tall grass leave it at 0.
    s().hooks().dig_block.push_back(
        [&digs](v3i, const Node&, const engine::ObjectRef&) { ++digs; });
    set(kP, kNormalOff, kPushZ);
    // Index i of the row is cell i + 1. After the push cell 1 belongs to the pusher, so the
    // expected cells start at 2.
    for (size_t i = 0; i < c.row.size(); ++i) set(kP + kZ * static_cast<int>(i + 1), c.row[i]);
    lever(kP - kX);
    flip(kP - kX);
    w->step_seconds(0.5);
    EXPECT_EQ(at(kP), c.extends ? kNormalOn : kNormalOff);
    if (!c.extends) {
      EXPECT_EQ(at(kP + kZ), kStone);
    }
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(at(kP + kZ * static_cast<int>(i + 2)), c.after[i]) << i;
    EXPECT_EQ(testing::dropped_items(*w, kP + kZ * 2, 1.6),
              c.poppy_dropped ? std::vector<std::string>{kPoppy} : std::vector<std::string>{});
    EXPECT_EQ(digs, c.poppy_dropped ? 1 : 0);
  }
}

// An extended piston and its pusher are two blocks that must stay together. They can be pushed as
// a row along their axis, but a push from the side would tear them apart and is refused.
TEST_F(Pistons, AnExtendedPistonMovesOnlyAlongItsAxisWithItsPusher) {
  struct Case {
    const char* what;
    uint8_t other_facing;  // of the extended piston in front
    bool moves;
  };
  // Facing 2 points the pusher further along +Z; facing 1 points it toward -X.
  const Case cases[] = {{"along the axis", kPushZ, true}, {"from the side", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    set(kP, kNormalOff, kPushZ);
    const v3i other = kP + kZ;
    // Facing 2 puts this pusher at kP + 2Z, inside the row; facing 1 puts it at kP + Z - X, beside
    // the row.
    const v3i other_pusher = other + piston_facedir_direction(Node{kNormalOn, 0, c.other_facing});
    set(other, kNormalOn, c.other_facing);
    set(other_pusher, kNormalPusher, c.other_facing);
    lever(kP - kX);
    flip(kP - kX);
    if (c.moves) {
      // Stops at the step of the push, so the blocks are read before later steps can act on the
      // piston that was moved.
      ASSERT_TRUE(step_until(kP, kNormalOn));
      EXPECT_EQ(at(kP + kZ), kNormalPusher);
      EXPECT_EQ(at(other + kZ), kNormalOn);
      EXPECT_EQ(at(other_pusher + kZ), kNormalPusher);
    } else {
      w->step_seconds(0.5);
      EXPECT_EQ(at(kP), kNormalOff);
      EXPECT_EQ(at(other), kNormalOn);
      EXPECT_EQ(at(other_pusher), kNormalPusher);
    }
  }
  // A retracted piston moves like any block.
  open();
  set(kP, kNormalOff, kPushZ);
  set(kP + kZ, kStickyOff, 1);
  // This piston faces sideways too, but without a pusher it has nothing to be parted from, and it
  // moves from cell 1 to cell 2.
  lever(kP - kX);
  flip(kP - kX);
  w->step_seconds(0.5);
  EXPECT_EQ(at(kP + kZ * 2), kStickyOff);
}

TEST_F(Pistons, StickyPistonsPullOneBlockBackAndNormalOnesLeaveIt) {
  struct Case {
    const char* off;
    const char* on;
    const char* in_front;  // two cells in front once extended
    std::string left_at_2, left_at_1;
  };
  // A pull takes the block from cell 2 to cell 1, which the pusher leaves. Obsidian refuses and
  // stays in cell 2, yet the piston still retracts and cell 1 becomes air.
  const Case cases[] = {
      {kNormalOff, kNormalOn, kStone, kStone, "air"},
      {kStickyOff, kStickyOn, kStone, "air", kStone},
      // A plant in front of the sticky pusher is dug by the pull.
      {kStickyOff, kStickyOn, kPoppy, "air", "air"},
      {kStickyOff, kStickyOn, "vkr_core:obsidian", "vkr_core:obsidian", "air"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.off) + " " + c.in_front);
    open();
    set(kP, c.off, kPushZ);
    lever(kP - kX);
    flip(kP - kX);
    // The block in front is set only after the extension, so the push has no part in where it ends
    // up.
    ASSERT_TRUE(step_until(kP, c.on));
    set(kP + kZ * 2, c.in_front);
    flip(kP - kX);
    ASSERT_TRUE(step_until(kP, c.off));
    EXPECT_EQ(at(kP + kZ * 2), c.left_at_2);
    EXPECT_EQ(at(kP + kZ), c.left_at_1);
    // The sound belongs to the retraction, so it is expected once whether or not a block came
    // back.
    EXPECT_EQ(sounds("piston_retract"), 1u);
  }
}

// Cells beyond the world's edge, and cells whose section cannot be read, take no block:
// a move toward them is refused and nothing is lost; a stored area that is only unloaded
// is loaded and takes the row.
TEST_F(Pistons, TheWorldsEdgeAndUnreadableAreasStopTheRow) {
  constexpr const char* kChest = "vkr_chests:chest";
  enum class Act { Lever, PullAllTowardZ };
  struct Case {
    const char* what;
    const char* piston;                            // "" for none
    // Distances count backward from the last usable cell: 0 is that cell, 1 the one before it
    // toward -Z, and -1 the first cell beyond.
    int piston_at;                                 // cells before the edge (or the section border)
    std::vector<std::pair<int, const char*>> row;  // cells before it and their blocks
    bool at_edge;                                  // the world's edge; else a section border
    bool unreadable;  // the section past the border holds a damaged record
    Act act;
    std::vector<std::pair<int, const char*>> after;  // the cells afterwards
    // A value of -1 says that the chest crossed the border; with an empty row there is no chest,
    // and the value is not used to look for one.
    int chest_after;                                 // where the chest stands afterwards
  };
  // The stored area shows the full move: the piston at 1 and the chest at 0 become the extended
  // piston at 1, the pusher at 0 and the chest at -1. In the refused cases the blocks stay as they
  // were set.
  const Case cases[] = {
      {"a chest at the edge",
       kNormalOff,
       1,
       {{0, kChest}},
       true,
       false,
       Act::Lever,
       {{1, kNormalOff}, {0, kChest}},
       0},
      {"a chest at the edge, sticky",
       kStickyOff,
       1,
       {{0, kChest}},
       true,
       false,
       Act::Lever,
       {{1, kStickyOff}, {0, kChest}},
       0},
      {"a row ending at the edge",
       kNormalOff,
       2,
       {{1, kStone}, {0, kChest}},
       true,
       false,
       Act::Lever,
       {{2, kNormalOff}, {1, kStone}, {0, kChest}},
       0},
      {"a piston facing out of the world",
       kNormalOff,
       0,
       {},
       true,
       false,
       Act::Lever,
       {{0, kNormalOff}},
       -1},
      {"a row pulled toward the edge",
       "",
       0,
       {{1, kStone}, {0, kChest}},
       true,
       false,
       Act::PullAllTowardZ,
       {{1, kStone}, {0, kChest}},
       0},
      {"a sticky piston beside the edge extends",
       kStickyOff,
       2,
       {{0, kChest}},
       true,
       false,
       Act::Lever,
       {{2, kStickyOn}, {1, kStickyPusher}, {0, kChest}},
       0},
      {"a chest pushed into an unloaded stored area",
       kNormalOff,
       1,
       {{0, kChest}},
       false,
       false,
       Act::Lever,
       {{1, kNormalOn}, {0, kNormalPusher}, {-1, kChest}},
       -1},
      {"a chest pushed toward an unreadable area",
       kNormalOff,
       1,
       {{0, kChest}},
       false,
       true,
       Act::Lever,
       {{1, kNormalOff}, {0, kChest}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    engine::Map& map = s().map();
    // The last cell before the edge, or before the border of a section that the scene
    // keeps out of its active area.
    const int32_t last = c.at_edge ? map.limit_max().z : 16 * 5 - 1;
    // At a section border z is 79 (16 * 5 - 1), so cell 80 begins the next section, well past the
    // scene that open() activated around kP.
    const v3i base{kP.x, kP.y, last};
    // The upper corner is base itself, which keeps the section past the border out of the active
    // area.
    w->world().activate_area(base - v3i{4, 4, 20}, base);
    for (int z = -20; z <= 0; ++z) set(base + v3i{0, -1, z}, kStone);
    // With base at z 79, cell(2) is at z 77 and cell(-1) at z 80.
    auto cell = [&](int before) { return base - kZ * before; };
    if (!c.at_edge) {
      // The area past the border is stored and unloaded (with a damaged record, maybe).
      const v3i next = engine::section_of(cell(-1));
      // The order matters: the section has to exist before it can be saved, and be saved before it
      // is unloaded, or there would be no stored record for the push to load.
      ASSERT_NE(map.prepare_section(next), nullptr);
      ASSERT_TRUE(map.save(true));
      ASSERT_TRUE(map.unload_section(next));
      if (c.unreadable) {
        // Replaced after the unloading, so that the next attempt to load the section meets this
        // record.
        ASSERT_TRUE(w->world().store_section_record(next, "a damaged record"));
      }
      ASSERT_EQ(at(cell(-1)), "ignore");
    }
    for (const auto& [before, name] : c.row) set(cell(before), name);
    // The contents go into cell 0, so a row with a chest must list the chest last and at distance
    // 0.
    if (std::string(c.row.empty() ? "" : c.row.back().second) == kChest)
      map.meta(cell(0))->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:diamond", 5));
    // An empty name means no piston; the mover is then called directly to pull the row toward the
    // edge.
    if (*c.piston) {
      set(cell(c.piston_at), c.piston, kPushZ);
      lever(cell(c.piston_at) - kX);
      flip(cell(c.piston_at) - kX);
      w->step_seconds(0.5);
    } else {
      EXPECT_FALSE(o().mvps_pull_all(cell(1), kZ, 12));
    }
    for (const auto& [before, name] : c.after) EXPECT_EQ(at(cell(before)), name) << before;
    // Expects the chest here only if it crossed. Otherwise the cell must still read as "ignore",
    // both past the edge and in the section that cannot be read.
    EXPECT_EQ(at(cell(-1)), c.chest_after == -1 && !c.row.empty() ? kChest : "ignore");
    if (c.row.empty()) continue;
    const engine::BlockMeta* meta = map.find_meta(cell(c.chest_after));
    ASSERT_NE(meta, nullptr);
    // The chest's metadata has to be where the chest is, with its stack whole, whether the move
    // happened or was refused.
    EXPECT_EQ(meta->inventory().get_stack("main", 0).to_string(), "vkr_core:diamond 5");
  }
}

TEST_F(Pistons, APusherOverFarmlandTurnsItToDirt) {
  struct Case {
    const char* below;
    const char* after;
  };
  // Stone is the counterexample: the pusher must not turn just any block below it to dirt.
  const Case cases[] = {{"vkr_farming:soil", "vkr_core:dirt"},
                        {"vkr_farming:soil_wet", "vkr_core:dirt"},
                        {kStone, kStone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    open();
    set(kP, kNormalOff, kPushZ);
    set(kP + kZ - kY, c.below);
    lever(kP - kX);
    flip(kP - kX);
    w->step_seconds(0.5);
    EXPECT_EQ(at(kP), kNormalOn);
    EXPECT_EQ(at(kP + kZ - kY), c.after);
  }
  // A downward piston pushing farmland down turns it to dirt under its pusher.
  open();
  // Three cells up leaves room below: the piston is at y 27, the farmland goes from 26 to 25, and
  // the floor is at 23.
  const v3i down = kP + kY * 3;
  set(down, kDownOff);
  set(down - kY, "vkr_farming:soil");
  set(down + kX, kLeverOff, 10);
  flip(down + kX);
  w->step_seconds(0.5);
  EXPECT_EQ(at(down - kY), "ohmlinks_pistons:piston_down_pusher_normal");
  EXPECT_EQ(at(down - kY * 2), "vkr_core:dirt");
}

// The base and the pusher are removed together, and the player gets the retracted piston, not the
// extended block that was dug.
TEST_F(Pistons, DiggingTheExtendedBlockTakesThePusherAndDropsThePiston) {
  set(kP, kUpOff);
  lever(kP - kX);
  flip(kP - kX);
  w->step_seconds(0.5);
  ASSERT_EQ(at(kP), kUpOn);
  ASSERT_EQ(at(kP + kY), "ohmlinks_pistons:piston_up_pusher_normal");
  engine::Player& p = join_at("ana", standing_in(kP + kX * 2));
  // An empty stack makes the player dig with the bare hand.
  testing::wield(p, engine::ItemStack());
  const testing::DigOutcome dig = testing::dig_as_player(*w, p, kP);
  ASSERT_TRUE(dig.dug) << dig.started << " " << dig.time << " " << at(kP);
  EXPECT_EQ(at(kP), "air");
  EXPECT_EQ(at(kP + kY), "air");
  EXPECT_EQ(sounds("piston_retract"), 1u);
  const engine::SoundEvent* e = last_sound("piston_retract");
  EXPECT_DOUBLE_EQ(e->spec.gain, 0.3);
  EXPECT_DOUBLE_EQ(e->distance, 31);
  std::vector<std::string> got = testing::dropped_items(*w, kP, 1.5);
  // The player stands close enough that the item may have been picked up already, so the ground
  // and the inventory are counted together; the total must be exactly one.
  if (p.inventory().contains_item("main", engine::ItemStack(kNormalOff))) got.push_back(kNormalOff);
  EXPECT_EQ(got, std::vector<std::string>{kNormalOff});
}

// The opposite direction to digging the base: removing the pusher takes the base with it, and here
// nothing drops.
TEST_F(Pistons, LosingThePusherTakesTheExtendedBlockWithoutADrop) {
  set(kP, kStickyOff, kPushZ);
  lever(kP - kX);
  flip(kP - kX);
  w->step_seconds(0.5);
  ASSERT_EQ(at(kP + kZ), kStickyPusher);
  // What an explosion that reaches only the pusher does to it.
  s().map().remove_block(kP + kZ);
  // No step is made in between, so the base has to vanish within the removal of the pusher.
  EXPECT_EQ(at(kP), "air");
  EXPECT_TRUE(testing::dropped_items(*w, kP, 1.5).empty());
  EXPECT_EQ(sounds("piston_retract"), 1u);
  // The pusher cannot be dug by a player.
  EXPECT_FALSE(s().registry().block(kStickyPusher)->diggable);
}

TEST_F(Pistons, ASteepLookTurnsThePlacedPistonUpOrDown) {
  struct Case {
    double pitch_degrees;  // positive looking down
    const char* placed;
  };
  // The limit is exclusive: 55 degrees still gives the horizontal piston and 56 turns it. Looking
  // down gives the upward piston, looking up the downward one.
  const Case cases[] = {
      {56, kUpOff}, {-56, kDownOff}, {55, kNormalOff}, {-55, kNormalOff}, {0, kNormalOff}};
  engine::Player& p = join_at("ana", standing_in(kP + kZ * 2));
  int z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch_degrees);
    const v3i cell = kP + v3i{-2, 0, z};
    // The cases use cells at z offsets 0, 2, 4, 6 and 8, so a piston is always placed in a cell
    // that no earlier case filled.
    z += 2;
    p.set_pitch(c.pitch_degrees * std::numbers::pi / 180);
    // Two cells ahead is also the cell of the next case, so the player has to be moved before each
    // placement.
    p.set_pos(standing_in(cell + kZ * 2));
    testing::wield(p, engine::ItemStack(kNormalOff, 1));
    ASSERT_TRUE(s().interact().secondary(p, engine::PointedThing::node(cell - kY, cell)));
    const Node placed = s().map().get_block(cell);
    EXPECT_EQ(placed.name, c.placed);
    // The horizontal piston's push side faces the placer (toward +Z here).
    EXPECT_EQ(placed.state, std::string(c.placed) == kNormalOff ? kPushZ : 0);
    // The placer must be recorded on the turned pistons too, since later moves ask for protection
    // under this name.
    EXPECT_EQ(s().map().find_meta(cell)->get_string(kPistonPlacer), "ana");
  }
}

// A player is moved by one cell with the row, unless the way is blocked or, for a player merely
// standing on the row, there is no gravity.
TEST_F(Pistons, PlayersInFrontOrOnTheRowAreCarried) {
  struct Case {
    const char* what;
    std::string gravity;
    v3i piston;
    const char* name;
    uint8_t state;
    std::vector<v3i> stones;
    v3f player;
    v3f expected;
  };
  // On the seam, the player stands at z + 1.5, between the stones of cells 1 and 2, and must go
  // exactly one cell to z + 2.5, not one cell for each stone touched.
  const v3f up{0, 1, 0}, along{0, 0, 1};
  const Case cases[] = {
      {"in the cell in front",
       "9.81",
       kP,
       kNormalOff,
       kPushZ,
       {},
       standing_in(kP + kZ),
       standing_in(kP + kZ) + along},
      {"in front, the next cell blocked",
       "9.81",
       kP,
       kNormalOff,
       kPushZ,
       {kP + kZ * 2},
       standing_in(kP + kZ),
       standing_in(kP + kZ)},
      {"on the seam of a pushed row",
       "9.81",
       kP - kY,
       kNormalOff,
       kPushZ,
       {kP - kY + kZ, kP - kY + kZ * 2},
       v3f(kP + kZ) + v3f{0, -0.5, 0.5},
       v3f(kP + kZ) + v3f{0, -0.5, 1.5}},
      {"on a pushed row without gravity",
       "0",
       kP - kY,
       kNormalOff,
       kPushZ,
       {kP - kY + kZ, kP - kY + kZ * 2},
       v3f(kP + kZ) + v3f{0, -0.5, 0.5},
       v3f(kP + kZ) + v3f{0, -0.5, 0.5}},
      {"on a row pushed up",
       "9.81",
       kP,
       kUpOff,
       0,
       {kP + kY},
       v3f(kP + kY) + v3f{0, 0.5, 0},
       v3f(kP + kY) + v3f{0, 0.5, 0} + up},
      {"on a row pushed up under a roof",
       "9.81",
       kP,
       kUpOff,
       0,
       {kP + kY, kP + kY * 3},
       v3f(kP + kY) + v3f{0, 0.5, 0},
       v3f(kP + kY) + v3f{0, 0.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({{"movement_gravity", c.gravity}});
    // A row that runs in the floor itself ends where its stones end, on a floor below.
    if (c.piston.y < kP.y)
      for (int z = 0; z <= 16; ++z) {
        set(c.piston + kZ * z, "air");
        set(c.piston + v3i{0, -1, z}, kStone);
      }
    set(c.piston, c.name, c.state);
    for (v3i stone : c.stones) set(stone, kStone);
    const v3i lever_at = c.piston - kX;
    set(lever_at - kY, kStone);
    lever(lever_at);
    // The player joins before the lever is flipped, so that the push finds them in place.
    engine::Player& p = join_at("ana", c.player);
    flip(lever_at);
    const std::string on = std::string(c.name) == kUpOff ? kUpOn : kNormalOn;
    // The position is read in the step of the push, before walking or falling can change it much.
    ASSERT_TRUE(step_until(c.piston, on));
    const v3f got = p.get_pos();
    EXPECT_NEAR(got.x, c.expected.x, 1e-6);
    EXPECT_NEAR(got.z, c.expected.z, 1e-6);
    EXPECT_NEAR(got.y, c.expected.y, 0.05);
  }
}

// Unlike a push, a sticky pull slides the block out from under the player.
TEST_F(Pistons, APullCarriesNobody) {
  set(kP, kStickyOff, kPushZ);
  lever(kP - kX);
  flip(kP - kX);
  ASSERT_TRUE(step_until(kP, kStickyOn));
  set(kP + kZ * 2, kStone);
  // Half a cell above the centre of the stone is its top face, where the feet rest.
  engine::Player& p = join_at("ana", v3f(kP + kZ * 2) + v3f{0, 0.5, 0});
  flip(kP - kX);
  ASSERT_TRUE(step_until(kP, kStickyOff));
  EXPECT_EQ(at(kP + kZ), kStone);
  // The stone went from z + 2 to z + 1, while the player keeps z + 2.
  EXPECT_NEAR(p.get_pos().z, kP.z + 2, 1e-6);
  EXPECT_NEAR(p.get_pos().x, kP.x, 1e-6);
}

// The block mover defers its support check, so the sand must still be in place in the step of the
// move and be gone one step later.
TEST_F(Pistons, SandFallsTheStepAfterItIsPushedOrItsSupportIsPulled) {
  // Pushed out over a gap: the cell below the sand's new cell is open.
  set(kP, kNormalOff, kPushZ);
  set(kP + kZ, "vkr_core:sand");
  set(kP + kZ * 2 - kY, "air");
  lever(kP - kX);
  flip(kP - kX);
  ASSERT_TRUE(step_until(kP, kNormalOn));
  // Stepping once more before this line would let the sand fall and hide the order being checked.
  EXPECT_EQ(at(kP + kZ * 2), "vkr_core:sand");
  w->world().step();
  EXPECT_EQ(at(kP + kZ * 2), "air");

  // Resting on a block that a sticky pull takes away.
  open();
  const v3i p = kP + kY * 3;  // above the floor, so that the pulled block hangs in the air
  set(p, kStickyOff, kPushZ);
  set(p - kX, kLeverOff, 3);  // on a wall: its rules reach the piston
  set(p - kX * 2, kStone);
  flip(p - kX);
  ASSERT_TRUE(step_until(p, kStickyOn));
  set(p + kZ * 2, kStone);
  set(p + kZ * 2 + kY, "vkr_core:sand");
  flip(p - kX);
  ASSERT_TRUE(step_until(p, kStickyOff));
  // The stone has left its place under the sand, and the sand is still there until the next step.
  EXPECT_EQ(at(p + kZ), kStone);
  EXPECT_EQ(at(p + kZ * 2 + kY), "vkr_core:sand");
  w->world().step();
  EXPECT_EQ(at(p + kZ * 2 + kY), "air");
}

// The move is checked as a whole before anything changes: one guarded cell, be it a source, a
// target, a plant to dig or the pusher's own cell, stops it all.
TEST_F(Pistons, AMoveIntoAnAreaProtectedAgainstThePlacerChangesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> row;
    v3i guarded;
    std::string guarded_against;
    bool extends;
  };
  const Case cases[] = {
      {"the tip's new cell", {kStone, kStone}, kP + kZ * 3, "ana", false},
      {"a cell of the row", {kStone, kStone}, kP + kZ * 2, "ana", false},
      {"the flower to dig", {kStone, kPoppy, kStone}, kP + kZ * 2, "ana", false},
      {"the pusher's cell", {}, kP + kZ, "ana", false},
      {"guarded against someone else", {kStone, kStone}, kP + kZ * 3, "bob", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    // Returning true means protected. The guard answers for one cell and one name, so placing the
    // piston at kP is still allowed.
    s().interact().set_protection_check([&c](v3i pos, const std::string& name) {
      return pos == c.guarded && name == c.guarded_against;
    });
    // Four cells ahead keeps the player clear of cells 1 to 3, which the row and its tip need, and
    // makes the placed piston face +Z.
    engine::Player& p = join_at("ana", standing_in(kP + kZ * 4));
    testing::wield(p, engine::ItemStack(kNormalOff, 1));
    // Placed by the player and not with set(), because placing is what records "ana" in the
    // metadata.
    ASSERT_TRUE(s().interact().secondary(p, engine::PointedThing::node(kP - kY, kP)));
    // The light is copied from the block itself, so the comparison is about the name and the
    // facing.
    ASSERT_EQ(s().map().get_block(kP), (Node{kNormalOff, s().map().get_block(kP).light, kPushZ}));
    for (size_t i = 0; i < c.row.size(); ++i) set(kP + kZ * static_cast<int>(i + 1), c.row[i]);
    lever(kP - kX);
    flip(kP - kX);
    w->step_seconds(0.5);
    EXPECT_EQ(at(kP), c.extends ? kNormalOn : kNormalOff);
    if (!c.extends) {
      // Covers the flower as well: a refused move must not have dug it.
      for (size_t i = 0; i < c.row.size(); ++i)
        EXPECT_EQ(at(kP + kZ * static_cast<int>(i + 1)), c.row[i]) << i;
    }
  }
}

TEST_F(Pistons, APistonSetWithoutAPlacerAsksWithTheEmptyName) {
  std::vector<std::string> asked;
  // Allows everything and keeps the names, so the piston extends and the list shows on whose
  // behalf it asked.
  s().interact().set_protection_check([&asked](v3i, const std::string& name) {
    asked.push_back(name);
    return false;
  });
  set(kP, kNormalOff, kPushZ);
  set(kP + kZ, kStone);
  lever(kP - kX);
  flip(kP - kX);
  w->step_seconds(0.5);
  EXPECT_EQ(at(kP), kNormalOn);
  // Without this the loop below would pass on an empty list, even if protection had never been
  // asked about.
  ASSERT_FALSE(asked.empty());
  for (const std::string& name : asked) EXPECT_EQ(name, "");
}

TEST_F(Pistons, RecipesAndHelpAliases) {
  const engine::NodeDef* normal = s().registry().block(kNormalOff);
  const engine::NodeDef* sticky = s().registry().block(kStickyOff);
  ASSERT_TRUE(normal && sticky);
  EXPECT_EQ(normal->description, "Piston");
  EXPECT_EQ(sticky->description, "Sticky Piston");
  // Only the two horizontal retracted pistons carry a description.
  int described = 0;
  // The search is pinned to position 0, which makes it a test for the prefix.
  for (const engine::NodeDef* d : s().registry().registered_blocks())
    if (d->name.rfind("ohmlinks_pistons:", 0) == 0 && !d->description.empty()) ++described;
  EXPECT_EQ(described, 2);
  // Eight other blocks of each kind open the entry of its horizontal retracted piston.
  const std::vector<std::pair<std::string, std::string>> aliases = piston_help_aliases();
  // Of the 18 blocks, nine belong to each kind: retracted, extended and pusher in three
  // directions. Leaving out the two that own an entry gives 16.
  EXPECT_EQ(aliases.size(), 16u);
  for (const auto& [entry, alias] : aliases) {
    EXPECT_TRUE(entry == kNormalOff || entry == kStickyOff) << entry;
    // An alias must name a registered block, so a misspelt or renamed one is caught here.
    EXPECT_NE(s().registry().block(alias), nullptr) << alias;
  }
}

}  // namespace
}  // namespace survival
