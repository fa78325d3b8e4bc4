// The crops as a player meets them: planting seeds and plantable foods on farmland, growth
// by the growth rules and by grow_plant, and the harvests of their stages.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/players/screens.h"
#include "engine/world/light.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"

namespace survival::farming_test {
namespace {

using vkr_farming::kSoil;
using vkr_farming::kSoilWet;
// Drives the crops through the server as a player would and checks the block, the held stack and
// side effects such as sounds and violations. The planting tests use items on blocks, the growth
// tests call grow_plant or run a rule on demand, and the harvest test compares exact shares.
// Chance is kept out by seeding the server's generator and predicting its draw from a second one.
// Light is set through the clock, so tests that change the time do so after the steps that need
// daylight.
constexpr const char* kSeeds = "vkr_farming:wheat_seeds";

using Crops = Farm;

// Seeds on the top of farmland with air above plant the first stage with shape 3 and the
// place sound, taking one seed outside creative mode; anywhere else nothing happens.
TEST_F(Crops, SeedsPlantOnTheTopOfFarmland) {
  struct Case {
    const char* what;
    const char* ground;
    const char* above;
    // Added to the pointed position it gives the target cell. For the side face that is {3, 0, 1},
    // and the farmland at {2, 0, 1} does not lie below it.
    v3i face;  // from the pointed block to the cell in front of the pointed face
    bool creative;
    bool plants;
  } cases[] = {
      {"dry farmland", kSoil, "air", kUp, false, true},
      {"hydrated farmland", kSoilWet, "air", kUp, false, true},
      {"creative mode", kSoil, "air", kUp, true, true},
      {"cell above taken", kSoil, "vkr_core:stone", kUp, false, false},
      {"side face", kSoil, "air", {1, 0, 0}, false, false},
      {"dirt", "vkr_core:dirt", "air", kUp, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is started with its own creative setting, which decides whether planting takes a
    // seed.
    start({{"creative_mode", c.creative ? "true" : "false"}});
    const v3i at{2, 0, 1};
    set(at, c.ground);
    set(at + kUp, c.above);
    // Noted before the use, so that a refused planting can be shown to have added no sound.
    const uint64_t sounds = s().screens().sound_log().next_seq();
    ASSERT_TRUE(use(engine::ItemStack(kSeeds, 5), at, at + c.face));
    if (c.plants) {
      EXPECT_EQ(map().get_block(at + kUp).name, "vkr_farming:wheat_1");
      EXPECT_EQ(map().get_block(at + kUp).state, 3);
      EXPECT_EQ(s().screens().sound_log().items().back().spec,
                (engine::SoundSpec{"default_place_node", 1.0}));
      // Of five seeds, planting leaves four, or all five in creative mode.
      EXPECT_EQ(p->wielded(), engine::ItemStack(kSeeds, c.creative ? 5 : 4));
    } else {
      EXPECT_EQ(map().get_block(at + kUp).name, c.above);
      EXPECT_EQ(p->wielded(), engine::ItemStack(kSeeds, 5));
      EXPECT_EQ(s().screens().sound_log().next_seq(), sounds);
    }
  }
}

TEST_F(Crops, ProtectionAndRightClickHandlersComeFirst) {
  const v3i at{2, 0, 1};
  set(at, kSoil);
  // Only the cell above the farmland is protected, and only against this player. That is the cell
  // place_seed asks about, since the plant goes there and not into the pointed block.
  s().interact().set_protection_check(
      [at](v3i pos, const std::string& who) { return pos == at + kUp && who == "ana"; });
  ASSERT_TRUE(use_on_top(engine::ItemStack(kSeeds, 5), at));
  EXPECT_EQ(name(at + kUp), "air");
  EXPECT_EQ(p->wielded(), engine::ItemStack(kSeeds, 5));
  // The refused planting must be recorded exactly once.
  EXPECT_EQ(s().interact().protection_violations().size(), 1u);

  const v3i clickable{-2, 0, 1};
  set(clickable, testing::kClickable);
  ASSERT_TRUE(use_on_top(engine::ItemStack(kSeeds, 5), clickable));
  // The stick comes from the clicked block's own handler, whose result replaces the seeds in hand.
  EXPECT_EQ(p->wielded(), engine::ItemStack("vkr_core:stick"));
  // Sneaking skips that handler. The block is no farmland either, so all five seeds stay.
  sneak(true);
  ASSERT_TRUE(use_on_top(engine::ItemStack(kSeeds, 5), clickable));
  EXPECT_EQ(p->wielded(), engine::ItemStack(kSeeds, 5));
}

// A carrot or potato plants its first stage on farmland; pointed elsewhere it is eaten.
TEST_F(Crops, CarrotsAndPotatoesPlantOrAreEaten) {
  struct Case {
    const char* item;
    const char* stage;
    double points;
  } cases[] = {{"vkr_farming:carrot_item", "vkr_farming:carrot_1", 3},
               {"vkr_farming:potato_item", "vkr_farming:potato_1", 1}};
  VkrHunger& hunger = *w->game().vkr_hunger;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const v3i farmland{2, 0, 1}, stone{-2, 0, 1};
    set(farmland, kSoil);
    set(farmland + kUp, "air");
    ASSERT_TRUE(use_on_top(engine::ItemStack(c.item, 3), farmland));
    EXPECT_EQ(name(farmland + kUp), c.stage);
    EXPECT_EQ(p->wielded(), engine::ItemStack(c.item, 2));

    // Hunger and last_eat are set anew for each case, so the carrot's meal has no effect on the
    // potato's.
    hunger.set_hunger(*p, 10);
    hunger.last_eat.clear();
    // Planting fails on stone and the handler falls through to eating: from 10 the carrot leads to
    // 13 and the potato to 11, and one item is used up.
    ASSERT_TRUE(use_on_top(engine::ItemStack(c.item, 3), stone));
    EXPECT_EQ(name(stone + kUp), "air");
    EXPECT_EQ(hunger.get_hunger(*p), 10 + c.points);
    EXPECT_EQ(p->wielded(), engine::ItemStack(c.item, 2));
  }
}

TEST_F(Crops, GrowPlantAdvancesGrowingStagesInLight) {
  const v3i at{2, 1, 1};
  set(at - kUp, kSoil);
  set(at, "vkr_farming:wheat_6", 3);
  // Makes sure of daylight first. Without it the refusal of the wrong crop below could come from
  // the dark instead of the stage list.
  ASSERT_GE(s().light().light_at(at).value_or(0), 10);
  // Stage 6 of 7 plus 5 overshoots the list, which must end at the mature block. The shape 3 has
  // to survive the change.
  EXPECT_TRUE(farming().grow_plant("plant_wheat", at, map().get_block(at), 5, true));
  EXPECT_EQ(map().get_block(at).name, "vkr_farming:wheat");
  EXPECT_EQ(map().get_block(at).state, 3);
  // The mature block grows no further.
  EXPECT_FALSE(farming().grow_plant("plant_wheat", at, map().get_block(at), 1, true));
  EXPECT_EQ(map().get_block(at).name, "vkr_farming:wheat");

  // Two stages at once; a block of another crop is not a stage of this one.
  set(at, "vkr_farming:carrot_2", 3);
  EXPECT_FALSE(farming().grow_plant("plant_wheat", at, map().get_block(at)));
  // carrot_2 is at index 1 of its list, so two stages lead to index 3, which is carrot_4.
  EXPECT_TRUE(farming().grow_plant("plant_carrot", at, map().get_block(at), 2));
  EXPECT_EQ(map().get_block(at).name, "vkr_farming:carrot_4");

  // Light 9 stops growth unless the light is ignored.
  s().clock().set_time_of_day(0.22);
  // One below the limit of 10, so this checks the limit itself and not just darkness.
  ASSERT_EQ(s().light().light_at(at), 9);
  EXPECT_FALSE(farming().grow_plant("plant_carrot", at, map().get_block(at)));
  EXPECT_EQ(map().get_block(at).name, "vkr_farming:carrot_4");
  EXPECT_TRUE(farming().grow_plant("plant_carrot", at, map().get_block(at), 1, true));
  EXPECT_EQ(map().get_block(at).name, "vkr_farming:carrot_5");

  // An identifier that was never registered changes nothing and logs nothing.
  const size_t lines = s().log().lines().size();
  // Light is ignored here, so the refusal comes from the unknown identifier.
  EXPECT_FALSE(farming().grow_plant("plant_cactus", at, map().get_block(at), 1, true));
  EXPECT_EQ(map().get_block(at).name, "vkr_farming:carrot_5");
  EXPECT_EQ(s().log().lines().size(), lines);
}

TEST_F(Crops, EachCropHasAGrowthRuleOverItsGrowingStages) {
  struct Case {
    const char* identifier;
    double interval;
    int chance;
    // Left empty for the crops with seven numbered stages; the loop fills those in from the mature
    // block's name. Beetroot counts from 0 and has three, so it lists its own.
    std::vector<std::string> stages;
    const char* mature;
  } cases[] = {
      {"plant_wheat", 25, 20, {}, "vkr_farming:wheat"},
      {"plant_carrot", 25, 20, {}, "vkr_farming:carrot"},
      {"plant_potato", 19.75, 20, {}, "vkr_farming:potato"},
      {"plant_beetroot",
       68,
       3,
       {"vkr_farming:beetroot_0", "vkr_farming:beetroot_1", "vkr_farming:beetroot_2"},
       "vkr_farming:beetroot"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    if (c.stages.empty()) {
      const std::string base = std::string(c.mature) + "_";
      for (int i = 1; i <= 7; ++i) c.stages.push_back(base + std::to_string(i));
    }
    // The label is spelled out instead of built with growth_rule_label, so a change to its text
    // shows up here.
    const engine::TimedRule* r = rule(std::string("Farming plant growth (") + c.identifier + ")");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->interval, c.interval);
    EXPECT_EQ(r->chance, c.chance);
    // The order counts as well as the names. The same list is checked in the rule and in the
    // stored crop, as the rule picks the blocks and the crop decides what they become.
    EXPECT_EQ(r->nodes, c.stages);
    EXPECT_TRUE(r->catch_up);
    const VkrFarming::Crop* crop = farming().crop(c.identifier);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->names, c.stages);
    EXPECT_EQ(crop->full_grown, c.mature);
  }
}

// On hydrated farmland every run of the growth rule grows the crop one stage; elsewhere
// only a run whose draw from 0 to 9 gives 0. Darkness stops every run.
TEST_F(Crops, TheGrowthRuleIsSlowerOffHydratedFarmland) {
  const std::string label = "Farming plant growth (plant_potato)";
  const v3i at{2, 1, 1};
  int grown_dry = 0;
  // Forty seeds on three grounds make 120 runs, each starting again from stage 2.
  for (int seed = 1; seed <= 40; ++seed) {
    for (const char* ground : {kSoilWet, kSoil, "vkr_core:dirt"}) {
      SCOPED_TRACE(std::string(ground) + ", seed " + std::to_string(seed));
      set(at - kUp, ground);
      set(at, "vkr_farming:potato_2", 3);
      // Both generators start from the same seed, so the second one foretells the rule's draw.
      // This holds only while that draw is the first one the run makes.
      s().random().seed(seed);
      engine::Pcg32 draw(seed);
      // On hydrated farmland no draw is needed. Dirt is expected to behave like dry farmland,
      // since the rule asks only whether the ground is hydrated.
      const bool goes_on = ground == std::string(kSoilWet) || draw.next_int(0, 9) == 0;
      ASSERT_TRUE(s().rules().run_rule_now(label, at));
      EXPECT_EQ(name(at), goes_on ? "vkr_farming:potato_3" : "vkr_farming:potato_2");
      if (goes_on && ground == std::string(kSoil)) ++grown_dry;
    }
  }
  EXPECT_GT(grown_dry, 0);  // the seeds include draws of 0
  // Night on hydrated ground leaves the light as the only reason not to grow. The rule still
  // counts as run, though the block stays at stage 2.
  s().clock().set_time_of_day(0);
  set(at - kUp, kSoilWet);
  set(at, "vkr_farming:potato_2", 3);
  ASSERT_TRUE(s().rules().run_rule_now(label, at));
  EXPECT_EQ(name(at), "vkr_farming:potato_2");
}

TEST_F(Crops, HarvestsOfMatureCropsAndStages) {
  // Each name ends in a semicolon so that drops can be strung together: "1 " + pt + "1 " + pp is
  // one potato and one poisonous one. The beetroot's string already holds its count.
  const std::string c = "vkr_farming:carrot_item;", pt = "vkr_farming:potato_item;";
  const std::string pp = "vkr_farming:potato_item_poison;", b = "1 vkr_farming:beetroot_item;";
  const std::string bs = "vkr_farming:beetroot_seeds;";
  const std::string ws = "vkr_farming:wheat_seeds;";
  struct Case {
    const char* block;
    // The shares of a block add up to 1. For the potato, counts 1 to 4 split as 1, 3, 3 and 1
    // eighths, like three even draws on top of a sure potato, and each count is split again into
    // 0.98 without and 0.02 with a poisonous one. For the beetroot, the seed entries miss with 3/4
    // each, so no seeds at all has (3/4)^3 = 27/64.
    std::map<std::string, double> shares;  // harvest -> share
  } cases[] = {
      {"vkr_farming:carrot", {{"4 " + c, 0.2}, {"3 " + c, 0.4}, {"2 " + c, 0.2}, {"1 " + c, 0.2}}},
      {"vkr_farming:potato",
       {{"1 " + pt, 0.98 / 8},
        {"2 " + pt, 0.98 * 3 / 8},
        {"3 " + pt, 0.98 * 3 / 8},
        {"4 " + pt, 0.98 / 8},
        {"1 " + pt + "1 " + pp, 0.02 / 8},
        {"2 " + pt + "1 " + pp, 0.02 * 3 / 8},
        {"3 " + pt + "1 " + pp, 0.02 * 3 / 8},
        {"4 " + pt + "1 " + pp, 0.02 / 8}}},
      {"vkr_farming:beetroot",
       {{b + "3 " + bs, 1.0 / 4},
        {b + "2 " + bs, 3.0 / 16},
        {b + "1 " + bs, 9.0 / 64},
        {b, 27.0 / 64}}},
      {"vkr_farming:wheat",
       {{"1 vkr_farming:wheat_item;1 " + ws, 0.4},
        {"1 vkr_farming:wheat_item;2 " + ws, 0.5},
        {"1 vkr_farming:wheat_item;3 " + ws, 0.1}}},
      {"vkr_farming:wheat_4", {{"1 " + ws, 1}}},
      {"vkr_farming:beetroot_0", {{"1 " + bs, 1}}},
      {"vkr_farming:carrot_7", {{"1 " + c, 1}}},
      {"vkr_farming:potato_1", {{"1 " + pt, 1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.block);
    expect_shares(s(), k.block, k.shares);
  }
}

}  // namespace
}  // namespace survival::farming_test
