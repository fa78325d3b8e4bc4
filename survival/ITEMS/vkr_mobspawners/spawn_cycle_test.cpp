/*
 * These tests drive spawners in a world with the creature pack loaded. Most place a spawner at the
 * origin, set it up through `setup_spawner`, expire its block timer by hand and then look at three
 * things: the creatures about, the new timeout and the doll. Others reach the same code as a
 * player would, by punching, placing or using a spawn egg, or restart the world to see what
 * survives saving. Creature counts depend on light, so the world is set to noon.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/commands.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENTITIES/zuva_da/zuva_da_testing.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;
using zuva_da_testing::PackWorld;

constexpr const char* kLlama = "zuva_da:llama";
constexpr const char* kStone = "vkr_core:stone";
const v3i kAt{0, 0, 0};

// The members are public because the scenes in the tables receive a `Spawners&`; from inside a
// test, which is a derived class, protected members could not be reached through it.
class Spawners : public ::testing::Test {
 public:
  // Also called by hand inside loops over cases: it replaces the whole world, so creatures, timers
  // and players of one case cannot leak into the next.
  void SetUp() override {
    w = std::make_unique<PackWorld>();
    ASSERT_TRUE(w->ok());
    w->s().clock().set_time_of_day(0.5);
  }
  VkrMobspawners& spawners() { return *w->game().vkr_mobspawners; }
  // The block goes in first, since the settings are kept in the meta of the block at that
  // position.
  void place(const SpawnerSettings& settings, v3i at = kAt) {
    w->set(at, VkrMobspawners::kSpawner);
    spawners().setup_spawner(at, settings);
  }
  static SpawnerSettings of(const std::string& mob) {
    SpawnerSettings s;
    s.mob = mob;
    return s;
  }
  // By default the player stands 10 blocks away: inside the default player distance of 15, and
  // outside the spawn box, which reaches 4 cells.
  engine::Player& near(v3f at = {0, -0.49, 10}) { return w->w->join("ana", at); }
  // Expires the timer now, without passing any time, so a timeout read afterwards is the one the
  // handler has just chosen.
  void fire(v3i at = kAt) { w->s().map().fire_timer(at); }
  size_t count(const std::string& mob) { return w->all_of(mob).size(); }
  bool timer_started(v3i at = kAt) { return w->s().map().timer(at).is_started(); }
  double timeout(v3i at = kAt) { return w->s().map().timer(at).get_timeout(); }
  engine::ObjectRef doll(v3i at = kAt) { return spawners().find_doll(at); }

  std::unique_ptr<PackWorld> w;
};

TEST_F(Spawners, EachExpiryOfTheTimerDecidesWhetherToSpawnAndWhenToLookAgain) {
  struct Case {
    const char* name;
    std::function<void(Spawners&, SpawnerSettings&)> scene;
    const char* mob;
    size_t after;                             // creatures of the kind after one expiry
    std::optional<std::pair<int, int>> next;  // the new timeout's bounds; absent: stopped
  };
  const auto with_player = [](Spawners& t, SpawnerSettings&) { t.near(); };
  const auto llamas = [](int n) {
    return [n](Spawners& t, SpawnerSettings&) {
      t.near();
      // For n = 4 they stand at x = -3, -2, -1 and 0 with z = 3, the farthest about 4.3 from the
      // spawner and so well within the counted radius of 8.
      for (int i = 0; i < n; ++i) t.w->spawn(kLlama, {-3.0 + i, -0.49, 3});
    };
  };
  const Case cases[] = {
      {"nobody near", {}, kLlama, 0, std::pair{2, 2}},
      {"a cycle", with_player, kLlama, 4, std::pair{10, 39}},
      {"the area is full", llamas(4), kLlama, 4, std::pair{5, 20}},
      // The creatures are not counted again between tries.
      {"three about", llamas(3), kLlama, 7, std::pair{10, 39}},
      {"two guardians", with_player, "zuva_da:guardian", 2, std::pair{10, 39}},
      {"one elder guardian", with_player, "zuva_da:guardian_elder", 1, std::pair{10, 39}},
      {"one dragon", with_player, "zuva_da:enderdragon", 1, std::pair{10, 39}},
      {"no player needed", [](Spawners&, SpawnerSettings& s) { s.player_distance = 0; }, kLlama, 4,
       std::pair{10, 39}},
      {"off",
       [](Spawners& t, SpawnerSettings& s) {
         // A limit of 0 ends the handler before it starts the timer again, so the spawner stays
         // stopped.
         t.near();
         s.max_mobs_in_area = 0;
       },
       kLlama, 0, std::nullopt},
      {"too bright for a dark spawner",
       [](Spawners& t, SpawnerSettings& s) {
         // Noon light is above 7, so each of the four picks is thrown away. The cycle still counts
         // as done and gets the usual long timeout.
         t.near();
         s.max_light = 7;
       },
       kLlama, 0, std::pair{10, 39}},
      {"buried",
       [](Spawners& t, SpawnerSettings&) {
         // Fills the whole 9 x 3 x 9 box but the spawner's own cell, so the list of air cells is
         // empty and no try is made.
         t.near();
         for (int x = -4; x <= 4; ++x)
           for (int y = -1; y <= 1; ++y)
             for (int z = -4; z <= 4; ++z)
               if (v3i{x, y, z} != kAt) t.w->set({x, y, z}, kStone);
       },
       kLlama, 0, std::pair{10, 39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SpawnerSettings settings = of(c.mob);
    // The scene comes before `place`, because it may still change the settings that `place` writes
    // to the block.
    if (c.scene) c.scene(*this, settings);
    place(settings);
    fire();
    EXPECT_EQ(count(c.mob), c.after);
    // An assertion, because the bounds below make sense only if the timer runs exactly when the
    // case says so.
    ASSERT_EQ(timer_started(), c.next.has_value());
    if (c.next) {
      EXPECT_GE(timeout(), c.next->first);
      EXPECT_LE(timeout(), c.next->second);
      // Timeouts are drawn as whole seconds.
      EXPECT_EQ(timeout(), std::floor(timeout()));
    }
  }
}

TEST_F(Spawners, CreaturesAppearHalfABlockAboveAirCellsOfTheShiftedBox) {
  near();
  SpawnerSettings settings = of(kLlama);
  // The box covers y from -1 to 1, so an offset of 3 moves it to 2 to 4; creatures appear 0.5
  // higher, which gives the bounds 2.5 and 4.5 below.
  settings.y_offset = 3;
  place(settings);
  fire();
  ASSERT_EQ(count(kLlama), 4u);
  for (const engine::ObjectRef& o : w->all_of(kLlama)) {
    const v3f p = o->get_pos();
    EXPECT_LE(std::abs(p.x), 4);
    EXPECT_LE(std::abs(p.z), 4);
    EXPECT_GE(p.y, 2.5);
    EXPECT_LE(p.y, 4.5);
  }
}

TEST_F(Spawners, AnUnknownCreatureStopsTheSpawnerAndShowsNoDoll) {
  near();
  place(of("zuva_da:unicorn"));
  // Set up twice on purpose: the second attempt fails too, but the warning is logged just once for
  // each creature name.
  place(of("zuva_da:unicorn"));
  EXPECT_FALSE(doll());
  EXPECT_EQ(w->w->world().log_count("zuva_da:unicorn", engine::LogLevel::Warning), 1u);
  // The doll's warning came from the setup; the error comes from the timer, which also gives up
  // without starting again.
  fire();
  EXPECT_TRUE(
      w->w->world().logged("[vkr_mobspawners] Mob Spawner: Mob doesn't exist: "
                           "zuva_da:unicorn",
                           engine::LogLevel::Error));
  EXPECT_FALSE(timer_started());
  // Set up anew for a known creature, it shows its doll and runs again.
  place(of(kLlama));
  EXPECT_TRUE(doll());
  EXPECT_TRUE(timer_started());
}

TEST_F(Spawners, TheDollIsASmallTurningCopyOfTheCreature) {
  struct Case {
    const char* mob;
    // The final size, after either the scale of a third or the fixed table: the llama and the
    // squid are scaled, the other three have their own rows.
    double size;
    const char* mesh;
  };
  const Case cases[] = {
      {"zuva_da:guardian", 0.6, "zuva_da_guardian.b3d"},
      {"zuva_da:guardian_elder", 0.72, "zuva_da_guardian.b3d"},
      {"zuva_da:enderdragon", 0.16, "zuva_da_dragon.b3d"},
      {kLlama, 3 * 0.33333, "zuva_da_llama.b3d"},
      {"zuva_da:squid", 1.75 * 0.33333, "zuva_da_squid.b3d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mob);
    // Every row sets up the same cell again, so this also shows that the doll of the previous
    // creature gives way to the new one.
    place(of(c.mob));
    engine::ObjectRef d = doll();
    ASSERT_TRUE(d);
    const engine::ObjectProperties p = d->get_properties();
    EXPECT_NEAR(p.visual_size.x, c.size, 1e-9);
    EXPECT_NEAR(p.visual_size.y, c.size, 1e-9);
    EXPECT_EQ(p.mesh, c.mesh);
    EXPECT_EQ(p.textures, w->mobs().definition(c.mob)->textures.front());
    EXPECT_FALSE(p.pointable);
    EXPECT_FALSE(p.physical);
    EXPECT_DOUBLE_EQ(p.automatic_rotate, 2.9 * std::numbers::pi);
    EXPECT_EQ(d->armor().at("immortal"), 1);
  }
}

TEST_F(Spawners, ADollOutsideASpawnerGoesAfterASecond) {
  place(of(kLlama));
  // Spawned directly, in a cell with no spawner; the last argument is the name that shapes it.
  engine::ObjectRef stray =
      w->s().entities().spawn_entity({6, 0, 6}, VkrMobspawners::kDoll, kLlama);
  ASSERT_TRUE(stray && stray->is_valid());
  // At 0.9 s the doll has not yet looked at its cell; the next 0.3 s bring it to 1.2 s, past the
  // limit of 1 s.
  w->w->step_seconds(0.9);
  EXPECT_TRUE(stray->is_valid());
  w->w->step_seconds(0.3);
  EXPECT_FALSE(stray->is_valid());
  // The caged doll makes the same check on each later step and stays, because it finds the spawner
  // in its cell.
  w->w->step_seconds(3);
  EXPECT_TRUE(doll());
  // Removing the spawner takes its doll along.
  w->s().map().remove_block(kAt);
  EXPECT_FALSE(doll());
}

TEST_F(Spawners, AMissingDollComesBackByAPunchAPlayerNearOrALoad) {
  place(of(kLlama));
  // A failed assertion in here leaves only the lambda, not the test. The step after the removal
  // lets the world settle before the doll is looked for.
  const auto lose_doll = [this] {
    doll()->remove();
    w->step();
    ASSERT_FALSE(doll());
  };
  // A punch.
  lose_doll();
  // She is needed for the timer part as well: with nobody near, the handler returns before it
  // looks for a doll.
  engine::Player& ana = near({0, -0.49, 2});
  w->s().interact().primary(ana, engine::PointedThing::node(kAt, kAt + v3i{0, 1, 0}));
  EXPECT_TRUE(doll());
  // The timer, once a player is near.
  lose_doll();
  fire();
  EXPECT_TRUE(doll());
  // Loading the spawner's map section.
  lose_doll();
  ASSERT_TRUE(w->w->restart());
  // Nobody has joined since the restart, so the area has to be activated by hand for the spawner's
  // section to load.
  w->w->world().activate_area({-8, -8, -8}, {8, 8, 8});
  EXPECT_TRUE(w->game().vkr_mobspawners->find_doll(kAt));
}

TEST_F(Spawners, OnlyAPlayerWithMaphackPlacesASpawnerWhichIsSetUpWithTheDefaults) {
  struct Case {
    const char* name;
    bool maphack;
    const char* under;  // the pointed block
    v3i pointed;
    // Tall grass gives way to the spawner, which then stands in the pointed cell itself; on stone
    // it stands one above.
    v3i expect;  // where the spawner stands
  };
  const Case cases[] = {
      {"into tall grass", true, "vkr_flowers:tallgrass", {2, 0, 2}, {2, 0, 2}},
      {"against stone", true, kStone, {2, 0, 2}, {2, 1, 2}},
      {"without maphack", false, kStone, {2, 0, 2}, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    engine::Player& ana = near({0, -0.49, 0});
    if (c.maphack)
      engine::testing::grant(w->s(), "ana", {"maphack"});
    else
      w->s().commands().revoke("ana", {"maphack", "creative"});
    w->set(c.pointed, c.under);
    // Two in hand, so that a refusal shows as an unchanged count.
    ana.set_wielded(engine::ItemStack(VkrMobspawners::kSpawner, 2));
    w->s().interact().secondary(ana,
                                engine::PointedThing::node(c.pointed, c.pointed + v3i{0, 1, 0}));
    if (!c.maphack) {
      EXPECT_EQ(w->at(c.expect), "air");
      EXPECT_EQ(ana.wielded().get_count(), 2);
      const auto chat = engine::testing::chat_of(w->s(), "ana");
      ASSERT_FALSE(chat.empty());
      EXPECT_EQ(chat.back(),
                "Placement denied. You need the “maphack” privilege to place mob spawners.");
      continue;
    }
    ASSERT_EQ(w->at(c.expect), VkrMobspawners::kSpawner);
    const engine::BlockMeta* meta = w->s().map().find_meta(c.expect);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->get_string("Mob"), "zuva_da:pig");
    EXPECT_EQ(meta->get_int("MaxMobsInArea"), 4);
    EXPECT_TRUE(timer_started(c.expect));
  }

  // Without a player nobody could hold the privilege: the item is not placed.
  SetUp();
  const engine::ItemDef* item = w->s().registry().item(VkrMobspawners::kSpawner);
  ASSERT_TRUE(item && item->on_place);
  // Calls the handler directly with no placer, which a player's click could not do. The full stack
  // has to come back and the cell above stay air.
  const std::optional<engine::ItemStack> left =
      item->on_place(engine::ItemStack(VkrMobspawners::kSpawner, 1), nullptr,
                     engine::PointedThing::node({2, -1, 2}, {2, 0, 2}));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->get_count(), 1);
  EXPECT_EQ(w->at({2, 0, 2}), "air");
}

TEST_F(Spawners, ASpawnEggOnASpawnerSetsItsCreatureAndResetsTheOtherSettings) {
  engine::Player& ana = near({0, -0.49, 2});
  engine::testing::grant(w->s(), "ana", {"maphack"});
  // Each setting is given a value other than its default, so one that the egg failed to reset
  // would show up below.
  SpawnerSettings dungeon = of("zuva_da:silverfish");
  dungeon.max_light = 7;
  dungeon.max_mobs_in_area = 2;
  dungeon.player_distance = 5;
  dungeon.y_offset = 1;
  dungeon.min_light = 3;
  place(dungeon);
  // The spawn egg has the same name as the creature it stands for.
  ana.set_wielded(engine::ItemStack(kLlama, 1));
  w->s().interact().secondary(ana, engine::PointedThing::node(kAt, kAt + v3i{0, 1, 0}));
  const engine::BlockMeta* meta = w->s().map().find_meta(kAt);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->get_string("Mob"), kLlama);
  EXPECT_EQ(meta->get_int("MinLight"), 0);
  EXPECT_EQ(meta->get_int("MaxLight"), 15);
  EXPECT_EQ(meta->get_int("MaxMobsInArea"), 4);
  EXPECT_EQ(meta->get_int("PlayerDistance"), 15);
  EXPECT_EQ(meta->get_int("YOffset"), 0);
  ASSERT_TRUE(doll());
  EXPECT_EQ(doll()->get_properties().mesh, "zuva_da_llama.b3d");
}

TEST_F(Spawners, ASpawnerSetUpInAnOlderWorldSpawnsAtItsNextTimer) {
  // What the first spawner package left: the six keys, a started timer and a doll that
  // knew only the creature's name.
  w->set(kAt, VkrMobspawners::kSpawner);
  // The keys are written by hand, not through `setup_spawner`, so the test holds the stored names
  // and the doll's saved string fixed: renaming a key would break existing worlds.
  engine::BlockMeta* meta = w->s().map().meta(kAt);
  ASSERT_NE(meta, nullptr);
  meta->set_string("Mob", "zuva_da:silverfish");
  meta->set_int("MinLight", 0);
  meta->set_int("MaxLight", 15);
  meta->set_int("MaxMobsInArea", 4);
  meta->set_int("PlayerDistance", 15);
  meta->set_int("YOffset", 0);
  w->s().map().timer(kAt).start(2);
  w->s().entities().spawn_entity(v3f{0, -0.3, 0}, VkrMobspawners::kDoll, "zuva_da:silverfish");
  ASSERT_TRUE(w->w->restart());
  w->w->world().activate_area({-8, -8, -8}, {8, 8, 8});
  // Set again after the restart so that the cycle runs at noon as in the other tests.
  w->s().clock().set_time_of_day(0.5);
  // One doll, not two: loading the section must find the saved doll and not add another.
  ASSERT_EQ(w->all_of(VkrMobspawners::kDoll).size(), 1u);
  EXPECT_EQ(w->all_of(VkrMobspawners::kDoll)[0]->get_properties().mesh, "zuva_da_silverfish.b3d");
  near();
  // Past the 2 s timer, so this cycle starts by itself and not through `fire`.
  w->w->step_seconds(2.5);
  EXPECT_EQ(count("zuva_da:silverfish"), 4u);
}

}  // namespace
}  // namespace survival
