/*
 * Builds a world for the tutorial's tests and offers shortcuts for what a player does in it. The
 * constructor turns the options into the engine's test world options, and the free functions then
 * work on the running world: they place the player, turn the view, fill the hand and dig.
 * dig_as_player chains these steps, from aiming through punching to finishing after the dig time,
 * and so moves the world's clock forward.
 */
#include "tutorial/testing/tutorial_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"

namespace tutorial::testing {

// The order matters: folder replacements come first, edit_packages then sees the replaced folders,
// and the extra packages are added last, so they load after the game's and edit_packages does not
// see them.
TutorialWorld::TutorialWorld(TutorialWorldOptions options) {
  engine::testing::TestWorldOptions o;
  o.packages = game_.packages(options.root.value_or(Game::default_root()), options.stop_after);
  for (engine::PackageSpec& spec : o.packages)
    if (auto folder = options.folders.find(spec.name); folder != options.folders.end())
      spec.folder = folder->second;
  if (options.edit_packages) options.edit_packages(o.packages);
  o.packages.insert(o.packages.end(), options.extra.begin(), options.extra.end());
  o.settings = std::move(options.settings);
  o.seed = options.seed;
  o.random_seed = options.random_seed;
  o.game = "tutorial";
  o.single_player = options.single_player;
  if (options.generate) o.simple_terrain = false;
  o.folder = options.folder;
  // game_ is declared before world_ and is therefore destroyed after it, so the Game outlives the
  // world running its packages.
  world_ = std::make_unique<engine::testing::TestWorld>(std::move(o));
}

engine::Player& TutorialWorld::join(const std::string& name, engine::v3f pos) {
  return engine::testing::join_at(*world_, name, pos);
}

void TutorialWorld::fill(engine::v3i p1, engine::v3i p2, const std::string& name) {
  // Sorts the corners on each axis, so (3, 0, 5) and (1, 2, 4) fill x 1 to 3, y 0 to 2 and z 4 to
  // 5, both ends included.
  const engine::v3i lo{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)};
  const engine::v3i hi{std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)};
  world_->activate_area(lo, hi);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) server().map().set_block({x, y, z}, {name, 0, 0});
}

engine::PackageSpec standin_package() {
  return engine::testing::test_package("test", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    // The leading colon lets this package register names that carry another package's prefix.
    for (const char* name : {":default:lava_source", ":default:lava_flowing", ":default:obsidian",
                             ":default:sapling"}) {
      engine::NodeDef def = engine::testing::test_block(name);
      if (std::string(name).find("lava") != std::string::npos) def.groups["lava"] = 3;
      if (std::string(name).find("sapling") != std::string::npos) {
        def.blocks_movement = false;
        def.groups["snappy"] = 2;
      }
      reg.register_block(std::move(def));
    }
    reg.register_block(engine::testing::test_block("test:soil", {{"soil", 1}}));
    engine::ItemDef hand;
    hand.name = kAllHand;
    hand.range = 10;
    engine::ToolProfile t;
    t.full_punch_time = 0.5;
    for (const char* g :
         {"cracky", "choppy", "crumbly", "snappy", "oddly_breakable_by_hand", "creative_breakable"})
      t.dig[g] = engine::DigAbility{{{1, 0}, {2, 0}, {3, 0}}, 0, 3};
    hand.tool = t;
    reg.register_tool(std::move(hand));
  });
}

void wield(engine::Player& p, const engine::ItemStack& stack) {
  p.inventory().set_stack("main", p.wield_index(), stack);
}

void look_at(engine::Player& p, engine::v3f target) {
  const engine::v3f d = target - p.eye_pos();
  p.set_yaw(engine::dir_to_yaw(d));
  // The pitch is negative for a target above the eye and positive below it: one block ahead and
  // one down gives -atan2(-1, 1), which is pi / 4.
  p.set_pitch(-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
}

engine::Player& join_on_floor(TutorialWorld& w, const std::string& name, const std::string& floor) {
  // The active area is larger than the 17 by 17 floor. The floor's cells reach up to y = 0.5,
  // which is where the player stands.
  w.world().activate_area({-16, -16, -16}, {15, 15, 15});
  for (int x = -8; x <= 8; ++x)
    for (int z = -8; z <= 8; ++z) w.server().map().set_block({x, 0, z}, engine::Node{floor, 0, 0});
  return w.join(name, {0, 0.5, 0});
}

DigOutcome dig_as_player(TutorialWorld& w, engine::Player& p, engine::v3i pos, engine::v3f aim) {
  DigOutcome out;
  engine::Interact& interact = w.server().interact();
  look_at(p, engine::v3f(pos) + aim);
  engine::PointedThing pointed = interact.pointed_from_player(p);
  // Does not stop the helper: a wrong aim is recorded as a failure and the dig is still tried.
  EXPECT_TRUE(pointed.is_node() && pointed.under == pos)
      << "the player does not point at the block";
  // If no dig starts, as with the bare hand on the conglomerate, the outcome keeps its defaults,
  // with started false and time 0.
  if (!interact.primary(p, pointed) || !p.dig) return out;
  out.started = true;
  out.time = interact.player_dig_params(p, w.server().map().get_block(pos)).params.time;
  // For a time of 1.6 s the world runs 1.5 s, the first finish must be refused, and the last 0.1 s
  // follows before the real finish. Shorter digs leave no room for this early try.
  if (out.time >= 0.1) {
    w.step_seconds(out.time - 0.1);
    out.refused_early = !interact.dig_finish(p, pos);
    w.step_seconds(0.1);
  } else {
    out.refused_early = true;
  }
  out.dug = interact.dig_finish(p, pos);
  return out;
}

std::map<std::string, double> dig_times(TutorialWorld& w, engine::Player& p,
                                        const std::string& package, const std::string& wield) {
  std::map<std::string, double> out;
  // The namespace is needed because the parameter wield hides the function of that name.
  testing::wield(p, wield.empty() ? engine::ItemStack() : engine::ItemStack(wield));
  for (const engine::NodeDef* def : w.server().registry().registered_blocks()) {
    if (def->origin_package != package) continue;
    const engine::DigParams dig =
        w.server().interact().player_dig_params(p, engine::Node{def->name, 0, 0}).params;
    // Blocks the player cannot dig are left out of the map, so a time of 0 means an instant dig.
    if (dig.diggable) out[def->name] = dig.time;
  }
  return out;
}

}  // namespace tutorial::testing
