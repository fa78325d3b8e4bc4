// The flowers as a player meets them: where each may be placed, the pop-out rule, the two
// halves of two-high plants, the lily pad, and the names they answer to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/world/light.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"
#include "survival/ITEMS/vkr_flowers/vkr_flowers.h"

namespace survival::farming_test {
namespace {

// Plays out placing, digging and rule runs in a small world and checks the blocks, the stack in
// hand and the dropped items afterwards. The Flowers fixture adds a cave with a chosen light level
// and a count of the items gained. Tests with several cases call start() for each one, so that no
// case sees the blocks or items of the one before. Refused placements are checked from both sides:
// the cell stays as it was and the stack keeps its count.
constexpr const char* kPoppy = "vkr_flowers:poppy";
constexpr const char* kTallGrass = "vkr_flowers:tallgrass";
constexpr const char* kLantern = "vkr_farming:pumpkin_face_light";  // light 14

class Flowers : public Farm {
 protected:
  // A closed cave running from `at` toward +X: stone all around, the ground below `at`, and
  // a lantern giving `light` at `at`.
  void cave(v3i at, const char* ground, int light) {
    // The stone is laid first and the ground and the lantern replace parts of it afterwards, so
    // the order matters. The lantern stands 14 - light cells away, as its light falls by one per
    // cell: light 8 puts it at offset 6, light 7 at offset 7. The tunnel spans offsets 0 to 8, so
    // light must lie between 6 and 13 for the lantern to stay inside it and leave `at` free.
    for (int x = -1; x <= 9; ++x)
      for (int y = -1; y <= 1; ++y)
        for (int z = -1; z <= 1; ++z) {
          const bool inside = x >= 0 && x <= 8 && y == 0 && z == 0;
          set(at + v3i{x, y, z}, inside ? "air" : "vkr_core:stone");
        }
    set(at - kUp, ground);
    set(at + v3i{14 - light, 0, 0}, kLantern);
  }
  // How many of the item the player holds in the main list or lies dropped near pos.
  int gained(const std::string& item, v3i pos) {
    // Both places are counted because the tests ask only how much a dig yielded, not whether it
    // reached the inventory or the ground.
    int n = 0;
    for (int i = 0; i < p->inventory().get_size("main"); ++i)
      if (p->inventory().get_stack("main", i).get_name() == item)
        n += p->inventory().get_stack("main", i).get_count();
    for (const std::string& s : testing::dropped_items(*w, pos, 3))
      if (engine::ItemStack::from_string(s).get_name() == item)
        n += engine::ItemStack::from_string(s).get_count();
    return n;
  }
};

TEST_F(Flowers, PlacementNeedsGroundAndLight) {
  // The state is the expected palette index and is compared only when the plant is placed; dry
  // grass gives 1 and plain dirt 0.
  struct Case {
    const char* what;
    const char* item;
    const char* ground;
    int cave_light;  // 0: open sky at noon
    bool placed;
    uint8_t state;
  } cases[] = {
      {"poppy on podzol", kPoppy, "vkr_core:podzol", 0, false, 0},
      {"poppy on coarse dirt", kPoppy, "vkr_core:coarse_dirt", 0, false, 0},
      {"poppy on sand", kPoppy, "vkr_core:sand", 0, false, 0},
      {"poppy on dirt", kPoppy, "vkr_core:dirt", 0, true, 0},
      {"poppy in a cave with light 8", kPoppy, "vkr_core:dirt", 8, true, 0},
      {"poppy in a cave with light 7", kPoppy, "vkr_core:dirt", 7, false, 0},
      {"fern on podzol", "vkr_flowers:fern", "vkr_core:podzol", 0, true, 0},
      {"tall grass on dry grass", kTallGrass, "vkr_core:dirt_with_dry_grass", 0, true, 1},
      {"tall grass on dirt", kTallGrass, "vkr_core:dirt", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    // The cave cases stay at midnight, so the lantern alone decides; light 8 is the lowest that
    // passes there, and 7 fails. The open-sky cases switch to noon below.
    s().clock().set_time_of_day(0);  // midnight
    const v3i at{3, 1, 0};
    if (c.cave_light > 0) {
      cave(at, c.ground, c.cave_light);
      // Checks the cave itself, so that a wrong light level is not mistaken for a wrong placement
      // rule.
      ASSERT_EQ(s().light().light_at(at), c.cave_light);
    } else {
      s().clock().set_time_of_day(0.5);
      set(at - kUp, c.ground);
    }
    // The use counts as handled even when the plant is refused, so the result shows only in the
    // block and in the count of 3.
    ASSERT_TRUE(use_on_top(engine::ItemStack(c.item, 3), at - kUp));
    EXPECT_EQ(name(at), c.placed ? c.item : "air");
    if (c.placed) {
      EXPECT_EQ(map().get_block(at).state, c.state);
    }
    EXPECT_EQ(p->wielded().get_count(), c.placed ? 2 : 3);
  }
}

TEST_F(Flowers, AFlowerPointedAtTallGrassReplacesIt) {
  const v3i at{2, 1, 0};
  set(at - kUp, "vkr_core:dirt_with_grass");
  set(at, kTallGrass);
  // The click hits the side of the grass, with the free cell next to it as the face cell; the
  // poppy must still land in the grass's own cell.
  ASSERT_TRUE(use(engine::ItemStack(kPoppy), at, at + v3i{-1, 0, 0}));
  EXPECT_EQ(name(at), kPoppy);
  // On podzol the grass stays.
  const v3i other{-2, 1, 0};
  set(other - kUp, "vkr_core:podzol");
  set(other, kTallGrass);
  // The grass is replaceable here too, but podzol is no ground for a flower, so the grass must
  // survive the attempt.
  ASSERT_TRUE(use(engine::ItemStack(kPoppy), other, other + v3i{1, 0, 0}));
  EXPECT_EQ(name(other), kTallGrass);
}

// A flower on sand is dug as if by nobody and drops itself (nothing in creative mode); top
// halves and grasses are never touched.
TEST_F(Flowers, PopOutFlowersOffTheirGround) {
  for (const bool creative : {false, true}) {
    SCOPED_TRACE(creative ? "creative" : "survival");
    start({{"creative_mode", creative ? "true" : "false"}});
    const v3i at{2, 1, 0};
    set(at - kUp, "vkr_core:sand");
    set(at, kPoppy);
    // Running the rule directly avoids waiting for its interval and chance, which are checked as
    // plain values at the end.
    ASSERT_TRUE(s().rules().run_rule_now(vkr_flowers::kPopOutRule, at));
    EXPECT_EQ(name(at), "air");
    // The small radius of 0.6 ties the drop to the flower's own cell.
    EXPECT_EQ(testing::dropped_items(*w, at, 0.6),
              creative ? std::vector<std::string>{} : std::vector<std::string>{kPoppy});

    // A lone top half carries the flower group copied from its bottom, so the rule's block list
    // matches it. Standing on stone, it would be removed if the rule treated it like a small
    // flower.
    const v3i top{-2, 2, 0};
    set(top - kUp - kUp, "vkr_core:sand");
    set(top - kUp, "vkr_core:stone");
    set(top, "vkr_flowers:peony_top");
    ASSERT_TRUE(s().rules().run_rule_now(vkr_flowers::kPopOutRule, top));
    EXPECT_EQ(name(top), "vkr_flowers:peony_top");
  }
  const engine::TimedRule* r = rule(vkr_flowers::kPopOutRule);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nodes, std::vector<std::string>{"group:flower"});
  EXPECT_EQ(r->interval, 12);
  EXPECT_EQ(r->chance, 2);
  // The grasses are spared in another way: without the flower group the rule never selects them.
  EXPECT_EQ(s().registry().group_rating(kTallGrass, "flower"), 0);
  EXPECT_EQ(s().registry().group_rating("vkr_flowers:double_fern", "flower"), 0);
}

TEST_F(Flowers, TwoHighPlantsKeepTheirHalvesTogether) {
  const v3i at{2, 1, 0};
  set(at - kUp, "vkr_core:dirt_with_grass");
  // Under a one-high overhang nothing is placed.
  set(at + kUp, "vkr_core:stone");
  // The lower cell and the ground are fine here, so only the blocked upper cell can cause the
  // refusal.
  ASSERT_TRUE(use_on_top(engine::ItemStack("vkr_flowers:rose_bush", 2), at - kUp));
  EXPECT_EQ(name(at), "air");
  // The whole stack must come back, as nothing may be used up by a refused placement.
  EXPECT_EQ(p->wielded(), engine::ItemStack("vkr_flowers:rose_bush", 2));
  set(at + kUp, "air");
  ASSERT_TRUE(use_on_top(engine::ItemStack("vkr_flowers:rose_bush", 2), at - kUp));
  EXPECT_EQ(name(at), "vkr_flowers:rose_bush");
  EXPECT_EQ(name(at + kUp), "vkr_flowers:rose_bush_top");
  EXPECT_EQ(p->wielded(), engine::ItemStack("vkr_flowers:rose_bush", 1));

  // Digging the top gives one rose bush and takes the bottom away without a drop.
  testing::wield(*p, engine::ItemStack());
  // The hand was emptied just before, which removes the rose bush left over from placing;
  // otherwise the count below would include it.
  ASSERT_TRUE(testing::dig_as_player(*w, *p, at + kUp).dug);
  EXPECT_EQ(name(at), "air");
  EXPECT_EQ(name(at + kUp), "air");
  // Exactly one: the dug top drops the plant, and a second one would mean that the bottom had
  // dropped as well.
  EXPECT_EQ(gained("vkr_flowers:rose_bush", at), 1);
}

TEST_F(Flowers, ShearsOnALargeFernGiveTwoFerns) {
  // The value is also the height offset of the dug block, so both halves are tried against the
  // same expectations.
  for (const int half : {0, 1}) {
    SCOPED_TRACE(half ? "top" : "bottom");
    start();
    const v3i at{2, 1, 0};
    set(at - kUp, "vkr_core:podzol");
    set(at, "vkr_flowers:double_fern");
    set(at + kUp, "vkr_flowers:double_fern_top");
    testing::wield(*p, engine::ItemStack("vkr_tools:shears"));
    ASSERT_TRUE(testing::dig_as_player(*w, *p, at + v3i{0, half, 0}).dug);
    EXPECT_EQ(name(at), "air");
    EXPECT_EQ(name(at + kUp), "air");
    // Two ferns in total, so the half that is removed along with the dug one must add nothing.
    EXPECT_EQ(gained("vkr_flowers:fern", at), 2);
    // Shears replace the plant's other drops; the large fern itself must not appear.
    EXPECT_EQ(gained("vkr_flowers:double_fern", at), 0);
  }
}

TEST_F(Flowers, GrassesDropWheatSeedsOneTimeInEight) {
  // The second name is a top half, which shows that the top of a grass drops seeds and not the
  // bottom's item as a flower's top does.
  for (const char* grass : {kTallGrass, "vkr_flowers:double_grass_top"}) {
    SCOPED_TRACE(grass);
    expect_shares(s(), grass, {{"", 7.0 / 8}, {"1 vkr_farming:wheat_seeds;", 1.0 / 8}});
  }
}

TEST_F(Flowers, LilyPadsGoOnTheTopOfWaterAndIce) {
  // The face is the direction from the clicked block to the target cell, and above is what fills
  // that cell before the click.
  struct Case {
    const char* what;
    const char* under;
    v3i face;
    const char* above;
    bool placed;
  } cases[] = {
      {"water source", "vkr_core:water_source", kUp, "air", true},
      {"ice", "vkr_core:ice", kUp, "air", true},
      {"frosted ice", "vkr_core:frosted_ice_0", kUp, "air", true},
      {"flowing water", "vkr_core:water_flowing", kUp, "air", false},
      {"side of a source", "vkr_core:water_source", {1, 0, 0}, "air", false},
      {"into water", "vkr_core:ice", kUp, "vkr_core:water_source", false},
      {"stone", "vkr_core:stone", kUp, "air", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    const v3i at{2, 1, 0};
    set(at, c.under);
    set(at + c.face, c.above);
    ASSERT_TRUE(use(engine::ItemStack("vkr_flowers:waterlily", 2), at, at + c.face));
    // After a refusal the target cell must still hold its first content, which for the "into
    // water" case is the water source and not air.
    EXPECT_EQ(name(at + c.face), c.placed ? "vkr_flowers:waterlily" : c.above);
    if (c.placed) {
      // The state may be 0 to 3; the test leaves open which of the four values is stored.
      EXPECT_LE(map().get_block(at + c.face).state, 3);
    }
    EXPECT_EQ(p->wielded().get_count(), c.placed ? 1 : 2);
  }
}

TEST_F(Flowers, NamesAndLoadLines) {
  EXPECT_EQ(s().registry().resolve_alias("vkr_core:tallgrass"), kTallGrass);
  for (const char* package : {"vkr_farming", "vkr_flowers"}) {
    SCOPED_TRACE(package);
    bool printed = false;
    // Searching backwards from position 0 makes this a prefix test, so the load time that follows
    // the text does not matter. Only lines marked as output count.
    for (const engine::LogLine& line : s().log().lines())
      if (line.output && line.text.rfind(std::string("[MOD] ") + package + " loaded in ", 0) == 0)
        printed = true;
    EXPECT_TRUE(printed);
  }
}

TEST_F(Flowers, TopHalvesOpenTheirBottomHalfsEntry) {
  // Each pair holds the top half's name first and then the bottom's, whose help entry it must
  // open.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const char* plant :
       {"peony", "rose_bush", "lilac", "sunflower", "double_grass", "double_fern"})
    rows.emplace_back(std::string("vkr_flowers:") + plant + "_top",
                      std::string("vkr_flowers:") + plant);
  expect_help_aliases(rows);
}

}  // namespace
}  // namespace survival::farming_test
