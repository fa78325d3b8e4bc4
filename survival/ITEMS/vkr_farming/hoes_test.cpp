// Tilling with the hoes as a player does it: what each block becomes, the sound, the wear
// of each hoe, and the uses that till nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/players/screens.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"

namespace survival::farming_test {
namespace {

constexpr const char* kWoodHoe = "vkr_farming:hoe_wood";

class Hoes : public Farm {
 protected:
  void SetUp() override {}
  // The last sound played, with its gain.
  engine::SoundSpec last_sound() {
    const auto& items = s().screens().sound_log().items();
    return items.empty() ? engine::SoundSpec{} : items.back().spec;
  }
};

TEST_F(Hoes, TillingTurnsCultivatableBlocksIntoFarmland) {
  struct Case {
    const char* block;
    const char* above;
    bool creative;
    const char* result;  // nullptr: nothing happens
    double gain;
    int wear;
  } cases[] = {
      {"vkr_core:dirt", "air", false, "vkr_farming:soil", 0.5, 65535 / 60},
      {"vkr_core:dirt_with_grass", "air", false, "vkr_farming:soil", 0.5, 65535 / 60},
      {"vkr_core:dirt_with_dry_grass_snow", "air", false, "vkr_farming:soil", 0.5, 65535 / 60},
      {"vkr_core:grass_path", "air", false, "vkr_farming:soil", 0.5, 65535 / 60},
      {"vkr_core:coarse_dirt", "air", false, "vkr_core:dirt", 0.6, 65535 / 60},
      {"vkr_core:dirt", "air", true, "vkr_farming:soil", 0.5, 0},
      {"vkr_core:dirt_with_grass", "vkr_core:snow", false, nullptr, 0, 0},
      {"vkr_core:dirt_with_grass", "vkr_farming:wheat_1", false, nullptr, 0, 0},
      {"vkr_core:stone", "air", false, nullptr, 0, 0},
      {"vkr_core:podzol", "air", false, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " under " + c.above + (c.creative ? ", creative" : ""));
    start({{"creative_mode", c.creative ? "true" : "false"}});
    const v3i at{2, 0, 1};
    set(at, c.block, 4);
    set(at + kUp, c.above);
    const std::string before = name(at);  // a snow layer snows the grass block over
    const uint64_t sounds = s().screens().sound_log().next_seq();
    ASSERT_TRUE(use_on_top(engine::ItemStack(kWoodHoe), at));
    EXPECT_EQ(map().get_block(at).name, c.result ? c.result : before);
    EXPECT_EQ(map().get_block(at).state, 4);
    EXPECT_EQ(p->wielded().get_wear(), c.wear);
    if (c.result) {
      EXPECT_EQ(last_sound(), (engine::SoundSpec{"default_dig_crumbly", c.gain}));
      if (std::string(c.result) == vkr_farming::kSoil) {
        EXPECT_EQ(wet(at), 0);
      }
    } else {
      EXPECT_EQ(s().screens().sound_log().next_seq(), sounds);
    }
  }
}

// Each hoe wears 65535 / uses per tilling, however the face is pointed.
TEST_F(Hoes, EachHoeWearsByItsUses) {
  start();
  struct Case {
    const char* hoe;
    int uses;
  } cases[] = {{"vkr_farming:hoe_wood", 60},
               {"vkr_farming:hoe_stone", 132},
               {"vkr_farming:hoe_iron", 251},
               {"vkr_farming:hoe_gold", 33},
               {"vkr_farming:hoe_diamond", 1562}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hoe);
    const v3i at{-2, 0, 2};
    set(at, "vkr_core:dirt");
    set(at + kUp, "air");
    ASSERT_TRUE(use(engine::ItemStack(c.hoe), at, at + v3i{1, 0, 0}));
    EXPECT_EQ(name(at), vkr_farming::kSoil);
    EXPECT_EQ(p->wielded().get_wear(), 65535 / c.uses);
    const engine::ItemDef& def = s().registry().item_definition(c.hoe);
    ASSERT_TRUE(def.tool);
    EXPECT_EQ(def.tool->damage.at("fleshy"), 1);
    EXPECT_TRUE(def.tool->dig.empty());
    EXPECT_EQ(def.group("hoe"), 1);
  }
}

// A protected cell records a violation and keeps the block and the hoe as they were; a
// right-click handler takes the click unless the player sneaks.
TEST_F(Hoes, ProtectionAndRightClickHandlers) {
  start();
  const v3i at{2, 0, 1};
  set(at, "vkr_core:dirt");
  s().interact().set_protection_check(
      [at](v3i pos, const std::string& who) { return pos == at && who == "ana"; });
  ASSERT_TRUE(use_on_top(engine::ItemStack(kWoodHoe), at));
  EXPECT_EQ(name(at), "vkr_core:dirt");
  EXPECT_EQ(p->wielded().get_wear(), 0);
  EXPECT_EQ(s().interact().protection_violations().size(), 1u);

  const v3i clickable{-2, 0, 1};
  set(clickable, testing::kClickable);
  ASSERT_TRUE(use_on_top(engine::ItemStack(kWoodHoe), clickable));
  EXPECT_EQ(p->wielded(), engine::ItemStack("vkr_core:stick"));
  sneak(true);
  ASSERT_TRUE(use_on_top(engine::ItemStack(kWoodHoe), clickable));
  EXPECT_EQ(p->wielded(), engine::ItemStack(kWoodHoe));
}

}  // namespace
}  // namespace survival::farming_test
