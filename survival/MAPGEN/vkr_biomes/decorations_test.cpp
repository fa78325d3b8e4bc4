#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/hooks.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/testing/fixtures.h"
#include "engine/world/area_loader.h"
#include "engine/world/schematics.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/MAPGEN/vkr_biomes/biomes_test_support.h"
#include "survival/MAPGEN/vkr_biomes/decoration_rules.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using biomes_testing::Settings;
using engine::DecorationDef;
using engine::v3i;
using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

// The plants the rules place, for worlds where their packages are not loaded yet.
engine::PackageSpec plant_standins() {
  return engine::testing::test_package("test_plants", [](engine::Server& s) {
    for (const char* name : {"vkr_flowers:waterlily", "vkr_flowers:tallgrass"})
      if (!s.registry().block(name))
        s.registry().register_block(engine::testing::test_block(std::string(":") + name));
  });
}

SurvivalWorldOptions up_to_biomes(Settings settings) {
  SurvivalWorldOptions o = biomes_testing::up_to_biomes(std::move(settings));
  o.insert_before = "vkr_biomes";
  o.inserted = {plant_standins()};
  return o;
}

// What the biome package adds to the generator over the packages loaded before it.
struct Added {
  size_t rules = 0, hooks = 0;
};

Added added_by_biomes(const Settings& settings) {
  SurvivalWorldOptions before = biomes_testing::up_to_biomes(settings);
  before.stop_after = "vkr_mapgen_core";
  SurvivalWorld w0(before);
  SurvivalWorld w1(biomes_testing::up_to_biomes(settings));
  EXPECT_TRUE(w0.ok() && w1.ok());
  return {w1.server().mapgen().registered_decorations().size() -
              w0.server().mapgen().registered_decorations().size(),
          w1.server().hooks().generated.size() - w0.server().hooks().generated.size()};
}

bool is_file_rule(const DecorationDef& d) { return !d.schematic_path.empty(); }

std::string file_of(const DecorationDef& d) {
  return std::filesystem::path(d.schematic_path).filename().string();
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(VkrBiomesDecorations, RuleCountsByGeneratorMode) {
  struct Case {
    Settings settings;
    size_t rules, hooks;
    bool chorus;
  };
  const Case cases[] = {
      {{{"mg_name", "v7"}}, 159, 1, true},
      {{{"mg_name", "flat"}}, 159, 1, true},
      {{{"mg_name", "v7"}, {"vkr_generate_fallen_logs", "true"}}, 164, 1, true},
      {{{"mg_name", "flat"}, {"vkr_generate_fallen_logs", "true"}}, 164, 1, true},
      {{{"mg_name", "v6"}}, 1, 1, true},
      {{{"mg_name", "singlenode"}}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.at("mg_name") + (c.settings.size() > 1 ? " with fallen logs" : ""));
    const Added added = added_by_biomes(c.settings);
    EXPECT_EQ(added.rules, c.rules);
    EXPECT_EQ(added.hooks, c.hooks);
    SurvivalWorld w(biomes_testing::up_to_biomes(c.settings));
    ASSERT_TRUE(w.game().vkr_biomes);
    EXPECT_EQ(w.game().vkr_biomes->deco_id_chorus_plant.has_value(), c.chorus);
  }
  // The classic superflat world keeps the chorus rule alone: every earlier rule is gone.
  SurvivalWorld classic(biomes_testing::up_to_biomes(biomes_testing::kClassic));
  ASSERT_TRUE(classic.ok());
  const auto& rules = classic.server().mapgen().registered_decorations();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].name, "vkr_biomes:chorus_plant");
}

TEST(VkrBiomesDecorations, OrderOfFamiliesAndTheDryGrassIndex) {
  SurvivalWorld w(biomes_testing::up_to_biomes({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  std::vector<DecorationDef> rules = w.server().mapgen().registered_decorations();
  // Only the package's rules: the chorus rule closes them.
  ASSERT_EQ(rules.back().name, "vkr_biomes:chorus_plant");
  rules.pop_back();
  ASSERT_EQ(rules.size(), 158u);
  EXPECT_EQ(file_of(rules[0]), "vkr_structures_ice_spike_large.tvxs");
  EXPECT_EQ(file_of(rules[1]), "vkr_structures_ice_spike_small.tvxs");
  EXPECT_EQ(file_of(rules[2]), "vkr_core_oak_large_1.tvxs");
  // The families of files come first, then cactus and cane, then the rest.
  EXPECT_EQ(rules[73].blocks, std::vector<std::string>{"vkr_core:cactus"});
  EXPECT_EQ(rules.back().blocks, std::vector<std::string>{"vkr_flowers:blue_orchid"});
  EXPECT_EQ(rules[rules.size() - 18].blocks, std::vector<std::string>{"vkr_flowers:dandelion"});
  size_t files = 0;
  for (const DecorationDef& d : rules) files += is_file_rule(d);
  EXPECT_EQ(files, 76u);

  // Tall-grass rule 15 (the savanna's) takes the dry grass colour.
  std::vector<const DecorationDef*> tallgrass;
  for (const DecorationDef& d : rules)
    if (d.type == engine::DecorationType::Simple &&
        d.blocks == std::vector<std::string>{"vkr_flowers:tallgrass"})
      tallgrass.push_back(&d);
  ASSERT_EQ(tallgrass.size(), 17u);
  const DecorationDef& savanna = *tallgrass[14];
  ASSERT_TRUE(savanna.noise.has_value());
  EXPECT_DOUBLE_EQ(savanna.noise->offset, 0.18);
  EXPECT_DOUBLE_EQ(savanna.noise->scale, -0.03);
  EXPECT_EQ(savanna.biomes, (std::vector<std::string>{"Savanna", "SavannaM"}));
  EXPECT_EQ(savanna.state, 1);
  EXPECT_EQ(tallgrass[0]->state, 0);
  EXPECT_EQ(savanna.y_min, 1);
  EXPECT_EQ(savanna.y_max, 31000);
}

TEST(VkrBiomesDecorations, MissingDryGrassStopsTheStart) {
  // The world layout alone, then the decoration step: no block of the core package exists.
  Game game;
  std::vector<engine::PackageSpec> packages = game.packages(Game::default_root(), "vkr_init");
  packages.push_back(engine::testing::test_package("test_decorations", [&game](engine::Server&) {
    game.vkr_biomes = std::make_unique<VkrBiomes>();
    register_decorations(game);
  }));
  engine::testing::TestWorld world(packages, {{"mg_name", "v7"}});
  EXPECT_FALSE(world.ok());
  EXPECT_TRUE(world.logged("vkr_core:dirt_with_dry_grass"));
}

TEST(VkrBiomesDecorations, LilyPadsGrassOnSnowAndGourdStates) {
  SurvivalWorld w(up_to_biomes({}));  // the simple terrain: stone below 0, air above
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Map& map = s.map();
  std::vector<const DecorationDef*> lilies;
  const DecorationDef* snow_grass = nullptr;
  const DecorationDef* pumpkin = nullptr;
  std::vector<const DecorationDef*> melons;
  for (const DecorationDef& d : s.mapgen().registered_decorations()) {
    if (d.biomes == std::vector<std::string>{"Swampland_shore"} && d.schematic)
      lilies.push_back(&d);
    if (d.biomes == std::vector<std::string>{"IcePlains"} && d.schematic && !is_file_rule(d) &&
        !snow_grass)
      snow_grass = &d;
    if (d.blocks == std::vector<std::string>{"vkr_farming:pumpkin_face"}) pumpkin = &d;
    if (d.blocks == std::vector<std::string>{"vkr_farming:melon"}) melons.push_back(&d);
  }
  ASSERT_EQ(lilies.size(), 2u);
  ASSERT_TRUE(s.area_loader().prepare_area_now({0, -4, -4}, {60, 4, 4}));
  // A Swampland_shore column: dirt at 0, then dirt at -1 with sand at 0 above it.
  struct Column {
    int dirt_y;
    const DecorationDef* rule;
  };
  for (const Column& c : {Column{0, lilies[0]}, Column{-1, lilies[1]}}) {
    SCOPED_TRACE(c.dirt_y);
    const int x = 10 * (c.dirt_y + 2);
    EXPECT_EQ(c.rule->y_min, c.dirt_y);
    EXPECT_EQ(c.rule->y_max, c.dirt_y);
    ASSERT_TRUE(map.set_block({x, c.dirt_y, 0}, {"vkr_core:dirt", 0, 0}));
    if (c.dirt_y == -1) {
      ASSERT_TRUE(map.set_block({x, 0, 0}, {"vkr_core:sand", 0, 0}));
    }
    ASSERT_TRUE(s.schematics().place_schematic({x, c.dirt_y, 0}, *c.rule->schematic, "random"));
    EXPECT_EQ(map.get_block({x, c.dirt_y, 0}).name, "vkr_core:dirt");
    if (c.dirt_y == -1) {
      EXPECT_EQ(map.get_block({x, 0, 0}).name, "vkr_core:sand");
    }
    EXPECT_EQ(map.get_block({x, 1, 0}).name, "vkr_core:water_source");
    EXPECT_EQ(map.get_block({x, 2, 0}).name, "vkr_flowers:waterlily");
  }
  // Tall grass on a snowy grass block makes it a plain grass block.
  ASSERT_NE(snow_grass, nullptr);
  ASSERT_TRUE(map.set_block({50, 0, 0}, {"vkr_core:dirt_with_grass_snow", 0, 0}));
  ASSERT_TRUE(s.schematics().place_schematic({50, 0, 0}, *snow_grass->schematic));
  EXPECT_EQ(map.get_block({50, 0, 0}).name, "vkr_core:dirt_with_grass");
  EXPECT_EQ(map.get_block({50, 1, 0}).name, "vkr_flowers:tallgrass");
  // Pumpkins face any of the four ways; melons keep state byte 0.
  ASSERT_NE(pumpkin, nullptr);
  EXPECT_EQ(pumpkin->state, 0);
  EXPECT_EQ(pumpkin->state_max, 3);
  ASSERT_EQ(melons.size(), 4u);
  for (const DecorationDef* m : melons) EXPECT_EQ(m->state_max, 0);
}

// What stands in the columns above two chorus notices (y from the notice up to 12 above),
// as block names.
std::vector<std::string> columns_above(engine::Server& s, const std::vector<v3i>& notices) {
  std::vector<std::string> out;
  for (const v3i& n : notices)
    for (int dx = -4; dx <= 4; ++dx)
      for (int dz = -4; dz <= 4; ++dz)
        for (int dy = 0; dy <= 12; ++dy) out.push_back(s.map().get_block(n + v3i{dx, dy, dz}).name);
  return out;
}

// Lays end stone at each notice with air around and above it, and seeds the general
// generator, so that a growth can be repeated.
void prepare_notices(testing::SurvivalWorld& w, const std::vector<v3i>& notices) {
  for (const v3i& n : notices) {
    w.world().activate_area(n - v3i{8, 4, 8}, n + v3i{8, 20, 8});
    for (int dx = -5; dx <= 5; ++dx)
      for (int dz = -5; dz <= 5; ++dz)
        for (int dy = 0; dy <= 14; ++dy)
          w.server().map().set_block(n + v3i{dx, dy, dz}, engine::Node{"air", 0, 0});
    w.server().map().set_block(n, engine::Node{"vkr_end:end_stone", 0, 0});
  }
  w.server().random().seed(17);
}

bool is_chorus(const std::string& name) {
  return name == "vkr_end:chorus_plant" || name == "vkr_end:chorus_flower" ||
         name == "vkr_end:chorus_flower_dead";
}

TEST(VkrBiomesDecorations, ChorusHookGrowsAboveEveryNoticeInOrder) {
  SurvivalWorld w(biomes_testing::up_to_biomes({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  Game& game = w.game();
  ASSERT_TRUE(game.vkr_end);
  const uint32_t id = *game.vkr_biomes->deco_id_chorus_plant;
  EXPECT_EQ(w.server().mapgen().decoration_id("vkr_biomes:chorus_plant"), id);
  const DecorationDef& rule = w.server().mapgen().registered_decorations()[id];
  EXPECT_TRUE(rule.flags.all_floors);
  EXPECT_EQ(rule.y_min, -27073);

  const std::vector<v3i> notices = {{5, -27000, 7}, {-3, -26990, 40}};
  // A chunk without notices grows nothing.
  prepare_notices(w, notices);
  const std::vector<std::string> bare = columns_above(w.server(), notices);
  grow_chorus_plants(game, {});
  EXPECT_EQ(columns_above(w.server(), notices), bare);
  // A chunk with scripted notices: a whole plant stands on each reported end stone, and no
  // live flower is left to grow.
  grow_chorus_plants(game, notices);
  const std::vector<std::string> grown = columns_above(w.server(), notices);
  for (const v3i& n : notices) {
    EXPECT_EQ(w.server().map().get_block(n).name, "vkr_end:end_stone");
    EXPECT_TRUE(is_chorus(w.server().map().get_block(n + v3i{0, 1, 0}).name)) << engine::text_of(n);
  }
  EXPECT_EQ(std::count(grown.begin(), grown.end(), "vkr_end:chorus_flower"), 0);
  // The plants grow one after the other in the order of the notices, from no block given:
  // the same draws through the growth itself give the same plants.
  prepare_notices(w, notices);
  for (const v3i& n : notices) game.vkr_end->grow_chorus_plant(n + v3i{0, 1, 0});
  EXPECT_EQ(columns_above(w.server(), notices), grown);

  // An overworld chunk gets no chorus notice and so grows no plant.
  const v3i minp = engine::testing::generate_at(w.server(), {0, 0, 0});
  int chorus = 0;
  for (int x = minp.x; x < minp.x + 80; ++x)
    for (int y = minp.y; y < minp.y + 80; ++y)
      for (int z = minp.z; z < minp.z + 80; ++z)
        chorus += is_chorus(w.server().map().get_block({x, y, z}).name);
  EXPECT_EQ(chorus, 0);
}

TEST(VkrBiomesDecorations, FileRulesCentreTurnAndHeights) {
  SurvivalWorld w(
      biomes_testing::up_to_biomes({{"mg_name", "v7"}, {"vkr_generate_fallen_logs", "true"}}));
  ASSERT_TRUE(w.ok());
  const auto& rules = w.server().mapgen().registered_decorations();
  std::map<std::string, std::set<int>> lowest;  // file + first biome -> lowest y
  size_t files = 0;
  std::vector<const DecorationDef*> logs;
  for (const DecorationDef& d : rules) {
    if (d.schematic && !is_file_rule(d) && d.schematic->size == v3i{3, 3, 1}) logs.push_back(&d);
    if (!is_file_rule(d)) continue;
    ++files;
    const std::string f = file_of(d);
    SCOPED_TRACE(f);
    EXPECT_TRUE(d.flags.centre_x && d.flags.centre_z);
    const bool fixed = has(f, "mushrooms_") || has(f, "spruce") || has(f, "birch") ||
                       has(f, "boulder") || has(f, "jungle_bush");
    EXPECT_EQ(d.rotation, fixed ? "0" : "random");
    lowest[f + " " + d.biomes.front()].insert(d.y_min);
  }
  EXPECT_EQ(files, 76u);
  struct Height {
    const char* key;
    int y_min;
  };
  for (const Height& h : {
           Height{"vkr_core_spruce_5.tvxs ExtremeHills+", 50},
           Height{"vkr_core_spruce_1.tvxs ExtremeHills+", 50},
           Height{"vkr_core_spruce_3.tvxs ExtremeHills+", 50},
           Height{"vkr_core_spruce_4.tvxs ExtremeHills+", 50},
           Height{"vkr_core_oak_swamp.tvxs Swampland", 0},
           Height{"vkr_core_dark_oak.tvxs RoofedForest", 4},
           Height{"vkr_core_jungle_tree_huge_1.tvxs Jungle", 4},
           Height{"vkr_core_jungle_tree_huge_2.tvxs JungleM", 4},
           Height{"vkr_structures_ice_spike_large.tvxs IcePlainsSpikes", 4},
           Height{"vkr_core_spruce_matchstick.tvxs Taiga", 3},
       }) {
    SCOPED_TRACE(h.key);
    ASSERT_TRUE(lowest.count(h.key));
    EXPECT_EQ(lowest[h.key], std::set<int>{h.y_min});
  }
  // The classic oak of EH+ starts at 50, the one of all EH at 1.
  EXPECT_EQ(lowest["vkr_core_oak_classic.tvxs ExtremeHills+"], std::set<int>{50});
  EXPECT_EQ(lowest["vkr_core_oak_classic.tvxs ExtremeHills"], std::set<int>{1});

  // Fallen logs: the kept ground, a trunk along x, mushrooms or nothing; centred on x only.
  ASSERT_EQ(logs.size(), 5u);
  for (const DecorationDef* d : logs) {
    const engine::Schematic& s = *d->schematic;
    EXPECT_TRUE(d->flags.centre_x);
    EXPECT_FALSE(d->flags.centre_z);
    EXPECT_EQ(d->rotation, "random");
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(s.palette[s.cells[s.index(x, 0, 0)]].probability, 0);
      const engine::SchematicEntry& trunk = s.palette[s.cells[s.index(x, 1, 0)]];
      EXPECT_TRUE(has(trunk.name, "tree")) << trunk.name;
      EXPECT_EQ(trunk.state, 12);
      // A mushroom stands only on a trunk cell that is always placed.
      const engine::SchematicEntry& top = s.palette[s.cells[s.index(x, 2, 0)]];
      if (top.probability > 0) {
        EXPECT_EQ(trunk.probability, 255);
      }
    }
  }
}

TEST(VkrBiomesDecorations, EveryFileLoadsAndTreesRiseAboveTheirSpot) {
  SurvivalWorld w(biomes_testing::up_to_biomes({}));  // the simple terrain
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  std::map<std::string, std::shared_ptr<const engine::Schematic>> files;
  for (const DecorationDef& d : s.mapgen().registered_decorations())
    if (is_file_rule(d)) files[d.schematic_path] = d.schematic;
  EXPECT_EQ(files.size(), 44u);
  int x = 0;
  for (const auto& [path, schematic] : files) {
    SCOPED_TRACE(path);
    const std::filesystem::path p(path);
    // Files of a package that is not in the tree yet come with that package.
    if (!std::filesystem::exists(p.parent_path())) continue;
    ASSERT_TRUE(std::filesystem::exists(p));
    ASSERT_TRUE(schematic);
    EXPECT_GT(schematic->volume(), 1u) << "not the file's blocks";
    const std::string f = p.filename().string();
    if (has(f, "ice_spike") || has(f, "boulder")) continue;
    // Placed as the rules place it: centred, its bottom layer at the ground's height.
    x += 40;
    const v3i spot{x, -1, 0};
    ASSERT_TRUE(s.area_loader().prepare_area_now(spot - v3i{8, 1, 8}, spot + v3i{8, 40, 8}));
    ASSERT_TRUE(s.schematics().place_schematic(spot, *schematic, "0", {}, false,
                                               {.centre_x = true, .centre_z = true}));
    EXPECT_EQ(s.map().get_block(spot).name, "vkr_core:stone");
    const std::string above = s.map().get_block(spot + v3i{0, 1, 0}).name;
    EXPECT_TRUE(has(above, "tree") || has(above, "stem")) << above;
  }
}

}  // namespace
}  // namespace survival
