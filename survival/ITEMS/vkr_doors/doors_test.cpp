/*
 * Runs doors and trapdoors through a complete game world, acting as a player would and then
 * reading back blocks, metadata, sounds and dropped items. The fixture puts a player in front of a
 * small scene built in the air, and its helpers place, click and switch levers through the normal
 * interaction calls. Signal cases also move the clock, because they need game time to pass before
 * the blocks change. Several tests use one door for a chain of steps, so the order of their cases
 * matters.
 */
#include "survival/ITEMS/vkr_doors/vkr_doors.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

// Names of the items; half() adds the ending of one of the four blocks.
constexpr const char* kOak = "vkr_doors:wooden_door";
constexpr const char* kIron = "vkr_doors:iron_door";
constexpr const char* kLever = "ohmlinks_walllever:wall_lever_off";
const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

std::string half(const char* door, const char* part) { return std::string(door) + part; }

// The whole game; "ana" floats west of a scene in the air, looking east (+X).
class Doors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    // Covers 16 cells each way around the base cell, which takes in all the scenes below.
    w.world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
    // Cells are centred on whole numbers, so the feet at 24.5 rest on the top of blocks at height
    // 24. At x 1.5 the player stands across the two stones set below at x 1 and 2.
    p = &w.join("ana", {static_cast<float>(kBase.x) - 2.5f, static_cast<float>(kBase.y) + 0.5f,
                        static_cast<float>(kBase.z)});
    // This direction is the reason why placed doors are expected with facing 1.
    p->set_yaw(3 * std::numbers::pi / 2);  // looking along +X
    p->set_pitch(0);
    // Something to stand on while the clock runs.
    for (int x : {1, 2}) set({x, kBase.y, kBase.z}, "vkr_core:stone");
  }
  engine::Server& s() { return w.server(); }
  void set(v3i at, const std::string& name, uint8_t state = 0) {
    s().map().set_block(at, Node{name, 0, state});
  }
  Node at(v3i pos) { return s().map().get_block(pos); }
  // Gives -1 when the metadata or the key is missing, so an explicit 0 for closed can be told
  // apart from no record at all.
  int is_open(v3i pos) {
    const engine::BlockMeta* m = s().map().find_meta(pos);
    return m && m->contains("is_open") ? static_cast<int>(m->get_int("is_open")) : -1;
  }
  // Clicks the west face of the block, the side the player stands on. The hand and the sneak key
  // are set on each call, so nothing is left over from an earlier step; by default the hand is
  // empty.
  bool use(v3i pos, const engine::ItemStack& wielded = {}, bool sneak = false) {
    p->set_wielded(wielded);
    engine::Controls c = p->controls();
    c.sneak = sneak;
    p->set_controls(c);
    return s().interact().secondary(*p, engine::PointedThing::node(pos, pos - kX));
  }
  // Places a door standing on the block at `floor` (pointing at its top face).
  bool place_on(v3i floor, const char* door = kOak, int count = 3) {
    // Replaces whatever was in the hand. Three doors are enough to see whether one was used up: 2
    // left after a placement, 3 after a refusal.
    p->set_wielded(engine::ItemStack(door, count));
    return s().interact().secondary(*p, engine::PointedThing::node(floor, floor + kY));
  }
  // Searches the complete log and keeps the last match; null means that the sound has not been
  // played in this test.
  const engine::SoundEvent* last_sound(const std::string& name) {
    const engine::SoundEvent* found = nullptr;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.spec.name == name) found = &e;
    return found;
  }
  // A lever on a stone: the stone is strongly powered while the lever is on. The lever
  // hangs on the given side of the stone.
  v3i lever_at(v3i stone, v3i side) {
    set(stone, "vkr_core:stone");
    // Placed as an item rather than set as a block, so that the lever attaches itself to the
    // pointed face of the stone.
    p->set_wielded(engine::ItemStack(kLever));
    EXPECT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(stone, stone + side)));
    EXPECT_EQ(at(stone + side).name, kLever);
    return stone + side;
  }
  void flip(v3i lever) {
    // The short step gives the signal time to reach the door before the caller looks at it.
    use(lever);
    w.step_seconds(0.2);
  }

  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

// Follows one door through a successful placement, then through two refusals, and ends with a door
// put into a replaceable block.
TEST_F(Doors, PlacingSetsTheClosedPairFacingTheWayThePlacerLooks) {
  const v3i floor = kBase, lower = kBase + kY, upper = lower + kY;
  set(floor, "vkr_core:stone");
  // A wall piece beside the upper cell: the place hooks of the upper half reach it.
  set(upper + kZ, "vkr_walls:cobble");
  // The wall starts without an arm. Its change to cobble_8 further down can only come from the
  // upper cell, since the wall stands beside that one.
  ASSERT_EQ(at(upper + kZ).name, "vkr_walls:cobble_0");
  ASSERT_TRUE(place_on(floor));
  // Light is read back from the map, so the comparison really tests the name and the facing.
  EXPECT_EQ(at(lower), (Node{half(kOak, "_b_1"), at(lower).light, 1}));
  EXPECT_EQ(at(upper), (Node{half(kOak, "_t_1"), at(upper).light, 1}));
  EXPECT_EQ(is_open(lower), 0);
  EXPECT_EQ(is_open(upper), 0);
  // One of the three doors was used for both halves.
  EXPECT_EQ(p->wielded().get_count(), 2);
  EXPECT_EQ(at(upper + kZ).name, "vkr_walls:cobble_8");
  EXPECT_TRUE(w.world().logged("[MOD] vkr_doors loaded in "));

  // Refusals: a blocked upper cell, a protected cell (no violation recorded).
  const v3i floor2 = kBase + kZ * 2;
  set(floor2, "vkr_core:stone");
  set(floor2 + kY * 2, "vkr_core:stone");
  // The click counts as handled even though the door refuses, so the proof lies in the empty lower
  // cell and the full stack.
  ASSERT_TRUE(place_on(floor2));
  EXPECT_EQ(at(floor2 + kY).name, "air");
  EXPECT_EQ(p->wielded().get_count(), 3);
  set(floor2 + kY * 2, "air");
  // Protects only the upper cell, which shows that the lower cell being free is not enough.
  s().interact().set_protection_check([floor2](v3i pos, const std::string& name) {
    return pos == floor2 + kY * 2 && name == "ana";
  });
  const size_t violations = s().interact().protection_violations().size();
  ASSERT_TRUE(place_on(floor2));
  EXPECT_EQ(at(floor2 + kY).name, "air");
  EXPECT_EQ(s().interact().protection_violations().size(), violations);
  // Lifts the protection again so that it cannot affect the next placement.
  s().interact().set_protection_check([](v3i, const std::string&) { return false; });

  // Tall grass hanging in the air takes the lower half; nothing is needed below.
  const v3i grass = kBase - kZ * 2 + kY * 3;
  set(grass, "vkr_flowers:tallgrass");
  // The grass is pointed at and replaceable, so the door takes its cell and not the one above.
  ASSERT_TRUE(place_on(grass));
  EXPECT_EQ(at(grass).name, half(kOak, "_b_1"));
  EXPECT_EQ(at(grass + kY).name, half(kOak, "_t_1"));
  EXPECT_EQ(at(grass - kY).name, "air");
}

// Clicks each half in both states, and checks that the two halves move together.
TEST_F(Doors, RightClickTogglesBothHalvesAndKeepsTheirMetadata) {
  const v3i lower = kBase + kY, upper = lower + kY;
  set(kBase, "vkr_core:stone");
  ASSERT_TRUE(place_on(kBase));
  // A key the door code knows nothing of, put on the upper half to show that replacing the block
  // carries all metadata along.
  s().map().meta(upper)->set_string("note", "kept");
  struct Case {
    v3i clicked;
    const char* lower_name;
    uint8_t facing;
    int open;
    const char* sound;
  };
  // The cases run on the same door, each starting where the last one ended. The facing goes 1, 2,
  // 1, 2, 1: opening adds a quarter turn and closing takes it back.
  const Case cases[] = {{lower, "_b_2", 2, 1, "doors_door_open"},
                        {upper, "_b_1", 1, 0, "doors_door_close"},
                        {upper, "_b_2", 2, 1, "doors_door_open"},
                        {lower, "_b_1", 1, 0, "doors_door_close"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower_name);
    const size_t before = s().screens().sound_log().size();
    ASSERT_TRUE(use(c.clicked));
    EXPECT_EQ(at(lower).name, half(kOak, c.lower_name));
    EXPECT_EQ(at(upper).name, half(kOak, c.open ? "_t_2" : "_t_1"));
    EXPECT_EQ(at(lower).state, c.facing);
    EXPECT_EQ(at(upper).state, c.facing);
    EXPECT_EQ(is_open(lower), c.open);
    EXPECT_EQ(is_open(upper), c.open);
    EXPECT_EQ(s().map().find_meta(upper)->get_string("note"), "kept");
    // Two blocks change, but only one sound may be added.
    ASSERT_EQ(s().screens().sound_log().size(), before + 1);
    const engine::SoundEvent& e = s().screens().sound_log().items().back();
    EXPECT_EQ(e.spec.name, c.sound);
    EXPECT_EQ(e.spec.gain, 0.5);
    EXPECT_EQ(e.distance, 16);
  }
  // With a door in hand the click toggles; sneaking places the held door instead.
  ASSERT_TRUE(use(lower, engine::ItemStack(kOak)));
  EXPECT_EQ(at(lower).name, half(kOak, "_b_2"));

  // The iron door ignores right-clicks.
  const v3i iron = kBase + kZ * 3;
  set(iron, "vkr_core:stone");
  ASSERT_TRUE(place_on(iron, kIron));
  // The result is not checked, because the iron door has no right-click handler; only the
  // unchanged block matters.
  use(iron + kY);
  EXPECT_EQ(at(iron + kY).name, half(kIron, "_b_1"));
}

TEST_F(Doors, APairWithoutMetadataTakesItsStateFromItsBlocks) {
  // An open pair set by hand, without "is_open": the first click closes it with the
  // closing sound.
  const v3i lower = kBase + kY, upper = lower + kY;
  set(lower, half(kOak, "_b_2"), 2);
  set(upper, half(kOak, "_t_2"), 2);
  // Without the key the state comes from the block name _b_2, which counts as open, so this click
  // closes the door.
  ASSERT_TRUE(use(lower));
  EXPECT_EQ(at(lower).name, half(kOak, "_b_1"));
  EXPECT_EQ(last_sound("doors_door_close") != nullptr, true);
  EXPECT_EQ(last_sound("doors_door_open"), nullptr);
  // The toggle has written the key, so from now on the metadata decides.
  EXPECT_EQ(is_open(lower), 0);
  // A half whose partner is missing does nothing.
  set(upper, "air");
  set(lower, half(kOak, "_b_1"), 1);
  // The count before the click shows that the refused toggle is silent as well.
  const size_t sounds = s().screens().sound_log().size();
  ASSERT_TRUE(use(lower));
  EXPECT_EQ(at(lower).name, half(kOak, "_b_1"));
  EXPECT_EQ(s().screens().sound_log().size(), sounds);
}

// Powers the two halves separately, to show that either one opens the door and that both must be
// off before it closes.
TEST_F(Doors, SignalsOpenAndCloseTheDoor) {
  const v3i lower = kBase + kY, upper = lower + kY;
  set(kBase, "vkr_core:stone");
  w.step_seconds(4.05);  // the signal actions start after 4 s
  ASSERT_TRUE(place_on(kBase));
  // A lever on a stone above the upper half, one under the stone below the lower half.
  const v3i top = lever_at(upper + kY, kY);
  // Hangs under the floor stone, so it powers the lower half.
  const v3i bottom = lever_at(kBase, -kY);
  // In order: upper on opens the door, lower on changes nothing, upper off leaves it held by the
  // lower half, lower off closes it.
  flip(top);
  EXPECT_EQ(at(lower).name, half(kOak, "_b_2"));
  flip(bottom);
  flip(top);
  EXPECT_EQ(at(lower).name, half(kOak, "_b_2")) << "the lower half is still powered";
  flip(bottom);
  EXPECT_EQ(at(lower).name, half(kOak, "_b_1"));

  // Closed by hand while powered, it stays closed while the power stays on.
  flip(top);
  ASSERT_EQ(at(lower).name, half(kOak, "_b_2"));
  // Closing by hand leaves the lever on. The closed halves wait for power to arrive anew, and
  // since it has been there all along, nothing opens the door again.
  ASSERT_TRUE(use(lower));
  w.step_seconds(1);
  EXPECT_EQ(at(lower).name, half(kOak, "_b_1"));

  // A door placed into power opens; the iron door opens with its own sound.
  const v3i floor = kBase - kZ * 3;
  set(floor, "vkr_core:stone");
  // Three cells above the floor is just over where the upper half will stand; the lever is on
  // before the door exists.
  const v3i lever = lever_at(floor + kY * 3, kY);
  flip(lever);
  ASSERT_TRUE(place_on(floor, kIron));
  w.step_seconds(0.2);
  EXPECT_EQ(at(floor + kY).name, half(kIron, "_b_2"));
  EXPECT_NE(last_sound("doors_steel_door_open"), nullptr);
}

// Digs one half in several ways and checks that both cells are empty and that at most one door
// drops.
TEST_F(Doors, DiggingEitherHalfTakesTheWholeDoor) {
  struct Case {
    const char* what;
    const char* door;
    bool upper;
    const char* tool;
    std::vector<std::string> drops;
  };
  // What drops depends on which half was dug. The upper half takes the lower one along by a dig
  // without a digger, so even a bare hand gets the iron door. The lower half dug directly follows
  // the tool: nothing by hand, the door with a pickaxe.
  const Case cases[] = {
      {"iron, upper half by hand", kIron, true, "", {kIron}},
      {"iron, upper half with a shovel", kIron, true, "vkr_tools:shovel_iron", {kIron}},
      {"iron, lower half by hand", kIron, false, "", {}},
      {"iron, lower half with a pickaxe", kIron, false, "vkr_tools:pick_iron", {kIron}},
      {"oak, upper half by hand", kOak, true, "", {kOak}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const v3i floor = kBase;
    set(floor, "vkr_core:stone");
    ASSERT_TRUE(place_on(floor, c.door));
    const v3i dug = floor + (c.upper ? kY * 2 : kY);
    testing::wield(*p, c.tool[0] ? engine::ItemStack(c.tool) : engine::ItemStack());
    ASSERT_TRUE(testing::dig_as_player(w, *p, dug).dug);
    EXPECT_EQ(at(floor + kY).name, "air");
    EXPECT_EQ(at(floor + kY * 2).name, "air");
    // The radius of 1.8 around the lower cell also takes in items lying at the upper half.
    EXPECT_EQ(testing::dropped_items(w, floor + kY, 1.8), c.drops);
    // The next case builds on the same spot and would otherwise count these drops too.
    testing::clear_dropped_items(w);
  }
}

// Shows the difference between the two ways in which the partner goes: a plain removal of the
// upper half, or a dig.
TEST_F(Doors, AWallBesideTheUpperHalfHearsOnlyADigThere) {
  struct Case {
    const char* dug;
    const char* wall_after;
  };
  // Dug from below, the upper half goes without a dig: the wall keeps its arm.
  for (const Case& c : {Case{"lower", "vkr_walls:cobble_8"}, Case{"upper", "vkr_walls:cobble_0"}}) {
    SCOPED_TRACE(c.dug);
    const v3i floor = kBase, lower = floor + kY, upper = lower + kY;
    set(floor, "vkr_core:stone");
    ASSERT_TRUE(place_on(floor));
    set(upper + kZ, "vkr_walls:cobble");
    // The wall is set after the door here, so it connects to the upper half at once.
    ASSERT_EQ(at(upper + kZ).name, "vkr_walls:cobble_8");
    testing::wield(*p, engine::ItemStack("vkr_tools:axe_iron"));
    ASSERT_TRUE(testing::dig_as_player(w, *p, std::string(c.dug) == "lower" ? lower : upper).dug);
    EXPECT_EQ(at(upper).name, "air");
    EXPECT_EQ(at(upper + kZ).name, c.wall_after);
    set(upper + kZ, "air");
    testing::clear_dropped_items(w);
  }
}

// Checks the recipes by their result, the burn times, and the aliases both by example and by
// count.
TEST_F(Doors, RecipesFuelAndOlderNames) {
  struct Case {
    const char* item;
    // Empty text stands for an empty cell, as in the last row of the trapdoor's three by three
    // grid.
    std::vector<std::string> grid;  // row by row
    int width;
    const char* output;
  };
  const std::string w6 = "vkr_core:wood";
  const Case cases[] = {
      {"oak door", {w6, w6, w6, w6, w6, w6}, 2, "vkr_doors:wooden_door 3"},
      {"iron door",
       {"vkr_core:iron_ingot", "vkr_core:iron_ingot", "vkr_core:iron_ingot", "vkr_core:iron_ingot",
        "vkr_core:iron_ingot", "vkr_core:iron_ingot"},
       2,
       "vkr_doors:iron_door 3"},
      {"oak trapdoors", {w6, w6, w6, w6, w6, w6, "", "", ""}, 3, "vkr_doors:trapdoor 2"},
      {"iron trapdoor",
       {"vkr_core:iron_ingot", "vkr_core:iron_ingot", "vkr_core:iron_ingot", "vkr_core:iron_ingot"},
       2,
       "vkr_doors:iron_trapdoor"},
  };
  for (const Case& c : cases) {
    std::vector<engine::ItemStack> grid;
    for (const std::string& item : c.grid)
      grid.push_back(item.empty() ? engine::ItemStack() : engine::ItemStack(item));
    EXPECT_EQ(s().crafting().craft_result(engine::CraftMethod::Normal, c.width, grid).first.item,
              engine::ItemStack::from_string(c.output))
        << c.item;
  }
  struct Fuel {
    const char* item;
    double time;
  };
  // A time of 0 means that the item does not burn, as is expected for the iron door.
  for (const Fuel& f : {Fuel{"vkr_doors:birch_door", 10}, Fuel{"vkr_doors:trapdoor", 15},
                        Fuel{"vkr_doors:iron_door", 0}}) {
    EXPECT_EQ(s().crafting()
                  .craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(f.item)})
                  .first.time,
              f.time)
        << f.item;
  }
  const engine::Registry& reg = s().registry();
  // One example each of a half, a plain item, a two-word wood, an open trapdoor and an iron
  // trapdoor.
  for (const auto& [older, current] :
       {std::pair{"doors:door_iron_b_1", "vkr_doors:iron_door_b_1"},
        std::pair{"doors:door", "vkr_doors:wooden_door"},
        std::pair{"doors:door_dark_oak_t_2", "vkr_doors:dark_oak_door_t_2"},
        std::pair{"doors:trapdoor_open", "vkr_doors:trapdoor_open"},
        std::pair{"doors:iron_trapdoor", "vkr_doors:iron_trapdoor"}})
    EXPECT_EQ(reg.resolve_alias(older), current) << older;
  int aliases = 0;
  for (const auto& [older, current] : reg.aliases())
    if (older.rfind("doors:", 0) == 0) {
      ++aliases;
      // Every alias must lead to a registered item, which catches an ending that no longer matches
      // the names of the halves.
      EXPECT_TRUE(reg.item(current)) << older << " -> " << current;
    }
  // Seven doors with five names each, plus four trapdoor names: 7 * 5 + 4 = 39. Adding or dropping
  // an older name changes this number.
  EXPECT_EQ(aliases, 39);
}

// Points at different faces and heights of one stone and reads the state of the trapdoor that
// results.
TEST_F(Doors, TrapdoorsHangInTheUpperOrLowerPartOfTheirCell) {
  const v3i stone = kBase;
  set(stone, "vkr_core:stone");
  struct Case {
    const char* what;
    v3i above;       // the cell in front of the pointed face
    double point_y;  // the height where the look ray meets the face
    uint8_t state;
  };
  const double y = stone.y;
  // State 23 is expected for the upper part of the cell and 1 for the lower. The exact centre
  // counts as lower, which fixes the side on which the comparison falls.
  const Case cases[] = {
      {"upper half of a side face", stone - kX, y + 0.25, 23},
      {"lower half of a side face", stone - kX, y - 0.25, 1},
      {"exactly the centre height", stone - kX, y, 1},
      {"the top face", stone + kY, y + 0.5, 1},
      {"the underside", stone - kY, y - 0.5, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(c.above, "air");
    p->set_wielded(engine::ItemStack("vkr_doors:trapdoor", 5));
    engine::PointedThing pt = engine::PointedThing::node(stone, c.above);
    // Half a step from the stone's centre towards the cell in front gives the middle of the face.
    // The next line then sets the height, which is what the side-face cases vary.
    pt.intersection_point = engine::v3f(stone) + engine::v3f(c.above - stone) * 0.5;
    pt.intersection_point.y = static_cast<float>(c.point_y);
    ASSERT_TRUE(s().interact().secondary(*p, pt));
    EXPECT_EQ(at(c.above).name, "vkr_doors:trapdoor");
    EXPECT_EQ(at(c.above).state, c.state);
    EXPECT_EQ(p->wielded().get_count(), 4);
    set(c.above, "air");
  }
}

// A door turns when toggled, but a trapdoor must keep its state, so 22 is expected both open and
// closed.
TEST_F(Doors, ATrapdoorToggleKeepsItsStateAndLightBytes) {
  const v3i t = kBase;
  s().map().set_block(t, Node{"vkr_doors:trapdoor", 0, 22});
  // Read back after the block is set, because the map may hold another light value than the 0
  // passed in.
  const uint8_t light = at(t).light;
  struct Case {
    const char* name;
    const char* sound;
  };
  // The second case closes what the first one opened, so both directions are covered on the same
  // block.
  for (const Case& c : {Case{"vkr_doors:trapdoor_open", "doors_door_open"},
                        Case{"vkr_doors:trapdoor", "doors_door_close"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(use(t));
    EXPECT_EQ(at(t), (Node{c.name, light, 22}));
    const engine::SoundEvent& e = s().screens().sound_log().items().back();
    EXPECT_EQ(e.spec.name, c.sound);
    // Quieter than a door, which plays at 0.5, though it carries equally far.
    EXPECT_EQ(e.spec.gain, 0.3);
    EXPECT_EQ(e.distance, 16);
  }
  const engine::Registry& reg = s().registry();
  // Only the open form can be climbed.
  EXPECT_TRUE(reg.block("vkr_doors:trapdoor_open")->climbable);
  EXPECT_FALSE(reg.block("vkr_doors:trapdoor")->climbable);
  // The iron trapdoor opens by signal only; a trapdoor placed into power opens.
  s().map().set_block(t + kZ, Node{"vkr_doors:iron_trapdoor", 0, 0});
  use(t + kZ);
  EXPECT_EQ(at(t + kZ).name, "vkr_doors:iron_trapdoor");
  // Signal actions start only after 4 s of game time, so the clock is moved past that before the
  // lever is used.
  w.step_seconds(4.05);
  const v3i powered = kBase - kZ * 3;
  flip(lever_at(powered, kY));
  p->set_wielded(engine::ItemStack("vkr_doors:trapdoor"));
  // The trapdoor goes on the west side of a stone that is already powered, and needs no further
  // switching to open.
  ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(powered, powered - kX)));
  w.step_seconds(0.2);
  EXPECT_EQ(at(powered - kX).name, "vkr_doors:trapdoor_open");
}

}  // namespace
}  // namespace survival
