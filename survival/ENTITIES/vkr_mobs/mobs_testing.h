// Test scenes of the creature framework: a flat stone world (stone below y 0, air above)
// with the game loaded and small test creature kinds registered after it, a few test blocks
// (a fence, a wall, tall grass) and helpers to add creatures and read their own values.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/testing/survival_world.h"

namespace survival::mobs_testing {

inline constexpr const char* kWalker = "test_game:walker";
inline constexpr const char* kMonster = "test_game:monster";
inline constexpr const char* kFence = "test_game:oak_fence";
inline constexpr const char* kWall = "test_game:cobble_wall";
inline constexpr const char* kTallGrass = "test_game:tallgrass";

// An animal kind with stand, walk and jump animations and a jump sound.
inline MobDef walker_def() {
  MobDef d;
  d.type = "animal";
  d.textures = {{"walker_a.png"}, {"walker_b.png"}};
  d.child_texture = {{"walker_child.png"}};
  d.collisionbox = {{-0.4, -0.01, -0.4}, {0.4, 1.0, 0.4}};
  d.visual_size = {1, 1, 1};
  d.sounds.jump = "walker_jump";
  d.animation = std::map<std::string, MobAnimation>{
      {"stand", {.start = 0, .end = 40}},
      {"walk", {.start = 41, .end = 80, .speed = 30}},
      {"jump", {.start = 81, .end = 90, .loop = false}},
  };
  return d;
}

inline MobDef monster_def() {
  MobDef d = walker_def();
  d.type = "monster";
  return d;
}

// The test blocks of the scenes.
inline void register_test_blocks(engine::Server& s) {
  engine::NodeDef fence = engine::testing::test_block(kFence);
  s.registry().register_block(fence);
  s.registry().register_block(engine::testing::test_block(kWall));
  engine::NodeDef grass = engine::testing::test_block(kTallGrass);
  grass.blocks_movement = false;
  grass.drawtype = "plantlike";
  s.registry().register_block(grass);
}

using KindsFn = std::function<void(Mobs&)>;
using Settings = std::map<std::string, std::string>;

class MobWorld {
 public:
  // `more` registers further kinds besides the walker and the monster; the packages named in
  // `without` are left out of the game (the creature pack "zuva_da", for a world without its
  // kinds).
  explicit MobWorld(Settings settings = {}, KindsFn more = {},
                    std::vector<std::string> without = {}) {
    testing::SurvivalWorldOptions so;
    so.settings = std::move(settings);
    so.without = std::move(without);
    so.game_package = [more](Game& g) {
      register_test_blocks(g.server());
      g.mobs->register_mob(kWalker, walker_def());
      g.mobs->register_mob(kMonster, monster_def());
      if (more) more(*g.mobs);
    };
    w = std::make_unique<testing::SurvivalWorld>(std::move(so));
    if (w->ok()) w->world().activate_area({-32, -16, -32}, {31, 31, 31});
  }

  engine::Server& s() { return w->server(); }
  Mobs& mobs() { return *w->game().mobs; }
  bool ok() const { return w->ok(); }

  engine::ObjectRef spawn(const std::string& name, engine::v3f pos, const std::string& data = "") {
    return s().entities().spawn_entity(pos, name, data);
  }
  Mob& mob(const engine::ObjectRef& o) {
    Mob* m = o ? mobs().creature(*o) : nullptr;
    if (!m) throw std::runtime_error("not a live creature");
    return *m;
  }
  void set(engine::v3i p, const std::string& name) {
    s().map().set_block(p, engine::Node{name, 0, 0});
  }
  void step(int n = 1, double dtime = 0.05) { w->world().step(n, dtime); }

  std::unique_ptr<testing::SurvivalWorld> w;
};

}  // namespace survival::mobs_testing
