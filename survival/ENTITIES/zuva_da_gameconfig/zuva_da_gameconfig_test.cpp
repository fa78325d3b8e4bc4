/*
 * Checks the creature pack's configuration from the bare merge up to its effect on spawning. The
 * merge is tried on small hand-made tables without a world. Most later tests start a world through
 * `up_to("zuva_da_gameconfig")` and read the finished `game.zuva_da`: item roles, lists, spawn
 * heights and the head blocks registered beside it. The last test starts a world with creatures,
 * because it asks the spawn-place check both directly and through a running spawn rule. No world
 * is shared between tests, so their order does not matter.
 */
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/ENTITIES/zuva_da/zuva_da.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using Strings = std::vector<std::string>;

// The sample is built so that one merge shows a named key, an unnamed key and an untouched table
// side by side: `bone` changes, `egg` stays, and `spawn` is not mentioned in the override at all.
TEST(ZuvaDaConfig, AnOverrideReplacesTheKeysItNamesWholeAndKeepsTheOtherDefaults) {
  ZuvaDaTables defaults;
  defaults.items = {{"bone", "pack:bone"}, {"egg", "pack:egg"}};
  defaults.follow = {{"cow", {"pack:wheat", "pack:hay"}}, {"pig", {"pack:carrot"}}};
  defaults.spawn = {{"water", {"pack:water"}}, {"solid", {"group:solid"}}};
  defaults.spawn_height = {{"water", 0}, {"nether_min", -3369}};
  defaults.enderman_takable = {"pack:dirt", "pack:sand"};
  defaults.enderman_replace_on_take = {{"pack:grass", "pack:dirt"}, {"pack:a", "pack:b"}};
  defaults.enderman_block_texture_overrides = {{"pack:cactus", {"a.png"}}};

  ZuvaDaOverride o;
  o.items = {{"bone", "game:bone"}};
  o.follow = {{"cow", {"game:wheat"}}};
  o.spawn_height = {{"nether_min", -29067}};
  o.misc.totem_fail_nodes = Strings{"game:void"};
  o.enderman_takable = Strings{"group:takable"};
  o.enderman_replace_on_take = std::map<std::string, std::string>{{"game:x", "game:y"}};

  const ZuvaDaTables t = merge_zuva_da_tables(defaults, o);
  EXPECT_EQ(t.items.at("bone"), "game:bone");
  EXPECT_EQ(t.items.at("egg"), "pack:egg");
  // A follow list is replaced, not joined to the default one.
  EXPECT_EQ(t.follow.at("cow"), Strings{"game:wheat"});
  EXPECT_EQ(t.follow.at("pig"), Strings{"pack:carrot"});
  EXPECT_EQ(t.spawn.at("water"), Strings{"pack:water"});
  EXPECT_EQ(t.spawn_height.at("nether_min"), -29067);
  EXPECT_EQ(t.spawn_height.at("water"), 0);
  EXPECT_EQ(t.misc.shears_wear, 276);
  EXPECT_EQ(t.misc.totem_fail_nodes, Strings{"game:void"});
  // The enderman tables given are replaced whole; the one not given keeps its default.
  EXPECT_EQ(t.enderman_takable, Strings{"group:takable"});
  // One entry is left where the default had two, so `pack:grass` and `pack:a` are both gone. The
  // item map merges key by key instead, which is why `egg` survived there.
  EXPECT_EQ(t.enderman_replace_on_take.size(), 1u);
  EXPECT_EQ(t.enderman_replace_on_take.at("game:x"), "game:y");
  EXPECT_EQ(t.enderman_block_texture_overrides.at("pack:cactus"), Strings{"a.png"});

  // With an empty override the pack's misc defaults stand.
  const ZuvaDaTables plain = merge_zuva_da_tables(ZuvaDaTables{}, ZuvaDaOverride{});
  EXPECT_EQ(plain.misc.shears_wear, 276);
  EXPECT_TRUE(plain.misc.totem_fail_nodes.empty());
}

TEST(ZuvaDaConfig, TheGamesTablesAfterTheMerge) {
  testing::SurvivalWorld w(testing::up_to("zuva_da_gameconfig"));
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  ASSERT_TRUE(w.game().zuva_da);
  const ZuvaDa& z = *w.game().zuva_da;

  struct Role {
    const char* role;
    const char* item;
  };
  const Role roles[] = {
      {"blaze_rod", "vkr_mobitems:blaze_rod"},
      {"hay_bale", "vkr_farming:hay_block"},
      {"ender_eye", "vkr_end:ender_eye"},
      {"fishing_rod", "vkr_core:stick"},
      {"wool_light_grey", "vkr_wool:silver"},
      {"milk", "vkr_mobitems:milk_bucket"},
      {"totem", "zuva_da:totem"},
      {"iron_horse_armor", "zuva_da:iron_horse_armor"},
      {"gold_horse_armor", "zuva_da:gold_horse_armor"},
      {"diamond_horse_armor", "zuva_da:diamond_horse_armor"},
  };
  for (const Role& r : roles) EXPECT_EQ(z.item(r.role), r.item) << r.role;
  // An unknown role gives an empty string instead of failing, so a caller has to test for ""
  // itself.
  EXPECT_EQ(z.item("no_such_role"), "");
  Strings discs;
  // The expected names run from record_1 to record_9. Comparing vectors makes their order count
  // too.
  for (int i = 1; i <= 9; ++i) discs.push_back("vkr_jukebox:record_" + std::to_string(i));
  EXPECT_EQ(z.music_discs, discs);

  // Follow lists and the wolf's spawn list name the items of the game's roles.
  EXPECT_EQ(z.follow.at("horse"), (Strings{"vkr_core:apple", "vkr_core:sugar",
                                           "vkr_farming:wheat_item", "vkr_farming:hay_block",
                                           "vkr_core:apple_gold", "vkr_farming:carrot_item_gold"}));
  EXPECT_EQ(z.follow.at("pig").back(), "vkr_mobitems:carrot_on_a_stick");
  EXPECT_EQ(z.spawn.at("wolf").front(), "vkr_core:dirt_with_grass");
  // The water list is not the game's: it comes from the pack's defaults.
  EXPECT_FALSE(z.override.spawn.count("water"));
  EXPECT_EQ(z.spawn.at("water"),
            (Strings{"vkr_core:water_source", "vkrx_core:river_water_source"}));
  // `spawn_water` is a member of its own beside the merged tables, so this guards against the two
  // lists drifting apart.
  EXPECT_EQ(z.spawn_water, z.spawn.at("water"));

  // Eight rows lead from one that leaves `carrot_7` to one that turns `carrot_1` into air. The
  // size is asserted first because `front` and `back` of an empty vector are undefined.
  ASSERT_EQ(z.replace.at("rabbit").size(), 8u);
  EXPECT_EQ(z.replace.at("rabbit").front().with, "vkr_farming:carrot_7");
  EXPECT_EQ(z.replace.at("rabbit").back().what, "vkr_farming:carrot_1");
  EXPECT_EQ(z.replace.at("rabbit").back().with, "air");
  ASSERT_EQ(z.replace.at("silverfish").size(), 6u);
  EXPECT_EQ(z.replace.at("silverfish")[2].with, "vkr_monster_eggs:monster_egg_stonebrick");
  EXPECT_EQ(z.replace.at("silverfish")[2].offset, -1);

  EXPECT_EQ(z.misc.shears_wear, 276);
  EXPECT_EQ(z.misc.totem_fail_nodes, (Strings{"vkr_core:void", "vkr_core:realm_barrier"}));
  EXPECT_EQ(z.enderman_takable, Strings{"group:enderman_takable"});
  EXPECT_EQ(z.enderman_replace_on_take.at("vkr_core:dirt_with_dry_grass"),
            "vkr_core:dirt_with_grass");
}

TEST(ZuvaDaConfig, TheEndermansCactusShowsTheBackgroundOverTopBottomAndFourSides) {
  testing::SurvivalWorld w(testing::up_to("zuva_da_gameconfig"));
  ASSERT_TRUE(w.ok());
  // The string ends in `^`, the overlay operator of texture names, so appending a face's file name
  // draws that face over the background.
  const std::string bg = "zuva_da_gameconfig_enderman_cactus_background.png^";
  const Strings faces = {bg + "vkr_core_cactus_top.png",  bg + "vkr_core_cactus_bottom.png",
                         bg + "vkr_core_cactus_side.png", bg + "vkr_core_cactus_side.png",
                         bg + "vkr_core_cactus_side.png", bg + "vkr_core_cactus_side.png"};
  EXPECT_EQ(w.game().zuva_da->enderman_block_texture_overrides.at("vkr_core:cactus"), faces);
}

TEST(ZuvaDaConfig, SpawnHeightsComeFromTheWorldLayoutAndTheWaterLevel) {
  struct Case {
    std::map<std::string, std::string> settings;
    int water;
  };
  const Case cases[] = {
      {{}, 0},
      {{{"water_level", "5"}}, 5},
      {{{"water_level", "-12"}}, -12},
  };
  // The heights are worked out while the configuration loads, so each water level needs a world of
  // its own.
  for (const Case& c : cases) {
    testing::SurvivalWorldOptions o = testing::up_to("zuva_da_gameconfig");
    o.settings = c.settings;
    testing::SurvivalWorld w(o);
    ASSERT_TRUE(w.ok());
    const VkrVars& v = *w.game().vkr_vars;
    // Whole maps are compared, so a missing or an extra band key fails as well. Across the three
    // cases `water` is the one height that follows the setting. The upper ends are derived from
    // the layout: with an overworld that starts at -62, `end_max` comes out as -2062.
    const std::map<std::string, int> want = {
        {"water", c.water},
        {"overworld_min", -62},
        {"overworld_max", 31000},
        {"nether_min", -29067},
        {"nether_max", v.mg_nether_min + 128},
        {"end_min", -27073},
        {"end_max", v.mg_overworld_min - 2000},
    };
    EXPECT_EQ(w.game().zuva_da->spawn_height, want) << c.water;
  }
}

// An item is expected to count as overridden exactly when its name lacks the pack's prefix.
// `rfind` from position 0 can match at index 0 alone, so `zuva_da:totem` gives 0 and expects
// false, while `vkr_core:stick` gives npos and expects true.
TEST(ZuvaDaConfig, TheHeadsOfTheConfiguredHeadRolesAreSmallBlocksWithFacesOfTheTexture) {
  testing::SurvivalWorld w(testing::up_to("zuva_da_gameconfig"));
  ASSERT_TRUE(w.ok());
  const ZuvaDa& z = *w.game().zuva_da;
  // Every role gives an answer; the game chose the items of all its listed roles, and the
  // four roles it leaves to the pack keep the pack's items.
  for (const auto& [role, item] : z.items)
    EXPECT_EQ(z.is_item_variable_overridden(role), item.rfind("zuva_da:", 0) != 0) << role;
  // The discs are kept in a list outside `items`, so the loop above does not reach this role.
  EXPECT_TRUE(z.is_item_variable_overridden("music_discs"));

  struct Head {
    const char* name;
    const char* description;
    const char* texture;
  };
  const Head heads[] = {
      {"zuva_da:head_zombie", "Zombie Head", "zuva_da_zombie.png"},
      {"zuva_da:head_creeper", "Creeper Head", "zuva_da_creeper.png"},
      {"zuva_da:head_skeleton", "Skeleton Skull", "zuva_da_skeleton.png"},
      {"zuva_da:head_wither_skeleton", "Wither Skeleton Skull", "zuva_da_wither_skeleton.png"},
  };
  for (const Head& h : heads) {
    const engine::NodeDef* def = w.server().registry().block(h.name);
    ASSERT_NE(def, nullptr) << h.name;
    EXPECT_EQ(def->description, h.description);
    EXPECT_FALSE(def->is_ground_content());
    EXPECT_TRUE(def->blocks_movement);
    EXPECT_TRUE(def->sunlight_passes);
    EXPECT_EQ(def->group("head"), 1);
    EXPECT_EQ(def->group("oddly_breakable_by_hand"), 3);
    ASSERT_TRUE(def->box);
    ASSERT_EQ(def->box->fixed.size(), 1u);
    // The head is half a block in each direction and rests on the floor of its cell: y runs from
    // -0.5 to 0, x and z from -0.25 to 0.25.
    EXPECT_EQ(def->box->fixed[0], (engine::Box{{-0.25, -0.5, -0.25}, {0.25, 0, 0.25}}));
    const std::string t = h.texture;
    // `[combine` pastes the texture onto a 16x16 canvas at the given offset, and a negative x
    // slides it left. At -4 the canvas columns 4 to 11, which the half-wide box covers, show
    // texture columns 8 to 15.
    const std::string top = "[combine:16x16:-4,4=" + t;
    // Tiles come in the order top, bottom, then the four sides. The parentheses in the second one
    // make the inner `[combine` a finished image before it is laid over the top picture.
    EXPECT_EQ(def->tiles, (Strings{top, top + "^([combine:16x16:-12,4=" + t + ")",
                                   "[combine:16x16:-12,0=" + t, "[combine:16x16:4,0=" + t,
                                   "[combine:16x16:-20,0=" + t, "[combine:16x16:-4,0=" + t}));
  }
}

TEST(ZuvaDaConfig, TheSpawnPlaceCheckRefusesMyceliumToMonstersAndAllowsOpaqueBlocksAndLiquids) {
  using namespace mobs_testing;
  MobWorld w({}, [](Mobs& mobs) {
    // The rule lists glass on purpose. Glass then matches the rule's own blocks, so a refusal on
    // it can come only from the spawn-place check.
    MobSpawn rule;
    rule.name = kWalker;
    rule.nodes = {"vkr_core:glass", "vkr_core:stone"};
    mobs.spawn(rule);
  });
  ASSERT_TRUE(w.ok());
  const ZuvaDa& z = *w.w->game().zuva_da;
  struct Case {
    const char* block;
    bool monster_refused, animal_refused;
  };
  // Mycelium is the one kind of block here on which the two creatures get different answers. The
  // last four blocks are refused to both, being neither opaque nor liquid.
  const Case cases[] = {
      {"vkr_core:mycelium", true, false},       {"vkr_core:mycelium_snow", true, false},
      {"vkr_core:stone", false, false},         {"vkr_core:dirt_with_grass", false, false},
      {"vkr_core:jungletree", false, false},    {"vkr_core:water_source", false, false},
      {"vkr_core:water_flowing", false, false}, {"vkr_core:lava_source", false, false},
      {"vkr_core:glass", true, true},           {"vkr_core:jungleleaves", true, true},
      {"vkr_flowers:fern", true, true},         {"vkr_core:vine", true, true},
  };
  for (const Case& c : cases) {
    // The name must be registered before its answer counts, so a misspelt block stops the test
    // here.
    ASSERT_NE(w.s().registry().block(c.block), nullptr) << c.block;
    const engine::Node node{c.block, 0, 0};
    // The block is handed in as a node while the world at this position stays as it was, so the
    // answers follow from the node and the creature's name.
    EXPECT_EQ(z.spawn_abm_check({0, -1, 0}, node, kMonster), c.monster_refused) << c.block;
    EXPECT_EQ(z.spawn_abm_check({0, -1, 0}, node, kWalker), c.animal_refused) << c.block;
  }

  // Every spawn rule asks it.
  w.set({0, -1, 0}, "vkr_core:glass");
  // The rule is run by name on one cell, which spares the test from waiting for it to come up by
  // itself. The log line tells a refusal by the check from other reasons for not spawning.
  w.s().rules().run_rule_now(std::string(kWalker) + " spawning", {0, -1, 0});
  EXPECT_TRUE(w.w->world().logged(
      "Mob spawn of test_game:walker at (0,-1,0) failed, spawn check rejected it!"));
  w.set({0, -1, 0}, "vkr_core:stone");
  w.s().rules().run_rule_now(std::string(kWalker) + " spawning", {0, -1, 0});
  // The creature appears 1.5 above the centre of the matched block: -1 + 1.5 = 0.5.
  EXPECT_TRUE(w.w->world().logged("Mob spawned: test_game:walker at (0,0.5,0)"));
}

}  // namespace
}  // namespace survival
