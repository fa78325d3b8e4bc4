// Melons and pumpkins as they grow beside their stems: the stem tints, the stem-to-gourd
// rule, stems bending to gourds set beside them and freed when the gourd goes, their drops
// and recipes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/world/light.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"

namespace survival::farming_test {
namespace {

constexpr const char* kPumpkinStem = "vkr_farming:pumpkintige_unconnect";
constexpr const char* kMelonStem = "vkr_farming:melontige_unconnect";
constexpr const char* kMelon = "vkr_farming:melon";
constexpr const char* kFace = "vkr_farming:pumpkin_face";
constexpr const char* kPumpkinRule =
    "Grow gourd stem to gourd (vkr_farming:pumpkintige_unconnect \u2192 vkr_farming:pumpkin_face)";
constexpr const char* kMelonRule =
    "Grow gourd stem to gourd (vkr_farming:melontige_unconnect \u2192 vkr_farming:melon)";

class Gourds : public Farm {
 protected:
  void SetUp() override {
    Farm::SetUp();
    // Recording stand-ins of the creature pack's golem checks, added as the pack adds them.
    w->game().vkr_farming->register_golem_check(
        [this](v3i pos) { golem_checks.push_back("iron " + std::to_string(pos.x)); });
    w->game().vkr_farming->register_golem_check(
        [this](v3i pos) { golem_checks.push_back("snow " + std::to_string(pos.x)); });
  }
  // A mature stem at `at` on farmland, its four neighbours walled with stone except the
  // open sides, which are air over `ground`.
  void stem_with_open_sides(v3i at, const char* stem, const std::vector<v3i>& open,
                            const char* ground) {
    set(at - kUp, vkr_farming::kSoil);
    for (v3i side : {v3i{-1, 0, 0}, v3i{1, 0, 0}, v3i{0, 0, -1}, v3i{0, 0, 1}}) {
      set(at + side, "vkr_core:stone");
      set(at + side - kUp, "vkr_core:stone");
    }
    for (v3i side : open) {
      set(at + side, "air");
      set(at + side - kUp, ground);
    }
    set(at, stem);
  }
  std::vector<std::string> golem_checks;
};

TEST_F(Gourds, StemStagesAreTintedFromGreenToOrange) {
  const std::vector<std::string> expected = {"#2E9D2E", "#489E28", "#629F22", "#7CA11C",
                                             "#96A217", "#B0A311", "#CAA50B"};
  for (int stage = 1; stage <= 7; ++stage)
    EXPECT_EQ(VkrFarming::stem_color({0x2E, 0x9D, 0x2E}, {0xFF, 0xA8, 0x00}, stage, 8),
              expected[stage - 1]);
  // Components stay within 0 to 255.
  EXPECT_EQ(VkrFarming::stem_color({0, 0, 0}, {255, 255, 255}, 20, 8), "#FFFFFF");
}

TEST_F(Gourds, StemAndGourdRules) {
  struct Case {
    std::string label;
    double interval;
    int chance;
    std::vector<std::string> nodes;
    std::vector<std::string> neighbors;
  } cases[] = {
      {"Farming plant growth (plant_melon_stem)", 30, 5, {}, {}},
      {"Farming plant growth (plant_pumpkin_stem)", 30, 5, {}, {}},
      {kPumpkinRule, 30, 15, {kPumpkinStem}, {"air"}},
      {kMelonRule, 25, 15, {kMelonStem}, {"air"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const engine::TimedRule* r = rule(c.label);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->interval, c.interval);
    EXPECT_EQ(r->chance, c.chance);
    if (!c.nodes.empty()) {
      EXPECT_EQ(r->nodes, c.nodes);
    }
    EXPECT_EQ(r->neighbors, c.neighbors);
    EXPECT_TRUE(r->catch_up);
  }
  EXPECT_EQ(farming().crop("plant_pumpkin_stem")->full_grown, kPumpkinStem);
  EXPECT_EQ(farming().crop("plant_melon_stem")->names.back(), "vkr_farming:melontige_7");
}

// At light 11 with only +X free over farmland, the pumpkin grows there facing away from
// the stem, the stem bends to it, the farmland under it becomes dirt, and the golem checks
// run, iron first.
TEST_F(Gourds, APumpkinGrowsOnTheFreeSide) {
  const v3i at{2, 1, 2};
  stem_with_open_sides(at, kPumpkinStem, {{1, 0, 0}}, vkr_farming::kSoil);
  s().clock().set_time_of_day(0.23);
  ASSERT_EQ(s().light().light_at(at), 11);
  ASSERT_TRUE(s().rules().run_rule_now(kPumpkinRule, at));
  EXPECT_EQ(name(at), "vkr_farming:pumpkintige_linked_r");
  EXPECT_EQ(map().get_block(at + v3i{1, 0, 0}),
            (engine::Node{kFace, map().get_block(at + v3i{1, 0, 0}).light, 3}));
  EXPECT_EQ(name(at + v3i{1, -1, 0}), "vkr_core:dirt");
  EXPECT_EQ(golem_checks, (std::vector<std::string>{"iron 3", "snow 3"}));
}

TEST_F(Gourds, AGourdNeedsLightAboveTenAndGoodGround) {
  struct Case {
    const char* ground;
    double time;
    bool grows;
  } cases[] = {
      {"vkr_core:dirt", 0.23, true},       {"vkr_core:dirt_with_grass", 0.23, true},
      {vkr_farming::kSoilWet, 0.23, true}, {"vkr_core:dirt", 0.225, false},  // light 10
      {"vkr_core:podzol", 0.5, false},     {"vkr_core:coarse_dirt", 0.5, false},
      {"vkr_core:sand", 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ground) + " at " + std::to_string(c.time));
    const v3i at{2, 1, 2};
    stem_with_open_sides(at, kMelonStem, {{0, 0, -1}}, c.ground);
    s().clock().set_time_of_day(c.time);
    ASSERT_TRUE(s().rules().run_rule_now(kMelonRule, at));
    EXPECT_EQ(name(at), c.grows ? "vkr_farming:melontige_linked_b" : kMelonStem);
    EXPECT_EQ(name(at + v3i{0, 0, -1}), c.grows ? kMelon : "air");
  }
}

// A stem between two gourds bends to the first in the order -X, +X, -Z, +Z; digging that
// one bends it to the other, digging both frees it.
TEST_F(Gourds, AStemBetweenTwoGourds) {
  const v3i at{2, 1, 2};
  set(at - kUp, vkr_farming::kSoil);
  set(at + v3i{1, 0, 0}, kMelon);
  set(at + v3i{-1, 0, 0}, kMelon);
  set(at, kMelonStem);
  EXPECT_EQ(name(at), "vkr_farming:melontige_linked_l");
  testing::wield(*p, engine::ItemStack());
  ASSERT_TRUE(testing::dig_as_player(*w, *p, at + v3i{-1, 0, 0}).dug);
  EXPECT_EQ(name(at), "vkr_farming:melontige_linked_r");
  ASSERT_TRUE(testing::dig_as_player(*w, *p, at + v3i{1, 0, 0}).dug);
  EXPECT_EQ(name(at), kMelonStem);
}

// A gourd that goes by any way frees every stem that points at it: two stems, a gourd
// removed by a script.
TEST_F(Gourds, AGourdRemovedByAScriptFreesBothStems) {
  const v3i gourd{2, 1, 2};
  for (v3i side : {v3i{-1, 0, 0}, v3i{1, 0, 0}}) set(gourd + side - kUp, vkr_farming::kSoil);
  set(gourd, kMelon);
  set(gourd + v3i{-1, 0, 0}, kMelonStem);
  set(gourd + v3i{1, 0, 0}, kMelonStem);
  EXPECT_EQ(name(gourd + v3i{-1, 0, 0}), "vkr_farming:melontige_linked_r");
  EXPECT_EQ(name(gourd + v3i{1, 0, 0}), "vkr_farming:melontige_linked_l");
  map().remove_block(gourd);
  EXPECT_EQ(name(gourd + v3i{-1, 0, 0}), kMelonStem);
  EXPECT_EQ(name(gourd + v3i{1, 0, 0}), kMelonStem);
}

// A melon placed by hand beside a mature melon stem connects it; a faceless pumpkin placed
// beside a pumpkin stem does not, nor does carving it with shears.
TEST_F(Gourds, GourdsPlacedOrCarvedBesideAStem) {
  const v3i melon_stem{2, 1, 2}, pumpkin_stem{-2, 1, 2};
  set(melon_stem, kMelonStem);
  set(pumpkin_stem, kPumpkinStem);
  ASSERT_TRUE(use_on_top(engine::ItemStack(kMelon), melon_stem + v3i{1, -1, 0}));
  EXPECT_EQ(name(melon_stem + v3i{1, 0, 0}), kMelon);
  EXPECT_EQ(name(melon_stem), "vkr_farming:melontige_linked_r");

  const v3i pumpkin = pumpkin_stem + v3i{0, 0, 1};
  ASSERT_TRUE(use_on_top(engine::ItemStack("vkr_farming:pumpkin"), pumpkin - kUp));
  EXPECT_EQ(name(pumpkin), "vkr_farming:pumpkin");
  EXPECT_EQ(name(pumpkin_stem), kPumpkinStem);
  ASSERT_TRUE(use(engine::ItemStack("vkr_tools:shears"), pumpkin, pumpkin + v3i{1, 0, 0}));
  EXPECT_EQ(name(pumpkin), kFace);
  EXPECT_EQ(name(pumpkin_stem), kPumpkinStem);
  EXPECT_TRUE(golem_checks.empty());
}

TEST_F(Gourds, DropsOfMelonsAndStems) {
  const std::string slice = "vkr_farming:melon_item;", melon_seed = "vkr_farming:melon_seeds;";
  const std::string pumpkin_seed = "vkr_farming:pumpkin_seeds;";
  struct Case {
    const char* block;
    std::map<std::string, double> shares;
  } cases[] = {
      {kMelon,
       {{"7 " + slice, 1.0 / 14},
        {"6 " + slice, 13.0 / 140},
        {"5 " + slice, 117.0 / 700},
        {"4 " + slice, 117.0 / 350},
        {"3 " + slice, 117.0 / 350}}},
      {"vkr_farming:melontige_linked_t",
       {{"", 0.8},
        {"1 " + melon_seed, 1.0 / 6},
        {"2 " + melon_seed, 5.0 / 186},
        {"3 " + melon_seed, 1.0 / 155}}},
      {"vkr_farming:pumpkin_3",
       {{"", 0.8},
        {"1 " + pumpkin_seed, 1.0 / 6},
        {"2 " + pumpkin_seed, 5.0 / 186},
        {"3 " + pumpkin_seed, 1.0 / 155}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    expect_shares(s(), c.block, c.shares);
  }
}

TEST_F(Gourds, Recipes) {
  const std::string m = "vkr_farming:melon_item";
  struct Case {
    const char* what;
    std::vector<std::string> cells;
    const char* result;
  } cases[] = {
      {"seeds from a faceless pumpkin", {"vkr_farming:pumpkin"}, "vkr_farming:pumpkin_seeds 4"},
      {"seeds from a carved pumpkin", {kFace}, "vkr_farming:pumpkin_seeds 4"},
      {"jack o'lantern", {kFace, "", "", "vkr_torches:torch"}, "vkr_farming:pumpkin_face_light"},
      {"melon", {m, m, m, m, m, m, m, m, m}, kMelon},
      {"melon seeds", {m}, "vkr_farming:melon_seeds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(colour_test::craft(s(), *p, 3, c.cells), c.result);
  }
  EXPECT_EQ(s().registry().block("vkr_farming:pumpkin_face_light")->light_source, 14);
}

// The carved pumpkin counts as one armor point on the head, and its help says so.
TEST_F(Gourds, TheCarvedPumpkinsHelpTellsItsArmorPoint) {
  const engine::NodeDef* face = s().registry().block(kFace);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->group("armor_head"), 1);
  const std::string help = doc_items::kLongdesc.get(*face, "");
  EXPECT_NE(help.find("one armor point"), std::string::npos) << help;
  EXPECT_EQ(help.find("without protection"), std::string::npos) << help;
}

}  // namespace
}  // namespace survival::farming_test
