/*
 * Checks that the block sound presets fill a table in the right order of precedence and that a
 * player's death is heard once. The preset tests call static functions on plain tables and need no
 * world. The death test starts a world with the packages up to vkr_sounds, joins a player and
 * reads back what that player heard. An expected entry is a pair of sound name and gain.
 */
#include "survival/CORE/vkr_sounds/vkr_sounds.h"

#include <gtest/gtest.h>

#include "engine/players/player.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using S = engine::SoundSpec;

TEST(SoundPresets, RowsAndTheGeneralFallback) {
  auto stone = VkrSounds::node_sound_stone_defaults();
  EXPECT_EQ(stone.at("footstep"), (S{"default_hard_footstep", 0.5}));
  EXPECT_EQ(stone.at("dug"), (S{"default_hard_footstep", 1.0}));
  EXPECT_EQ(stone.at("dig"), (S{"default_dig_cracky", 1.0}));
  EXPECT_EQ(stone.at("place"), (S{"default_place_node_hard", 1.0}));

  auto lava = VkrSounds::node_sound_lava_defaults();
  EXPECT_EQ(lava.at("footstep"), (S{"", 1.0}));
  // The same dig entry comes back from the general preset in GivenEntriesStay, so here it shows
  // the fallback at work.
  EXPECT_EQ(lava.at("dig"), (S{"default_dig_oddly_breakable_by_hand", 1.0}));
  EXPECT_EQ(lava.at("place"), (S{"default_place_node_lava", 1.0}));

  auto water = VkrSounds::node_sound_water_defaults();
  EXPECT_EQ(water.at("dig"), (S{"default_dig_oddly_breakable_by_hand", 1.0}));
  EXPECT_EQ(water.at("dug"), (S{"vkr_sounds_dug_water", 1.0}));

  // A call through a function pointer cannot use the default argument, so the empty table is
  // passed explicitly.
  for (auto preset : {VkrSounds::node_sound_wood_defaults, VkrSounds::node_sound_glass_defaults})
    EXPECT_EQ(preset({}).at("place"), (S{"default_place_node_hard", 1.0}));
  auto leaves = VkrSounds::node_sound_leaves_defaults();
  EXPECT_EQ(leaves.at("dig"), (S{"default_dig_snappy", 0.4}));
  EXPECT_EQ(VkrSounds::node_sound_metal_defaults().at("place"),
            (S{"default_place_node_metal", 1.0}));
  EXPECT_EQ(VkrSounds::node_sound_snow_defaults().at("footstep"),
            (S{"pedology_snow_soft_footstep", 0.5}));
  EXPECT_EQ(VkrSounds::node_sound_sand_defaults().at("dug"), (S{"default_sand_footstep", 1.0}));
}

TEST(SoundPresets, GivenEntriesStay) {
  // Only footstep is given, at gain 0.4. It must survive, while dug comes out as the dirt sound at
  // 1.5 and place as a filled-in entry.
  auto dirt = VkrSounds::node_sound_dirt_defaults({{"footstep", {"default_grass_footstep", 0.4}}});
  EXPECT_EQ(dirt.at("footstep"), (S{"default_grass_footstep", 0.4}));
  EXPECT_EQ(dirt.at("dug"), (S{"default_dirt_footstep", 1.5}));
  EXPECT_EQ(dirt.at("place"), (S{"default_place_node", 1.0}));
  // One given entry plus three filled ones makes four, so the given entry was not added a second
  // time under another key.
  EXPECT_EQ(dirt.size(), 4u);

  auto general = VkrSounds::node_sound_defaults({{"footstep", {"default_hard_footstep", 0.3}}});
  EXPECT_EQ(general.at("footstep"), (S{"default_hard_footstep", 0.3}));
  EXPECT_EQ(general.at("dug"), (S{"default_dug_node", 0.25}));
  EXPECT_EQ(general.at("dig"), (S{"default_dig_oddly_breakable_by_hand", 1.0}));
  EXPECT_EQ(general.at("place"), (S{"default_place_node_hard", 1.0}));
}

TEST(SoundPresets, EveryDeathPlaysPlayerDamageOnce) {
  testing::SurvivalWorld w(testing::up_to("vkr_sounds"));
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join("ana");
  p.set_health(0);
  auto heard = engine::testing::sounds_heard_by(w.server(), "ana");
  // An exact count also fails when two handlers both play the sound for one death.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "player_damage"), 1);
}

}  // namespace
}  // namespace survival
