/*
 * Takes one spawner in one world through several setups and its removal, checking metadata, timer
 * and doll along the way. The steps build on each other: each setup has to overwrite what the one
 * before left. The metadata pointer is fetched once after the first setup and read again after the
 * later ones, so they must keep writing to the same object.
 */
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;

// Searches a radius of 1, wider than the 0.5 the spawner code uses, so a second doll slightly off
// the cell would be counted too.
std::vector<engine::ObjectRef> dolls(engine::Server& s, v3i pos) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(engine::v3f(pos), 1))
    if (o && o->is_valid() && o->kind_name() == VkrMobspawners::kDoll) out.push_back(o);
  return out;
}

TEST(VkrMobspawners, SetupStoresTheSettingsKeepsOneDollAndStartsTheTimer) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  w.join("singleplayer", {0, 1.5, 0});
  const v3i pos{2, 1, 2};
  // Map generation may carve through it no more than through a chest.
  ASSERT_NE(s.registry().block(VkrMobspawners::kSpawner), nullptr);
  EXPECT_FALSE(s.registry().block(VkrMobspawners::kSpawner)->is_ground_content());
  s.map().set_block(pos, {VkrMobspawners::kSpawner, 0, 0});
  VkrMobspawners& spawners = *w.game().vkr_mobspawners;

  spawners.setup_spawner(pos);
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->get_string("Mob"), "zuva_da:pig");
  EXPECT_EQ(meta->get_int("MinLight"), 0);
  EXPECT_EQ(meta->get_int("MaxLight"), 15);
  EXPECT_EQ(meta->get_int("MaxMobsInArea"), 4);
  EXPECT_EQ(meta->get_int("PlayerDistance"), 15);
  EXPECT_EQ(meta->get_int("YOffset"), 0);
  EXPECT_TRUE(s.map().timer(pos).is_started());
  EXPECT_DOUBLE_EQ(s.map().timer(pos).get_timeout(), 2.0);

  SpawnerSettings llama;
  llama.mob = "zuva_da:llama";
  llama.max_light = 7;
  spawners.setup_spawner(pos, llama);
  EXPECT_EQ(meta->get_string("Mob"), "zuva_da:llama");
  EXPECT_EQ(meta->get_int("MaxLight"), 7);
  ASSERT_EQ(dolls(s, pos).size(), 1u);
  // The spawner is at y 1 and the doll is spawned 0.3 lower: 1 - 0.3 = 0.7.
  EXPECT_NEAR(dolls(s, pos)[0]->get_pos().y, 0.7, 1e-9);

  // A second setup rewrites every setting and reuses the doll, now showing the new creature.
  SpawnerSettings silverfish;
  silverfish.mob = "zuva_da:silverfish";
  spawners.setup_spawner(pos, silverfish);
  EXPECT_EQ(meta->get_string("Mob"), "zuva_da:silverfish");
  // These settings leave max_light at its default, so the 7 from the llama setup must be gone.
  EXPECT_EQ(meta->get_int("MaxLight"), 15);
  const auto after = dolls(s, pos);
  ASSERT_EQ(after.size(), 1u);
  ASSERT_NE(after[0]->entity(), nullptr);
  EXPECT_EQ(after[0]->entity()->field("_mob").as_string(), "zuva_da:silverfish");
  // The saved text has to follow the new creature as well, since a doll takes its creature from it
  // on activation.
  EXPECT_EQ(after[0]->entity()->kind().get_saved_data(*after[0]->entity()), "zuva_da:silverfish");

  // Through the creature framework (as a spawn egg does), the creature alone: every other
  // setting returns to its default.
  spawners.setup_spawner(pos, llama);
  // The hook is a callable that something has to fill in, so it is checked before the call.
  ASSERT_TRUE(w.game().mobs->setup_spawner);
  w.game().mobs->setup_spawner(pos, "zuva_da:squid");
  EXPECT_EQ(meta->get_string("Mob"), "zuva_da:squid");
  EXPECT_EQ(meta->get_int("MaxLight"), 15);

  // Removing the spawner removes its doll.
  s.map().remove_block(pos);
  EXPECT_TRUE(dolls(s, pos).empty());
}

}  // namespace
}  // namespace survival
