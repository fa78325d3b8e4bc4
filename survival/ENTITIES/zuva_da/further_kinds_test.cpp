#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/commands.h"
#include "survival/ENTITIES/zuva_da/zuva_da.h"
#include "survival/ENTITIES/zuva_da/zuva_da_testing.h"
#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;
using zuva_da_testing::PackWorld;

class FurtherKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<PackWorld>();
    ASSERT_TRUE(w->ok());
    ana = &w->w->join("ana", {0, -0.49, -2});
    w->s().commands().revoke("ana", {"creative"});
  }
  Mob& creature(const std::string& name, v3f at = {0, -0.49, 0}) {
    Mob& m = w->mob(w->spawn(name, at));
    m.delay = 0;
    return m;
  }
  void click(Mob& m, const engine::ItemStack& held) {
    ana->set_wielded(held);
    ana->set_pos(m.object->get_pos() + v3f{1.2, 0, 0});
    w->s().interact().secondary(*ana, engine::PointedThing::obj(m.object->shared_from_this()));
  }
  int dropped(const std::string& item) {
    int n = 0;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (o->is_valid() && o->entity() && o->kind_name() == "__builtin:item") {
        const engine::ItemStack stack =
            engine::ItemStack::from_string(o->entity()->field("itemstring").as_string());
        if (stack.get_name() == item) n += stack.get_count();
      }
    return n;
  }
  std::unique_ptr<PackWorld> w;
  engine::Player* ana = nullptr;
};

// Every further kind is a creature with a spawn egg of its name, and the kinds that keep
// players from sleeping are exactly the monsters outside the pack's exceptions.
TEST_F(FurtherKinds, EveryNameIsACreatureKindWithAnEggOfItsName) {
  struct Row {
    const char* name;
    const char* type;
  };
  const Row rows[] = {
      {"zuva_da:zombie", "monster"},
      {"zuva_da:baby_zombie", "monster"},
      {"zuva_da:husk", "monster"},
      {"zuva_da:baby_husk", "monster"},
      {"zuva_da:villager_zombie", "monster"},
      {"zuva_da:pigman", "npc"},
      {"zuva_da:baby_pigman", "npc"},
      {"zuva_da:skeleton", "monster"},
      {"zuva_da:stray", "monster"},
      {"zuva_da:witherskeleton", "monster"},
      {"zuva_da:spider", "monster"},
      {"zuva_da:cave_spider", "monster"},
      {"zuva_da:slime_big", "monster"},
      {"zuva_da:slime_small", "monster"},
      {"zuva_da:slime_tiny", "monster"},
      {"zuva_da:magma_cube_big", "monster"},
      {"zuva_da:magma_cube_small", "monster"},
      {"zuva_da:magma_cube_tiny", "monster"},
      {"zuva_da:enderman", "monster"},
      {"zuva_da:ghast", "monster"},
      {"zuva_da:wither", "monster"},
      {"zuva_da:witch", "monster"},
      {"zuva_da:iron_golem", "npc"},
      {"zuva_da:polar_bear", "animal"},
      {"zuva_da:killer_bunny", "monster"},
      {"zuva_da:shulker", "monster"},
      {"zuva_da:wolf", "animal"},
      {"zuva_da:cat", "animal"},
      {"zuva_da:ocelot", "animal"},
      {"zuva_da:vex", "monster"},
      {"zuva_da:evoker", "monster"},
      {"zuva_da:illusioner", "monster"},
      {"zuva_da:vindicator", "monster"},
      {"zuva_da:chicken", "animal"},
      {"zuva_da:pig", "animal"},
      {"zuva_da:cow", "animal"},
      {"zuva_da:parrot", "animal"},
  };
  ASSERT_EQ(std::size(rows), 37u);
  for (const Row& row : rows) {
    std::shared_ptr<const MobDef> def = w->mobs().definition(row.name);
    ASSERT_TRUE(def) << row.name;
    EXPECT_EQ(def->type, row.type) << row.name;
    EXPECT_TRUE(w->s().registry().item(row.name)) << row.name << " has no spawn egg";
    EXPECT_TRUE(w->spawn(row.name, {0, -0.49, 0})) << row.name << " cannot be spawned";
  }
}

// A chick from a thrown egg halves the chicken's own body, which the chicken keeps after
// its first activation.
TEST_F(FurtherKinds, AChickenKnowsItsBaseSizeAndBoxOnceActive) {
  Mob& chicken = creature("zuva_da:chicken");
  std::shared_ptr<const MobDef> def = w->mobs().definition("zuva_da:chicken");
  EXPECT_EQ(chicken.base_size.x, def->visual_size.x);
  EXPECT_EQ(chicken.base_colbox.max.y, def->collisionbox.max.y);
  EXPECT_GT(chicken.base_colbox.max.y, 0);
}

// The pack's arrow names its shooter's object id in `_shooter`, as the bow arrows do.
TEST_F(FurtherKinds, ThePackArrowCarriesItsShootersObjectId) {
  Mob& skeleton = creature("zuva_da:skeleton");
  engine::ObjectRef arrow = w->launch("zuva_da:arrow_entity", {5, 1, 5}, {0, 0, 1});
  arrow->entity()->set_field("owner_id", std::to_string(skeleton.object->id()));
  w->step();
  ASSERT_TRUE(vkr_bows::kShooter.has(*arrow->entity()));
  EXPECT_EQ(vkr_bows::kShooter.get(*arrow->entity()).as_number(), skeleton.object->id());
}

// A big slime that dies splits into small ones, a small one into tiny ones, a tiny one
// into none; magma cubes alike.
TEST_F(FurtherKinds, SlimesAndMagmaCubesSplitIntoTheNextSize) {
  struct Case {
    const char* kind;
    const char* into;  // "" : no split
  };
  const Case cases[] = {
      {"zuva_da:slime_big", "zuva_da:slime_small"},
      {"zuva_da:slime_small", "zuva_da:slime_tiny"},
      {"zuva_da:slime_tiny", ""},
      {"zuva_da:magma_cube_big", "zuva_da:magma_cube_small"},
  };
  for (const Case& c : cases) {
    PackWorld pw;
    ASSERT_TRUE(pw.ok());
    engine::ObjectRef o = pw.spawn(c.kind, {0, -0.49, 0});
    pw.step();
    engine::ToolProfile kill;
    kill.full_punch_time = 1;
    kill.damage["fleshy"] = 100;
    o->punch(nullptr, 1, kill, {0, 0, 0});
    pw.step(3);
    if (*c.into) {
      const size_t n = pw.all_of(c.into).size();
      EXPECT_GE(n, 2u) << c.kind;
      EXPECT_LE(n, 4u) << c.kind;
    } else {
      EXPECT_TRUE(pw.all_of("zuva_da:slime_small").empty());
    }
  }
}

// Shears take a sheep's wool and wear by the configured 276; an empty bucket milks a cow.
TEST_F(FurtherKinds, ShearsShearASheepAndABucketMilksACow) {
  const ZuvaDa& z = *w->game().zuva_da;
  Mob& sheep = creature("zuva_da:sheep");
  click(sheep, engine::ItemStack(z.item("shears")));
  EXPECT_TRUE(sheep.gotten);
  EXPECT_EQ(ana->wielded().get_wear(), 276);
  w->step(40);
  int wool = dropped(z.item("wool_white"));
  for (const engine::ItemStack& stack : ana->inventory().get_list("main"))
    if (stack.get_name() == z.item("wool_white")) wool += stack.get_count();
  EXPECT_GE(wool, 1);
  EXPECT_LE(wool, 3);

  Mob& cow = creature("zuva_da:cow", {4, -0.49, 0});
  click(cow, engine::ItemStack(z.item("bucket")));
  EXPECT_EQ(ana->wielded().get_name(), "vkr_mobitems:milk_bucket");
}

// Cows, sheep and pigs follow the items of their roles.
TEST_F(FurtherKinds, FarmAnimalsFollowTheirRolesItems) {
  const ZuvaDa& z = *w->game().zuva_da;
  for (const char* kind : {"cow", "sheep", "pig"}) {
    auto it = z.follow.find(kind);
    ASSERT_NE(it, z.follow.end()) << kind;
    EXPECT_EQ(w->mobs().definition(std::string("zuva_da:") + kind)->follow, it->second) << kind;
  }
  // The game names its own bucket; no game names a role that does not exist.
  EXPECT_TRUE(z.is_item_variable_overridden("bucket"));
  EXPECT_FALSE(z.is_item_variable_overridden("no such role"));
}

// A jack o'lantern set on a T of iron blocks becomes an iron golem; a figure that lacks an
// arm stays as it is.
TEST_F(FurtherKinds, AJackOLanternOnATOfIronBlocksSummonsAnIronGolem) {
  const std::string iron = w->game().zuva_da->item("iron_block");
  struct Case {
    const char* what;
    bool both_arms;
    bool golem;
  };
  const Case cases[] = {{"a whole figure", true, true}, {"one arm missing", false, false}};
  int x = 0;
  for (const Case& c : cases) {
    x += 8;
    w->set({x, 0, 0}, iron);
    w->set({x, 1, 0}, iron);
    w->set({x - 1, 1, 0}, iron);
    if (c.both_arms) w->set({x + 1, 1, 0}, iron);
    const size_t before = w->all_of("zuva_da:iron_golem").size();
    w->set({x, 2, 0}, "vkr_farming:pumpkin_face_light");
    EXPECT_EQ(w->all_of("zuva_da:iron_golem").size(), before + (c.golem ? 1 : 0)) << c.what;
    EXPECT_EQ(w->at({x, 1, 0}) == iron, !c.golem) << c.what;
  }
  // The snow golem check finds no figure and does nothing.
  w->game().zuva_da->tools.check_snow_golem_summon({0, 5, 0});
}

// The totem in hand keeps its holder alive once and is used up; the horse armors exist.
TEST_F(FurtherKinds, TheTotemSavesItsHolderOnce) {
  for (const char* item : {"zuva_da:totem", "zuva_da:iron_horse_armor", "zuva_da:gold_horse_armor",
                           "zuva_da:diamond_horse_armor"})
    EXPECT_TRUE(w->s().registry().item(item)) << item;
  ana->set_wielded(engine::ItemStack("zuva_da:totem"));
  ana->set_health(0, {});
  EXPECT_GT(ana->health(), 0);
  EXPECT_TRUE(ana->wielded().is_empty());
  ana->set_health(0, {});
  EXPECT_EQ(ana->health(), 0);
}

// The horse armors of iron and gold cook into a nugget of their metal; diamond does not.
TEST_F(FurtherKinds, IronAndGoldHorseArmorCookIntoNuggets) {
  struct Case {
    const char* armor;
    const char* nugget;
  };
  const Case cases[] = {{"zuva_da:iron_horse_armor", "vkr_core:iron_nugget"},
                        {"zuva_da:gold_horse_armor", "vkr_core:gold_nugget"},
                        {"zuva_da:diamond_horse_armor", ""}};
  for (const Case& c : cases) {
    const engine::CraftResult r =
        w->s()
            .crafting()
            .craft_result(engine::CraftMethod::Cooking, 1, {engine::ItemStack(c.armor)})
            .first;
    EXPECT_EQ(r.item.get_name(), c.nugget) << c.armor;
    if (*c.nugget) {
      EXPECT_EQ(r.time, 10) << c.armor;
    }
  }
}

// The dungeons' spawners (light 0 to 7) bring their kinds at night and none at noon; the
// default pig spawner (0 to 15) brings pigs at noon.
TEST_F(FurtherKinds, DungeonSpawnersBringTheirKindsInTheDark) {
  struct Case {
    const char* mob;
    int max_light;
    double time_of_day;
    bool spawns;
  };
  const Case cases[] = {
      {"zuva_da:zombie", 7, 0.0, true},   {"zuva_da:spider", 7, 0.0, true},
      {"zuva_da:skeleton", 7, 0.0, true}, {"zuva_da:cave_spider", 7, 0.0, true},
      {"zuva_da:zombie", 7, 0.5, false},  {"zuva_da:pig", 15, 0.5, true},
  };
  for (const Case& c : cases) {
    PackWorld pw;
    ASSERT_TRUE(pw.ok());
    pw.w->join("bob", {0, -0.49, 10});
    pw.s().clock().set_time_of_day(c.time_of_day);
    SpawnerSettings settings;
    settings.mob = c.mob;
    settings.max_light = c.max_light;
    pw.set({0, 0, 0}, VkrMobspawners::kSpawner);
    pw.game().vkr_mobspawners->setup_spawner({0, 0, 0}, settings);
    pw.s().map().fire_timer({0, 0, 0});
    EXPECT_EQ(!pw.all_of(c.mob).empty(), c.spawns) << c.mob << " at " << c.time_of_day;
  }
}

}  // namespace
}  // namespace survival
