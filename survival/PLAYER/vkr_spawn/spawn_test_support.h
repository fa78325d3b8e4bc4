// Test helpers of the respawn positions: the game with stand-in bed halves (registered
// only while no bed package registers them), a bed placed on a stone floor, and dying and
// respawning as a player does.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/PLAYER/vkr_spawn/vkr_spawn.h"
#include "survival/testing/survival_world.h"

namespace survival::spawn_test {

inline constexpr const char* kBedBottom = "vkr_beds:bed_red_bottom";
inline constexpr const char* kBedTop = "vkr_beds:bed_red_top";

inline engine::PackageSpec bed_standins() {
  return engine::testing::test_package("test_beds", [](engine::Server& s) {
    const std::pair<const char*, int> halves[] = {{kBedBottom, 1}, {kBedTop, 2}};
    for (const auto& [name, group] : halves) {
      if (s.registry().item(name)) continue;
      engine::NodeDef def =
          engine::testing::test_block(std::string(":") + name, {{"bed", group}, {"handy", 1}});
      def.blocks_movement = false;
      vkr_autogroup::kHardness.set(def, 0.2);
      s.registry().register_block(def);
    }
  });
}

inline testing::SurvivalWorldOptions spawn_options(
    std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o;
  o.settings = std::move(settings);
  o.insert_before = "vkr_autogroup";
  o.inserted = {bed_standins()};
  return o;
}

inline void set(testing::SurvivalWorld& w, engine::v3i p, const std::string& name) {
  ASSERT_TRUE(w.server().map().set_block(p, engine::Node{name, 0, 0})) << name;
}

// Kills the player and asks to come back, as the player's client does.
inline void die_and_respawn(testing::SurvivalWorld& w, engine::Player& p) {
  p.set_health(0);
  ASSERT_TRUE(p.is_dead());
  ASSERT_TRUE(w.server().players().respawn(p));
}

}  // namespace survival::spawn_test
