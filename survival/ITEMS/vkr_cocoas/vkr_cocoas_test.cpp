// Cocoa pods as a player plants them on a jungle trunk, as they grow, and as they drop
// when the trunk goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/players/screens.h"
#include "survival/ITEMS/vkr_cocoas/vkr_cocoas.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"

namespace survival::farming_test {
namespace {

// Runs the cocoa pods in a live world: planting on a trunk's faces, growing stage by stage,
// dropping beans and sharing a help entry. The fixture extends the farm fixture with access to the
// cocoa object and a planting call that goes straight to it, so the planting test judges the
// returned stack, the map and the sound log, not the player's inventory. Growth is driven once
// through the registered rule and then by direct calls, and the stage it ends on decides what the
// dug trunk makes the pod drop.
constexpr const char* kTrunk = "vkr_core:jungletree";
constexpr const char* kBeans = "vkr_dye:brown";

class Cocoa : public Farm {
 protected:
  VkrCocoas& cocoas() { return *w->game().vkr_cocoas; }
  // Plants as the cocoa beans' place handler does for the player, pointing at the face of
  // `under` toward `above`; gives what the call returned.
  std::optional<engine::ItemStack> plant(v3i under, v3i above, int count = 5) {
    return cocoas().place(engine::ItemStack(kBeans, count), p->shared_from_this(),
                          engine::PointedThing::node(under, above), "vkr_cocoas:cocoa_1");
  }
};

TEST_F(Cocoa, PodsArePlantedOnTheSidesOfJungleTrunks) {
  struct Case {
    const char* what;
    const char* trunk;
    v3i face;
    const char* in_front;
    bool plants;
    // Facings 0, 1, 2 and 3 look toward +Z, +X, -Z and -X. A pod on the trunk's -X face has the
    // trunk on its own +X side, hence 1. The value is not read when `plants` is false.
    uint8_t facing;
  } cases[] = {
      {"-X face", kTrunk, {-1, 0, 0}, "air", true, 1},
      {"+X face", kTrunk, {1, 0, 0}, "air", true, 3},
      {"-Z face", kTrunk, {0, 0, -1}, "air", true, 0},
      {"+Z face", kTrunk, {0, 0, 1}, "air", true, 2},
      {"top face", kTrunk, {0, 1, 0}, "air", false, 0},
      {"oak trunk", "vkr_core:tree", {-1, 0, 0}, "air", false, 0},
      {"tall grass in front", kTrunk, {-1, 0, 0}, "vkr_flowers:tallgrass", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const v3i trunk{2, 2, 2};
    set(trunk, c.trunk);
    set(trunk + c.face, c.in_front);
    // Taken before the call, so that a refused planting can be shown to have logged no sound.
    const uint64_t sounds = s().screens().sound_log().next_seq();
    const std::optional<engine::ItemStack> left = plant(trunk, trunk + c.face);
    if (c.plants) {
      ASSERT_TRUE(left);
      EXPECT_EQ(*left, engine::ItemStack(kBeans, 4));
      EXPECT_EQ(map().get_block(trunk + c.face).name, "vkr_cocoas:cocoa_1");
      EXPECT_EQ(map().get_block(trunk + c.face).state, c.facing);
      EXPECT_EQ(s().screens().sound_log().items().back().spec,
                (engine::SoundSpec{"default_place_node", 1.0}));
    } else {
      EXPECT_FALSE(left);
      EXPECT_EQ(name(trunk + c.face), c.in_front);
      EXPECT_EQ(s().screens().sound_log().next_seq(), sounds);
    }
    set(trunk + c.face, "air");
  }
}

TEST_F(Cocoa, PodsGrowInThreeStagesAndDropBeans) {
  const engine::TimedRule* r = rule(vkr_cocoas::kGrowthRule);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nodes, (std::vector<std::string>{"vkr_cocoas:cocoa_1", "vkr_cocoas:cocoa_2"}));
  EXPECT_EQ(r->interval, 50);
  EXPECT_EQ(r->chance, 20);

  // The trunk stands on the pod's +X side, which is what state 1 faces, as in the -X face case
  // above.
  const v3i pod{2, 2, 2};
  set(pod + v3i{1, 0, 0}, kTrunk);
  set(pod, "vkr_cocoas:cocoa_1", 1);
  ASSERT_TRUE(s().rules().run_rule_now(vkr_cocoas::kGrowthRule, pod));
  // The light is read back from the map itself, so the comparison really tests only the new name
  // and the kept facing.
  EXPECT_EQ(map().get_block(pod),
            (engine::Node{"vkr_cocoas:cocoa_2", map().get_block(pod).light, 1}));
  cocoas().grow(pod);
  EXPECT_EQ(name(pod), "vkr_cocoas:cocoa_3");
  // Stage 3 is the last: another call leaves it as it is, in line with its absence from the rule's
  // block list.
  cocoas().grow(pod);
  EXPECT_EQ(name(pod), "vkr_cocoas:cocoa_3");

  struct Drop {
    const char* stage;
    const char* beans;
  } drops[] = {{"vkr_cocoas:cocoa_1", "vkr_dye:brown"},
               {"vkr_cocoas:cocoa_2", "vkr_dye:brown"},
               {"vkr_cocoas:cocoa_3", "vkr_dye:brown 3"}};
  for (const Drop& d : drops)
    EXPECT_EQ(s().interact().drops_for(engine::Node{d.stage, 0, 1}, ""),
              std::vector<std::string>{d.beans});

  // Digging the trunk drops the pod that hangs on it.
  testing::clear_dropped_items(*w);
  testing::wield(*p, engine::ItemStack());
  s().interact().dig_block(pod + v3i{1, 0, 0});
  EXPECT_EQ(name(pod), "air");
  // The growth steps left the pod at stage 3, so its drop is the three beans of the last row
  // above.
  EXPECT_EQ(testing::dropped_items(*w, pod, 0.6), std::vector<std::string>{"vkr_dye:brown 3"});
}

TEST_F(Cocoa, TheMediumPodOpensThePrematurePodsEntry) {
  expect_help_aliases({{"vkr_cocoas:cocoa_2", "vkr_cocoas:cocoa_1"}});
  EXPECT_FALSE(w->game().doc->alias_target("nodes", "vkr_cocoas:cocoa_3"));
}

}  // namespace
}  // namespace survival::farming_test
