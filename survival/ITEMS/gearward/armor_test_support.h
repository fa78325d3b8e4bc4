// Test helpers of the armor tests: a test package with wearable blocks and pieces of other
// packages, putting pieces on through the armor mirror as a player would, and seeding the
// general random generator for a chosen draw.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/testing/survival_world.h"

namespace survival::armor_test {

inline constexpr const char* kHead = "vkr_heads:skeleton";     // a wearable head block
inline constexpr const char* kNameless = "test:nameless_cap";  // a helmet without description
inline constexpr const char* kFireCap = "test:fire_cap";       // fire protection 5
inline constexpr const char* kDiver = "test:diving_cap";       // water breathing
inline constexpr const char* kLava = "vkr_core:lava_source";
inline constexpr const char* kTorch = "vkr_torches:torch";
inline constexpr const char* kMurk = "test:murk";  // takes breath

// Registers what the armor tests wear and stand in, each only when no package has it.
inline engine::PackageSpec armor_test_package() {
  return engine::testing::test_package("test", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    if (!reg.item(kHead)) {
      engine::NodeDef head = engine::testing::test_block(
          std::string(":") + kHead, {{"armor_head", 1}, {"non_combat_armor", 1}});
      head.description = "Skeleton Skull";
      head.stack_max = 64;
      reg.register_block(head);
    }
    auto tool = [&reg](const char* name, engine::Groups groups, const char* description) {
      engine::ItemDef def;
      def.name = name;
      def.description = description;
      def.groups = std::move(groups);
      reg.register_tool(def);
    };
    tool(kNameless, {{"armor_head", 1}, {"armor_use", 70000}}, "");
    tool(kFireCap, {{"armor_head", 1}, {"armor_fire", 5}}, "Fire Cap");
    tool(kDiver, {{"armor_head", 1}, {"armor_water", 1}}, "Diving Cap");
    engine::NodeDef murk = engine::testing::test_block(kMurk);
    murk.blocks_movement = false;
    murk.drowning = 1;
    reg.register_block(murk);
    for (const char* hot : {kLava, kTorch}) {
      if (reg.item(hot)) continue;
      engine::NodeDef def = engine::testing::test_block(std::string(":") + hot);
      def.blocks_movement = false;
      def.damage_per_second = 4;
      reg.register_block(def);
    }
  });
}

// The game with the test package loaded right before the armor.
inline testing::SurvivalWorldOptions armor_options(
    std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o;
  o.settings = std::move(settings);
  o.insert_before = "gearward";
  o.inserted = {armor_test_package()};
  return o;
}

// The game up to the inventory screens: without the skins, which give every joining
// player a skin of their own, and the death drop, which empties the armor lists at death.
inline testing::SurvivalWorldOptions armor_options_without_skins(
    std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = armor_options(std::move(settings));
  o.stop_after = "vkr_inventory";
  return o;
}

inline std::string mirror_location(const engine::Player& p) {
  return "standalone:" + armor_mirror_name(p.name());
}

// Gives the player the item in main slot 1 and moves it into the mirror's slot (1 to 6)
// through an inventory request; true when the request went through.
inline bool put_on(engine::Server& s, engine::Player& p, const std::string& item, int slot) {
  p.inventory().set_stack("main", 0, engine::ItemStack(item));
  return s.inventories().inventory_move(p, "current_player", "main", 0, mirror_location(p), "armor",
                                        slot - 1);
}

// The four pieces of a material in their slots.
inline void put_on_set(engine::Server& s, engine::Player& p,
                       const std::vector<std::string>& pieces) {
  for (size_t i = 0; i < pieces.size(); ++i)
    ASSERT_TRUE(put_on(s, p, pieces[i], static_cast<int>(i) + 2)) << pieces[i];
}

inline std::vector<std::string> full_set(const std::string& material) {
  return {"gearward:helmet_" + material, "gearward:chestplate_" + material,
          "gearward:leggings_" + material, "gearward:boots_" + material};
}

// Seeds the general generator so that its next draw from 1 to 100 gives `draw`.
inline void seed_for_draw(engine::Server& s, int draw) {
  for (int64_t seed = 0;; ++seed) {
    engine::Pcg32 probe(seed);
    if (probe.next(1, 100) == draw) {
      s.random().seed_with(seed);
      return;
    }
  }
}

inline void write_world_conf(testing::SurvivalWorld& w, const std::string& text) {
  std::ofstream(w.world().path() / "armor.conf") << text;
}

}  // namespace survival::armor_test
