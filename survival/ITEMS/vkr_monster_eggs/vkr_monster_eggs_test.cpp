/*
 * Checks the infested blocks in three ways: their registered definitions against a separate table,
 * what comes out of them when dug or blown up, and that terrain generation finds infested stone by
 * name. The digging cases each build a world of their own, because the creative setting is passed
 * in at construction and the silverfish are counted across the whole world.
 */
#include "survival/ITEMS/vkr_monster_eggs/vkr_monster_eggs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/commands.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;

constexpr const char* kInfestedStone = "vkr_monster_eggs:monster_egg_stone";

// Counts valid silverfish anywhere in the world, so one that has moved away from the broken block
// still counts.
int silverfish(engine::Server& s) {
  int n = 0;
  for (const engine::ObjectRef& o : s.entities().all_objects())
    if (o->is_valid() && o->kind_name() == "zuva_da:silverfish") ++n;
  return n;
}

TEST(InfestedBlocks, TheSixBlocksLookLikeStoneAndOnlyInfestedStoneIsGroundContent) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  struct Row {
    const char* name;
    const char* description;
    const char* texture;
    bool ground;
  };
  // Written out here instead of being read from the package's table, so an accidental change to a
  // row there fails the test.
  const Row rows[] = {
      {"stone", "Infested Stone", "default_stone.png", true},
      {"cobble", "Infested Cobblestone", "default_cobble.png", false},
      {"stonebrick", "Infested Stone Bricks", "default_stone_brick.png", false},
      {"stonebrickcracked", "Infested Cracked Stone Bricks", "vkr_core_stonebrick_cracked.png",
       false},
      {"stonebrickmossy", "Infested Mossy Stone Bricks", "vkr_core_stonebrick_mossy.png", false},
      {"stonebrickcarved", "Infested Chiseled Stone Bricks", "vkr_core_stonebrick_carved.png",
       false},
  };
  for (const Row& r : rows) {
    const std::string name = std::string("vkr_monster_eggs:monster_egg_") + r.name;
    SCOPED_TRACE(name);
    const engine::NodeDef* d = w.server().registry().block(name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->description, r.description);
    EXPECT_EQ(d->tiles, std::vector<std::string>{r.texture});
    EXPECT_EQ(d->is_ground_content(), r.ground);
    EXPECT_EQ(d->group("spawns_silverfish"), 1);
    EXPECT_EQ(d->group("dig_immediate"), 3);
    EXPECT_EQ(d->group("deco_block"), 1);
    EXPECT_DOUBLE_EQ(vkr_autogroup::kBlastResistance.get(*d), 3.75);
    EXPECT_DOUBLE_EQ(vkr_autogroup::kHardness.get(*d), 0);
  }
}

TEST(InfestedBlocks, ASurvivalDigReleasesASilverfishACreativeDigOrABlastNone) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> settings;
    bool blast;
    int released;
  };
  const Case cases[] = {
      {"dug in survival", {}, false, 1},
      {"dug in creative mode", {{"creative_mode", "true"}}, false, 0},
      {"blown up", {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world per case: a silverfish released by the first case would otherwise spoil the
    // expected 0 of the next two.
    testing::SurvivalWorld w(c.settings);
    ASSERT_TRUE(w.ok());
    engine::Player& ana = testing::join_on_floor(w);
    const v3i at{2, 1, 0};
    w.server().map().set_block(at, {kInfestedStone, 0, 0});
    if (c.blast) {
      // The blast removes the block without a dig, so after_dig doesn't run. The check below makes
      // sure the block is really gone, as an untouched block would release nothing either.
      w.game().tnt->boom(engine::v3f(at), {});
      EXPECT_NE(w.server().map().get_block(at).name, kInfestedStone);
    } else {
      testing::look_at(ana, engine::v3f(at));
      EXPECT_TRUE(testing::dig_as_player(w, ana, at).dug);
    }
    // Lets the world run on before counting, so that anything released with a delay shows up too.
    w.world().step(2);
    EXPECT_EQ(silverfish(w.server()), c.released);
    // It drops nothing.
    EXPECT_TRUE(w.server().entities().objects_in_radius(engine::v3f(at), 1.5).size() ==
                static_cast<size_t>(c.released));
  }
}

TEST(InfestedBlocks, MapGenerationFindsInfestedStoneForItsExtremeHillsRule) {
  testing::SurvivalWorld w(std::map<std::string, std::string>{{"mg_name", "terrain"}});
  ASSERT_TRUE(w.ok());
  // Activating the area makes the generator produce terrain there, 80 cells along each axis (-40
  // to 39), so its use of the block name is exercised before the log is searched.
  w.world().activate_area({-40, -40, -40}, {39, 39, 39});
  EXPECT_FALSE(w.world().logged("no block named \"vkr_monster_eggs:monster_egg_stone\""));
  EXPECT_TRUE(w.server().registry().block(kInfestedStone));
}

}  // namespace
}  // namespace survival
