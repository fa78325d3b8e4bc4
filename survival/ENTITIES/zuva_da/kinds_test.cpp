/*
 * Holds the creature pack's registered data against values written out by hand: definitions and
 * spawn eggs, the squid's old name, natural spawn rules and load messages. Each test starts its
 * own SurvivalWorld, so nothing carries over between tests, and stops at once if the start failed,
 * because what follows reads tables filled during that start. The first test only reads those
 * tables; the alias and spawn rule tests also act on the map, which needs an area activated before
 * anything is put there. A deliberate change to a kind's numbers has to be made here as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/zuva_da/zuva_da.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using Strings = std::vector<std::string>;

// Compared as whole vectors, so the order of the two names counts as well as their presence. It
// serves both as the medium the water kinds move in and as the node list of their spawn rules.
const Strings kWater = {"vkr_core:water_source", "vkrx_core:river_water_source"};

TEST(CreaturePack, TheKindsWithDefinitionsFollowTheirTables) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  Mobs& mobs = *w.game().mobs;
  // The rows fill this by position, so a new field needs a value at the same place in every row;
  // one put between two numbers could otherwise shift the rest without a compile error.
  struct Row {
    const char* name;
    const char* type;
    bool passive;
    double hp_min, hp_max, armor, damage, reach, walk, run, view;
    const char* attack;
    bool fly;
    // Kinds that do not fly still expect {"air"} here, not an empty list.
    Strings fly_in;
    engine::Box box;
    // One number for both the x and the y scale. The two guardians share a mesh and differ by
    // this: 3 against 7.
    double size;
    const char* mesh;
    // Only the number of texture sets is compared, not their names: five for the llama, one for
    // the others.
    size_t texture_sets;
    // Compared with the item description up to its first newline. Without a newline, find gives
    // npos and substr keeps the whole text.
    const char* egg;
    const char* icon;
  };
  const Row rows[] = {
      {"zuva_da:agent",
       "npc",
       true,
       20,
       20,
       100,
       0,
       3,
       0.6,
       2,
       16,
       "",
       false,
       {"air"},
       {{-0.35, -0.01, -0.35}, {0.35, 1, 0.35}},
       3,
       "zuva_da_agent.b3d",
       1,
       "Agent",
       "zuva_da_spawn_icon_agent.png"},
      {"zuva_da:blaze",
       "monster",
       false,
       20,
       20,
       100,
       6,
       2,
       0.8,
       1.6,
       16,
       "dogshoot",
       true,
       {"air"},
       {{-0.3, -0.01, -0.3}, {0.3, 1.79, 0.3}},
       3,
       "zuva_da_blaze.b3d",
       1,
       "Blaze",
       "zuva_da_spawn_icon_blaze.png"},
      {"zuva_da:enderdragon",
       "monster",
       false,
       200,
       200,
       100,
       10,
       3,
       6,
       6,
       35,
       "dogshoot",
       true,
       {"air"},
       {{-2, 3, -2}, {2, 5, 2}},
       3,
       "zuva_da_dragon.b3d",
       1,
       "Ender Dragon",
       "zuva_da_spawn_icon_dragon.png"},
      {"zuva_da:endermite",
       "monster",
       false,
       8,
       8,
       100,
       2,
       1,
       1,
       2,
       16,
       "",
       false,
       {"air"},
       {{-0.2, -0.01, -0.2}, {0.2, 0.29, 0.2}},
       3,
       "zuva_da_endermite.b3d",
       1,
       "Endermite",
       "zuva_da_spawn_icon_endermite.png"},
      {"zuva_da:guardian",
       "monster",
       false,
       30,
       30,
       100,
       6,
       3,
       2,
       4,
       16,
       "dogfight",
       true,
       kWater,
       {{-0.425, 0.25, -0.425}, {0.425, 1.1, 0.425}},
       3,
       "zuva_da_guardian.b3d",
       1,
       "Guardian",
       "zuva_da_spawn_icon_guardian.png"},
      {"zuva_da:guardian_elder",
       "monster",
       false,
       80,
       80,
       100,
       8,
       3,
       2,
       4,
       16,
       "dogfight",
       true,
       kWater,
       {{-0.99875, 0.5, -0.99875}, {0.99875, 2.4975, 0.99875}},
       7,
       "zuva_da_guardian.b3d",
       1,
       "Elder Guardian",
       "zuva_da_spawn_icon_guardian_elder.png"},
      {"zuva_da:llama",
       "animal",
       false,
       15,
       30,
       100,
       0,
       3,
       1,
       4.4,
       16,
       "",
       false,
       {"air"},
       {{-0.45, -0.01, -0.45}, {0.45, 1.86, 0.45}},
       3,
       "zuva_da_llama.b3d",
       5,
       "Llama",
       "zuva_da_spawn_icon_llama.png"},
      {"zuva_da:silverfish",
       "monster",
       false,
       8,
       8,
       100,
       1,
       1,
       0.6,
       2,
       16,
       "dogfight",
       false,
       {"air"},
       {{-0.4, -0.01, -0.4}, {0.4, 0.44, 0.4}},
       3,
       "zuva_da_silverfish.b3d",
       1,
       "Silverfish",
       "zuva_da_spawn_icon_silverfish.png"},
      {"zuva_da:squid",
       "animal",
       true,
       10,
       10,
       100,
       0,
       3,
       1,
       2,
       16,
       "",
       true,
       kWater,
       {{-0.4, 0.1, -0.4}, {0.4, 0.9, 0.4}},
       1.75,
       "zuva_da_squid.b3d",
       1,
       "Squid",
       "zuva_da_spawn_icon_squid.png"},
  };
  // A wrong value is reported under the kind's name and the loop goes on, but a missing definition
  // or egg ends the whole test, since the lines after it dereference the pointer.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::shared_ptr<const MobDef> d = mobs.definition(r.name);
    ASSERT_TRUE(d);
    EXPECT_TRUE(mobs.spawning_mobs.count(r.name));
    EXPECT_EQ(d->type, r.type);
    EXPECT_EQ(d->passive, r.passive);
    EXPECT_EQ(d->hp_min, r.hp_min);
    EXPECT_EQ(d->hp_max, r.hp_max);
    EXPECT_EQ(d->armor, r.armor);
    EXPECT_EQ(d->damage, r.damage);
    EXPECT_EQ(d->reach, r.reach);
    EXPECT_EQ(d->walk_velocity, r.walk);
    EXPECT_EQ(d->run_velocity, r.run);
    EXPECT_EQ(d->view_range, r.view);
    EXPECT_EQ(d->attack_type, r.attack);
    EXPECT_EQ(d->fly, r.fly);
    EXPECT_EQ(d->fly_in, r.fly_in);
    EXPECT_EQ(d->collisionbox, r.box);
    EXPECT_EQ(d->visual, "mesh");
    EXPECT_EQ(d->visual_size.x, r.size);
    EXPECT_EQ(d->visual_size.y, r.size);
    EXPECT_EQ(d->mesh, r.mesh);
    EXPECT_EQ(d->textures.size(), r.texture_sets);
    // The egg is registered under the kind's own name, so one string finds both the definition and
    // the item.
    const engine::ItemDef* egg = w.server().registry().item(r.name);
    ASSERT_NE(egg, nullptr);
    // The first line: the work-in-progress marks add a second one to a few eggs.
    EXPECT_EQ(egg->description.substr(0, egg->description.find('\n')), r.egg);
    EXPECT_EQ(egg->inventory_image, r.icon);
    EXPECT_EQ(egg->group("spawn_egg"), 1);
  }

  // The loop above has already found a definition under this name, so the dereference is not of a
  // null pointer. The returned shared_ptr is gone after this line; the reference relies on the
  // registry of kinds keeping its own share.
  const MobDef& blaze = *mobs.definition("zuva_da:blaze");
  EXPECT_EQ(blaze.arrow, "zuva_da:blaze_fireball");
  EXPECT_EQ(blaze.shoot_interval, 3.5);
  EXPECT_EQ(blaze.jump_height, 4);
  EXPECT_EQ(blaze.fall_speed, -2.25);
  EXPECT_EQ(blaze.fall_damage, 0);
  EXPECT_EQ(blaze.water_damage, 2);
  EXPECT_EQ(blaze.glow, 14);
  // The angle is in radians, minus half a turn. It is compared with a few units of rounding
  // allowed, unlike the exact comparisons around it.
  EXPECT_DOUBLE_EQ(blaze.rotate, -std::numbers::pi);
  EXPECT_EQ(blaze.pathfinding, 1);
  EXPECT_EQ(blaze.blood_amount, 0);
  ASSERT_EQ(blaze.drops.size(), 1u);
  EXPECT_EQ(blaze.drops[0].name, "vkr_mobitems:blaze_rod");
  EXPECT_EQ(blaze.drops[0].min, 0);

  const MobDef& dragon = *mobs.definition("zuva_da:enderdragon");
  EXPECT_EQ(dragon.arrow, "zuva_da:fireball2");
  EXPECT_EQ(dragon.shoot_interval, 0.5);
  EXPECT_EQ(dragon.shoot_offset, -1);
  EXPECT_EQ(dragon.dogshoot_switch, 1);
  EXPECT_EQ(dragon.dogshoot_count_max, 5);
  EXPECT_EQ(dragon.dogshoot_count2_max, 5);
  EXPECT_EQ(dragon.stepheight, 1.2);
  EXPECT_TRUE(dragon.ignores_nametag);
  EXPECT_TRUE(dragon.attack_animals);
  EXPECT_EQ(dragon.walk_chance, 100);
  EXPECT_EQ(dragon.jump_height, 14);
  ASSERT_EQ(dragon.drops.size(), 1u);
  EXPECT_EQ(dragon.drops[0].name, "vkr_end:dragon_egg");

  // Drops by role, in the tables' order.
  const MobDef& elder = *mobs.definition("zuva_da:guardian_elder");
  // Asserted before the indexing: with eight entries, index 7 is the last one. The plain
  // guardian's list is one shorter.
  ASSERT_EQ(elder.drops.size(), 8u);
  EXPECT_EQ(elder.drops[1].name, "vkr_sponges:sponge_wet");
  EXPECT_EQ(elder.drops[7].name, "vkr_fishing:pufferfish_raw");
  EXPECT_EQ(elder.drops[7].chance, 160);
  EXPECT_EQ(mobs.definition("zuva_da:guardian")->drops.size(), 7u);
  EXPECT_EQ(mobs.definition("zuva_da:squid")->drops[0].name, "vkr_dye:black");
  EXPECT_EQ(mobs.definition("zuva_da:squid")->drops[0].max, 3);
  // Compared with the configured list, not a copy of it, so the llama must follow whatever the
  // horse entry holds. A missing entry makes at() throw, which fails the test.
  EXPECT_EQ(mobs.definition("zuva_da:llama")->follow, w.game().zuva_da->follow.at("horse"));
  EXPECT_EQ(mobs.definition("zuva_da:silverfish")->replace_list.size(), 6u);
  EXPECT_EQ(mobs.definition("zuva_da:silverfish")->replace_rate, 2);
}

TEST(CreaturePack, AnEntitySavedUnderTheSquidsOldNameComesBackAsASquid) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  // Covers -16 to 15 on each axis, which takes in the spawn point at (3, 0.5, 3).
  w.world().activate_area({-16, -16, -16}, {15, 15, 15});
  engine::Server& s = w.server();
  EXPECT_EQ(s.registry().resolve_alias("mobs:squid"), "zuva_da:squid");
  s.entities().spawn_entity({3, 0.5, 3}, "mobs:squid", "return {health = 3}");
  // The count is taken after the world has run, so a late replacement or a second squid would show
  // up in it.
  w.world().step(2);
  int squids = 0, old = 0;
  for (const engine::ObjectRef& o : s.entities().all_objects()) {
    if (o->kind_name() == "zuva_da:squid") ++squids;
    if (o->kind_name() == "mobs:squid") ++old;
  }
  // Exactly one: 0 would mean the entity was lost under its old name, 2 that it was doubled.
  EXPECT_EQ(squids, 1);
  EXPECT_EQ(old, 0);
}

TEST(CreaturePack, SpawnRulesOfTheFiveKindsThatSpawnByThemselves) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  const VkrVars& v = *w.game().vkr_vars;
  struct Rule {
    const char* name;
    Strings nodes, neighbors;
    // For example, 12500 for the blaze stands for 5000, and 13750 for the squid for 5500.
    int chance;  // 2.5 times the kind's
    int low, high;
  };
  const Rule rules[] = {
      {"zuva_da:blaze",
       {"vkr_nether:nether_brick", "vkr_nether:netherrack"},
       {"air"},
       12500,
       v.mg_nether_min,
       v.mg_nether_max},
      {"zuva_da:squid", kWater, {"vkr_core:water_source"}, 13750, -16, 0},
      {"zuva_da:guardian", kWater, kWater, 62500, -62, -10},
      {"zuva_da:guardian_elder", kWater, kWater, 100000, -62, -18},
      {"zuva_da:llama", {"vkr_core:dirt_with_dry_grass"}, {"air"}, 37500, 15, 31000},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.name);
    const std::string label = std::string(r.name) + " spawning";
    // Stays null when no label matches, which the assertion below catches before the first use.
    const engine::TimedRule* found = nullptr;
    for (const engine::TimedRule& t : s.rules().timed_rules())
      if (t.label == label) found = &t;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->nodes, r.nodes);
    EXPECT_EQ(found->neighbors, r.neighbors);
    EXPECT_EQ(found->chance, r.chance);
    EXPECT_EQ(found->interval, 30);
    // The spawn cell's height band, both ends included.
    for (const auto& [y, inside] : {std::pair{r.low - 1, false}, std::pair{r.low, true},
                                    std::pair{r.high, true}, std::pair{r.high + 1, false}}) {
      // The llama's upper bound is 31000, so its y of 31001 is skipped and that bound is tried
      // from the inside only.
      if (y > 31000) continue;  // beyond the world
      // The band applies to the cell above the ground. For the squid's low of -16, ground at -18
      // gives y = -17, which must be refused, and ground at -17 gives y = -16, which must not.
      const engine::v3i ground{0, y - 1, 0};
      w.world().activate_area(ground - engine::v3i{1, 1, 1}, ground + engine::v3i{1, 3, 1});
      // Stone is in none of the rules' node lists; the rule is run directly on this cell, and the
      // height check is still expected to answer.
      s.map().set_block(ground, {"vkr_core:stone", 0, 0});
      // Kinds share heights: the squid is refused at -17 and so is the elder guardian. Without
      // clearing, the squid's message would satisfy the elder's check.
      w.world().clear_log();
      s.rules().run_rule_now(label, ground);
      // Inside the band only the absence of this message is required; whether a creature appears
      // is not tested.
      EXPECT_EQ(w.world().logged("at (0," + std::to_string(y) + ",0) failed, out of height limit!"),
                !inside)
          << y;
    }
  }
  // The agent, the dragon, the endermite and the silverfish come only by other means.
  for (const char* name :
       {"zuva_da:agent", "zuva_da:enderdragon", "zuva_da:endermite", "zuva_da:silverfish"})
    for (const engine::TimedRule& t : s.rules().timed_rules())
      EXPECT_NE(t.label, std::string(name) + " spawning");
}

TEST(CreaturePack, ThreeKindsReportTheirLoadWhenModulesAreLogged) {
  for (const bool log_mods : {false, true}) {
    // The setting goes in at construction because the lines are logged while the world starts, so
    // each value needs a fresh world.
    testing::SurvivalWorld w(
        std::map<std::string, std::string>{{"log_mods", log_mods ? "true" : "false"}});
    ASSERT_TRUE(w.ok());
    // Checked both ways: present with the setting on, absent with it off.
    for (const char* line : {"VK Blaze loaded", "VK Llama loaded", "VK Agent loaded"})
      EXPECT_EQ(w.world().logged(line, engine::LogLevel::Action), log_mods) << line;
  }
}

}  // namespace
}  // namespace survival
