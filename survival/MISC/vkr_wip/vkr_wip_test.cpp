#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HELP/doc_identifier/doc_identifier_fields.h"
#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// The same names in the same order as the list being marked. The order matters to the tests with
// missing items, since marking ends at the first gap.
constexpr const char* kList[] = {
    "vkr_fishing:fishing_rod",
    "vkr_maps:empty_map",
    "vkr_comparators:comparator_off_comp",
    "vkr_minecarts:hopper_minecart",
    "vkr_minecarts:command_block_minecart",
    "vkr_minecarts:chest_minecart",
    "vkr_minecarts:furnace_minecart",
    "vkr_minecarts:tnt_minecart",
    "vkr_minecarts:activator_rail",
    "zuva_da:enderdragon",
    "zuva_da:wither",
    "zuva_da:parrot",
    "zuva_da:witch",
};

// The listed items that the game registers itself, with their own descriptions.
const std::map<std::string, std::string> kRegistered = {
    {"vkr_fishing:fishing_rod", "Fishing Rod"},
    {"vkr_comparators:comparator_off_comp", "Redstone Comparator"},
    {"vkr_minecarts:hopper_minecart", "Minecart with Hopper"},
    {"vkr_minecarts:command_block_minecart", "Minecart with Command Block"},
    {"vkr_minecarts:chest_minecart", "Minecart with Chest"},
    {"vkr_minecarts:furnace_minecart", "Minecart with Furnace"},
    {"vkr_minecarts:tnt_minecart", "Minecart with TNT"},
    {"vkr_minecarts:activator_rail", "Activator Rail"},
    {"vkr_maps:empty_map", "Empty Map"},
    {"zuva_da:enderdragon", "Ender Dragon"},
    {"zuva_da:wither", "Wither"},
    {"zuva_da:parrot", "Parrot"},
    {"zuva_da:witch", "Witch"}};

// A world with stand-ins of the marked items registered before the marks are made (where
// the game has none: the fishing rod, a stand-in without a description); the packages named
// in `without` are left out of the game and the item named `missing` gets no stand-in.
testing::SurvivalWorldOptions wip_world(const std::string& missing = "",
                                        std::vector<std::string> without = {}) {
  testing::SurvivalWorldOptions o;
  o.without = std::move(without);
  o.insert_before = "vkr_wip";
  o.inserted.push_back(
      engine::testing::test_package("test_wip_items", [missing](engine::Server& s) {
        for (const char* name : kList) {
          const std::string n = name;
          if (n == missing) continue;
          if (s.registry().item(n)) continue;
          engine::ItemDef def;
          def.name = ":" + n;
          def.description = n == "vkr_fishing:fishing_rod" ? "" : "Thing " + n;
          def.groups = {{"tool", 1}};
          s.registry().register_craft_item(def);
        }
      }));
  return o;
}

std::string marked(const std::string& first_line) {
  return first_line + "\n" + engine::colorize("#FF0000", "(WIP)");
}

TEST(WorkInProgressMarks, EveryListedItemGetsTheRedLineAndLeavesTheRecipeBook) {
  testing::SurvivalWorld w(wip_world());
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  for (const char* name : kList) {
    SCOPED_TRACE(name);
    const engine::ItemDef* def = reg.item(name);
    ASSERT_NE(def, nullptr);
    const auto own = kRegistered.find(name);
    const std::string first = own != kRegistered.end() ? own->second
                              : std::string(name) == "vkr_fishing:fishing_rod"
                                  ? name
                                  : "Thing " + std::string(name);
    EXPECT_EQ(def->description, marked(first));
    EXPECT_EQ(def->group("not_in_craft_guide"), 1);
    if (own == kRegistered.end()) {
      EXPECT_EQ(def->group("tool"), 1);  // the other groups stay
    }
  }
  EXPECT_FALSE(w.world().logged("[vkr_wip]"));
}

TEST(WorkInProgressMarks, AMissingItemStopsTheMarkingThere) {
  // Without the maps package, the empty map (second in the list) is missing.
  testing::SurvivalWorld w(wip_world("vkr_maps:empty_map", {"vkr_maps"}));
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  EXPECT_TRUE(
      w.world().logged("[vkr_wip] Unknown item: vkr_maps:empty_map", engine::LogLevel::Error));
  int marked_count = 0;
  for (const char* name : kList) {
    const engine::ItemDef* def = reg.item(name);
    if (!def) continue;
    const bool is_marked = def->group("not_in_craft_guide") == 1;
    EXPECT_EQ(is_marked, def->description.find("(WIP)") != std::string::npos) << name;
    marked_count += is_marked;
  }
  EXPECT_EQ(marked_count, 1);
  EXPECT_EQ(reg.item("vkr_fishing:fishing_rod")->description, marked("Fishing Rod"));
  EXPECT_EQ(reg.item("zuva_da:witch")->description, "Witch");
}

TEST(WorkInProgressMarks, WithoutTheFishingRodNothingIsMarked) {
  testing::SurvivalWorldOptions o;
  o.without = {"vkr_fishing"};
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok());
  EXPECT_TRUE(
      w.world().logged("[vkr_wip] Unknown item: vkr_fishing:fishing_rod", engine::LogLevel::Error));
  // Only the huge mushroom cap variants, the upper and double slabs, the lookup tool's
  // liquid mode, two brewing ingredients, the bow's charging stages and the two banner
  // blocks are hidden from the recipe book, by their own packages.
  std::set<std::string> own_hidden = {doc_identifier::kLiquid, "vkr_potions:fermented_spider_eye",
                                      "vkr_potions:speckled_melon", "vkr_banners:standing_banner",
                                      "vkr_banners:hanging_banner"};
  for (const char* stage : vkr_bows::kBowStages) own_hidden.insert(stage);
  for (const engine::ItemDef* def : w.server().registry().registered_items()) {
    EXPECT_EQ(def->description.find("(WIP)"), std::string::npos) << def->name;
    const bool slab_part = def->group("slab_top") != 0 || def->group("double_slab") != 0;
    if (def->group("huge_mushroom") == 0 && !slab_part && !own_hidden.count(def->name)) {
      EXPECT_EQ(def->group("not_in_craft_guide"), 0) << def->name;
    }
  }
}

}  // namespace
}  // namespace survival
