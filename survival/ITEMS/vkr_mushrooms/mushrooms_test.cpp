// Mushrooms as a player meets them: where they may be placed, how they spread and die, how
// huge mushroom caps join, what they drop, the older cap blocks, the stew and the shipped
// schematics.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/players/crafting.h"
#include "engine/world/light.h"
#include "engine/world/schematic.h"
#include "engine/world/schematics.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"
#include "survival/ITEMS/vkr_mushrooms/vkr_mushrooms.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"

namespace survival::farming_test {
namespace {

namespace vm = vkr_mushrooms;
// Tests the mushrooms by building small scenes and running the rules and handlers directly instead
// of waiting for them. The growth tests use a closed stone cave whose light comes from one lantern
// or from nothing, run the spread rule by hand and then look at the cells. The cap tests set
// blocks and read back their names, whose last six digits tell skin from pores. The schematic test
// stands apart from the fixture: it reads the shipped files in a world of its own and then loads
// the whole game.
constexpr const char* kLantern = "vkr_farming:pumpkin_face_light";  // light 14

class Mushrooms : public Farm {
 protected:
  // A closed stone cave from `at` toward +X with the ground below `at` and a lantern that
  // gives `light` at `at` (0: no lantern, dark).
  void cave(v3i at, const char* ground, int light) {
    // The room is 14 x 2 x 11 cells, with a shell one cell thick at the sides and top and two
    // below. The ground replaces a single cell of the upper floor layer, so the rest of the floor
    // stays stone.
    for (int x = -6; x <= 9; ++x)
      for (int y = -2; y <= 2; ++y)
        for (int z = -6; z <= 6; ++z) {
          const bool inside = x >= -5 && x <= 8 && y >= 0 && y <= 1 && z >= -5 && z <= 5;
          set(at + v3i{x, y, z}, inside ? "air" : "vkr_core:stone");
        }
    set(at - kUp, ground);
    // Light falls by one per cell, so the lantern stands 14 - light cells away: 2 for light 12, 4
    // for light 10. Values from 6 to 13 fit, because the room ends at x = 8 and 14 would put the
    // lantern on `at` itself.
    if (light > 0) set(at + v3i{14 - light, 0, 0}, kLantern);
  }
  // One call is one run of the rule at pos, without waiting for its interval of 11 or its chance
  // of 50.
  bool spread(v3i pos) { return s().rules().run_rule_now(vm::kSpreadRule, pos); }
  std::string cap(const char* colour, const char* mask) { return vm::cap_name(colour, mask); }
};

// The two stone caves pin the limit: light 12 still allows a mushroom, 13 does not. The glass case
// has light 10, well under that limit, so the ground alone decides it.
TEST_F(Mushrooms, PlacementNeedsMyceliumOrADarkSolidBlock) {
  struct Case {
    const char* what;
    const char* ground;
    int cave_light;  // 0: open sky at noon
    bool placed;
  } cases[] = {
      {"mycelium in daylight", "vkr_core:mycelium", 0, true},
      {"podzol in daylight", "vkr_core:podzol", 0, true},
      {"stone in daylight", "vkr_core:stone", 0, false},
      {"stone in a cave with light 12", "vkr_core:stone", 12, true},
      {"stone in a cave with light 13", "vkr_core:stone", 13, false},
      {"glass in a dark cave", "vkr_core:glass", 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    const v3i at{3, 1, 0};
    if (c.cave_light > 0) {
      cave(at, c.ground, c.cave_light);
      // Asking for the light at noon proves that the cave keeps daylight out; otherwise the sky
      // could decide the case instead of the lantern.
      ASSERT_EQ(s().light().light_at(at, 0.5), c.cave_light);
    } else {
      set(at - kUp, c.ground);
    }
    // The use must be handled even where nothing may be placed; the block and the stack count
    // below tell the two outcomes apart. A refused placement must not cost an item.
    ASSERT_TRUE(use_on_top(engine::ItemStack(vm::kRed, 3), at - kUp));
    EXPECT_EQ(name(at), c.placed ? vm::kRed : "air");
    EXPECT_EQ(p->wielded().get_count(), c.placed ? 2 : 3);
  }
}

TEST_F(Mushrooms, LightNamesAndTheStew) {
  const engine::Registry& reg = s().registry();
  EXPECT_EQ(reg.block(vm::kBrown)->light_source, 1);
  EXPECT_EQ(reg.block(vm::kRed)->light_source, 0);
  EXPECT_EQ(reg.make_stack("vkr_farming:mushroom_red").get_name(), vm::kRed);
  EXPECT_EQ(reg.make_stack("vkr_farming:mushroom_brown").get_name(), vm::kBrown);
  EXPECT_EQ(reg.make_stack("vkr_mushrooms:red_mushroom_block_cap_full").get_name(),
            cap("red", "111111"));
  EXPECT_EQ(reg.make_stack("vkr_mushrooms:brown_mushroom_block_pores_full").get_name(),
            cap("brown", "000000"));
  // A stack of one leaves room for the bowl to take the stew's place in the hand.
  EXPECT_EQ(reg.stack_max(engine::ItemStack(vm::kStew)), 1);
  EXPECT_EQ(s().crafting()
                .craft_result(engine::CraftMethod::Normal, 3,
                              {engine::ItemStack(vm::kRed), engine::ItemStack("vkr_core:bowl"),
                               engine::ItemStack(vm::kBrown)})
                .first.item.get_name(),
            vm::kStew);
  // The stew: 6 food points; the bowl stays.
  VkrHunger& hunger = *w->game().vkr_hunger;
  hunger.set_hunger(*p, 10);
  testing::wield(*p, engine::ItemStack(vm::kStew));
  // Pointing at nothing makes this a plain use of the stew, so the hunger goes from 10 to 16.
  ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing{}));
  EXPECT_EQ(hunger.get_hunger(*p), 16);
  EXPECT_EQ(p->wielded().get_name(), "vkr_core:bowl");
}

TEST_F(Mushrooms, DyingInLightUnlessOnMycelium) {
  const engine::TimedRule* r = rule(vm::kSpreadRule);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->interval, 11);
  EXPECT_EQ(r->chance, 50);
  struct Case {
    const char* ground;
    bool dies;
  } cases[] = {{"vkr_core:stone", true}, {"vkr_core:mycelium", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground);
    start();
    const v3i at{2, 1, 0};
    // The mushroom is set directly, since placing it by hand on stone would be refused at light
    // 13.
    cave(at, c.ground, 13);
    set(at, vm::kRed);
    // At midnight the lantern is the only light, so the value of 13 does not hang on the time at
    // which the world starts.
    s().clock().set_time_of_day(0);
    ASSERT_EQ(s().light().light_at(at), 13);
    ASSERT_TRUE(spread(at));
    EXPECT_EQ(name(at), c.dies ? "air" : vm::kRed);
    // A dying mushroom leaves itself as an item, while one that lives on mycelium must drop
    // nothing.
    const auto dropped = testing::dropped_items(*w, at, 2);
    ASSERT_EQ(dropped.size(), c.dies ? 1u : 0u);
    if (c.dies) {
      EXPECT_EQ(engine::ItemStack::from_string(dropped[0]).get_name(), vm::kRed);
    }
  }
}

TEST_F(Mushrooms, FiveOfItsKindStopTheSpreadFourDoNot) {
  struct Case {
    const char* what;
    // The limit counts the mushroom itself, so a value of 5 puts only four others around it.
    int own;    // mushrooms of its own kind in the box, itself included
    int other;  // of the other kind
    bool spreads;
  } cases[] = {
      {"alone", 1, 0, true},
      {"four of its kind", 4, 0, true},
      {"five of its kind", 5, 0, false},
      {"among five of the other kind", 1, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    const v3i at{0, 1, 0};
    cave(at, "vkr_core:stone", 0);
    for (int x = -5; x <= 8; ++x)
      for (int z = -5; z <= 5; ++z) set(at + v3i{x, -1, z}, "vkr_core:stone");
    // The crowd stands at the box's far corners (x and z 4 away), so that it is counted.
    const v3i spots[] = {{4, 0, 4}, {-4, 0, 4}, {4, 0, -4}, {-4, 0, -4}, {4, 0, 0}, {-4, 0, 0}};
    set(at, vm::kRed);
    // Both loops advance the same index, so the two kinds never share a spot. The largest case,
    // five of the other kind, uses five of the six spots.
    int k = 0;
    for (int i = 1; i < c.own; ++i) set(at + spots[k++], vm::kRed);
    for (int i = 0; i < c.other; ++i) set(at + spots[k++], vm::kBrown);
    // Counts red mushrooms over the whole room, not just near `at`, so a new one is seen wherever
    // it lands. Brown ones are left out, as they are only the crowd.
    auto count = [&] {
      int n = 0;
      for (int x = -5; x <= 8; ++x)
        for (int z = -5; z <= 5; ++z)
          for (int y = 0; y <= 1; ++y) n += name(at + v3i{x, y, z}) == vm::kRed ? 1 : 0;
      return n;
    };
    const int before = count();
    // Many runs: a spread lands once its draws find a free cell.
    for (int i = 0; i < 40; ++i) spread(at);
    // A comparison suffices: four of a kind can grow to five and then stop, so the exact number
    // after 40 runs says little, while five must not grow at all.
    EXPECT_EQ(count() > before, c.spreads);
  }
}

TEST_F(Mushrooms, ANewMushroomLandsNearOnADarkOpaqueSolidBlock) {
  const v3i at{0, 1, 0};
  cave(at, "vkr_core:stone", 0);
  for (int x = -5; x <= 8; ++x)
    for (int z = -5; z <= 5; ++z) set(at + v3i{x, -1, z}, "vkr_core:stone");
  set(at, vm::kBrown);
  // With so many runs a landing place outside the allowed range would very likely show up in the
  // checks below.
  for (int i = 0; i < 200; ++i) spread(at);
  int found = 0;
  for (int x = -5; x <= 8; ++x)
    for (int z = -5; z <= 5; ++z)
      for (int y = 0; y <= 1; ++y) {
        const v3i q = at + v3i{x, y, z};
        // The mushroom that spreads is skipped, so `found` holds new ones only.
        if (q == at || name(q) != vm::kBrown) continue;
        ++found;
        EXPECT_LE(std::abs(x), 2);
        EXPECT_LE(std::abs(z), 2);
        // This also rules out the room's upper layer, where the cell below is air or another
        // mushroom.
        EXPECT_EQ(name(q - kUp), "vkr_core:stone");
      }
  EXPECT_GT(found, 0);
  // The spread stops at five of a kind with the first one included, so at most four are new. They
  // land within 2 cells and thus stay inside the counted box.
  EXPECT_LT(found, 5);
}

// In the first case the placed cap loses its second digit (down) and the cap below its first (up).
// The other three must change nothing: another species, a stem, and the all-pores cap, whose cap
// rating is 0.
TEST_F(Mushrooms, AllFacesCapsJoinTheirSpecies) {
  struct Case {
    const char* what;
    std::string below;
    std::string placed_becomes, below_becomes;
  } cases[] = {
      {"on a red cap", cap("red", "111111"), cap("red", "101111"), cap("red", "011111")},
      {"on a brown cap", cap("brown", "111111"), cap("red", "111111"), cap("brown", "111111")},
      {"on a red stem", "vkr_mushrooms:red_mushroom_block_stem", cap("red", "111111"),
       "vkr_mushrooms:red_mushroom_block_stem"},
      {"on the all-pores cap", cap("red", "000000"), cap("red", "111111"), cap("red", "000000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    const v3i at{2, 2, 0};
    set(at - kUp, c.below);
    set(at, cap("red", "111111"));
    EXPECT_EQ(name(at), c.placed_becomes);
    EXPECT_EQ(name(at - kUp), c.below_becomes);
  }
  // Between two caps: both touching faces turn, one neighbour after the other.
  const v3i at{2, 2, 2};
  set(at + v3i{1, 0, 0}, cap("red", "111111"));
  set(at + v3i{-1, 0, 0}, cap("red", "111111"));
  set(at, cap("red", "111111"));
  // The outer caps are two cells apart and do not touch, so setting the middle one makes all the
  // changes: it loses its +X and -X digits, the cap at +X its -X digit, and the cap at -X its +X
  // digit.
  EXPECT_EQ(name(at), cap("red", "110011"));
  EXPECT_EQ(name(at + v3i{1, 0, 0}), cap("red", "111011"));
  EXPECT_EQ(name(at + v3i{-1, 0, 0}), cap("red", "110111"));
}

TEST_F(Mushrooms, HugeBlocksDropSmallMushroomsAndBurn) {
  // Two independent draws of one half give 1/4, 1/2 and 1/4. A cap and a stem are both checked
  // because they share one drop table per species.
  expect_shares(s(), cap("red", "101111"),
                {{"", 0.25},
                 {"1 vkr_mushrooms:mushroom_red;", 0.5},
                 {"2 vkr_mushrooms:mushroom_red;", 0.25}});
  expect_shares(s(), "vkr_mushrooms:brown_mushroom_block_stem",
                {{"", 0.25},
                 {"1 vkr_mushrooms:mushroom_brown;", 0.5},
                 {"2 vkr_mushrooms:mushroom_brown;", 0.25}});
  // The all-pores cap is the one with cap rating 0; it must still burn, since the fuel recipe goes
  // by the species group.
  const auto fuel = s().crafting().craft_result(engine::CraftMethod::Fuel, 1,
                                                {engine::ItemStack(cap("brown", "000000"))});
  EXPECT_DOUBLE_EQ(fuel.first.time, 15);
}

TEST_F(Mushrooms, OlderCapBlocksAreReplacedOnce) {
  const engine::LoadRule* rule = nullptr;
  for (const engine::LoadRule& r : s().rules().load_rules())
    if (r.name == vm::kLegacyRule) rule = &r;
  ASSERT_NE(rule, nullptr);
  EXPECT_FALSE(rule->run_at_every_load);
  struct Case {
    const char* old;
    uint8_t state;
    std::string now;
  } cases[] = {
      {"vkr_mushrooms:red_mushroom_block_cap_side", 2, cap("red", "100010")},
      {"vkr_mushrooms:red_mushroom_block_cap_side", 7, cap("red", "101111")},
      {"vkr_mushrooms:brown_mushroom_block_cap_corner", 0, cap("brown", "101001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    const v3i at{1, 1, 1};
    // The action takes the old block as an argument, so no older cap has to be in the map. State 2
    // picks its own row, while 7 falls to the last one.
    rule->action(at, engine::Node{c.old, 0, c.state}, 0);
    EXPECT_EQ(name(at), c.now);
    // The old state must not survive, as the new name alone describes the faces.
    EXPECT_EQ(map().get_block(at).state, 0);
  }
}

TEST(VkrMushroomsSchematics, EachFileHasItsSizeAndAStemOverTheMiddle) {
  testing::SurvivalWorld w(testing::up_to("vkr_mushrooms"));
  ASSERT_TRUE(w.ok());
  struct Case {
    const char* file;
    engine::v3i size;
    const char* stem;
  } cases[] = {
      {"vkr_mushrooms_huge_brown.tvxs", {7, 8, 7}, "vkr_mushrooms:brown_mushroom_block_stem"},
      {"vkr_mushrooms_huge_red.tvxs", {5, 8, 5}, "vkr_mushrooms:red_mushroom_block_stem"},
      {"vkr_mushrooms_giant_brown.tvxs", {11, 12, 11}, "vkr_mushrooms:brown_mushroom_block_stem"},
      {"vkr_mushrooms_giant_red.tvxs", {7, 12, 7}, "vkr_mushrooms:red_mushroom_block_stem"},
  };
  const auto folder = w.server().package_path("vkr_mushrooms");
  ASSERT_TRUE(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(*folder / "schematics" / c.file);
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    const auto schematic = w.server().schematics().load_schematic_text(text.str());
    ASSERT_TRUE(schematic);
    EXPECT_EQ(schematic->size, c.size);
    // The sizes are odd and equal in x and z, so one value gives the exact middle on both axes: 3
    // for 7, 2 for 5, 5 for 11.
    const int32_t mid = c.size.x / 2;
    auto at = [&](int32_t x, int32_t y, int32_t z) {
      return schematic->palette[schematic->cells[schematic->index(x, y, z)]];
    };
    // The ground layer places nothing; the stem rises from the middle from layer 1.
    for (int32_t x = 0; x < c.size.x; ++x)
      for (int32_t z = 0; z < c.size.z; ++z) EXPECT_EQ(at(x, 0, z).probability, 0);
    // Stops below the top layer, so a file 8 high is checked from layer 1 to 6.
    for (int32_t y = 1; y < c.size.y - 1; ++y) EXPECT_EQ(at(mid, y, mid).name, c.stem) << y;
    EXPECT_TRUE(at(mid, 1, mid).force);
    // Every block it names exists.
    for (const engine::SchematicEntry& e : schematic->palette)
      if (e.name != "air") {
        // A misspelt or renamed block in a file shows up here, with its name in the failure
        // message.
        EXPECT_NE(w.server().registry().block(e.name), nullptr) << e.name;
      }
  }
  // The decorations of the whole game find every mushroom file.
  testing::SurvivalWorld game(std::map<std::string, std::string>{{"mg_name", "v7"}});
  // The first world loads packages only up to the mushrooms, so the decorations that use the files
  // need this full one.
  ASSERT_TRUE(game.ok());
  EXPECT_FALSE(game.world().logged("is missing; its decoration places nothing"));
}

}  // namespace
}  // namespace survival::farming_test
